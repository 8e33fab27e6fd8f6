#include <gtest/gtest.h>

#include "ExpectedParameters.h"
#include "PluginHost.h"
#include "PluginRunner.h"

#include <cmath>

namespace
{
class Lv2Host : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE (plugin, nullptr) << host.lastError(); }

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin = host.loadLv2();
};

TEST_F (Lv2Host, ShowsTheSameThirtyFiveParametersAsTheVst3AndABypass)
{
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr) << "the host bypasses through the plug-in's enabled port";
    EXPECT_EQ (bypass->getValue(), 0.0f);

    juce::StringArray shown;

    for (const auto* parameter : plugin->getParameters())
        if (parameter != bypass)
            shown.add (parameter->getName (128));

    juce::StringArray expected;

    for (const auto& parameter : expectedParameters)
        expected.add (parameter.name);

    // LV2 has no parameter order of its own, so the names are compared sorted.
    shown.sort (false);
    expected.sort (false);
    EXPECT_EQ (shown.joinIntoString (", "), expected.joinIntoString (", "));
}

TEST_F (Lv2Host, ProcessesBlocksOfStereoAudio)
{
    EXPECT_EQ (host.describeLv2().name, "Ferrovex");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    constexpr int blockSize = 256;
    PluginRunner runner (*plugin, 48000.0, blockSize);

    auto input = PluginRunner::silence (8 * blockSize);

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        for (int sample = 0; sample < input.getNumSamples(); ++sample)
            input.setSample (channel, sample, 0.5f * std::sin (0.05f * (float) sample));

    const auto output = runner.process (input);

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        SCOPED_TRACE (channel);
        const auto range = output.findMinMax (channel, 0, output.getNumSamples());
        EXPECT_TRUE (std::isfinite (range.getStart()) && std::isfinite (range.getEnd()));
        EXPECT_GT (output.getMagnitude (channel, 0, output.getNumSamples()), 0.1f) << "the dry signal passes";
        EXPECT_LT (output.getMagnitude (channel, 0, output.getNumSamples()), 2.0f);
    }
}

// lilv is the library most Linux LV2 hosts load plug-ins with; its lv2info must find
// the bundle and read the plug-in under its URI, as a delay: hosts file plug-ins under
// the class lilv reads, here with the labels of LV2's own data in /usr/lib/lv2. The
// build's bundle comes first, so an installed copy is not the one read.
TEST (Lv2Bundle, LilvListsThePluginUnderItsUriAsADelay)
{
    juce::ChildProcess lv2info;
    const auto searchPath = "LV2_PATH=" + PluginHost::lv2Bundle().getParentDirectory().getFullPathName() + ":/usr/lib/lv2";
    ASSERT_TRUE (lv2info.start (juce::StringArray { "env", searchPath, "lv2info", PluginHost::lv2Uri }, juce::ChildProcess::wantStdOut));

    const auto report = lv2info.readAllProcessOutput();
    EXPECT_EQ (lv2info.getExitCode(), 0u) << report;

    EXPECT_TRUE (report.startsWith (juce::String (PluginHost::lv2Uri) + "\n")) << report;
    EXPECT_TRUE (report.contains ("Name:              Ferrovex")) << report;
    EXPECT_TRUE (report.contains ("\tClass:             Delay Plugin\n")) << report;

    for (const auto* port : { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2" })
        EXPECT_TRUE (report.contains (juce::String ("Symbol:      ") + port)) << port;
}

// A host shows a choice's labels where its scale points put them; they must sit at the
// values the parameter takes, 0 to n - 1.
TEST (Lv2Bundle, ChoicesCarryTheirLabelsAtTheirOwnValues)
{
    const auto data = PluginHost::lv2Bundle().getChildFile ("dsp.ttl").loadFileAsString();
    const auto mixMode = data.fromFirstOccurrenceOf ("plug:mix_mode\n", false, false).upToFirstOccurrenceOf ("] .", false, false);

    EXPECT_TRUE (mixMode.contains ("rdfs:range atom:Int")) << mixMode;
    EXPECT_TRUE (mixMode.contains ("rdfs:label \"SERIAL\" ;\n\t\trdf:value 1 ;")) << mixMode;
    EXPECT_TRUE (mixMode.contains ("rdfs:label \"REVERSE STEREO SPLIT\" ;\n\t\trdf:value 6 ;")) << mixMode;
    EXPECT_FALSE (data.contains ("lv2:portProperty lv2:enumeration")) << "a port property, which parameters have none of";
    EXPECT_FALSE (PluginHost::lv2Bundle().getChildFile ("manifest.ttl").loadFileAsString().contains ("rdfs:label \"\""))
        << "no preset without a name";
}
} // namespace
