#include "DelayRouter.h"

#include "ChainsTogether.h"

#include "ScratchLength.h"

namespace
{
    void prepareScratch (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        buffer.setSize (numChannels, numSamples);
        buffer.clear();
    }
}

DelayRouter::DelayRouter (DelayLine& first, DelayLine& second) noexcept
    : delay1 (&first), delay2 (&second)
{
}

void DelayRouter::prepare (int maximumBlockSize, int numChannels)
{
    prepareScratch (tempA, numChannels, scratchLength (maximumBlockSize));
    prepareScratch (tempB, numChannels, scratchLength (maximumBlockSize));
}

void DelayRouter::setMode (int newMode) noexcept
{
    mode = newMode;
}

void DelayRouter::process (juce::AudioBuffer<float>& wet, int numSamples) noexcept
{
    for (auto& writeBack : processLeavingWriteBacks (wet, numSamples))
        runAlone (writeBack);
}

DelayRouter::WriteBacks DelayRouter::processLeavingWriteBacks (juce::AudioBuffer<float>& wet, int numSamples) noexcept
{
    const auto length = (size_t) numSamples;
    const auto block = Block (wet).getSubBlock (0, length);
    const auto copyA = Block (tempA).getSubBlock (0, length);
    const auto copyB = Block (tempB).getSubBlock (0, length);
    WriteBacks writeBacks;
    auto& [first, second] = writeBacks;

    // A line whose echoes go to a copy reads the wet block and writes the copy, before
    // any line writes the wet block itself.
    switch (mode)
    {
        case (int) MixMode::parallel:
            first = delay1->processLeavingWriteBack (block, copyA);
            second = delay2->processLeavingWriteBack (block);
            takeAverage (block, copyA);
            break;

        case (int) MixMode::serial:
            first = delay1->processLeavingWriteBack (block);
            second = delay2->processLeavingWriteBack (block);
            break;

        case (int) MixMode::reverseSerial:
            second = delay2->processLeavingWriteBack (block);
            first = delay1->processLeavingWriteBack (block);
            break;

        case (int) MixMode::solo1:
            second = delay2->processLeavingWriteBack (block, copyB);
            first = delay1->processLeavingWriteBack (block);
            break;

        case (int) MixMode::solo2:
            first = delay1->processLeavingWriteBack (block, copyA);
            second = delay2->processLeavingWriteBack (block);
            break;

        case (int) MixMode::stereoSplit:
            writeBacks = runOnCopies (block, copyA, copyB);
            takeChannels (block, copyA, copyB);
            break;

        case (int) MixMode::reverseStereoSplit:
            writeBacks = runOnCopies (block, copyA, copyB);
            takeChannels (block, copyB, copyA);
            break;

        default:
            break;
    }

    return writeBacks;
}

// Delay 1 writes copy A and delay 2 copy B, both from the same wet input.
DelayRouter::WriteBacks DelayRouter::runOnCopies (const Block& wet, const Block& copyA, const Block& copyB) noexcept
{
    return { delay1->processLeavingWriteBack (wet, copyA), delay2->processLeavingWriteBack (wet, copyB) };
}

// Each sample becomes the mean of itself and the other block's, (a + b) × 0.5 in one pass.
void DelayRouter::takeAverage (const Block& block, const Block& other) noexcept
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getChannelPointer (channel);
        const auto* others = other.getChannelPointer (channel);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = (samples[i] + others[i]) * 0.5f;
    }
}

// The left channel comes from one processed copy, the right channel from the other.
void DelayRouter::takeChannels (const Block& wet, const Block& left, const Block& right) noexcept
{
    if (wet.getNumChannels() > 0)
        wet.getSingleChannelBlock (0).copyFrom (left.getSingleChannelBlock (0));

    if (wet.getNumChannels() > 1)
        wet.getSingleChannelBlock (1).copyFrom (right.getSingleChannelBlock (1));
}
