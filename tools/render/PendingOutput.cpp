/*
 * Keeps an output out of sight until it is complete. prepare checks the target and creates an
 * exclusive temporary file; the writer fills it through the descriptor or write; publish syncs it,
 * creates any missing folders and renames it over the target. The destructor's discard removes
 * whatever publish did not take over. Each temporary file is also recorded in a fixed registry
 * that the signal handler reads, so an interrupted run unlinks it. The order prepare, then
 * writing, then publish is required, and publish empties the fields that discard would otherwise
 * clean up.
 */
#include "PendingOutput.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The temporary files not yet published, kept where a signal handler can reach them
// without allocating or locking: fixed slots of fixed size, each marked in use only
// once its path is complete.
constexpr int numRegistrySlots = 8;
char registeredPaths[numRegistrySlots][PATH_MAX];
volatile std::sig_atomic_t slotInUse[numRegistrySlots];

int registerTemporaryFile (const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();

    // A path that does not fit, or a ninth file while all eight slots are taken, is not registered
    // and gets -1; that file is then not removed on a signal.
    if (std::strlen (path) >= PATH_MAX)
        return -1;

    for (int slot = 0; slot < numRegistrySlots; ++slot)
    {
        if (slotInUse[slot] != 0)
            continue;

        std::strcpy (registeredPaths[slot], path);
        // Keeps the compiler from moving the copy after the mark, so a handler that arrives
        // between them never unlinks a half-written path.
        std::atomic_signal_fence (std::memory_order_seq_cst);
        slotInUse[slot] = 1;
        return slot;
    }

    return -1;
}

void unregisterTemporaryFile (int slot)
{
    if (slot >= 0)
        slotInUse[slot] = 0;
}

// Only unlink, sigaction and raise run in the handler; restoring the default action and raising
// again ends the program with the signal's usual status.
extern "C" void removeTemporaryFilesAndEnd (int signalNumber)
{
    for (int slot = 0; slot < numRegistrySlots; ++slot)
        if (slotInUse[slot] != 0)
            ::unlink (registeredPaths[slot]);

    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    ::sigaction (signalNumber, &defaultAction, nullptr);
    ::raise (signalNumber);
}

juce::String lastSystemError() { return std::strerror (errno); }

// Short and fixed in length, so that a target whose name is near the file system's
// limit still gets one.
juce::String temporaryName()
{
    static const char characters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    auto& random = juce::Random::getSystemRandom();
    // The leading dot hides the file; the name is always 14 characters, the last 8 drawn from 36
    // letters and digits.
    juce::String name (".fvxr-");

    for (int i = 0; i < 8; ++i)
        name << characters[random.nextInt ((int) std::strlen (characters))];

    return name;
}
} // namespace

PendingOutput::PendingOutput (const juce::File& targetFile) : target (targetFile) {}

PendingOutput::~PendingOutput() { discard(); }

juce::Result PendingOutput::prepare()
{
    if (const auto checked = checkTarget(); checked.failed())
        return checked;

    return createTemporaryFile();
}

juce::Result PendingOutput::checkTarget()
{
    struct stat info {};

    // lstat, so a symbolic link is examined itself rather than the file it leads to.
    if (::lstat (target.getFullPathName().toRawUTF8(), &info) == 0)
    {
        if (S_ISDIR (info.st_mode))
            return cannotWrite ("it is a folder");

        if (S_ISLNK (info.st_mode))
            return cannotWrite ("it is a symbolic link (give the path of the file it leads to)");

        if (! S_ISREG (info.st_mode))
            return cannotWrite ("it is not a regular file but a device, a pipe or a socket");

        // rename gives the name a new file, so every other link would keep the old contents.
        if (info.st_nlink > 1)
            return cannotWrite ("it has " + juce::String ((int) info.st_nlink) + " hard links, which replacing it would part");

        replaced = Replaced { info.st_mode, info.st_uid, info.st_gid };
        folderToWriteIn = target.getParentDirectory();
        return juce::Result::ok();
    }

    // ENOENT and ENOTDIR both mean the target is missing; when ENOTDIR comes from a file sitting
    // on the path, the folder check below reports it.
    if (errno != ENOENT && errno != ENOTDIR)
        return cannotWrite (lastSystemError());

    // Walks up to the nearest existing ancestor, where the temporary file will live: for
    // /a/b/c/out.wav with only /a existing, that is /a.
    for (auto folder = target.getParentDirectory();; folder = folder.getParentDirectory())
    {
        if (::stat (folder.getFullPathName().toRawUTF8(), &info) == 0)
        {
            if (! S_ISDIR (info.st_mode))
                return cannotWrite (folder.getFullPathName() + " is not a folder");

            folderToWriteIn = folder;
            return juce::Result::ok();
        }

        if (folder.isRoot())
            return cannotWrite ("no folder on its path exists");
    }
}

juce::Result PendingOutput::createTemporaryFile()
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = folderToWriteIn.getChildFile (temporaryName());
        // O_EXCL creates a fresh file or fails, and never opens one already there; EEXIST draws
        // another name, up to 100 times. The umask reduces 0666.
        const auto descriptor = ::open (candidate.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (descriptor < 0 && errno == EEXIST)
            continue;

        if (descriptor < 0)
            return cannotWrite (lastSystemError() + " in " + folderToWriteIn.getFullPathName());

        temporary = candidate;
        temporaryDescriptor = descriptor;
        // Registered straight after creation, so any signal from here on removes it.
        registrySlot = registerTemporaryFile (temporary);

        // Another owner stays only where the system allows it (as root); the
        // permissions stay in any case.
        if (replaced)
        {
            // Only the permission bits are copied on the next line; set-user-ID, set-group-ID and
            // sticky bits are not.
            [[maybe_unused]] const auto ownerKept = ::fchown (descriptor, replaced->owner, replaced->group);
            ::fchmod (descriptor, replaced->mode & 0777);
        }

        return juce::Result::ok();
    }

    return cannotWrite ("no temporary file could be created in " + folderToWriteIn.getFullPathName());
}

juce::Result PendingOutput::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        // write may take fewer bytes than asked, so the loop moves past what it did take; an
        // interruption retries, and a result of zero counts as a failure.
        const auto written = ::write (temporaryDescriptor, bytes, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return cannotWrite (lastSystemError());

        bytes += written;
        numBytes -= (size_t) written;
    }

    return juce::Result::ok();
}

juce::Result PendingOutput::publish()
{
    // On the disk before it takes the target's name, so that the name never leads to a
    // file that a crash has left incomplete.
    if (::fsync (temporaryDescriptor) != 0)
        return cannotWrite (lastSystemError());

    // rename needs the target's folder to exist, and creating the folders only now means an
    // earlier failure leaves no empty folders behind.
    if (const auto created = createMissingFolders(); created.failed())
        return created;

    // On failure everything stays recorded, so discard later removes the temporary file and the
    // folders just made.
    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return cannotWrite (lastSystemError());

    unregisterTemporaryFile (registrySlot);
    registrySlot = -1;
    // Cleared so that discard neither unlinks the published file nor removes its folders.
    temporary = juce::File();
    foldersCreated.clear();
    ::close (temporaryDescriptor);
    temporaryDescriptor = -1;
    return juce::Result::ok();
}

juce::Result PendingOutput::createMissingFolders()
{
    juce::Array<juce::File> missing;

    // Collects the folders from the target's parent up to folderToWriteIn, without including it,
    // outermost first: /a/b and then /a/b/c in the example above.
    for (auto folder = target.getParentDirectory(); folder != folderToWriteIn; folder = folder.getParentDirectory())
        missing.insert (0, folder);

    for (const auto& folder : missing)
    {
        // A folder that appeared meanwhile is used but not recorded, so discard never removes it.
        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0)
            foldersCreated.add (folder);
        else if (errno != EEXIST)
            return cannotWrite ("cannot create the folder " + folder.getFullPathName() + ": " + lastSystemError());
    }

    return juce::Result::ok();
}

void PendingOutput::discard()
{
    if (temporaryDescriptor >= 0)
        ::close (temporaryDescriptor);

    if (temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());

    unregisterTemporaryFile (registrySlot);

    // Innermost first; rmdir removes only empty folders, so a folder that something else has
    // filled stays.
    for (int i = foldersCreated.size(); --i >= 0;)
        ::rmdir (foldersCreated.getReference (i).getFullPathName().toRawUTF8());
}

juce::Result PendingOutput::cannotWrite (const juce::String& reason) const
{
    return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + reason);
}

void PendingOutput::removeTemporaryFilesOnSignals()
{
    struct sigaction action {};
    action.sa_handler = removeTemporaryFilesAndEnd;
    // No signals are blocked while the handler runs, and no flags are set.
    sigemptyset (&action.sa_mask);

    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
        ::sigaction (signalNumber, &action, nullptr);
}
