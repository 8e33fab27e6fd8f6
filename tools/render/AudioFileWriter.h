#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <sndfile.h>

#include <vector>

class PendingOutput;

// Writes the rendered stereo signal block by block into an output file through
// libsndfile, in the format that the file name's extension chooses: 32-bit float WAV
// (".wav", standard headers, RF64 only past the 4 GB a WAV can hold), 24-bit FLAC, 32-bit
// float AIFF-C, Ogg Vorbis, Ogg Opus or MP3. Formats that store integers or are lossy
// limit peaks to full scale rather than let them wrap round.
class AudioFileWriter
{
public:
    // The formats, for messages: ".wav, .flac, ...".
    static juce::String knownExtensions();

    // Whether a file of this name can be written, and if not, why.
    static juce::Result checkExtension (const juce::File& target);

    // Opens the writer on the pending output's temporary file.
    static std::unique_ptr<AudioFileWriter> open (PendingOutput& output, double sampleRate, juce::String& error);

    ~AudioFileWriter();

    juce::Result write (const juce::AudioBuffer<float>& stereo, int numFrames);

    // Completes the file's headers; nothing may be written afterwards.
    juce::Result finish();

    static constexpr int numChannels = 2;

private:
    AudioFileWriter (PendingOutput& output, SNDFILE* file);
    juce::Result failure() const;

    PendingOutput& output;
    SNDFILE* file;
    std::vector<float> interleaved;
};
