/*
 * Plays audio through the built VST3 at fixed rates and block sizes and checks what comes out. It
 * checks where and how loud an impulse's first echo returns, that bypass passes the input through
 * and holds the echoes, that MIDI changes nothing, and that full feedback stays finite and
 * identical for any block size. Expected levels come from helpers that model the equal-power
 * dry/wet crossfade and the gain stages of the first echo. Each test loads its own instances
 * through loadWith or PluginHost, lets them settle where levels matter, then drives them through
 * PluginRunner.
 */
#include <gtest/gtest.h>

#include "PluginHost.h"
#include "PluginRunner.h"

#include <cmath>
#include <optional>

namespace
{
constexpr float halfPi = juce::MathConstants<float>::halfPi;

// The equal-power crossfade of the master section, for a dry/wet proportion 0..1.
float dryWeight (float wetProportion) { return std::cos (wetProportion * halfPi); }
// At 0.5 both weights are cos(π/4) ≈ 0.707, so a dry impulse of 0.5 comes out at about 0.354; at
// 1.0 the dry weight is cos(π/2), which is zero up to float rounding.
float wetWeight (float wetProportion) { return std::cos ((1.0f - wetProportion) * halfPi); }

// -3 dB gives 10^(-0.15) ≈ 0.708.
float gainOf (float decibels) { return std::pow (10.0f, decibels / 20.0f); }

// The first echo of a single-sample impulse at the default gains and distortion: the
// delay line stores the saturated impulse and reads it back through its -3 dB amp, the
// soft clip at zero drive shapes it (u - u^3 / 6), then the -3 dB master gain and the
// wet weight scale it.
float firstEchoOf (float impulse, float wetProportion)
{
    // For impulseHeight 0.5 at 50 % wet: tanh(0.5) ≈ 0.462, u ≈ 0.327, the clip gives ≈ 0.321, and
    // the echo is ≈ 0.707 × 0.708 × 0.321 ≈ 0.161.
    const auto u = gainOf (-3.0f) * std::tanh (impulse);
    return wetWeight (wetProportion) * gainOf (-3.0f) * (u - u * u * u / 6.0f);
}

// The delay times run from 1 to 2000 ms with a skew of 0.5.
float normalisedDelayTime (float milliseconds) { return std::sqrt ((milliseconds - 1.0f) / 1999.0f); }

// The fixed seed makes every call with the same arguments return the same samples, so two renders
// can be compared sample for sample; each sample lies in [-level, level).
juce::AudioBuffer<float> noise (int numSamples, float level)
{
    juce::Random random (1234);
    auto buffer = PluginRunner::silence (numSamples);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int sample = 0; sample < numSamples; ++sample)
            buffer.setSample (channel, sample, level * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

// b must have at least a's channels and samples; the result is the largest absolute sample
// difference, and it is 0 only for identical buffers.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int sample = 0; sample < a.getNumSamples(); ++sample)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, sample) - b.getSample (channel, sample)));

    return largest;
}

// The position of the loudest sample in [from, to) of one channel.
int loudestSampleIn (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    // Ties keep the earliest sample because the comparison is strict, and an empty range returns
    // from.
    int loudest = from;

    for (int sample = from; sample < to; ++sample)
        if (std::abs (buffer.getSample (channel, sample)) > std::abs (buffer.getSample (channel, loudest)))
            loudest = sample;

    return loudest;
}

// Returns null after recording a non-fatal failure when loading or setting fails, so callers
// assert on the result to stop the test.
std::unique_ptr<juce::AudioPluginInstance> loadWith (PluginHost& host,
                                                     double sampleRate,
                                                     int blockSize,
                                                     const std::vector<PluginHost::Setting>& settings)
{
    auto plugin = host.loadVst3 (sampleRate, blockSize);

    if (plugin == nullptr)
    {
        ADD_FAILURE() << host.lastError();
        return nullptr;
    }

    // The settings are applied before any processing, so the instance starts out with them.
    if (const auto set = PluginHost::setParameters (*plugin, settings); set.failed())
    {
        ADD_FAILURE() << set.getErrorMessage();
        return nullptr;
    }

    return plugin;
}

// At 44.1 kHz a 120 ms delay is 0.12 × 44100 = 5292 samples, the figure used by the default echo
// case and by the bypass test.
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 480;

// Long enough for the wet path's 0.06 s fade-in after loading to have finished,
// and a whole number of blocks.
constexpr int settleSamples = 10 * blockSize;

// Serves both as the dry sample and as the input to firstEchoOf, so the dry and echo expectations
// scale together.
constexpr float impulseHeight = 0.5f;

//==============================================================================
struct EchoCase
{
    const char* name;
    std::optional<float> delayTimeMs; // both lines; the default when empty
    std::optional<float> dryWetPercent;
    // Samples from the impulse to its expected echo, the delay time times 44100: 500 ms gives
    // 22050.
    int echoAfterSamples;
};

void PrintTo (const EchoCase& echoCase, std::ostream* stream) { *stream << echoCase.name; }

class Vst3Echo : public ::testing::TestWithParam<EchoCase>
{
};

TEST_P (Vst3Echo, ImpulseComesBackAtTheDelayTimeWithTheExpectedLevel)
{
    const auto& echo = GetParam();
    // When dryWetPercent is empty the parameter is left untouched, but the expectations still
    // model 50 %.
    const auto wet = echo.dryWetPercent.value_or (50.0f) / 100.0f;

    std::vector<PluginHost::Setting> settings;

    // 120 ms maps to sqrt(119/1999) ≈ 0.244, and 2000 ms maps to 1.
    if (echo.delayTimeMs.has_value())
    {
        settings.push_back ({ "delay1_time", normalisedDelayTime (*echo.delayTimeMs) });
        settings.push_back ({ "delay2_time", normalisedDelayTime (*echo.delayTimeMs) });
    }

    if (echo.dryWetPercent.has_value())
        settings.push_back ({ "master_dry_wet", wet });

    PluginHost host;
    auto plugin = loadWith (host, sampleRate, blockSize, settings);
    ASSERT_NE (plugin, nullptr);

    PluginRunner runner (*plugin, sampleRate, blockSize);
    // The buffer holds the settling time, the echo delay and 2000 samples after it, so the echo
    // falls well inside the output.
    auto input = PluginRunner::silence (settleSamples + echo.echoAfterSamples + 2000);

    // The impulse sits at settleSamples, which is a block boundary since settleSamples is ten
    // whole blocks.
    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        input.setSample (channel, settleSamples, impulseHeight);

    const auto output = runner.process (input);

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));
        const auto echoAt = settleSamples + echo.echoAfterSamples;

        EXPECT_NEAR (output.getSample (channel, settleSamples), dryWeight (wet) * impulseHeight, 1.0e-4f);
        // Covers the echoAfterSamples − 1 samples after the impulse, stopping just before the
        // echo.
        EXPECT_LT (output.getMagnitude (channel, settleSamples + 1, echo.echoAfterSamples - 1), 1.0e-6f)
            << "nothing between the dry impulse and its echo";
        // The echo must be the loudest sample after the dry impulse, so nothing later, including
        // repeats fed back, may exceed it.
        EXPECT_EQ (loudestSampleIn (output, channel, settleSamples + 1, output.getNumSamples()), echoAt);

        const auto expectedEcho = firstEchoOf (impulseHeight, wet);
        // A 1 % relative tolerance, for example about ±0.0016 for the 0.161 echo at 50 % wet.
        EXPECT_NEAR (output.getSample (channel, echoAt), expectedEcho, 0.01f * expectedEcho);
    }
}

// 2000 ms is 88200 samples at 44.1 kHz; the last case expects its echo one sample earlier, at
// 88199.
INSTANTIATE_TEST_SUITE_P (Settings,
                          Vst3Echo,
                          ::testing::Values (EchoCase { "Defaults120ms", {}, {}, 5292 },
                                             EchoCase { "HalfSecondFullyWet", 500.0f, 100.0f, 22050 },
                                             EchoCase { "LongestTimeHeldOneSampleInsideTheMemory", 2000.0f, 25.0f, 88199 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
TEST (Vst3Bypass, PassesTheInputUnchangedAndResumesTheHeldEchoesWhenSwitchedOff)
{
    PluginHost host;
    auto plugin = host.loadVst3 (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr) << host.lastError();
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    PluginRunner runner (*plugin, sampleRate, blockSize);
    // Lets the fade-in after loading finish before the impulse goes in.
    runner.process (PluginRunner::silence (settleSamples));

    constexpr int playedBeforeBypass = 5 * blockSize;
    auto impulse = PluginRunner::silence (playedBeforeBypass);

    for (int channel = 0; channel < impulse.getNumChannels(); ++channel)
        impulse.setSample (channel, 0, impulseHeight);

    // 2400 samples run after the impulse before bypass is switched on.
    runner.process (impulse);

    bypass->setValueNotifyingHost (1.0f);
    const auto music = noise (20 * blockSize, 0.5f);
    // Noise played through bypass must come out bit for bit unchanged.
    const auto bypassed = runner.process (music);
    EXPECT_EQ (largestDifference (bypassed, music), 0.0f) << "bypassed output equals the input";

    bypass->setValueNotifyingHost (0.0f);
    // 5292 − 2400 = 2892: the echo arrives as if the 9600 bypassed samples had never passed, so
    // the delay lines held their contents during bypass.
    constexpr int echoAfterResuming = 5292 - playedBeforeBypass;
    const auto expectedEcho = firstEchoOf (impulseHeight, 0.5f);
    const auto resumed = runner.process (PluginRunner::silence (echoAfterResuming + 2000));

    for (int channel = 0; channel < resumed.getNumChannels(); ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));
        EXPECT_LT (resumed.getMagnitude (channel, 0, echoAfterResuming), 1.0e-6f)
            << "the bypassed input never reached the delay lines";
        EXPECT_EQ (loudestSampleIn (resumed, channel, 0, resumed.getNumSamples()), echoAfterResuming);
        EXPECT_NEAR (resumed.getSample (channel, echoAfterResuming), expectedEcho, 0.01f * expectedEcho);
    }
}

TEST (Vst3Midi, MidiSentToThePluginLeavesTheSoundUnchanged)
{
    PluginHost host;
    auto withMidi = host.loadVst3 (sampleRate, blockSize);
    // Two instances from the same host with the same settings, one fed MIDI and one not.
    auto withoutMidi = host.loadVst3 (sampleRate, blockSize);
    ASSERT_NE (withMidi, nullptr) << host.lastError();
    ASSERT_NE (withoutMidi, nullptr) << host.lastError();

    const auto input = noise (20 * blockSize, 0.5f);
    juce::MidiBuffer midi;

    // A group of note, controller, pitch-wheel and program messages every 397 samples, spread
    // across the blocks, with each note released 200 samples later.
    for (int position = 0; position < input.getNumSamples(); position += 397)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + position % 48, 1.0f), position);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, position % 128), position + 1);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, position % 16384), position + 2);
        midi.addEvent (juce::MidiMessage::programChange (1, position % 128), position + 3);
        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + position % 48), position + 200);
    }

    PluginRunner midiRunner (*withMidi, sampleRate, blockSize);
    PluginRunner plainRunner (*withoutMidi, sampleRate, blockSize);

    // Both instances get the same seeded noise, so any difference can only come from the MIDI.
    EXPECT_EQ (largestDifference (midiRunner.process (input, midi), plainRunner.process (input)), 0.0f);
}

//==============================================================================
// The harshest steady use: both lines feeding back fully and delay line 1's time swept
// by LFO 1, on full-scale noise. With the default gains the dry path gives at most
// 0.71 and the wet path, bounded by the saturated feedback, well under 1, so
// anything near 2 means the path has run away.
class Vst3Stress : public ::testing::TestWithParam<std::tuple<double, int>>
{
protected:
    // Loads a new instance on each call with the given block size and renders half a second of
    // full-scale noise that is seeded the same every time. It returns an empty buffer when loading
    // failed, which the channel-count assert then catches.
    juce::AudioBuffer<float> render (int blockSizeToUse)
    {
        const auto rate = std::get<0> (GetParam());
        auto plugin = loadWith (host,
                                rate,
                                blockSizeToUse,
                                { { "delay1_feed", 1.0f },
                                  { "delay2_feed", 1.0f },
                                  { "delay1_time_mod_src", 5.0f / 8.0f },
                                  { "delay1_time_mod_depth", 0.5f } });

        if (plugin == nullptr)
            return {};

        PluginRunner runner (*plugin, rate, blockSizeToUse);
        // The cast happens before the division: 44100 gives 22050 samples.
        return runner.process (noise ((int) rate / 2, 1.0f));
    }

    PluginHost host;
};

TEST_P (Vst3Stress, OutputStaysFiniteBoundedAndIndependentOfTheBlockSize)
{
    const auto output = render (std::get<1> (GetParam()));
    ASSERT_EQ (output.getNumChannels(), PluginRunner::numChannels);

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));
        const auto* samples = output.getReadPointer (channel);
        EXPECT_TRUE (std::all_of (samples, samples + output.getNumSamples(), [] (float s) { return std::isfinite (s); }));
        EXPECT_LT (output.getMagnitude (channel, 0, output.getNumSamples()), 2.0f);
    }

    constexpr int referenceBlockSize = 4096;

    // The 4096 case is the reference itself, so comparing it would only render the same thing
    // twice.
    if (std::get<1> (GetParam()) != referenceBlockSize)
    {
        EXPECT_LT (largestDifference (output, render (referenceBlockSize)), 1.0e-4f)
            << "every block size renders the same sound";
    }
}

// 4 rates × 4 block sizes make 16 cases, named like 48000Hz_64Samples.
INSTANTIATE_TEST_SUITE_P (RatesAndBlockSizes,
                          Vst3Stress,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0, 192000.0),
                                              ::testing::Values (1, 64, 480, 4096)),
                          [] (const auto& testCase)
                          {
                              return std::to_string ((int) std::get<0> (testCase.param)) + "Hz_"
                                     + std::to_string (std::get<1> (testCase.param)) + "Samples";
                          });
} // namespace
