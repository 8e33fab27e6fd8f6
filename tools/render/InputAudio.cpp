/*
 * Loads a whole input file into one stereo buffer through JUCE's basic formats. It first asks the
 * file system why the file might not open, so that the error names the cause. Each failure returns
 * an empty buffer and a zero rate with its message.
 */
#include "InputAudio.h"

namespace
{
InputAudio failure (const juce::String& error) { return { {}, 0.0, error }; }

juce::String whyUnreadable (const juce::File& file)
{
    // A folder is tested first, because existsAsFile is also false for one and would report it as
    // missing.
    if (file.isDirectory())
        return "cannot read " + file.getFullPathName() + ": it is a folder";

    if (! file.existsAsFile())
        return "cannot read " + file.getFullPathName() + ": no such file";

    if (! file.hasReadAccess())
        return "cannot read " + file.getFullPathName() + ": permission denied";

    return {};
}
} // namespace

InputAudio InputAudio::read (const juce::File& file)
{
    if (const auto reason = whyUnreadable (file); reason.isNotEmpty())
        return failure (reason);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return failure (file.getFullPathName() + " is not an audio file that can be read ("
                        + formats.getWildcardForAllFormats() + ")");

    if (reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return failure (file.getFullPathName() + " holds no audio");

    // AudioBuffer sizes are int, so a longer file is refused rather than cut.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
        return failure (file.getFullPathName() + " is too long");

    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> samples (2, length);
    const auto useRightChannel = reader->numChannels > 1;

    // For a mono file only the left channel is read and then copied to the right; for more
    // channels, the two requested are the first two.
    if (! reader->read (&samples, 0, length, 0, true, useRightChannel))
        return failure ("cannot read " + file.getFullPathName() + ": the file is damaged");

    if (! useRightChannel)
        samples.copyFrom (1, 0, samples, 0, 0, length);

    return { std::move (samples), reader->sampleRate, {} };
}
