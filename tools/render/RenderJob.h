#pragma once

#include "AudioFileReader.h"
#include "AudioFileWriter.h"
#include "PendingOutput.h"
#include "PlotData.h"
#include "RenderOptions.h"
#include "SignalLevels.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <optional>
#include <vector>

class PluginRunner;

// One offline render as ferrovex-render performs it: the input (a file or the demo
// signal) with its tail of silence, played through the plug-in in blocks as a DAW
// would, streamed block by block into the output file, so that memory does not grow
// with the length, and, if asked, drawn into a picture. The plug-in first plays a
// moment of silence that is not written, as it has in a DAW long before an export.
// Every output is checked before anything is rendered: none may be the same file as
// an input or as another output. Either every output appears complete, or none does.
class RenderJob
{
public:
    explicit RenderJob (RenderOptions optionsToRun);

    // On success, the one-line summary to print.
    juce::Result run (juce::String& summary);

    // What the user should know besides, one line each: which of two installed copies
    // of the plug-in was used.
    const juce::StringArray& getNotes() const { return notes; }

    // Long enough for the plug-in's parameter smoothing (60 ms) to settle; rounded up
    // to whole blocks, so that the blocks fall on the input where they would without it.
    static constexpr double preRollSeconds = 0.3;

private:
    struct Timing
    {
        double processorSeconds = 0.0, wallSeconds = 0.0;
        std::chrono::nanoseconds inPlugin {};
    };

    juce::Result openInput();
    juce::Result checkOutputPaths() const;
    juce::Result prepareOutputs();
    juce::Result configure (const std::vector<juce::AudioPluginInstance*>& instances) const;
    juce::Result render (PluginRunner& runner);
    juce::Result readInput (juce::AudioBuffer<float>& block, int numFrames, int& framesRead);
    juce::Result finishOutputs();
    juce::String summarise() const;
    juce::String describeInput() const;
    juce::int64 tailFrames() const;
    // The input's length as its header gives it, and the tail.
    juce::int64 expectedLength() const;
    int preRollFrames() const;

    RenderOptions options;
    double sampleRate = RenderOptions::demoSampleRate;
    std::unique_ptr<AudioFileReader> inputFile;
    juce::AudioBuffer<float> demoSignal;
    int demoFramesRead = 0;

    PendingOutput audioOutput;
    std::optional<PendingOutput> plotOutput;
    std::unique_ptr<AudioFileWriter> writer;

    SignalLevels inputLevels, outputLevels;
    std::optional<PlotData> plotData;
    juce::int64 framesRendered = 0;
    Timing timing;
    juce::StringArray notes;
};
