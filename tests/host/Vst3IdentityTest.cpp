/*
 * Checks what the built VST3 plug-in declares to a host: its description, its factory classes and
 * their identifiers, its program list, its tail length and the bus layouts it accepts. A fixture
 * loads one instance through PluginHost for each test, and the layout tests reuse that fixture
 * with one parameter per proposal. The tail test drives the instance through PluginRunner with
 * silent blocks and changes parameters between blocks, reading the reported tail after each block.
 */
#include <gtest/gtest.h>

#include "PluginHost.h"
#include "PluginRunner.h"
#include "Vst3Module.h"

#include <cmath>
#include <limits>

namespace
{
// Loads a fresh instance for each test; SetUp stops the test with the host's error when loading
// failed, so test bodies may dereference plugin.
class Vst3Identity : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE (plugin, nullptr) << host.lastError(); }

    // Declared before plugin, so it is constructed before loadVst3 runs in plugin's initialiser
    // and destroyed after the instance it loaded.
    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin = host.loadVst3();
};

TEST_F (Vst3Identity, HostDescribesAStereoDelayEffectByQuillon)
{
    const auto description = host.describeVst3();

    EXPECT_EQ (description.name, "Ferrovex");
    EXPECT_EQ (description.manufacturerName, "Quillon");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Fx|Delay");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    // The loaded instance must agree with the description: it takes MIDI in but sends none.
    EXPECT_EQ (plugin->getName(), "Ferrovex");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

// Hosts keep the class identifiers in their projects: a changed identifier makes every
// saved session lose the plug-in.
TEST (Vst3ModuleFactory, DeclaresTheProcessorAndControllerClassesUnderFixedIdentifiers)
{
    const Vst3Module module (PluginHost::vst3Bundle());

    EXPECT_EQ (module.factory.vendor, "Quillon");
    EXPECT_EQ (module.factory.email, "");
    EXPECT_EQ (module.factory.flags, 16) << "the module declares Unicode strings only";

    struct ExpectedClass
    {
        const char* classId;
        const char* category;
    };

    // The last two words of each identifier are the codes 'Qlon' and 'Frvx'.
    const ExpectedClass expectedClasses[] {
        { "ABCDEF019182FAEB516C6F6E46727678", "Audio Module Class" },
        { "ABCDEF011234ABCD516C6F6E46727678", "Component Controller Class" },
    };

    // Classes are compared by position, so the processor class must come first and the controller
    // second; the assert stops the test before the loop could index past the expected table.
    ASSERT_EQ (module.classes.size(), std::size (expectedClasses));

    for (size_t index = 0; index < module.classes.size(); ++index)
    {
        const auto& declared = module.classes[index];
        SCOPED_TRACE (declared.category);

        EXPECT_EQ (declared.classId, expectedClasses[index].classId);
        EXPECT_EQ (declared.category, expectedClasses[index].category);
        EXPECT_EQ (declared.name, "Ferrovex");
        EXPECT_EQ (declared.subCategories, "Fx|Delay");
        EXPECT_EQ (declared.vendor, "Quillon");
        EXPECT_EQ (declared.version, "1.0.0");
        EXPECT_EQ (declared.classFlags, 0u);
        EXPECT_EQ (declared.cardinality, 0x7fffffff) << "any number of instances";
    }
}

TEST_F (Vst3Identity, OffersOneProgramWithoutAName)
{
    const auto programLists = Vst3Module::programListsOf (*plugin);

    ASSERT_EQ (programLists.size(), 1u);
    ASSERT_EQ (programLists.front().size(), 1);
    EXPECT_EQ (programLists.front()[0], "");
}

// Hosts that honour tails (rendering with the tail, suspending plug-ins in silence) read
// it from the VST3 as samples, or as an infinite tail.
TEST_F (Vst3Identity, ReportsHowLongTheEchoesRing)
{
    PluginRunner runner (*plugin, 44100.0, 512);
    // Changed settings reach the plug-in with the next processed block, so a block of silence runs
    // before each reading of the tail.
    runner.process (PluginRunner::silence (512));

    // Both lines at 120 ms and 50 %: fifteen echoes above -90 dB, in whole samples.
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), std::round (15 * 0.12 * 44100.0) / 44100.0);

    // With these settings the expected tail grows by one 120 ms delay: (1.8 + 0.12) s × 44100 =
    // 84672 samples, or 1.92 s, against 79380 samples (1.8 s) before.
    ASSERT_TRUE (PluginHost::setParameters (*plugin, { { "mix_mode", 1.0f / 6.0f }, { "delay2_feed", 0.0f } }));
    runner.process (PluginRunner::silence (512));
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), std::round ((15 * 0.12 + 0.12) * 44100.0) / 44100.0);

    ASSERT_TRUE (PluginHost::setParameters (*plugin, { { "delay1_feed", 1.0f } }));
    runner.process (PluginRunner::silence (512));
    EXPECT_EQ (PluginHost::findParameter (*plugin, "delay1_feed")->getCurrentValueAsText(), "100.0");
    EXPECT_EQ (plugin->getTailLengthSeconds(), std::numeric_limits<double>::infinity());
}

//==============================================================================
struct LayoutCase
{
    const char* name;
    std::vector<juce::AudioChannelSet> inputs, outputs;
    // Whether the plug-in should take the proposal; only StereoToStereo sets it.
    bool accepted;
};

// Lets googletest print a case by its name in failure messages instead of its raw bytes.
void PrintTo (const LayoutCase& layoutCase, std::ostream* stream) { *stream << layoutCase.name; }

// Inherits the loading fixture, so each proposal runs on a newly loaded instance.
class Vst3Layouts : public Vst3Identity, public ::testing::WithParamInterface<LayoutCase>
{
};

// Builds a layout with one bus per vector entry, in order; StereoWithSideChain therefore proposes
// two input buses and one output bus.
juce::AudioProcessor::BusesLayout layoutOf (const LayoutCase& layoutCase)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.addArray (layoutCase.inputs.data(), (int) layoutCase.inputs.size());
    layout.outputBuses.addArray (layoutCase.outputs.data(), (int) layoutCase.outputs.size());
    return layout;
}

TEST_P (Vst3Layouts, HostProposalIsAcceptedOnlyForStereoInAndOut)
{
    const auto proposal = layoutOf (GetParam());
    // Only the input and output vectors matter here, because layoutOf ignores the name and the
    // flag.
    const auto stereoLayout = layoutOf ({ "", { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() }, true });

    // The check and the actual change must give the same answer for each proposal.
    EXPECT_EQ (plugin->checkBusesLayoutSupported (proposal), GetParam().accepted);
    EXPECT_EQ (plugin->setBusesLayout (proposal), GetParam().accepted);
    // This also holds for the accepted case, since its proposal is the stereo layout itself.
    EXPECT_TRUE (plugin->getBusesLayout() == stereoLayout) << "a refused proposal leaves the stereo layout in place";
}

// Built at namespace scope during static initialisation, before googletest expands the cases
// below.
const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();
const auto surround = juce::AudioChannelSet::create5point1();

// Each case is named after LayoutCase::name, giving test names that end in /MonoToStereo and the
// like.
INSTANTIATE_TEST_SUITE_P (Proposals,
                          Vst3Layouts,
                          ::testing::Values (LayoutCase { "StereoToStereo", { stereo }, { stereo }, true },
                                             LayoutCase { "MonoToMono", { mono }, { mono }, false },
                                             LayoutCase { "MonoToStereo", { mono }, { stereo }, false },
                                             LayoutCase { "StereoToMono", { stereo }, { mono }, false },
                                             LayoutCase { "SurroundToSurround", { surround }, { surround }, false },
                                             LayoutCase { "StereoWithSideChain", { stereo, stereo }, { stereo }, false }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
