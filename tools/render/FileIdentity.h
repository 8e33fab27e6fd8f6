#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// Which file a path names, as the file system tells it: the device and inode of an
// existing file (whatever links or spellings lead there), or, for a file that does not
// exist yet, those of its nearest existing folder and the rest of the path below it.
// Two paths name the same file exactly when their identities are equal.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    juce::String pathBelow; // empty for an existing file

    static FileIdentity of (const juce::File& file);

    bool operator== (const FileIdentity& other) const;
    bool operator!= (const FileIdentity& other) const { return ! operator== (other); }
};
