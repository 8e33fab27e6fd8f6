#pragma once

#include "Contender.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Measures every contender in one host and one run: each is loaded (two instances of
// a mono plug-in, one per channel), set up, and fed the same signal in blocks of one
// size, round after round, so that a slow spell of the machine hits all alike. The
// host's own cost, measured with a plug-in that does nothing, is taken away.
class PeerBenchmark
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        int blockSize = 256;
        int repetitions = 7;
        double seconds = 60.0;
    };

    struct Result
    {
        Contender contender;
        juce::String error; // empty when measured
        int instances = 0;
        double medianNsPerFrame = 0.0; // time in processBlock per stereo frame, host included
        double ownNsPerFrame = 0.0;    // with the host's cost for as many instances taken away
    };

    struct PassThrough
    {
        juce::String vst3Bundle, lv2Uri;
        juce::File lv2Folder;
    };

    struct Report
    {
        std::vector<Result> results;
        double hostNsPerFrameVst3 = 0.0, hostNsPerFrameLv2 = 0.0; // per instance
    };

    explicit PeerBenchmark (Settings settingsToUse) : settings (settingsToUse) {}

    Report run (const std::vector<Contender>& contenders, const PassThrough& passThrough) const;

    static bool isVst3 (const juce::String& plugin) { return plugin.endsWithIgnoreCase (".vst3"); }

private:
    Settings settings;
};
