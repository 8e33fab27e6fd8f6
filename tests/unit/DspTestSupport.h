#pragma once

#include "FerrovexAudioProcessor.h"
#include "ParameterSetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

using namespace qlon;

// Small helpers shared by the signal-path tests.
namespace dsptest
{
    // A block of the given channels and length, every sample made by sampleAt (channel, index).
    inline juce::AudioBuffer<float> makeBuffer (int numChannels, int numSamples,
                                                const std::function<float (int, int)>& sampleAt)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, sampleAt (channel, i));

        return buffer;
    }

    inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float level, juce::int64 seed)
    {
        juce::Random random (seed);
        return makeBuffer (numChannels, numSamples, [&] (int, int) { return level * (random.nextFloat() * 2.0f - 1.0f); });
    }

    inline juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples, float height)
    {
        return makeBuffer (numChannels, numSamples, [height] (int, int i) { return i == 0 ? height : 0.0f; });
    }

    inline void setParameter (FerrovexAudioProcessor& processor, ParameterIndex index, float realValue)
    {
        setParameterAsHost (processor.parameters, index, realValue);
    }

    // Runs the processor over a whole signal in blocks of the given size, in place.
    inline void renderInBlocks (FerrovexAudioProcessor& processor, juce::AudioBuffer<float>& signal, int blockSize)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start,
                                            juce::jmin (blockSize, signal.getNumSamples() - start));
            processor.processBlock (block, midi);
        }
    }

    // A host transport whose position reports the given tempo, or no tempo at all, or
    // fails to report a position.
    class TestPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! reportsPosition)
                return {};

            PositionInfo position;

            if (bpm.has_value())
                position.setBpm (*bpm);

            return position;
        }

        std::optional<double> bpm;
        bool reportsPosition = true;
    };

    inline bool allFinite (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = startSample; i < startSample + numSamples; ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;

        return true;
    }
}
