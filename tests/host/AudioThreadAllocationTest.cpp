#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "CallStacks.h"
#include "PluginHost.h"

#include <array>

// A host's audio thread must never wait for the allocator: in every process call of the
// built plug-in, in each format, as the framework's hosting makes it, the plug-in's
// module allocates and frees nothing, at any sample rate and block size, with every
// parameter automated. The test program replaces the allocation functions and exports
// them, so the plug-in module's allocations, its framework wrapper's included, reach
// the counter too; a call stack tells the plug-in's from the host's own.
namespace
{
constexpr std::array<double, 6> sampleRates { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
constexpr std::array<int, 4> preparedBlockSizes { 1, 64, 512, 4096 };
constexpr int blocksPerPreparation = 10;

// The lengths a host plays after preparing for a block size: the full block, shorter
// ones, and a single sample.
int blockLength (int preparedBlockSize, int blockIndex)
{
    switch (blockIndex % 3)
    {
        case 0:  return preparedBlockSize;
        case 1:  return std::max (1, preparedBlockSize / 3);
        default: return 1;
    }
}

// As host automation does: each parameter gets a new value before each block, for the
// block to pick up.
void moveEveryParameter (juce::AudioPluginInstance& plugin, juce::Random& random)
{
    for (auto* parameter : plugin.getParameters())
        parameter->setValue (random.nextFloat());
}

// Sorts the audio thread's allocations and frees by whether the plug-in's module was
// running when they happened.
class PluginModuleLedger final : public RealtimeObserver
{
public:
    explicit PluginModuleLedger (const ModuleRange& pluginModule) : plugin (pluginModule) { loadUnwinder(); }

    void allocated() noexcept override { note (inPlugin.allocations, around.allocations); }
    void freed() noexcept override { note (inPlugin.deallocations, around.deallocations); }
    void locked (const void*) noexcept override {}
    void unlocked (const void*) noexcept override {}

    RealtimeUsage inPlugin, around;
    StackTally inPluginStacks { "allocation or free" };

private:
    void note (long long& inPluginCount, long long& aroundCount) noexcept
    {
        CallStack stack;
        stack.take();

        if (stack.passesThrough (plugin))
        {
            ++inPluginCount;
            inPluginStacks.add (stack);
        }
        else
        {
            ++aroundCount;
        }
    }

    const ModuleRange plugin;
};

struct AudioThreadUse
{
    long long processCalls = 0;
    juce::String firstInPlugin;
};

AudioThreadUse playEveryPreparation (juce::AudioPluginInstance& plugin, PluginModuleLedger& ledger)
{
    AudioThreadUse use;
    juce::Random random (27);
    juce::AudioBuffer<float> storage (2, preparedBlockSizes.back());
    juce::MidiBuffer midi;

    for (const auto rate : sampleRates)
    {
        for (const auto prepared : preparedBlockSizes)
        {
            plugin.releaseResources();
            plugin.prepareToPlay (rate, prepared);

            for (int block = 0; block < blocksPerPreparation; ++block)
            {
                const auto length = blockLength (prepared, block);
                juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), 2, length);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < length; ++i)
                        buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

                moveEveryParameter (plugin, random);
                midi.clear();
                const auto before = ledger.inPlugin;

                AllocationCounter counter (ledger);
                plugin.processBlock (buffer, midi);
                counter.stop();

                ++use.processCalls;

                if (use.firstInPlugin.isEmpty()
                    && (ledger.inPlugin.allocations != before.allocations || ledger.inPlugin.deallocations != before.deallocations))
                    use.firstInPlugin = "first at " + juce::String (rate) + " Hz, prepared for " + juce::String (prepared)
                                      + ", playing " + juce::String (length) + " after " + juce::String (block) + " blocks";
            }
        }
    }

    return use;
}

// The shared object of a plug-in bundle.
juce::File moduleFileIn (const juce::File& bundle)
{
    const auto modules = bundle.findChildFiles (juce::File::findFiles, true, "*.so");
    return modules.isEmpty() ? juce::File() : modules.getFirst();
}

class AudioThreadAllocations : public ::testing::TestWithParam<const char*>
{
protected:
    bool isVst3() const { return juce::String (GetParam()) == "VST3"; }

    std::unique_ptr<juce::AudioPluginInstance> load() { return isVst3() ? host.loadVst3() : host.loadLv2(); }

    juce::File bundle() const { return isVst3() ? PluginHost::vst3Bundle() : PluginHost::lv2Bundle(); }

    PluginHost host;
};

TEST_P (AudioThreadAllocations, NoneInAnyProcessCallAtAnyRateAndBlockSizeUnderAutomation)
{
    const auto plugin = load();
    ASSERT_NE (plugin, nullptr) << host.lastError();

    const auto module = ModuleRange::ofLoaded (moduleFileIn (bundle()));
    ASSERT_NE (module.start, module.end) << "the host did not load the plug-in built here, " << moduleFileIn (bundle()).getFullPathName();

    PluginModuleLedger ledger (module);
    const auto use = playEveryPreparation (*plugin, ledger);

    std::cout << "[ realtime ] " << GetParam() << ": " << use.processCalls << " process calls; in the plug-in "
              << ledger.inPlugin.allocations << " allocations and " << ledger.inPlugin.deallocations
              << " frees, in the host around it " << ledger.around.allocations << " and " << ledger.around.deallocations << std::endl;
    EXPECT_EQ (ledger.inPlugin.allocations, 0) << use.firstInPlugin << ledger.inPluginStacks.describe();
    EXPECT_EQ (ledger.inPlugin.deallocations, 0) << use.firstInPlugin << ledger.inPluginStacks.describe();
}

INSTANTIATE_TEST_SUITE_P (PluginFormats, AudioThreadAllocations, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& testCase) { return std::string (testCase.param); });
} // namespace
