/*
 * Checks the processor's parameter layout against tables written out here. Each float parameter's
 * name, label, range, skew, default and value at the middle of its normalised range are compared,
 * along with each choice parameter's list and default index and the two sync switches. Other tests
 * check that the layout holds 35 parameters in the order parameterIdFor gives, and how values turn
 * into text and back. Choice parameters must have whole-number indices as raw values. Each TEST_F
 * gets a new processor from the fixture, so values set in one test do not carry into another.
 */
#include <gtest/gtest.h>

#include "FerrovexAudioProcessor.h"

using namespace qlon;

namespace
{
// One row per float parameter; start, end, interval and skew are compared field by field with the
// parameter's NormalisableRange.
struct ContinuousRow
{
    const char* id;
    const char* name;
    float start, end, interval, skew, defaultValue;
    const char* label;
    float valueAtMiddle; // real value at normalised 0.5, after snapping
};

// valueAtMiddle follows the skewed mapping start + (end - start) * 0.5^(1/skew), snapped to the
// interval. delay1_time gives 1 + 1999 * 0.25 = 500.75, which snaps to 501. delay1_amp gives -24 +
// 30 * 0.63 = -5.101. lfo1_rate gives 0.001 + 119.999 * 0.25 = 30.00075, which snaps to 30.001.
const ContinuousRow continuousRows[] = {
    { "delay1_time", "Delay1 Time", 1, 2000, 1, 0.5f, 120, "Ms", 501 },
    { "delay1_feed", "Delay1 Feedback", 0, 100, 0.1f, 1, 50, "%", 50 },
    { "delay1_damp", "Delay1 Damp", 100, 18000, 1, 0.5f, 11000, "Hz", 4575 },
    { "delay1_amp", "Delay1 Amp", -24, 6, 0.001f, 1.5f, -3, "dB", -5.101f },
    { "delay2_time", "Delay2 Time", 1, 2000, 1, 0.5f, 120, "Ms", 501 },
    { "delay2_feed", "Delay2 Feedback", 0, 100, 0.1f, 1, 50, "%", 50 },
    { "delay2_damp", "Delay2 Damp", 100, 18000, 1, 0.5f, 11000, "Hz", 4575 },
    { "delay2_amp", "Delay2 Amp", -24, 6, 0.001f, 1.5f, -3, "dB", -5.101f },
    { "distortion_drive", "Distortion Drive", 0, 100, 0.1f, 1, 0, "%", 50 },
    { "master_amp", "Master Amp", -36, 6, 0.001f, 1.5f, -3, "dB", -9.542f },
    { "master_dry_wet", "Dry-Wet Mix", 0, 100, 0.1f, 1, 50, "%", 50 },
    { "env1_sens", "Envelope1 Sensitivity", -24, 24, 0.001f, 1.5f, 0, "dB", 6.238f },
    { "env1_attack", "Envelope1 Attack", 1, 60, 1, 0.5f, 10, "Ms", 16 },
    { "env1_release", "Envelope1 Release", 10, 250, 1, 0.5f, 60, "Ms", 70 },
    { "env2_sens", "Envelope2 Sensitivity", -24, 24, 0.001f, 1.5f, 0, "dB", 6.238f },
    { "env2_attack", "Envelope2 Attack", 1, 60, 1, 0.5f, 10, "Ms", 16 },
    { "env2_release", "Envelope2 Release", 10, 250, 1, 0.5f, 60, "Ms", 70 },
    { "lfo1_rate", "LFO1 Rate", 0.001f, 120, 0.001f, 0.5f, 1, "Hz", 30.001f },
    { "lfo2_rate", "LFO2 Rate", 0.001f, 120, 0.001f, 0.5f, 1, "Hz", 30.001f },
    { "delay1_time_mod_depth", "Delay1 Time Mod Depth", 0, 100, 0.1f, 1, 0, "%", 50 },
    { "delay1_feed_mod_depth", "Delay1 Feed Mod Depth", 0, 100, 0.1f, 1, 0, "%", 50 },
    { "delay2_time_mod_depth", "Delay2 Time Mod Depth", 0, 100, 0.1f, 1, 0, "%", 50 },
    { "delay2_feed_mod_depth", "Delay2 Feed Mod Depth", 0, 100, 0.1f, 1, 0, "%", 50 },
};

// One row per choice parameter, giving its expected list of labels in index order.
struct ChoiceRow
{
    const char* id;
    const char* name;
    std::vector<const char*> choices;
    int defaultIndex;
};

// Shared by the four mod source parameters. Nine entries, so their raw values run from 0 to 8.
const std::vector<const char*> modSources { "NONE", "ENVELOPE 1", "ENVELOPE 1 INVERT", "ENVELOPE 2",
                                            "ENVELOPE 2 INVERT", "LFO 1", "LFO 1 INVERT", "LFO 2",
                                            "LFO 2 INVERT" };
const std::vector<const char*> waves { "SINE", "SQUARE", "SAW UP", "SAW DOWN", "TRIANGLE", "RANDOM",
                                       "SMOOTH RANDOM" };
// Index 3, 1 BAR, is the default of both synced rate parameters.
const std::vector<const char*> syncedRates { "8 BARS", "4 BARS", "2 BARS", "1 BAR", "1/2D", "1/2", "1/2T",
                                             "1/4D", "1/4", "1/4T", "1/8D", "1/8", "1/8T", "1/16D",
                                             "1/16", "1/16T", "1/32D", "1/32", "1/32T", "1/64D", "1/64",
                                             "1/64T", "1/128D", "1/128", "1/128T" };

const ChoiceRow choiceRows[] = {
    { "mix_mode", "Mix Mode", { "PARALLEL", "SERIAL", "REVERSE SERIAL", "SOLO 1", "SOLO 2", "STEREO SPLIT", "REVERSE STEREO SPLIT" }, 0 },
    { "distortion_type", "Distortion Type", { "SOFT CLIP", "HARD CLIP", "OVERDRIVE", "FOLDOVER" }, 0 },
    { "lfo1_synced_rate", "LFO1 Synced Rate", syncedRates, 3 },
    { "lfo1_wave", "LFO1 Wave", waves, 0 },
    { "lfo2_synced_rate", "LFO2 Synced Rate", syncedRates, 3 },
    { "lfo2_wave", "LFO2 Wave", waves, 0 },
    { "delay1_time_mod_src", "Delay1 Time Mod Source", modSources, 0 },
    { "delay1_feed_mod_src", "Delay1 Feed Mod Source", modSources, 0 },
    { "delay2_time_mod_src", "Delay2 Time Mod Source", modSources, 0 },
    { "delay2_feed_mod_src", "Delay2 Feed Mod Source", modSources, 0 },
};

class ParametersTest : public ::testing::Test
{
protected:
    FerrovexAudioProcessor processor;

    // Looks a parameter up by id. ASSERT_NE cannot be used in a function that returns a value, so
    // a missing id is reported through EXPECT_NE.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Reads the raw value the state holds: real units for a float, the index for a choice, 0 or 1
    // for a switch.
    float realValue (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }
};
} // namespace

TEST (ParameterIds, indicesOutsideTheTableGiveEmptyStrings)
{
    // Ids cover indices 0 to 34, one per parameter. Any index outside that range gives an empty
    // string, as syncedRateLabel does past its 25 labels.
    EXPECT_EQ (parameterIdFor (0), "delay1_time");
    EXPECT_EQ (parameterIdFor (34), "delay2_feed_mod_depth");
    EXPECT_EQ (parameterIdFor (35), "");
    EXPECT_EQ (parameterIdFor (-1), "");
    EXPECT_EQ (syncedRateLabel (3), "1 BAR");
    EXPECT_EQ (syncedRateLabel (24), "1/128T");
    EXPECT_EQ (syncedRateLabel (25), "");
    EXPECT_EQ (syncedRateLabel (-1), "");
}

TEST_F (ParametersTest, layoutHoldsTheThirtyFiveParametersInIndexOrder)
{
    const auto& all = processor.getParameters();
    // 35 = 23 float rows + 10 choice rows + 2 switches.
    ASSERT_EQ (all.size(), 35);

    for (int index = 0; index < all.size(); ++index)
    {
        // getParameters gives base-class pointers; the cast reaches paramID and fails (returns
        // null) for any parameter without an id.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[index]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, parameterIdFor (index)) << index;
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_EQ (withId->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST_F (ParametersTest, continuousParametersMatchTheTable)
{
    for (const auto& row : continuousRows)
    {
        SCOPED_TRACE (row.id);
        auto& p = parameter (row.id);
        const auto& range = p.getNormalisableRange();

        EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&p), nullptr);
        // A maximum length of 100 is longer than any of these names, so the whole name is
        // compared.
        EXPECT_EQ (p.getName (100), row.name);
        EXPECT_EQ (p.getLabel(), row.label);
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_FLOAT_EQ (range.skew, row.skew);
        EXPECT_FALSE (range.symmetricSkew);
        // Snapping to start + k * interval is done in single precision.
        EXPECT_NEAR (realValue (row.id), row.defaultValue, 1.0e-5f);

        // setValueNotifyingHost takes a normalised value; the raw value read back is the snapped
        // real one.
        p.setValueNotifyingHost (0.5f);
        EXPECT_NEAR (realValue (row.id), row.valueAtMiddle, 1.0e-3f);
        p.setValueNotifyingHost (0.0f);
        // 0 and 1 must map exactly onto the ends of the range.
        EXPECT_FLOAT_EQ (realValue (row.id), row.start);
        p.setValueNotifyingHost (1.0f);
        EXPECT_FLOAT_EQ (realValue (row.id), row.end);
    }
}

TEST_F (ParametersTest, choiceParametersMatchTheirLists)
{
    for (const auto& row : choiceRows)
    {
        SCOPED_TRACE (row.id);
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter (row.id));
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->getName (100), row.name);
        EXPECT_EQ (choice->getLabel(), "");
        ASSERT_EQ (choice->choices.size(), (int) row.choices.size());

        for (size_t i = 0; i < row.choices.size(); ++i)
            EXPECT_EQ (choice->choices[(int) i], row.choices[i]);

        EXPECT_EQ (choice->getIndex(), row.defaultIndex);
        // A choice's raw value is its index as a float; for example, 3 for a synced rate of 1 BAR.
        EXPECT_FLOAT_EQ (realValue (row.id), (float) row.defaultIndex);
    }
}

TEST_F (ParametersTest, switchesStartOffAndReadZeroOrOne)
{
    for (const auto* id : { "lfo1_sync", "lfo2_sync" })
    {
        auto* toggle = dynamic_cast<juce::AudioParameterBool*> (&parameter (id));
        ASSERT_NE (toggle, nullptr);
        EXPECT_EQ (toggle->getName (100), juce::String (id).startsWith ("lfo1") ? "LFO1 Sync" : "LFO2 Sync");
        EXPECT_FLOAT_EQ (realValue (id), 0.0f);
        EXPECT_EQ (toggle->getCurrentValueAsText(), "Off");

        // A switch reads 0.7 as on, as it reads any value from 0.5 upward.
        toggle->setValueNotifyingHost (0.7f);
        EXPECT_FLOAT_EQ (realValue (id), 1.0f);
        EXPECT_EQ (toggle->getCurrentValueAsText(), "On");
    }
}

// Decimals follow the interval: 1 gives none, 0.1 gives one, 0.001 gives three. Choices and synced
// rates show their labels.
TEST_F (ParametersTest, valuesBecomeTextWithTheDecimalsOfTheirInterval)
{
    struct Case { const char* id; const char* text; };
    const Case cases[] = { { "delay1_time", "120" }, { "delay1_amp", "-3.000" }, { "master_dry_wet", "50.0" },
                           { "lfo1_rate", "1.000" }, { "lfo1_synced_rate", "1 BAR" }, { "mix_mode", "PARALLEL" } };

    for (const auto& c : cases)
        EXPECT_EQ (parameter (c.id).getCurrentValueAsText(), c.text) << c.id;

    // A maximum length of 3 cuts "-3.000" to "-3.".
    EXPECT_EQ (parameter ("delay1_amp").getText (parameter ("delay1_amp").getValue(), 3), "-3.");
}

TEST_F (ParametersTest, textBecomesClampedSnappedValues)
{
    struct Case { const char* id; const char* text; float expected; };
    const Case cases[] = {
        { "delay1_time", "3000", 2000 },      // clamped to the end
        { "delay1_time", "hello", 1 },        // not a number reads as 0, clamped to the start
        { "delay1_time", "250.4 Ms", 250 },   // unit text ignored, snapped to the interval
        { "lfo1_rate", "0", 0.001f },         // a rate of 0 cannot be set
        { "mix_mode", "SOLO 2", 4 },
        { "mix_mode", "solo 2", 0 },          // labels match with letter case
        { "lfo2_synced_rate", "1/4T", 9 },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        // getValueForText gives a normalised value; setting it then clamps and snaps it as it
        // would any host value.
        p.setValueNotifyingHost (p.getValueForText (c.text));
        EXPECT_NEAR (realValue (c.id), c.expected, 1.0e-4f) << c.id << " <- " << c.text;
    }
}

TEST_F (ParametersTest, rawValuesOfChoicesAreWholeIndices)
{
    // A fixed seed makes the 200 normalised values the same on every run.
    juce::Random random (42);

    for (int i = 0; i < 200; ++i)
    {
        auto& p = parameter ("delay1_time_mod_src");
        p.setValueNotifyingHost (random.nextFloat());
        const auto value = realValue ("delay1_time_mod_src");
        // Each value must be a whole index from 0 to 8, one of the nine mod sources.
        EXPECT_EQ (value, std::round (value));
        EXPECT_GE (value, 0.0f);
        EXPECT_LE (value, 8.0f);
    }
}
