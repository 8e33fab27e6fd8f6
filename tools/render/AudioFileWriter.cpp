/*
 * Maps the output file's extension to a libsndfile format, opens libsndfile on the descriptor that
 * PendingOutput already holds, and turns each planar stereo block into the interleaved frames
 * libsndfile writes. Callers check the name with checkExtension before open, then call write once
 * per block and finish once at the end. PendingOutput alone owns the descriptor and moves the
 * finished file into place afterwards.
 */
#include "AudioFileWriter.h"

#include "PendingOutput.h"

namespace
{
struct OutputFormat
{
    const char* extension;
    int format;
};

// Extensions are matched in this order and the first match wins; the three AIFF spellings share
// one format.
const OutputFormat outputFormats[] = {
    { "wav", SF_FORMAT_RF64 | SF_FORMAT_FLOAT },
    { "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24 },
    { "aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT },
    { "aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT },
    { "aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT },
    { "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS },
    { "oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS },
    { "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS },
    { "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
};

// Returns null for an unknown extension or for none at all; case is ignored, so ".WAV" matches
// "wav".
const OutputFormat* formatFor (const juce::File& target)
{
    for (const auto& format : outputFormats)
        if (target.getFileExtension().equalsIgnoreCase (juce::String (".") + format.extension))
            return &format;

    return nullptr;
}

// True only for the 32-bit float subtypes, the WAV and AIFF entries; every other entry in the
// table gets clipping.
bool storesFloats (int format) { return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT; }
} // namespace

juce::String AudioFileWriter::knownExtensions()
{
    juce::StringArray extensions;

    for (const auto& format : outputFormats)
        extensions.add (juce::String (".") + format.extension);

    return extensions.joinIntoString (", ");
}

juce::Result AudioFileWriter::checkExtension (const juce::File& target)
{
    if (formatFor (target) != nullptr)
        return juce::Result::ok();

    const auto extension = target.getFileExtension().isEmpty() ? juce::String ("no extension") : "'" + target.getFileExtension() + "'";
    return juce::Result::fail ("cannot write " + target.getFullPathName() + ": its name has " + extension
                               + ", and the extension chooses the format: " + knownExtensions());
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::open (PendingOutput& output, double sampleRate, juce::String& error)
{
    const auto* format = formatFor (output.getTarget());
    // A null format here means checkExtension was skipped or failed; open must only follow a
    // passing check.
    jassert (format != nullptr);

    SF_INFO info {};
    // libsndfile takes a whole number of hertz, so a rate of 44100.4 is written as 44100.
    info.samplerate = juce::roundToInt (sampleRate);
    info.channels = numChannels;
    info.format = format->format;

    // SF_FALSE leaves the descriptor open when libsndfile closes, because PendingOutput still
    // needs it to sync and rename the file.
    auto* file = sf_open_fd (output.descriptor(), SFM_WRITE, &info, SF_FALSE);

    if (file == nullptr)
    {
        // With no file handle, sf_strerror reports why the last open failed.
        error = output.cannotWrite (juce::String (sf_strerror (nullptr)).trim() + " (at " + juce::String (info.samplerate) + " Hz)")
                    .getErrorMessage();
        return nullptr;
    }

    // A WAV file stays one unless it grows past what a WAV can hold.
    if ((format->format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64)
        sf_command (file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);

    // Without clipping, a sample above full scale stored as an integer could wrap round to the
    // opposite sign.
    if (! storesFloats (format->format))
        sf_command (file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    return std::unique_ptr<AudioFileWriter> (new AudioFileWriter (output, file));
}

AudioFileWriter::AudioFileWriter (PendingOutput& outputToWrite, SNDFILE* fileToWrite)
    : output (outputToWrite), file (fileToWrite)
{
}

AudioFileWriter::~AudioFileWriter()
{
    // Closes a writer that was never finished; finish sets file to null so that it is not closed
    // twice.
    if (file != nullptr)
        sf_close (file);
}

juce::Result AudioFileWriter::write (const juce::AudioBuffer<float>& stereo, int numFrames)
{
    // Reused between blocks, so no memory is allocated once the largest block has been seen. The
    // buffer must hold at least two channels of numFrames samples.
    interleaved.resize ((size_t) (numFrames * numChannels));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = stereo.getReadPointer (channel);

        // Frame-major layout: the right sample of frame 3 goes to index 3 * 2 + 1 = 7.
        for (int frame = 0; frame < numFrames; ++frame)
            interleaved[(size_t) (frame * numChannels + channel)] = samples[frame];
    }

    // A short count means libsndfile stopped partway, and its own error text is reported.
    if (sf_writef_float (file, interleaved.data(), numFrames) != numFrames)
        return failure();

    return juce::Result::ok();
}

juce::Result AudioFileWriter::finish()
{
    // Closing is what completes the headers, so its error is the last sign of an incomplete file;
    // file is cleared whatever the result, so the destructor does not close it again.
    const auto closed = sf_close (file);
    file = nullptr;
    return closed == 0 ? juce::Result::ok() : output.cannotWrite (sf_error_number (closed));
}

juce::Result AudioFileWriter::failure() const
{
    return output.cannotWrite (juce::String (sf_strerror (file)).trim());
}
