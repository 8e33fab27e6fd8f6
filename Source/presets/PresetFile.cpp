/*
 * Reads preset files under fixed acceptance rules, checking the cheap things first: a path, a
 * regular file, the size, opening, then bounded reading, XML parsing and the root tag. Each
 * failure returns empty data with a sentence naming the problem, so callers can report why a file
 * was refused.
 */
#include "presets/PresetFile.h"

#include "StateBlock.h"

namespace qlon
{
#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
PresetFile::Contents refusal (const juce::String& problem) { return { nullptr, problem }; }

juce::String tooLarge()
{
    // With the 1 MiB limit, 1048576 / 1024 gives "1024 KB".
    return "it is larger than a preset can be (" + juce::String (PresetFile::maximumBytes / 1024) + " KB)";
}

bool isRegularFile (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat info {};
    // stat follows links, so a link to a regular file is accepted, while pipes, devices and
    // folders fail S_ISREG.
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

juce::String whyNotARegularFile (const juce::File& file)
{
    if (file.isDirectory())
        return "it is a folder";

    return file.exists() ? "it is not a regular file" : "no such file";
}
} // namespace

PresetFile::Bytes PresetFile::readBytes (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return { {}, "no file" };

    if (! isRegularFile (file))
        return { {}, whyNotARegularFile (file) };

    if (file.getSize() > maximumBytes)
        return { {}, tooLarge() };

    juce::FileInputStream input (file);
    if (! input.openedOk())
        return { {}, "it cannot be opened (" + input.getStatus().getErrorMessage().trim() + ")" };

    // Bounded even after the size check, in case the file grows while it is read.
    juce::MemoryBlock data;
    // One byte past the limit is asked for, so a file of exactly 1048576 bytes passes and one that
    // reaches 1048577 is refused.
    input.readIntoMemoryBlock (data, (ssize_t) maximumBytes + 1);
    if ((juce::int64) data.getSize() > maximumBytes)
        return { {}, tooLarge() };

    return { std::move (data), {} };
}

PresetFile::Contents PresetFile::read (const juce::File& file)
{
    const auto bytes = readBytes (file);
    if (! bytes.data)
        return refusal (bytes.problem);

    auto xml = StateBlock::parseXmlText (static_cast<const char*> (bytes.data->getData()), bytes.data->getSize());
    if (xml == nullptr)
        return refusal ("it is not well-formed plain XML in UTF-8 (without a document type, nested at most "
                        + juce::String (StateBlock::maximumElementDepth) + " deep)");

    // The tag compares without case, so "ferrovex_state" is accepted too.
    if (! xml->getTagName().equalsIgnoreCase (rootTag))
        return refusal ("it is not a Ferrovex preset (its root element is not " + juce::String (rootTag) + ")");

    return { std::move (xml), {} };
}
} // namespace qlon
