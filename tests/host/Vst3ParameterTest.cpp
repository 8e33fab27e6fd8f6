/*
 * Checks the plug-in's parameters as a host sees them: names, labels, default texts and automation
 * flags against the expectedParameters table, the bypass switch after them, the numbers the VST3
 * uses for each identifier, and a state round trip. Each fixture test loads one instance. The
 * round trip loads a second instance through the same host and compares it entry by entry with the
 * first.
 */
#include <gtest/gtest.h>

#include "ExpectedParameters.h"
#include "PluginHost.h"
#include "PluginRunner.h"

namespace
{
class Vst3Parameters : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE (plugin, nullptr) << host.lastError(); }

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin = host.loadVst3();
};

TEST_F (Vst3Parameters, HostListsTheThirtyFiveParametersThenTheBypassSwitch)
{
    const auto& parameters = plugin->getParameters();
    // The table lists the plug-in's own parameters, and the one extra entry is the bypass switch,
    // which must come last.
    ASSERT_EQ (parameters.size(), (int) expectedParameters.size() + 1);

    for (size_t index = 0; index < expectedParameters.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        const auto* parameter = parameters[(int) index];
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (parameter->getName (128), expected.name);
        EXPECT_EQ (parameter->getLabel(), expected.label);
        // A freshly loaded instance sits at its defaults, so both its current text and the text of
        // its default value match the table.
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 128), expected.defaultText);
        EXPECT_TRUE (parameter->isAutomatable());
    }

    const auto* bypass = parameters.getLast();
    EXPECT_EQ (bypass->getName (128), "Bypass");
    EXPECT_EQ (plugin->getBypassParameter(), bypass);
    // 0 means not bypassed, so a new instance processes sound.
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

TEST (Vst3ParameterNumber, IsTheIdentifierHashWithItsTopBitCleared)
{
    // 3445673310 − 2^31 = 1298189662, while 842903964 is already below 2147483648 and is kept as
    // it is.
    EXPECT_EQ (PluginHost::vst3ParameterNumber ("delay1_time"), 1298189662u) << "hash 3445673310 loses its top bit";
    EXPECT_EQ (PluginHost::vst3ParameterNumber ("distortion_type"), 842903964u) << "hash below 2^31 stays as it is";
}

TEST_F (Vst3Parameters, HostSideNumbersDeriveFromTheIdentifiers)
{
    for (size_t index = 0; index < expectedParameters.size(); ++index)
    {
        const auto* id = expectedParameters[index].id;
        // The host exposes each parameter's number as its decimal string, in the table's order.
        EXPECT_EQ (plugin->getHostedParameter ((int) index)->getParameterID(),
                   juce::String (PluginHost::vst3ParameterNumber (id)))
            << id;
    }
}

// A setting for every parameter away from its default, each one different, so that a
// value restored into the wrong parameter shows.
float settingAwayFromDefault (const juce::AudioProcessorParameter& parameter, size_t index)
{
    // For index 3, a default below 0.5 gives 0.58 and any other default gives 0.42; up to index 45
    // both branches stay inside 0..1.
    const auto offset = 0.01f * (float) index;
    const auto wanted = parameter.getDefaultValue() < 0.5f ? 0.55f + offset : 0.45f - offset;

    // Going through the text lands on a value the parameter can hold exactly.
    return parameter.getValueForText (parameter.getText (wanted, 128));
}

TEST_F (Vst3Parameters, StateSavedThroughTheHostRestoresEveryValueInASecondInstance)
{
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), (int) expectedParameters.size() + 1);

    // setValueNotifyingHost sets each value the way host automation would.
    for (size_t index = 0; index < expectedParameters.size(); ++index)
        parameters[(int) index]->setValueNotifyingHost (settingAwayFromDefault (*parameters[(int) index], index));

    {
        // As in a DAW, automation reaches the plug-in with the next block it plays.
        PluginRunner runner (*plugin, 44100.0, 512);
        runner.process (PluginRunner::silence (512));
    }

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    const auto restored = host.loadVst3();
    ASSERT_NE (restored, nullptr) << host.lastError();
    // The second instance receives only the saved bytes, so every value it shows must have
    // travelled through the state.
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    for (size_t index = 0; index < expectedParameters.size(); ++index)
    {
        const auto* original = parameters[(int) index];
        const auto* copy = restored->getParameters()[(int) index];
        SCOPED_TRACE (expectedParameters[index].id);

        // Confirms the setting really moved the parameter; otherwise a state that kept nothing
        // would still pass.
        EXPECT_NE (original->getCurrentValueAsText(), expectedParameters[index].defaultText);
        EXPECT_EQ (copy->getCurrentValueAsText(), original->getCurrentValueAsText());
        // The tolerance allows for rounding of the normalised value on its way through the state.
        EXPECT_NEAR (copy->getValue(), original->getValue(), 1.0e-5f);
    }
}
} // namespace
