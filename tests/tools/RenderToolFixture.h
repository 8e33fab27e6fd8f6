#pragma once

// ferrovex-render run as a user runs it: a child process given a command line, judged
// by its exit code, what it prints and the files it leaves behind. The child inherits
// the test's temporary HOME, so the plug-in never touches the user's own files.

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <sndfile.h>

#include <vector>

struct RenderOutcome
{
    int exitCode = -1;     // the signal's number + 128 when a signal ended it
    juce::String printed;  // stdout and stderr together
    long peakMemoryKb = 0; // the child's peak resident set
};

// Runs the renderer with these arguments and waits for it, for two minutes at most.
RenderOutcome runRenderer (const juce::StringArray& arguments);

// An audio file read back through libsndfile.
struct ReadAudio
{
    SF_INFO info {};
    juce::AudioBuffer<float> samples; // every channel of the file
};

ReadAudio readAudioFile (const juce::File& file);

// Writes the samples (one channel per buffer channel) in a libsndfile format.
void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int format);

int loudestSample (const juce::AudioBuffer<float>& audio, int channel);

// Every file and folder below a folder, hidden ones too, as paths.
juce::StringArray everythingIn (const juce::File& folder);

// Each test in a fresh temporary folder. Public, so that the cases of parametrised
// tests can make their files with it.
class RenderTool : public ::testing::Test
{
public:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // A stereo file of silence with one sample of the given height on both channels.
    juce::File writeImpulse (double sampleRate, int impulseAt, int length, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                             const juce::String& name = "impulse.wav") const;

    juce::File writeText (const juce::String& name, const juce::String& text) const;
    juce::File writeBytes (const juce::String& name, const void* data, size_t size) const;

    static constexpr float impulseHeight = 0.5f;

    juce::File folder = juce::File::createTempFile ("render-tool");
    juce::File output = folder.getChildFile ("out.wav");
};

// Delay line 1 alone, fully wet, without feedback: the only sound is one echo.
extern const juce::StringArray singleEcho;
