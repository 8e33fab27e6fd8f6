#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <sndfile.h>

#include <vector>

// An input audio file read block by block through libsndfile (WAV in every integer and
// float width, µ-law, A-law and ADPCM, AIFF and AIFF-C, FLAC, Ogg Vorbis, Opus, MP3 and
// the other formats libsndfile reads), as a stereo signal: a mono file plays on both
// channels, a file with more channels gives its first two. Only a regular file is
// opened, and what its header claims is checked before any audio is read: channels, a
// sample rate in the range the renderer plays, and a length that the file's size can
// hold. A file cut short (a download or a copy that stopped) gives the audio it holds,
// and says so; one damaged inside is refused.
class AudioFileReader
{
public:
    // Null, with the reason in the error, when the file cannot be read.
    static std::unique_ptr<AudioFileReader> open (const juce::File& file, double lowestRate, double highestRate, juce::String& error);

    ~AudioFileReader();

    double getSampleRate() const { return sampleRate; }

    // The length the header gives; an estimate for some MP3 files.
    juce::int64 getLengthInFrames() const { return lengthInFrames; }

    int getNumChannels() const { return numChannels; }

    // "24-bit FLAC", "32-bit float WAV", "MP3", for the summary.
    juce::String describeFormat() const;

    // Reads the next frames into the start of a stereo buffer: as many as asked, fewer
    // at the end of the file, none after it. Fails for a file found damaged on the way,
    // and for one that ends before any of its audio.
    juce::Result read (juce::AudioBuffer<float>& stereo, int numFrames, int& framesRead);

    // Once the file has been read to its end: why less was played than its header
    // claims, naming how much was, or nothing when the file held all it claims.
    juce::String describeShortfall() const;

    static constexpr int maximumChannels = 256;

    // The bytes of audio a file's header gives, and those of them the file holds.
    struct AudioChunk
    {
        juce::int64 claimedBytes = 0, presentBytes = 0;
    };

private:
    AudioFileReader (const juce::File& file, int openedDescriptor, SNDFILE* openedFile, const SF_INFO& info);

    bool hasReachedTheFileEnd() const;
    juce::String secondsOf (juce::int64 frames) const;

    const juce::File file;
    const int descriptor;
    SNDFILE* const sndfile;
    const int format;
    const int numChannels;
    const double sampleRate;
    const juce::int64 lengthInFrames;
    const juce::int64 fileBytes;
    const AudioChunk audioChunk;
    juce::int64 framesReadSoFar = 0;
    std::vector<float> interleaved;
};
