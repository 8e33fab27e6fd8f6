#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

// An output file that appears under its name only when it is whole. It is written to a
// temporary file with a short hidden name beside the target (or, while the target's
// folder does not exist yet, in the nearest folder above it that does) and moved into
// place by publish(), which first creates the missing folders. A target that exists
// must be a regular file with no other hard link; it is replaced with the same
// permissions and owner. Dropped unpublished, or when the program is interrupted or
// terminated, it leaves nothing behind.
class PendingOutput
{
public:
    explicit PendingOutput (const juce::File& targetFile);
    ~PendingOutput();

    // Checks the target and creates the temporary file.
    juce::Result prepare();

    // The temporary file, open for reading and writing, once prepared.
    int descriptor() const { return temporaryDescriptor; }

    juce::Result write (const void* data, size_t numBytes);

    juce::Result publish();

    const juce::File& getTarget() const { return target; }

    // A failure to write this output, with the reason.
    juce::Result cannotWrite (const juce::String& reason) const;

    // From here on, SIGINT, SIGTERM and SIGHUP remove every unpublished temporary file
    // before the program ends as those signals end it.
    static void removeTemporaryFilesOnSignals();

private:
    struct Replaced
    {
        mode_t mode;
        uid_t owner;
        gid_t group;
    };

    juce::Result checkTarget();
    juce::Result createTemporaryFile();
    juce::Result createMissingFolders();
    void discard();

    const juce::File target;
    juce::File folderToWriteIn; // the target's folder, or the nearest existing one above it
    juce::Array<juce::File> foldersCreated;
    std::optional<Replaced> replaced;
    juce::File temporary;
    int temporaryDescriptor = -1;
    int registrySlot = -1;

    JUCE_DECLARE_NON_COPYABLE (PendingOutput)
};
