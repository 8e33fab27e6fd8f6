#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "CallStacks.h"
#include "ExpectedParameters.h"
#include "FixedTempoPlayHead.h"
#include "MessageLoop.h"
#include "PluginHost.h"

#include <juce_dsp/juce_dsp.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
// What a DAW may do to a plug-in: prepare it again and again at any rate and maximum
// block size, then play blocks of any length up to that maximum, empty ones included,
// in full-scale noise.
constexpr int blocksToPlay = 10000;
constexpr int largestBlock = 8192;
constexpr std::array<double, 8> sampleRates { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
constexpr std::array<int, 12> announcedBlockSizes { 1, 2, 3, 16, 64, 100, 256, 512, 1024, 2048, 4096, largestBlock };

// Fixed, so that a failure's block schedule and automation values come back when it is
// run again; only the threads' interleaving differs from run to run.
constexpr juce::int64 audioSeed = 20261212;
constexpr juce::int64 automationSeed = 7;
constexpr juce::int64 stateSeed = 11;

template <typename Item, size_t size>
Item pick (juce::Random& random, const std::array<Item, size>& items)
{
    return items[(size_t) random.nextInt ((int) size)];
}

//==============================================================================
// The loudest output the signal path can make from input within ±1, whatever its
// settings and however they move.
//
// The wet path forgets the input's level at once: each delay line's memory holds the
// saturator's output, at most tanh (5) (the end of its table), and a line plays its
// memory through its amp of at most +6 dB. The mixing modes average the two lines or
// run one after the other, which adds nothing. The soft clip's curve u - u³/6 turns
// back beyond its knee and grows without limit, so at full drive (pre-gain 2) the
// loudest delay output comes out at about 6.6, while the other three curves stay
// within 1. A high-pass can raise a bounded signal by the sum of the magnitudes of its
// impulse response (about 2.43 for these Butterworth sections, as designed), which a
// slow swing between the extremes reaches: once for the distortion's 5 Hz high-pass
// and once for the master's 15 Hz one, with the master gain of at most +6 dB between
// them. The equal-power crossfade weights dry and wet by cosines of complementary
// angles, each at most 1, so the dry input adds at most its own full scale.
double absoluteSumOfHighPassResponse (double sampleRate, double cornerHz)
{
    const auto c = juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (sampleRate, cornerHz, 1.0 / std::sqrt (2.0));
    const auto b0 = c[0] / c[3], b1 = c[1] / c[3], b2 = c[2] / c[3], a1 = c[4] / c[3], a2 = c[5] / c[3];
    double first = 0.0, second = 0.0, sum = 0.0;

    // The response has died away long before four seconds at 5 Hz.
    for (int i = 0; i < (int) (4.0 * sampleRate); ++i)
    {
        const auto input = i == 0 ? 1.0 : 0.0;
        const auto output = input * b0 + first;
        first = input * b1 - output * a1 + second;
        second = input * b2 - output * a2;
        sum += std::abs (output);
    }

    return sum;
}

double outputBound()
{
    const auto loudestGain = (double) juce::Decibels::decibelsToGain (6.0f);
    const auto loudestDelayOutput = (double) std::tanh (5.0f) * loudestGain;
    const auto drivenToTheTop = 2.0 * loudestDelayOutput;
    const auto loudestCurveOutput = std::max (1.0, std::pow (drivenToTheTop, 3.0) / 6.0 - drivenToTheTop);

    double loudestHighPassGains = 0.0;

    for (const auto rate : sampleRates)
        loudestHighPassGains = std::max (loudestHighPassGains,
                                         absoluteSumOfHighPassResponse (rate, 5.0) * absoluteSumOfHighPassResponse (rate, 15.0));

    return 1.0 + loudestCurveOutput * loudestGain * loudestHighPassGains;
}

//==============================================================================
// A parameter's range as the host shows it: a choice or switch by its number of
// steps, a continuous parameter by the values written at both ends of its travel.
struct HostRange
{
    bool discrete = false;
    int steps = 0;
    double lowest = 0.0, highest = 0.0;

    bool holds (double value) const
    {
        if (discrete)
            return value == std::round (value) && value >= 0.0 && value <= steps - 1;

        // The texts at the ends are rounded to the parameter's decimals.
        const auto slack = 1.0e-6 * std::max (1.0, std::abs (highest - lowest));
        return value >= lowest - slack && value <= highest + slack;
    }
};

std::vector<HostRange> hostRangesOf (const juce::AudioPluginInstance& plugin)
{
    std::vector<HostRange> ranges;

    for (size_t index = 0; index < expectedParameters.size(); ++index)
    {
        const auto* parameter = plugin.getParameters()[(int) index];
        ranges.push_back ({ parameter->isDiscrete(), parameter->getNumSteps(),
                            parameter->getText (0.0f, 64).getDoubleValue(), parameter->getText (1.0f, 64).getDoubleValue() });
    }

    return ranges;
}

// The plug-in's own saved state inside the state a VST3 host keeps: the framework's
// hosting stores each VST3 interface's state as base64 text under the interface's
// name, and the component's state begins with the plug-in's own block.
std::unique_ptr<juce::XmlElement> pluginStateIn (const juce::MemoryBlock& hostState)
{
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock block;

    if (component == nullptr || ! block.fromBase64Encoding (component->getAllSubText()))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// A host state that hands the plug-in this state of its own, as a host's preset
// browser does when it loads a preset into a running plug-in.
juce::MemoryBlock hostStateCarrying (const juce::MemoryBlock& hostState, const juce::XmlElement& pluginState)
{
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return {};

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (pluginState, block);
    component->deleteAllTextElements();
    component->addTextElement (block.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*hostXml, result);
    return result;
}

// What is wrong with the parameter values of a plug-in state, or nothing.
juce::String outOfRangeIn (const juce::XmlElement* state, const std::vector<HostRange>& ranges)
{
    if (state == nullptr)
        return "the plug-in's state cannot be read";

    for (size_t index = 0; index < expectedParameters.size(); ++index)
    {
        const auto* id = expectedParameters[index].id;
        const auto* child = state->getChildByAttribute ("id", id);

        if (child == nullptr)
            return juce::String ("no value for ") + id;

        const auto value = child->getStringAttribute ("value").getDoubleValue();

        if (! std::isfinite (value) || ! ranges[index].holds (value))
            return juce::String (id) + " = " + child->getStringAttribute ("value");
    }

    return {};
}

std::vector<std::unique_ptr<juce::XmlElement>> factoryPresets()
{
    std::vector<std::unique_ptr<juce::XmlElement>> presets;

    for (const auto& file : juce::File (FERROVEX_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, false, "*.fvxp"))
        if (auto xml = juce::parseXML (file))
            presets.push_back (std::move (xml));

    return presets;
}

//==============================================================================
// The VST3 module inside the built bundle, wherever the host loaded it from.
bool isPluginModule (const juce::String& module)
{
    return juce::File (module).getFileName() == PluginHost::vst3Bundle().getFileNameWithoutExtension() + ".so";
}

// Every mutex a thread locks while counted, each once with the stack of its first
// lock, and the stacks of its allocations.
class LockRecorder final : public RealtimeObserver
{
public:
    LockRecorder() { loadUnwinder(); }

    void allocated() noexcept override { allocations.add(); }
    void unlocked (const void*) noexcept override {}

    void locked (const void* mutex) noexcept override
    {
        const auto end = mutexes.begin() + (long) numMutexes;

        if (numMutexes < mutexes.size() && std::find (mutexes.begin(), end, mutex) == end)
        {
            mutexes[numMutexes++] = mutex;
            locks.add();
        }
    }

    // The mutexes that the plug-in's module locked itself.
    std::vector<const void*> lockedByThePlugin() const
    {
        const auto stacks = locks.stacks();
        std::vector<const void*> found;

        for (size_t i = 0; i < numMutexes; ++i)
            if (isPluginModule (stacks[i].callerModule()))
                found.push_back (mutexes[i]);

        return found;
    }

    StackTally allocations { "allocation" }, locks { "lock" };

private:
    std::array<const void*, 16> mutexes {};
    size_t numMutexes = 0;
};

// The lock that the plug-in's VST3 wrapper holds while the plug-in's own processBlock
// runs: the framework's wrapper takes the processor's callback lock for every block,
// and with no parameter change, bypass switch or editor to report, it is the only
// lock the plug-in's module takes in a block (the host's side takes some of its own).
// Null when a quiet block shows anything else.
const void* lockAroundThePluginsProcessBlock (juce::AudioPluginInstance& plugin, LockRecorder& recorder)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    // The first block after preparing may still carry the host's initial values.
    buffer.clear();
    plugin.processBlock (buffer, midi);

    buffer.clear();
    AllocationCounter counter (recorder);
    plugin.processBlock (buffer, midi);
    counter.stop();

    const auto mutexes = recorder.lockedByThePlugin();
    return mutexes.size() == 1 ? mutexes.front() : nullptr;
}

// Sorts what the audio thread does inside the host's processBlock calls by where it
// happens: while the wrapper holds the lock it runs the plug-in's own processBlock
// under, it happens in the plug-in's code (the wrapper does nothing else there but read
// a few flags); otherwise in the wrapper and the host around it, which pass on the
// parameter changes and the bypass switch. Keeps the call stacks of everything in the
// plug-in's code and of every allocation around it.
class AudioThreadLedger final : public RealtimeObserver
{
public:
    explicit AudioThreadLedger (const void* lockAroundPlugin) : pluginLock (lockAroundPlugin) { loadUnwinder(); }

    void allocated() noexcept override
    {
        if (insidePlugin())
        {
            ++inPlugin.allocations;
            inPluginAllocations.add();
        }
        else
        {
            ++around.allocations;
            aroundAllocations.add();
        }
    }

    void locked (const void* mutex) noexcept override
    {
        if (insidePlugin())
        {
            ++inPlugin.locks;
            inPluginLocks.add();
        }
        else
        {
            ++around.locks;
        }

        if (mutex == pluginLock && pluginLockDepth++ == 0)
            ++pluginRuns;
    }

    void unlocked (const void* mutex) noexcept override
    {
        if (mutex == pluginLock && pluginLockDepth > 0)
            --pluginLockDepth;
    }

    RealtimeUsage inPlugin, around;
    StackTally inPluginAllocations { "allocation" }, inPluginLocks { "lock" }, aroundAllocations { "allocation" };

    // How many times the wrapper ran the plug-in under its lock.
    long long pluginRuns = 0;

private:
    bool insidePlugin() const noexcept { return pluginLockDepth > 0; }

    const void* pluginLock;
    int pluginLockDepth = 0;
};

//==============================================================================
// One plug-in, hosted as a DAW hosts it, while four threads do what a DAW's threads
// may do at once: the audio thread prepares and plays, an automation thread moves
// every parameter, a third thread saves and restores states and loads presets, and
// the message thread opens and closes the editor.
class Vst3HostAbuse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (plugin, nullptr) << host.lastError();
        ASSERT_EQ (plugin->getParameters().size(), (int) expectedParameters.size() + 1);
        ASSERT_NE (plugin->getBypassParameter(), nullptr);
        plugin->setPlayHead (&playHead);
        ranges = hostRangesOf (*plugin);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->setPlayHead (nullptr);
    }

    struct AudioOutcome
    {
        int blocks = 0, prepares = 0;
        double worstPeak = 0.0;
        juce::String worstPeakAt;
        long long nonFiniteSamples = 0;
        juce::String firstNonFinite;
    };

    void playAudio (AudioThreadLedger& ledger)
    {
        juce::Random random (audioSeed);
        const auto noise = fullScaleNoise (random);
        juce::AudioBuffer<float> storage (2, largestBlock);

        for (const auto& stretch : blockSchedule (random))
        {
            if (random.nextBool())
                plugin->releaseResources();

            plugin->prepareToPlay (stretch.sampleRate, stretch.announced);
            ++audio.prepares;

            for (int i = 0; i < stretch.blocks; ++i)
            {
                const auto length = stretch.fullBlocks ? stretch.announced : blockLength (random, stretch.announced);
                const auto offset = random.nextInt (noise.getNumSamples() - largestBlock);

                for (int channel = 0; channel < 2; ++channel)
                    storage.copyFrom (channel, 0, noise, channel, offset, length);

                juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, length);
                playBlock (block, ledger);
                inspect (block, juce::String (stretch.sampleRate) + " Hz, " + juce::String (stretch.announced)
                                    + " announced, " + juce::String (length) + " played, block " + juce::String (audio.blocks));
                ++audio.blocks;

                // As an audio thread waits for the next period, which gives the other
                // threads their turn on a machine with few cores.
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        }
    }

    // Bypass switched on and off with every block, the way a host bypasses a plug-in.
    void playBlock (juce::AudioBuffer<float>& block, AudioThreadLedger& ledger)
    {
        juce::MidiBuffer midi;
        AllocationCounter counter (ledger);

        if (audio.blocks % 2 == 1)
            plugin->processBlockBypassed (block, midi);
        else
            plugin->processBlock (block, midi);

        counter.stop();
    }

    // A run of blocks between two prepares.
    struct Stretch
    {
        double sampleRate;
        int announced;
        int blocks;
        bool fullBlocks;
    };

    // Short runs at random rates and sizes, and at every rate one run of several
    // seconds at a large block size: long enough for a slowly growing instability to
    // show, which short runs hide because every prepare clears the signal path.
    static std::vector<Stretch> blockSchedule (juce::Random& random)
    {
        constexpr double sustainedSeconds = 6.0;
        constexpr int sustainedBlock = 4096;
        std::vector<Stretch> stretches;
        int blocks = 0;

        for (const auto rate : sampleRates)
        {
            const auto count = (int) std::ceil (sustainedSeconds * rate / sustainedBlock);
            stretches.push_back ({ rate, sustainedBlock, count, true });
            blocks += count;
        }

        while (blocks < blocksToPlay)
        {
            const auto announced = pick (random, announcedBlockSizes);
            const auto count = std::min (blocksToPlay - blocks, 1 + random.nextInt (announced >= 2048 ? 6 : 100));
            stretches.push_back ({ pick (random, sampleRates), announced, count, false });
            blocks += count;
        }

        for (auto i = stretches.size(); i > 1; --i)
            std::swap (stretches[i - 1], stretches[(size_t) random.nextInt ((int) i)]);

        return stretches;
    }

    // The slice of full-scale noise that a block plays starts anywhere in it.
    static juce::AudioBuffer<float> fullScaleNoise (juce::Random& random)
    {
        juce::AudioBuffer<float> noise (2, 4 * largestBlock);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (channel, i, 2.0f * random.nextFloat() - 1.0f);

        return noise;
    }

    // Now and then an empty block, sometimes the announced length, mostly shorter.
    static int blockLength (juce::Random& random, int announced)
    {
        const auto kind = random.nextInt (10);

        if (kind == 0)
            return 0;

        return kind <= 3 ? announced : random.nextInt (announced);
    }

    void inspect (const juce::AudioBuffer<float>& block, const juce::String& where)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto sample = (double) block.getSample (channel, i);

                if (! std::isfinite (sample))
                {
                    if (audio.nonFiniteSamples++ == 0)
                        audio.firstNonFinite = where + ", sample " + juce::String (i);
                }
                else if (std::abs (sample) > audio.worstPeak)
                {
                    audio.worstPeak = std::abs (sample);
                    audio.worstPeakAt = where;
                }
            }
        }
    }

    void automate()
    {
        juce::Random random (automationSeed);

        while (! stopping)
        {
            for (size_t index = 0; index < expectedParameters.size(); ++index)
            {
                // The ends of the range come up often: that is where limits break.
                const auto choice = random.nextInt (8);
                const auto value = choice == 0 ? 0.0f : (choice == 1 ? 1.0f : random.nextFloat());
                plugin->getParameters()[(int) index]->setValueNotifyingHost (value);
            }

            ++automationPasses;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    }

    void saveRestoreAndLoadPresets (const std::vector<juce::MemoryBlock>& presetStates)
    {
        juce::Random random (stateSeed);
        std::vector<juce::MemoryBlock> saved;

        while (! stopping)
        {
            const auto action = random.nextInt (3);

            if (action == 0 || saved.empty())
            {
                juce::MemoryBlock state;
                plugin->getStateInformation (state);
                if (const auto problem = outOfRangeIn (pluginStateIn (state).get(), ranges); firstOutOfRange.isEmpty())
                    firstOutOfRange = problem;

                saved.push_back (state);
                ++saves;
            }
            else if (action == 1)
            {
                const auto& state = saved[(size_t) random.nextInt ((int) saved.size())];
                plugin->setStateInformation (state.getData(), (int) state.getSize());
                ++restores;
            }
            else
            {
                const auto& state = presetStates[(size_t) random.nextInt ((int) presetStates.size())];
                plugin->setStateInformation (state.getData(), (int) state.getSize());
                ++presetLoads;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    // Open for a while, on screen or not, then closed with the instance told first, as
    // hosts close editors.
    void openAndCloseTheEditor (juce::Random& random)
    {
        auto* editor = plugin->createEditorIfNeeded();

        if (editor == nullptr)
        {
            ++editorFailures;
            return;
        }

        if (random.nextBool())
        {
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
        }

        guitest::runMessageLoopFor (5 + random.nextInt (60));
        plugin->editorBeingDeleted (editor);
        delete editor;
        ++editorsOpened;
    }

    std::vector<juce::MemoryBlock> presetStatesFor (const juce::MemoryBlock& hostState)
    {
        std::vector<juce::MemoryBlock> states;

        for (const auto& preset : factoryPresets())
            states.push_back (hostStateCarrying (hostState, *preset));

        return states;
    }

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin = host.loadVst3 (44100.0, 512);
    FixedTempoPlayHead playHead { 137.0 };
    std::vector<HostRange> ranges;

    AudioOutcome audio;
    std::atomic<bool> stopping { false };
    std::atomic<int> automationPasses { 0 }, saves { 0 }, restores { 0 }, presetLoads { 0 };
    int editorsOpened = 0, editorFailures = 0;

    // Read once the thread that sets it has ended.
    juce::String firstOutOfRange;
};

TEST_F (Vst3HostAbuse, TenThousandBlocksUnderAutomationStateChangesAndEditorsStayFiniteBoundedAndInRange)
{
    GUITEST_REQUIRE_DISPLAY();

    juce::MemoryBlock initialState;
    plugin->getStateInformation (initialState);
    const auto presetStates = presetStatesFor (initialState);
    ASSERT_FALSE (presetStates.empty()) << "no factory presets in " << FERROVEX_FACTORY_PRESETS;

    plugin->prepareToPlay (44100.0, 64);
    LockRecorder recorder;
    const auto* pluginLock = lockAroundThePluginsProcessBlock (*plugin, recorder);
    ASSERT_NE (pluginLock, nullptr) << "in a quiet block the plug-in's module should take one lock, its wrapper's; "
                                    << "the block locked:" << recorder.locks.describe();

    AudioThreadLedger ledger (pluginLock);
    std::atomic<bool> audioFinished { false };
    std::atomic<int> helpersFinished { 0 };

    std::thread audioThread ([&] { playAudio (ledger); audioFinished = true; });
    std::thread automationThread ([&] { automate(); ++helpersFinished; });
    std::thread stateThread ([&] { saveRestoreAndLoadPresets (presetStates); ++helpersFinished; });

    juce::Random random (audioSeed + 1);

    while (! audioFinished)
    {
        openAndCloseTheEditor (random);
        guitest::runMessageLoopFor (random.nextInt (10));
    }

    // The helpers may be waiting for the message thread, as hosted VST3 state calls do.
    stopping = true;
    guitest::runMessageLoopUntil ([&] { return helpersFinished == 2; }, 30000);
    audioThread.join();
    automationThread.join();
    stateThread.join();

    const auto bound = outputBound();
    RecordProperty ("worst_peak", juce::String (audio.worstPeak, 4).toStdString());
    RecordProperty ("output_bound", juce::String (bound, 4).toStdString());

    EXPECT_EQ (audio.blocks, blocksToPlay);
    EXPECT_EQ (audio.nonFiniteSamples, 0) << "first at " << audio.firstNonFinite;
    EXPECT_LE (audio.worstPeak, bound) << "at " << audio.worstPeakAt;

    // The plug-in's own code neither allocates nor locks. The framework's wrapper and
    // the host around it do both; the summary below says how often, the test's
    // "allocations_around_the_plugin" property where.
    EXPECT_EQ (ledger.pluginRuns, blocksToPlay);
    EXPECT_EQ (ledger.inPlugin.allocations, 0) << ledger.inPluginAllocations.describe();
    EXPECT_EQ (ledger.inPlugin.locks, 0) << ledger.inPluginLocks.describe();
    RecordProperty ("allocations_around_the_plugin", ledger.aroundAllocations.describe().toStdString());

    EXPECT_TRUE (firstOutOfRange.isEmpty()) << "a state saved during the run: " << firstOutOfRange;
    juce::MemoryBlock finalState;
    plugin->getStateInformation (finalState);
    EXPECT_EQ (outOfRangeIn (pluginStateIn (finalState).get(), ranges), juce::String());

    for (auto* parameter : plugin->getParameters())
        EXPECT_TRUE (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f) << parameter->getName (64);

    // Everything happened, and all of it at the same time as the audio.
    EXPECT_GT (audio.prepares, 100);
    EXPECT_GT (automationPasses.load(), 100);
    EXPECT_GT (saves.load(), 10);
    EXPECT_GT (restores.load(), 10);
    EXPECT_GT (presetLoads.load(), 10);
    EXPECT_GT (editorsOpened, 5);
    EXPECT_EQ (editorFailures, 0);

    std::cout << "[ stress   ] " << audio.blocks << " blocks, " << audio.prepares << " prepares, "
              << automationPasses << " automation passes, " << saves << " saves, " << restores << " restores, "
              << presetLoads << " preset loads, " << editorsOpened << " editors; worst peak " << audio.worstPeak
              << " (bound " << bound << ") at " << audio.worstPeakAt << "\n[ stress   ] around the plug-in's processBlock: "
              << ledger.around.allocations << " allocations, " << ledger.around.locks << " locks" << std::endl;
}

// The counter lives in the test executable, the plug-in in a module the host loads:
// what the plug-in's own code allocates and locks must reach the counter all the same.
TEST (Vst3AudioThreadCounting, SeesWhatThePluginModuleAllocatesAndLocks)
{
    PluginHost host;
    auto plugin = host.loadVst3 (44100.0, 64);
    ASSERT_NE (plugin, nullptr) << host.lastError();
    plugin->prepareToPlay (44100.0, 64);

    LockRecorder quietBlock;
    EXPECT_NE (lockAroundThePluginsProcessBlock (*plugin, quietBlock), nullptr) << quietBlock.locks.describe();

    // Saving the state allocates in the host and in the plug-in alike.
    LockRecorder saving;
    {
        juce::MemoryBlock state;
        AllocationCounter counter (saving);
        plugin->getStateInformation (state);
        counter.stop();
    }

    const auto stacks = saving.allocations.stacks();
    EXPECT_TRUE (std::any_of (stacks.begin(), stacks.end(), [] (const auto& stack) { return isPluginModule (stack.callerModule()); }))
        << saving.allocations.describe();
}
} // namespace
