#include <gtest/gtest.h>

#include "dsp/HighPassFilter.h"

using namespace qlon;

// The lowest corners the plug-in uses (5 Hz after the distortion, 15 Hz in the master
// section) at every sample rate a host may run it at: a step held for ten seconds must
// neither grow nor stay, whichever rounding puts a pole near the unit circle.
TEST (HighPassFilter, aHeldStepDiesAwayAtEverySampleRate)
{
    for (const auto cornerHz : { 5.0f, 15.0f })
        for (const auto sampleRate : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 128000.0, 176400.0,
                                       192000.0, 384000.0 })
        {
            SCOPED_TRACE (juce::String (cornerHz) + " Hz at " + juce::String (sampleRate) + " Hz");
            HighPassFilter filter (cornerHz);
            const auto blockSize = 512;
            filter.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

            juce::AudioBuffer<float> block (2, blockSize);
            auto largest = 0.0f;
            auto last = 0.0f;

            for (int samples = 0; samples < (int) sampleRate * 10; samples += blockSize)
            {
                block.clear();
                for (int channel = 0; channel < 2; ++channel)
                    juce::FloatVectorOperations::fill (block.getWritePointer (channel), 1.0f, blockSize);

                juce::dsp::AudioBlock<float> audio (block);
                filter.process (juce::dsp::ProcessContextReplacing<float> (audio));
                largest = juce::jmax (largest, block.getMagnitude (0, blockSize));
                last = block.getMagnitude (0, blockSize);
            }

            EXPECT_LE (largest, 1.0f + 1.0e-6f);
            EXPECT_LT (last, 1.0e-4f);
        }
}
