// Every sample the processor makes is pinned down: renders of a fixed programme under a
// table of settings, at several block sizes, must match the checksums recorded from a
// tree whose sound was checked by ear and by the signal-path tests. A change to the
// signal path that is meant to keep the sound keeps these; one that changes a single
// sample anywhere shows which settings and block size it touched.

#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace qlon;

namespace
{
    // The rate every case uses unless it sets caseSampleRate.
    constexpr double sampleRate = 48000.0;
    // Odd, so the middle frame numFrames / 2 is 18000, where the left click sits and the halfway
    // settings land. No tested block size above 1 divides it: in blocks of 4096 there are 8 full
    // blocks and a last one of 3233 frames.
    constexpr int numFrames = 36001;
    // Equal to the largest tested block size, so only a case that lowers caseMaximumBlock gets
    // blocks longer than announced.
    constexpr int preparedMaximum = 4096;

    using Settings = std::vector<std::pair<ParameterIndex, float>>;

    struct ChecksumAtBlockSize
    {
        int blockSize;
        std::uint64_t checksum;
    };

    struct ReferenceCase
    {
        const char* name;
        Settings settings;
        // Applied from the block that holds the programme's middle on, as automation would.
        Settings halfwaySettings;
        // The tempo the host's play head reports; 0 for a host without a play head.
        double hostBpm;
        // Looked up by block size; a size with no entry leaves the expected checksum at 0.
        std::vector<ChecksumAtBlockSize> checksums;
        double caseSampleRate = sampleRate;
        // The largest block the host announces; longer blocks are rendered in pieces.
        int caseMaximumBlock = preparedMaximum;
    };

    // Stereo programme with a different sound on each side: noise bursts with sharp
    // attacks, a sine sweep under them, a lone click and stretches of silence in which
    // the echoes decay towards the denormal range.
    juce::AudioBuffer<float> makeProgramme (double programmeRate)
    {
        // A fixed seed makes the programme the same on every run, so its checksums can be
        // recorded.
        juce::Random random (20261213);
        juce::AudioBuffer<float> programme (2, numFrames);

        // The phase restarts per channel, but both channels draw from one generator, so the right
        // channel's noise is not a copy of the left's.
        for (int channel = 0; channel < 2; ++channel)
        {
            double phase = 0.0;

            for (int i = 0; i < numFrames; ++i)
            {
                const auto seconds = (double) i / programmeRate;
                // Frequency in hertz rises from 80 at 3000 per second, 50 higher on the right: at
                // frame 24000 at 48000 samples per second, t is 0.5 s and the left channel sweeps
                // at 1580, the right at 1630. Accumulating the phase keeps the sweep free of
                // jumps.
                phase += juce::MathConstants<double>::twoPi * (80.0 + 3000.0 * seconds + 50.0 * channel) / programmeRate;

                // 3000-frame stretches take turns: stretch k has a burst on the left when k % 3 is
                // 0, on the right when it is 1, and on neither when it is 2.
                const auto inBurst = (i / 3000) % 3 == channel;
                const auto burst = inBurst ? 0.9f * (random.nextFloat() * 2.0f - 1.0f) : 0.0f;
                // The sweep ends at frame 24000, leaving later stretches with only bursts and
                // silence.
                const auto sweep = i < 24000 ? 0.3f * (float) std::sin (phase) : 0.0f;
                // The right click comes 7 frames after the left, at 18007.
                const auto click = i == 18000 + 7 * channel ? 1.0f : 0.0f;

                programme.setSample (channel, i, burst + sweep + click);
            }
        }

        return programme;
    }

    // FNV-1a over the bit patterns of every sample, left channel first.
    std::uint64_t checksumOf (const juce::AudioBuffer<float>& buffer)
    {
        // The 64-bit FNV offset basis; 1099511628211 below is the matching FNV prime.
        std::uint64_t hash = 14695981039346656037ull;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                std::uint32_t bits = 0;
                const auto sample = buffer.getSample (channel, i);
                // memcpy copies the float's bit pattern without breaking aliasing rules, so the
                // sum is bit-exact: 0.0 and -0.0, for one, hash differently.
                std::memcpy (&bits, &sample, sizeof (bits));

                for (int byte = 0; byte < 4; ++byte)
                {
                    // Low byte first, xor then multiply: the FNV-1a order.
                    hash ^= (bits >> (8 * byte)) & 0xffu;
                    hash *= 1099511628211ull;
                }
            }
        }

        return hash;
    }

    void apply (FerrovexAudioProcessor& processor, const Settings& settings)
    {
        // Pairs are applied in order, so a later pair for the same parameter wins: wavesOnBothLfos
        // sets lfo2_wave to 4 through modulatedBy and then to its own wave.
        for (const auto& [index, value] : settings)
            dsptest::setParameter (processor, index, value);
    }

    juce::AudioBuffer<float> render (const ReferenceCase& referenceCase, int blockSize)
    {
        // A fresh processor per render, so no state carries over from another block size or case.
        FerrovexAudioProcessor processor;
        dsptest::TestPlayHead playHead;
        playHead.bpm = referenceCase.hostBpm;

        // With hostBpm 0 the processor is rendered without setPlayHead ever being called.
        if (referenceCase.hostBpm > 0.0)
            processor.setPlayHead (&playHead);

        // Fixed seeds for both LFOs' random sources make the random and smooth-random waves repeat
        // from run to run.
        processor.signalPath.getLfo (0).seedRandom (1);
        processor.signalPath.getLfo (1).seedRandom (2);
        processor.setPlayConfigDetails (2, 2, referenceCase.caseSampleRate, referenceCase.caseMaximumBlock);
        // The case's settings are in place before prepareToPlay is called.
        apply (processor, referenceCase.settings);
        processor.prepareToPlay (referenceCase.caseSampleRate, referenceCase.caseMaximumBlock);

        // Built at the case's own rate with the same frame count, so at 22050 it lasts about 1.63
        // s and at 96000 about 0.375 s.
        auto signal = makeProgramme (referenceCase.caseSampleRate);
        juce::MidiBuffer midi;

        for (int start = 0; start < numFrames; start += blockSize)
        {
            // The last block is shorter whenever blockSize does not divide numFrames.
            const auto length = juce::jmin (blockSize, numFrames - start);

            // True for exactly one block, the one holding frame 18000: it starts at 18000 in
            // blocks of 1, 17984 in blocks of 64, 17920 in blocks of 256 and 16384 in blocks of
            // 4096, so the automation lands earlier as blocks grow.
            if (start <= numFrames / 2 && numFrames / 2 < start + length)
                apply (processor, referenceCase.halfwaySettings);

            // The block points into the programme from start, so processing overwrites it in place
            // and the returned buffer holds the output.
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, length);
            processor.processBlock (block, midi);
        }

        return signal;
    }

    // Both lines at their longest in series into the fold-over curve at full drive, every
    // time and feedback modulated: the heaviest work the path can be given.
    const Settings heaviest {
        { delay1_time, 2000.0f }, { delay2_time, 2000.0f }, { mix_mode, 1.0f }, { distortion_type, 3.0f },
        { distortion_drive, 100.0f }, { delay1_time_mod_src, 1.0f }, { delay1_time_mod_depth, 100.0f },
        { delay1_feed_mod_src, 5.0f }, { delay1_feed_mod_depth, 100.0f }, { delay2_time_mod_src, 7.0f },
        { delay2_time_mod_depth, 100.0f }, { delay2_feed_mod_src, 3.0f }, { delay2_feed_mod_depth, 100.0f }
    };

    // Two lines that sound unlike each other, so that every mix mode is told apart.
    Settings distinctLinesIn (float mixMode)
    {
        return { { mix_mode, mixMode }, { delay1_time, 37.0f }, { delay2_time, 113.0f }, { delay1_feed, 70.0f },
                 { delay2_feed, 35.0f }, { delay1_damp, 4000.0f }, { delay2_amp, 2.0f }, { master_dry_wet, 80.0f } };
    }

    Settings distortedBy (float type)
    {
        return { { distortion_type, type }, { distortion_drive, 85.0f }, { delay1_time, 23.0f }, { delay1_feed, 80.0f },
                 { master_dry_wet, 100.0f } };
    }

    // Short, deeply modulated lines, so that the modulation is heard within the programme.
    Settings modulatedBy (float timeSource, float feedbackSource)
    {
        return { { delay1_time, 15.0f }, { delay2_time, 41.0f }, { delay1_feed, 60.0f }, { delay2_feed, 60.0f },
                 { delay1_time_mod_src, timeSource }, { delay1_time_mod_depth, 90.0f },
                 { delay1_feed_mod_src, feedbackSource }, { delay1_feed_mod_depth, 80.0f },
                 { delay2_time_mod_src, feedbackSource }, { delay2_time_mod_depth, 40.0f },
                 { delay2_feed_mod_src, timeSource }, { delay2_feed_mod_depth, 60.0f },
                 { env1_sens, 12.0f }, { env1_attack, 2.0f }, { env2_release, 200.0f },
                 { lfo1_rate, 7.0f }, { lfo2_rate, 31.0f }, { lfo2_wave, 4.0f }, { mix_mode, 0.0f } };
    }

    Settings wavesOnBothLfos (float wave)
    {
        // The source pair of the lfosPlainAndInverted case, so the wave cases differ from it only
        // in the waves.
        auto settings = modulatedBy (5.0f, 8.0f);
        settings.push_back ({ lfo1_wave, wave });
        settings.push_back ({ lfo2_wave, wave });
        return settings;
    }

    Settings syncedLfos()
    {
        // The syncedLfos case pairs these with a play head reporting 137.
        auto settings = modulatedBy (6.0f, 7.0f);
        settings.insert (settings.end(), { { lfo1_sync, 1.0f }, { lfo1_synced_rate, 14.0f }, { lfo2_sync, 1.0f },
                                           { lfo2_synced_rate, 20.0f }, { lfo1_wave, 5.0f }, { lfo2_wave, 6.0f } });
        return settings;
    }

    // Damping corners at and above half of a low sample rate, a short memory, and echoes
    // that read what their own block wrote.
    Settings atLowRate()
    {
        // Used at 22050, whose half is 11025, so both damping corners lie above half the rate;
        // delay1_feed and mix_mode override the values modulatedBy set.
        auto settings = modulatedBy (3.0f, 6.0f);
        settings.insert (settings.end(), { { delay1_damp, 18000.0f }, { delay2_damp, 17000.0f }, { delay1_feed, 95.0f },
                                           { distortion_type, 2.0f }, { distortion_drive, 70.0f }, { mix_mode, 2.0f } });
        return settings;
    }

    Settings atHighRate()
    {
        auto settings = modulatedBy (5.0f, 2.0f);
        settings.insert (settings.end(), { { mix_mode, 5.0f }, { distortion_type, 3.0f }, { distortion_drive, 40.0f },
                                           { master_amp, 3.0f } });
        return settings;
    }

    Settings inBlocksLongerThanPrepared()
    {
        auto settings = modulatedBy (1.0f, 7.0f);
        // Used with caseMaximumBlock 100, so blocks of 256 and 4096 both exceed what the host
        // announced.
        settings.insert (settings.end(), { { mix_mode, 1.0f }, { distortion_type, 1.0f }, { distortion_drive, 60.0f } });
        return settings;
    }

    // Applied halfway over the serial case's settings, changing level, time, damping, distortion
    // and mix mode at once.
    const Settings automation {
        { master_dry_wet, 20.0f }, { master_amp, 4.0f }, { delay1_time, 400.0f }, { delay2_amp, -20.0f },
        { delay1_damp, 300.0f }, { distortion_type, 2.0f }, { distortion_drive, 50.0f }, { mix_mode, 6.0f }
    };

    // Built once on first call; everyRenderCase keeps pointers into this vector, which stay valid
    // because it is static and never changed.
    const std::vector<ReferenceCase>& referenceCases()
    {
        // Fields in order: name, settings, halfway settings, host tempo, checksums, then an
        // optional rate and maximum block. Rows whose four checksums are equal render the same
        // whatever the block size; rows with four different values depend on it.
        static const std::vector<ReferenceCase> cases {
            { "defaults", {}, {}, 0.0, {
              { { 1, 0x477b7c381defcc03ull }, { 64, 0x477b7c381defcc03ull }, { 256, 0x477b7c381defcc03ull }, { 4096, 0x477b7c381defcc03ull } } } },
            { "heaviest", heaviest, {}, 0.0, {
              { { 1, 0xd0c0e47181b669edull }, { 64, 0x65aa4fd9d6d69af6ull }, { 256, 0xc0447395cbb7c7aaull }, { 4096, 0x6aeb375db3e70592ull } } } },
            { "parallel", distinctLinesIn (0.0f), {}, 0.0, {
              { { 1, 0x0a8592302679acb9ull }, { 64, 0x0a8592302679acb9ull }, { 256, 0x0a8592302679acb9ull }, { 4096, 0x0a8592302679acb9ull } } } },
            { "serial", distinctLinesIn (1.0f), {}, 0.0, {
              { { 1, 0x7d135d047dd4aa8dull }, { 64, 0x7d135d047dd4aa8dull }, { 256, 0x7d135d047dd4aa8dull }, { 4096, 0x7d135d047dd4aa8dull } } } },
            { "reverseSerial", distinctLinesIn (2.0f), {}, 0.0, {
              { { 1, 0xe5ab4b1a8d7236b1ull }, { 64, 0xe5ab4b1a8d7236b1ull }, { 256, 0xe5ab4b1a8d7236b1ull }, { 4096, 0xe5ab4b1a8d7236b1ull } } } },
            { "solo1", distinctLinesIn (3.0f), {}, 0.0, {
              { { 1, 0xd96d91a73eda19b6ull }, { 64, 0xd96d91a73eda19b6ull }, { 256, 0xd96d91a73eda19b6ull }, { 4096, 0xd96d91a73eda19b6ull } } } },
            { "solo2", distinctLinesIn (4.0f), {}, 0.0, {
              { { 1, 0xfb1e8f4154a6d6b7ull }, { 64, 0xfb1e8f4154a6d6b7ull }, { 256, 0xfb1e8f4154a6d6b7ull }, { 4096, 0xfb1e8f4154a6d6b7ull } } } },
            { "stereoSplit", distinctLinesIn (5.0f), {}, 0.0, {
              { { 1, 0xbdfb794fd3e0ace8ull }, { 64, 0xbdfb794fd3e0ace8ull }, { 256, 0xbdfb794fd3e0ace8ull }, { 4096, 0xbdfb794fd3e0ace8ull } } } },
            { "reverseStereoSplit", distinctLinesIn (6.0f), {}, 0.0, {
              { { 1, 0x37f7bd22a496ec31ull }, { 64, 0x37f7bd22a496ec31ull }, { 256, 0x37f7bd22a496ec31ull }, { 4096, 0x37f7bd22a496ec31ull } } } },
            { "softClip", distortedBy (0.0f), {}, 0.0, {
              { { 1, 0x376bf91dbc8e5025ull }, { 64, 0x6adff7eeb593c788ull }, { 256, 0x6adff7eeb593c788ull }, { 4096, 0x6adff7eeb593c788ull } } } },
            { "hardClip", distortedBy (1.0f), {}, 0.0, {
              { { 1, 0x1d69e955881fb6c5ull }, { 64, 0x1d69e955881fb6c5ull }, { 256, 0x1d69e955881fb6c5ull }, { 4096, 0x1d69e955881fb6c5ull } } } },
            { "overdrive", distortedBy (2.0f), {}, 0.0, {
              { { 1, 0xb964583dbe648201ull }, { 64, 0xb964583dbe648201ull }, { 256, 0xb964583dbe648201ull }, { 4096, 0xb964583dbe648201ull } } } },
            { "foldover", distortedBy (3.0f), {}, 0.0, {
              { { 1, 0xdf00e3470abdf796ull }, { 64, 0xdf00e3470abdf796ull }, { 256, 0xdf00e3470abdf796ull }, { 4096, 0xdf00e3470abdf796ull } } } },
            { "envelopesPlainAndInverted", modulatedBy (1.0f, 4.0f), {}, 0.0, {
              { { 1, 0xcad88338225096baull }, { 64, 0x3643832b6fbf86b5ull }, { 256, 0x4b0490b511eda373ull }, { 4096, 0xf0d9a6cae09c298full } } } },
            { "envelopesInvertedAndPlain", modulatedBy (2.0f, 3.0f), {}, 0.0, {
              { { 1, 0x2df2e7b4a0ffd7e3ull }, { 64, 0x8cdb824a39ffa20eull }, { 256, 0xd1c19837f7f91316ull }, { 4096, 0x97be5081e8c2ebcaull } } } },
            { "lfosPlainAndInverted", modulatedBy (5.0f, 8.0f), {}, 0.0, {
              { { 1, 0x70b122eaf249093eull }, { 64, 0x88258de576771d61ull }, { 256, 0x496fc5f8ef0cbc25ull }, { 4096, 0xcae2452a5de8e48aull } } } },
            { "lfosInvertedAndPlain", modulatedBy (6.0f, 7.0f), {}, 0.0, {
              { { 1, 0xcb4d3b0d768b7d10ull }, { 64, 0x7e43089fc150cdf0ull }, { 256, 0x7b2b1eb1e89a3c16ull }, { 4096, 0xefbef07fa0a989aaull } } } },
            { "envelopeAndLfo", modulatedBy (3.0f, 5.0f), {}, 0.0, {
              { { 1, 0xb7390a27af9a598full }, { 64, 0xf88a720729af048bull }, { 256, 0x15c281e4e7489cf9ull }, { 4096, 0xc0598ebdee23a999ull } } } },
            { "squareWaves", wavesOnBothLfos (1.0f), {}, 0.0, {
              { { 1, 0xb4f8447bdc27cdc5ull }, { 64, 0x4bfd9c4b8160d393ull }, { 256, 0xd934b6d68bef5cbcull }, { 4096, 0x7757065a460bec64ull } } } },
            { "sawUpWaves", wavesOnBothLfos (2.0f), {}, 0.0, {
              { { 1, 0x6fc20f4e61e5789bull }, { 64, 0x97f531228f435241ull }, { 256, 0xef1bf3a5833ed24cull }, { 4096, 0x7942129e2c9eb835ull } } } },
            { "sawDownWaves", wavesOnBothLfos (3.0f), {}, 0.0, {
              { { 1, 0x09402077baec5350ull }, { 64, 0x743d0ef6c40ce35dull }, { 256, 0x68e16326ab551da7ull }, { 4096, 0x9fe53546656d716aull } } } },
            { "randomWaves", wavesOnBothLfos (5.0f), {}, 0.0, {
              { { 1, 0xa2542ca0f2f34553ull }, { 64, 0x8527cd187686be3eull }, { 256, 0xedcea84c4bd38cf8ull }, { 4096, 0xeb136ae9f1fe6e6cull } } } },
            { "smoothRandomWaves", wavesOnBothLfos (6.0f), {}, 0.0, {
              { { 1, 0x1b33c3b41e0b5a5full }, { 64, 0x42bf196c22a42058ull }, { 256, 0x13a81ddd6f7c054full }, { 4096, 0xa3f7db6a975eee32ull } } } },
            { "syncedLfos", syncedLfos(), {}, 137.0, {
              { { 1, 0xa4a91ec6f2c02191ull }, { 64, 0x75cfb327f964a449ull }, { 256, 0xed144bdd7a3ccf91ull }, { 4096, 0xb0184582d532c4d0ull } } } },
            { "automatedHalfway", distinctLinesIn (1.0f), automation, 0.0, {
              { { 1, 0x08f358432f95fc69ull }, { 64, 0xb5fd6600c470e9c3ull }, { 256, 0x5456e9c23df91df8ull }, { 4096, 0xdf280c69c7bd3e08ull } } } },
            { "lowSampleRate", atLowRate(), {}, 0.0, {
              { { 1, 0x53f7c26043d99a29ull }, { 64, 0x01258984b10b0a0eull }, { 256, 0x01af4c6642c0d479ull }, { 4096, 0x6565108367c106baull } } },
              22050.0 },
            { "highSampleRate", atHighRate(), {}, 0.0, {
              { { 1, 0x207e1f8310004bcfull }, { 64, 0x09d21017e623d384ull }, { 256, 0xea031b9c72595624ull }, { 4096, 0x2a32e7a9779963bdull } } },
              96000.0 },
            { "blocksLongerThanPrepared", inBlocksLongerThanPrepared(), {}, 0.0, {
              { { 1, 0xc7d8bb8feb338e18ull }, { 64, 0x3ebcf8a36f667b00ull }, { 256, 0x196d0a0e134a2022ull }, { 4096, 0x4a58f3accd131741ull } } },
              sampleRate, 100 },
        };

        return cases;
    }

    struct RenderCase
    {
        const ReferenceCase* reference;
        int blockSize;
    };

    std::vector<RenderCase> everyRenderCase()
    {
        std::vector<RenderCase> all;

        // Every case at every tested block size: 28 cases times 4 sizes, 112 tests. The sizes here
        // must match those recorded, or the lookup finds no checksum.
        for (const auto& reference : referenceCases())
            for (int blockSize : { 1, 64, 256, 4096 })
                all.push_back ({ &reference, blockSize });

        return all;
    }

    std::string hex (std::uint64_t value)
    {
        // Both sums go through this so a failure prints them as 16 hex digits, in the form the
        // table uses.
        return "0x" + juce::String::toHexString ((juce::int64) value).paddedLeft ('0', 16).toStdString();
    }
}

class ReferenceRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P (ReferenceRender, matchesTheRecordedSamples)
{
    const auto& [reference, blockSize] = GetParam();
    const auto actual = checksumOf (render (*reference, blockSize));

    std::uint64_t expected = 0;

    // If a size were listed twice the last entry would win; if it is missing, expected stays 0.
    for (const auto& recorded : reference->checksums)
        if (recorded.blockSize == blockSize)
            expected = recorded.checksum;

    // The case name and block size are streamed so a failure says which row and which column
    // changed.
    EXPECT_EQ (hex (actual), hex (expected)) << reference->name << " in blocks of " << blockSize;
}

// Names each test after its case and block size, such as heaviest_blocksOf64; case names must
// therefore be unique and made of characters gtest accepts in names.
INSTANTIATE_TEST_SUITE_P (SettingsAndBlockSizes, ReferenceRender, ::testing::ValuesIn (everyRenderCase()),
                          [] (const ::testing::TestParamInfo<RenderCase>& renderCase)
                          { return std::string (renderCase.param.reference->name) + "_blocksOf" + std::to_string (renderCase.param.blockSize); });
