/*
 * Stats the path or, failing that, each parent in turn, prefixing every name passed to pathBelow:
 * /a/new/x.wav under an existing /a gives /a's device and inode with "/new/x.wav".
 */
#include "FileIdentity.h"

#include <sys/stat.h>

FileIdentity FileIdentity::of (const juce::File& file)
{
    juce::String pathBelow;

    for (auto existing = file;; existing = existing.getParentDirectory())
    {
        struct stat info {};

        if (stat (existing.getFullPathName().toRawUTF8(), &info) == 0)
            return { info.st_dev, info.st_ino, pathBelow };

        // Nothing on the path could be stat'd, so the identity is the whole path with zero device
        // and inode.
        if (existing.isRoot())
            return { 0, 0, file.getFullPathName() };

        pathBelow = "/" + existing.getFileName() + pathBelow;
    }
}

bool FileIdentity::operator== (const FileIdentity& other) const
{
    return device == other.device && inode == other.inode && pathBelow == other.pathBelow;
}
