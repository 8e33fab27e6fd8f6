#include "AllocationCounter.h"
#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace qlon;

namespace
{
    // Kept where the optimiser cannot see them, so no allocation below can be elided.
    void* volatile escapedPointer = nullptr;
    int* volatile escapedInteger = nullptr;
}

TEST (AllocationCounter, countsOnlyTheCountingThreadsHeapUseAndLocks)
{
    std::mutex mutex;
    juce::CriticalSection section;
    AllocationCounter counter;

    escapedInteger = new int (3);
    delete escapedInteger;
    escapedPointer = std::malloc (16);
    std::free (escapedPointer);
    {
        const std::lock_guard<std::mutex> lock (mutex);
    }
    {
        const juce::ScopedLock lock (section);
    }

    const auto usage = counter.stop();
    EXPECT_EQ (usage.allocations, 2);
    EXPECT_EQ (usage.deallocations, 2);
    EXPECT_EQ (usage.locks, 2);

    escapedInteger = new int (4);
    delete escapedInteger;
    EXPECT_EQ (counter.stop().allocations, 2);
}

TEST (RealtimeSafety, processBlockNeverAllocatesNorLocksWhateverTheParameters)
{
    // Every parameter set to a random value before every block, so every mix mode,
    // distortion type, wave, source and sync setting is met many times, at random
    // block lengths, with a host play head that reports a tempo.
    constexpr int maxBlock = 512;
    FerrovexAudioProcessor processor;
    dsptest::TestPlayHead playHead;
    playHead.bpm = 133.0;
    processor.setPlayHead (&playHead);
    processor.setPlayConfigDetails (2, 2, 48000.0, maxBlock);
    processor.prepareToPlay (48000.0, maxBlock);

    juce::Random random (77);
    juce::MidiBuffer midi;
    const auto programme = dsptest::makeNoise (2, maxBlock, 0.7f, 99);
    juce::AudioBuffer<float> storage (2, maxBlock);
    const auto& parameters = processor.getParameters();
    RealtimeUsage total;

    for (int blockIndex = 0; blockIndex < 10000; ++blockIndex)
    {
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (random.nextFloat());

        storage.makeCopyOf (programme, true);
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, 1 + random.nextInt (maxBlock));

        AllocationCounter counter;
        processor.processBlock (block, midi);
        const auto usage = counter.stop();

        total.allocations += usage.allocations;
        total.deallocations += usage.deallocations;
        total.locks += usage.locks;
    }

    processor.setPlayHead (nullptr);

    EXPECT_EQ (total.allocations, 0);
    EXPECT_EQ (total.deallocations, 0);
    EXPECT_EQ (total.locks, 0);
}
