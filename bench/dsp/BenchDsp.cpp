// Prints what one processBlock costs at 48 kHz stereo: nanoseconds per stereo frame,
// the realtime factor, and the heap allocations, frees and locks per block, for the
// default settings and for the heaviest settings, at blocks of 64, 256 and 512 samples;
// then whether a ringing, decaying path gets slower over time (denormals).

#include "AllocationCounter.h"
#include "FerrovexAudioProcessor.h"
#include "ParameterSetting.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace qlon;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int numChannels = 2;
    constexpr int rounds = 40;
    constexpr double secondsPerRound = 2.0;

    using Settings = std::function<void (FerrovexAudioProcessor&)>;

    double threadSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    void setParameter (FerrovexAudioProcessor& processor, ParameterIndex index, float value)
    {
        setParameterAsHost (processor.parameters, index, value);
    }

    void defaultSettings (FerrovexAudioProcessor&) {}

    // Both lines at their longest, run one after the other into the fold-over curve at
    // full drive; the time of delay 1 follows envelope 1 and its feedback LFO 1, the time
    // of delay 2 follows LFO 2 and its feedback envelope 2 (the same settings as the peer
    // comparison's worst case).
    void heaviestSettings (FerrovexAudioProcessor& processor)
    {
        setParameter (processor, delay1_time, 2000.0f);
        setParameter (processor, delay2_time, 2000.0f);
        setParameter (processor, mix_mode, 1.0f);
        setParameter (processor, distortion_type, 3.0f);
        setParameter (processor, distortion_drive, 100.0f);
        setParameter (processor, delay1_time_mod_src, 1.0f);
        setParameter (processor, delay1_time_mod_depth, 100.0f);
        setParameter (processor, delay1_feed_mod_src, 5.0f);
        setParameter (processor, delay1_feed_mod_depth, 100.0f);
        setParameter (processor, delay2_time_mod_src, 7.0f);
        setParameter (processor, delay2_time_mod_depth, 100.0f);
        setParameter (processor, delay2_feed_mod_src, 3.0f);
        setParameter (processor, delay2_feed_mod_depth, 100.0f);
    }

    void ringingSettings (FerrovexAudioProcessor& processor)
    {
        setParameter (processor, delay1_feed, 100.0f);
        setParameter (processor, delay2_feed, 100.0f);
        setParameter (processor, delay1_damp, 100.0f);
        setParameter (processor, delay2_damp, 100.0f);
    }

    // A sine with a little noise, at a level that keeps the envelopes moving.
    juce::AudioBuffer<float> makeProgramme (int numSamples, float level)
    {
        juce::AudioBuffer<float> programme (numChannels, numSamples);
        juce::Random random (42);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                programme.setSample (channel, i, level * (0.8f * std::sin (0.0523f * (float) (i + 7 * channel))
                                                          + 0.2f * (random.nextFloat() * 2.0f - 1.0f)));

        return programme;
    }

    struct Rig
    {
        Rig (const Settings& settings, int blockSize)
            : block (numChannels, blockSize)
        {
            processor.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
            settings (processor);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        // Runs the programme through block by block; returns the processor time this
        // thread spent, which other programs running on the machine do not inflate.
        double run (const juce::AudioBuffer<float>& programme, RealtimeUsage& usage)
        {
            const auto blockSize = block.getNumSamples();
            const auto began = threadSeconds();
            AllocationCounter counter;

            for (int start = 0; start + blockSize <= programme.getNumSamples(); start += blockSize)
            {
                for (int channel = 0; channel < numChannels; ++channel)
                    block.copyFrom (channel, 0, programme, channel, start, blockSize);

                processor.processBlock (block, midi);
            }

            const auto counted = counter.stop();
            const auto seconds = threadSeconds() - began;
            usage.allocations += counted.allocations;
            usage.deallocations += counted.deallocations;
            usage.locks += counted.locks;
            return seconds;
        }

        // Runs the programme through block by block; returns the median processor time
        // of a block, which a few blocks slowed by the machine cannot shift.
        double medianBlockSeconds (const juce::AudioBuffer<float>& programme)
        {
            const auto blockSize = block.getNumSamples();
            std::vector<double> seconds;

            for (int start = 0; start + blockSize <= programme.getNumSamples(); start += blockSize)
            {
                for (int channel = 0; channel < numChannels; ++channel)
                    block.copyFrom (channel, 0, programme, channel, start, blockSize);

                const auto began = threadSeconds();
                processor.processBlock (block, midi);
                seconds.push_back (threadSeconds() - began);
            }

            std::nth_element (seconds.begin(), seconds.begin() + (long) seconds.size() / 2, seconds.end());
            return seconds[seconds.size() / 2];
        }

        FerrovexAudioProcessor processor;
        juce::AudioBuffer<float> block;
        juce::MidiBuffer midi;
    };

    struct Case
    {
        const char* name;
        Settings settings;
        int blockSize;
    };

    // Every case runs once per round, the rounds taking turns, and each reports its
    // fastest round: work elsewhere on the machine then weighs on all cases alike and
    // as little as possible on the figures.
    void report (const std::vector<Case>& cases)
    {
        const auto programme = makeProgramme ((int) (secondsPerRound * sampleRate), 0.5f);
        std::vector<std::unique_ptr<Rig>> rigs;
        std::vector<double> fastest (cases.size(), 1.0e9);
        std::vector<RealtimeUsage> usage (cases.size());

        for (const auto& testCase : cases)
        {
            rigs.push_back (std::make_unique<Rig> (testCase.settings, testCase.blockSize));
            RealtimeUsage warmUp;
            rigs.back()->run (programme, warmUp);
        }

        for (int round = 0; round < rounds; ++round)
            for (size_t i = 0; i < cases.size(); ++i)
                fastest[i] = std::min (fastest[i], rigs[i]->run (programme, usage[i]));

        for (size_t i = 0; i < cases.size(); ++i)
        {
            const auto blocksPerRound = programme.getNumSamples() / cases[i].blockSize;
            const auto blocks = (double) rounds * (double) blocksPerRound;
            const auto nsPerFrame = fastest[i] * 1.0e9 / (double) (blocksPerRound * cases[i].blockSize);
            std::printf ("%-8s block %3d: %6.2f ns per stereo frame, realtime factor %5.0f, "
                         "per block %.3f heap allocations, %.3f frees, %.3f locks\n",
                         cases[i].name, cases[i].blockSize, nsPerFrame, 1.0e9 / (nsPerFrame * sampleRate),
                         (double) usage[i].allocations / blocks, (double) usage[i].deallocations / blocks,
                         (double) usage[i].locks / blocks);
        }
    }

    // Loud input, then a minute of silence into lines that keep ringing. Beside it runs
    // a rig with the same settings that has only ever had silence: if decaying values
    // turned denormal somewhere, the ringing rig would grow slower than this reference
    // as the minute goes on. The two take turns, so the machine's load weighs on both.
    void reportDenormals()
    {
        constexpr int blockSize = 512;
        constexpr int silentSeconds = 60;
        Rig ringing (ringingSettings, blockSize), reference (ringingSettings, blockSize);
        RealtimeUsage usage;
        ringing.run (makeProgramme ((int) sampleRate, 1.0f), usage);

        juce::AudioBuffer<float> silence (numChannels, (int) sampleRate);
        silence.clear();
        std::vector<double> ringingCost, referenceCost;

        for (int second = 0; second < silentSeconds; ++second)
        {
            ringingCost.push_back (ringing.medianBlockSeconds (silence) * 1.0e9 / blockSize);
            referenceCost.push_back (reference.medianBlockSeconds (silence) * 1.0e9 / blockSize);
        }

        std::printf ("denormal block %3d: loud input, then silence into feedback 100 %%, damping 100 Hz, median ns per frame: "
                     "first silent second %.2f (reference %.2f), second %d %.2f (reference %.2f)\n",
                     blockSize, ringingCost.front(), referenceCost.front(), silentSeconds, ringingCost.back(), referenceCost.back());
    }
}

// With a case name as argument ("default", "worst" or "denormal") only that case runs,
// and with a block size after it only that block size: what a profiler wants to look at.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string only = argc > 1 ? argv[1] : "";
    const auto onlyBlockSize = argc > 2 ? std::atoi (argv[2]) : 0;
    const auto runs = [&only] (const char* name) { return only.empty() || only == name; };
    std::vector<Case> cases;

    for (const auto& [name, settings] : { std::pair { "default", Settings (defaultSettings) },
                                          std::pair { "worst", Settings (heaviestSettings) } })
        if (runs (name))
            for (const auto blockSize : { 64, 256, 512 })
                if (onlyBlockSize == 0 || onlyBlockSize == blockSize)
                    cases.push_back ({ name, settings, blockSize });

    if (! cases.empty())
        report (cases);

    if (runs ("denormal"))
        reportDenormals();

    return 0;
}
