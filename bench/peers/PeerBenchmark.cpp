/*
 * Loads every contender, plus a VST3 and an LV2 pass-through, into one host, warms each up, then
 * times them round by round on one shared signal and keeps each one's median. The participants
 * vector holds the contenders in the caller's order, followed by the two pass-throughs. run relies
 * on those positions to find both host costs and to pair each result with its contender. Each
 * pass-through's median, divided by its instance count, is subtracted once per instance from every
 * contender of its format.
 */
#include "PeerBenchmark.h"

#include "PluginHost.h"
#include "PluginRunner.h"
#include "PluginSettings.h"
#include "TestSignal.h"

#include <algorithm>
#include <iostream>

namespace
{
// One contender in the host: its instances, the runner that plays them, and the time
// of each round.
struct Participant
{
    PeerBenchmark::Result result;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::unique_ptr<PluginRunner> runner;
    std::vector<double> nsPerFrame;
};

// Takes a copy, so sorting leaves the rounds in their order. With seven rounds it returns the
// fourth smallest; with an even count it returns the mean of the two middle values; it returns 0
// for a participant that never ran.
double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// Returns an empty string on success, or else the host's message or the first failed setting's
// message. A failed setting still leaves the runner in place, so that participant is timed as
// well.
juce::String loadAndSetUp (Participant& participant, PluginHost& host, const PeerBenchmark::Settings& settings)
{
    const auto& contender = participant.result.contender;
    participant.instances = host.loadForStereo (contender.plugin, settings.sampleRate, settings.blockSize);

    if (participant.instances.empty())
        return host.lastError();

    std::vector<juce::AudioPluginInstance*> pointers;

    for (const auto& instance : participant.instances)
        pointers.push_back (instance.get());

    // Prepared first, as a DAW does: an LV2 plug-in's control ports take their values
    // only once it is prepared, so settings made before would be lost.
    participant.result.instances = (int) pointers.size();
    participant.runner = std::make_unique<PluginRunner> (pointers, settings.sampleRate, settings.blockSize);

    PluginSettings pluginSettings (pointers);

    for (const auto& [identifier, value] : contender.settings)
        if (const auto set = pluginSettings.set (identifier, value); set.failed())
            return set.getErrorMessage();

    return {};
}

// Takes how much the runner's running total of plug-in time grows over one pass, so earlier passes
// such as the warm-up do not count, and spreads it over the frames. A count of 288,000,000 over 60
// s at 48 kHz (2,880,000 frames) gives 100.
double timePerFrame (PluginRunner& runner, const juce::AudioBuffer<float>& signal)
{
    const auto before = runner.timeInPlugins();
    runner.process (signal);
    return (double) (runner.timeInPlugins() - before).count() / signal.getNumSamples();
}
} // namespace

PeerBenchmark::Report PeerBenchmark::run (const std::vector<Contender>& contenders, const PassThrough& passThrough) const
{
    PluginHost host (juce::FileSearchPath (passThrough.lv2Folder.getFullPathName()));
    std::vector<Participant> participants;

    for (const auto& contender : contenders)
        participants.push_back ({ { contender, {}, 0, 0.0, 0.0 }, {}, {}, {} });

    const auto passThroughOf = [] (const juce::String& plugin) { return Contender { "Pass-through", plugin, Contender::Kind::otherPeer, {}, {} }; };
    participants.push_back ({ { passThroughOf (passThrough.vst3Bundle), {}, 0, 0.0, 0.0 }, {}, {}, {} });
    participants.push_back ({ { passThroughOf (passThrough.lv2Uri), {}, 0, 0.0, 0.0 }, {}, {}, {} });

    for (auto& participant : participants)
    {
        std::cerr << "loading " << participant.result.contender.name << "\n";
        participant.result.error = loadAndSetUp (participant, host, settings);
    }

    const auto signal = TestSignal::generate (settings.sampleRate, settings.seconds);
    const auto warmUp = TestSignal::generate (settings.sampleRate, 2.0);

    // The warm-up pass is never read, so its time stays out of every round.
    for (auto& participant : participants)
        if (participant.runner != nullptr)
            participant.runner->process (warmUp);

    for (int round = 1; round <= settings.repetitions; ++round)
    {
        std::cerr << "round " << round << " of " << settings.repetitions << "\n";

        for (auto& participant : participants)
            if (participant.runner != nullptr)
                participant.nsPerFrame.push_back (timePerFrame (*participant.runner, signal));
    }

    for (auto& participant : participants)
        participant.result.medianNsPerFrame = median (participant.nsPerFrame);

    Report report;
    const auto& lv2PassThrough = participants.back().result;
    // The two pass-throughs were appended last, VST3 before LV2. If one failed, its median is 0,
    // so nothing is subtracted for that format.
    const auto& vst3PassThrough = participants[participants.size() - 2].result;

    if (vst3PassThrough.error.isNotEmpty() || lv2PassThrough.error.isNotEmpty())
        std::cerr << "the pass-through did not load, so the host's cost is not taken away: "
                  << vst3PassThrough.error << lv2PassThrough.error << "\n";

    report.hostNsPerFrameVst3 = vst3PassThrough.medianNsPerFrame / juce::jmax (1, vst3PassThrough.instances);
    report.hostNsPerFrameLv2 = lv2PassThrough.medianNsPerFrame / juce::jmax (1, lv2PassThrough.instances);

    for (size_t index = 0; index < contenders.size(); ++index)
    {
        auto result = participants[index].result;
        const auto hostCost = isVst3 (result.contender.plugin) ? report.hostNsPerFrameVst3 : report.hostNsPerFrameLv2;
        // A pass-through median of 40 ns over 2 instances gives 20 ns per instance, so a contender
        // with 2 instances at 300 ns keeps 260 ns. The result can go negative.
        result.ownNsPerFrame = result.medianNsPerFrame - hostCost * result.instances;
        report.results.push_back (result);
    }

    return report;
}
