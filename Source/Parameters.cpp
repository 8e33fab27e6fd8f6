/*
 * Defines every parameter once, in a single table ordered by ParameterIndex, and builds the
 * host-facing parameters from it. A row holds the identifier, name, kind, range or label list,
 * default value, unit, read-out precision and randomizer groups. createParameterLayout turns each
 * row into a bool, choice or float parameter, in table order. The lookup helpers return rows,
 * identifiers and choice labels, and give an empty string for an index out of range. Rows of the
 * same sort share one label list or range, such as both delay times or all four mod sources.
 */
#include "Parameters.h"

namespace qlon
{
namespace
{
// A choice parameter's value is an index into its list, so reordering a list would change what a
// stored index means.
const std::vector<const char*> mixModes { "PARALLEL", "SERIAL", "REVERSE SERIAL", "SOLO 1", "SOLO 2",
                                          "STEREO SPLIT", "REVERSE STEREO SPLIT" };
const std::vector<const char*> distortionTypes { "SOFT CLIP", "HARD CLIP", "OVERDRIVE", "FOLDOVER" };
const std::vector<const char*> lfoWaves { "SINE", "SQUARE", "SAW UP", "SAW DOWN", "TRIANGLE", "RANDOM",
                                          "SMOOTH RANDOM" };
// 25 labels, indices 0 to 24. The synced-rate default of 3.0 picks "1 BAR".
const std::vector<const char*> syncedRates { "8 BARS", "4 BARS", "2 BARS", "1 BAR",
                                             "1/2D", "1/2", "1/2T", "1/4D", "1/4", "1/4T", "1/8D", "1/8", "1/8T",
                                             "1/16D", "1/16", "1/16T", "1/32D", "1/32", "1/32T",
                                             "1/64D", "1/64", "1/64T", "1/128D", "1/128", "1/128T" };
// Index 0, NONE, is the default of every mod source. The other eight come in pairs, each source
// followed by its inverted form.
const std::vector<const char*> modSources { "NONE", "ENVELOPE 1", "ENVELOPE 1 INVERT", "ENVELOPE 2",
                                            "ENVELOPE 2 INVERT", "LFO 1", "LFO 1 INVERT", "LFO 2",
                                            "LFO 2 INVERT" };

// The fields are start, end, interval and skew. A skew below 1 gives more of the host's travel to
// the low end: for delayTime, the host's midpoint p = 0.5 maps to 1 + 1999 * 0.5^2 = 500.75 ms,
// which snaps to 501.
constexpr ParameterRange delayTime { 1.0f, 2000.0f, 1.0f, 0.5f };
constexpr ParameterRange percent { 0.0f, 100.0f, 0.1f, 1.0f };
constexpr ParameterRange damp { 100.0f, 18000.0f, 1.0f, 0.5f };
// A skew above 1 gives more travel to the top: the midpoint maps to -24 + 30 * 0.5^(1/1.5), about
// -5.1 dB.
constexpr ParameterRange delayAmp { -24.0f, 6.0f, 0.001f, 1.5f };
constexpr ParameterRange masterAmp { -36.0f, 6.0f, 0.001f, 1.5f };
constexpr ParameterRange sensitivity { -24.0f, 24.0f, 0.001f, 1.5f };
constexpr ParameterRange attack { 1.0f, 60.0f, 1.0f, 0.5f };
constexpr ParameterRange release { 10.0f, 250.0f, 1.0f, 0.5f };
constexpr ParameterRange lfoRate { 0.001f, 120.0f, 0.001f, 0.5f };
// Used by toggle and choice rows, whose range createParameter never reads.
constexpr ParameterRange noRange {};

// Short names that keep the table's kind column narrow.
constexpr auto continuous = ParameterKind::continuous;
constexpr auto toggle = ParameterKind::toggle;
constexpr auto choice = ParameterKind::choice;

// Every randomized mask also carries randomizedWithAll, so the all group reaches every parameter
// that any other group reaches. A delay line's modulation rows join both that line's group and the
// modulation group.
constexpr unsigned line1 = randomizedWithDelay1 | randomizedWithAll;
constexpr unsigned line2 = randomizedWithDelay2 | randomizedWithAll;
constexpr unsigned modulation = randomizedWithModulation | randomizedWithAll;
constexpr unsigned line1Modulation = line1 | randomizedWithModulation;
constexpr unsigned line2Modulation = line2 | randomizedWithModulation;
constexpr unsigned allOnly = randomizedWithAll;
constexpr unsigned never = neverRandomized;

// Levels, distortion, sensitivities and sync switches are never randomized, so that a
// random patch stays usable.
const std::array<ParameterInfo, numParameters> parameterTable { {
    // index                  identifier               name                      kind        range        labels            default  unit  read-out  randomizer
    { delay1_time,            "delay1_time",           "Delay1 Time",            continuous, delayTime,   nullptr,          120.0f,   "Ms", 0, line1 },
    { delay1_feed,            "delay1_feed",           "Delay1 Feedback",        continuous, percent,     nullptr,          50.0f,    "%",  1, line1 },
    { delay1_damp,            "delay1_damp",           "Delay1 Damp",            continuous, damp,        nullptr,          11000.0f, "Hz", 0, line1 },
    { delay1_amp,             "delay1_amp",            "Delay1 Amp",             continuous, delayAmp,    nullptr,          -3.0f,    "dB", 3, never },
    { delay2_time,            "delay2_time",           "Delay2 Time",            continuous, delayTime,   nullptr,          120.0f,   "Ms", 0, line2 },
    { delay2_feed,            "delay2_feed",           "Delay2 Feedback",        continuous, percent,     nullptr,          50.0f,    "%",  1, line2 },
    { delay2_damp,            "delay2_damp",           "Delay2 Damp",            continuous, damp,        nullptr,          11000.0f, "Hz", 0, line2 },
    { delay2_amp,             "delay2_amp",            "Delay2 Amp",             continuous, delayAmp,    nullptr,          -3.0f,    "dB", 3, never },
    { mix_mode,               "mix_mode",              "Mix Mode",               choice,     noRange,     &mixModes,        0.0f,     "",   0, allOnly },
    { distortion_type,        "distortion_type",       "Distortion Type",        choice,     noRange,     &distortionTypes, 0.0f,     "",   0, never },
    { distortion_drive,       "distortion_drive",      "Distortion Drive",       continuous, percent,     nullptr,          0.0f,     "%",  1, never },
    { master_amp,             "master_amp",            "Master Amp",             continuous, masterAmp,   nullptr,          -3.0f,    "dB", 3, never },
    { master_dry_wet,         "master_dry_wet",        "Dry-Wet Mix",            continuous, percent,     nullptr,          50.0f,    "%",  1, never },
    { env1_sens,              "env1_sens",             "Envelope1 Sensitivity",  continuous, sensitivity, nullptr,          0.0f,     "dB", 2, never },
    { env1_attack,            "env1_attack",           "Envelope1 Attack",       continuous, attack,      nullptr,          10.0f,    "Ms", 0, modulation },
    { env1_release,           "env1_release",          "Envelope1 Release",      continuous, release,     nullptr,          60.0f,    "Ms", 0, modulation },
    { env2_sens,              "env2_sens",             "Envelope2 Sensitivity",  continuous, sensitivity, nullptr,          0.0f,     "dB", 2, never },
    { env2_attack,            "env2_attack",           "Envelope2 Attack",       continuous, attack,      nullptr,          10.0f,    "Ms", 0, modulation },
    { env2_release,           "env2_release",          "Envelope2 Release",      continuous, release,     nullptr,          60.0f,    "Ms", 0, modulation },
    { lfo1_rate,              "lfo1_rate",             "LFO1 Rate",              continuous, lfoRate,     nullptr,          1.0f,     "Hz", 3, modulation },
    { lfo1_sync,              "lfo1_sync",             "LFO1 Sync",              toggle,     noRange,     nullptr,          0.0f,     "",   0, never },
    { lfo1_synced_rate,       "lfo1_synced_rate",      "LFO1 Synced Rate",       choice,     noRange,     &syncedRates,     3.0f,     "",   0, modulation },
    { lfo1_wave,              "lfo1_wave",             "LFO1 Wave",              choice,     noRange,     &lfoWaves,        0.0f,     "",   0, modulation },
    { lfo2_rate,              "lfo2_rate",             "LFO2 Rate",              continuous, lfoRate,     nullptr,          1.0f,     "Hz", 3, modulation },
    { lfo2_sync,              "lfo2_sync",             "LFO2 Sync",              toggle,     noRange,     nullptr,          0.0f,     "",   0, never },
    { lfo2_synced_rate,       "lfo2_synced_rate",      "LFO2 Synced Rate",       choice,     noRange,     &syncedRates,     3.0f,     "",   0, modulation },
    { lfo2_wave,              "lfo2_wave",             "LFO2 Wave",              choice,     noRange,     &lfoWaves,        0.0f,     "",   0, modulation },
    { delay1_time_mod_src,    "delay1_time_mod_src",   "Delay1 Time Mod Source", choice,     noRange,     &modSources,      0.0f,     "",   0, line1Modulation },
    { delay1_time_mod_depth,  "delay1_time_mod_depth", "Delay1 Time Mod Depth",  continuous, percent,     nullptr,          0.0f,     "%",  1, line1Modulation },
    { delay1_feed_mod_src,    "delay1_feed_mod_src",   "Delay1 Feed Mod Source", choice,     noRange,     &modSources,      0.0f,     "",   0, line1Modulation },
    { delay1_feed_mod_depth,  "delay1_feed_mod_depth", "Delay1 Feed Mod Depth",  continuous, percent,     nullptr,          0.0f,     "%",  1, line1Modulation },
    { delay2_time_mod_src,    "delay2_time_mod_src",   "Delay2 Time Mod Source", choice,     noRange,     &modSources,      0.0f,     "",   0, line2Modulation },
    { delay2_time_mod_depth,  "delay2_time_mod_depth", "Delay2 Time Mod Depth",  continuous, percent,     nullptr,          0.0f,     "%",  1, line2Modulation },
    { delay2_feed_mod_src,    "delay2_feed_mod_src",   "Delay2 Feed Mod Source", choice,     noRange,     &modSources,      0.0f,     "",   0, line2Modulation },
    { delay2_feed_mod_depth,  "delay2_feed_mod_depth", "Delay2 Feed Mod Depth",  continuous, percent,     nullptr,          0.0f,     "%",  1, line2Modulation },
} };

// The version hint 0 keeps the framework's plain identifiers, so hosts see exactly the
// identifiers of the table.
std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterInfo& row)
{
    const juce::ParameterID id { row.id, 0 };

    switch (row.kind)
    {
        case ParameterKind::toggle:
            // The stored default is 0 or 1; anything above 0.5 starts the switch on.
            return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue > 0.5f);

        case ParameterKind::choice:
        {
            juce::StringArray labels;
            // Every choice row of the table names a label list. Its labels are copied in order, so
            // choice index k shows label k.
            for (const auto* label : *row.labels)
                labels.add (label);
            // The default is held as a float index, and the cast truncates it, so 3.0f gives index
            // 3.
            return std::make_unique<juce::AudioParameterChoice> (id, row.name, labels, (int) row.defaultValue);
        }

        case ParameterKind::continuous:
        // Any kind not matched above falls back to a float parameter.
        default:
        {
            const auto& r = row.range;
            // The interval snaps the host's values, and the unit becomes the label the host shows
            // beside the value.
            return std::make_unique<juce::AudioParameterFloat> (
                id, row.name, juce::NormalisableRange<float> (r.start, r.end, r.interval, r.skew), row.defaultValue,
                juce::AudioParameterFloatAttributes().withLabel (row.unit));
        }
    }
}
} // namespace

const ParameterInfo& parameterInfo (int index)
{
    // In debug builds, checks that the index is in range and that the row stored there carries the
    // same index, which catches a table row out of enum order.
    jassert (juce::isPositiveAndBelow (index, (int) numParameters) && parameterTable[(size_t) index].index == index);
    // Outside debug builds an out-of-range index is clamped, so -1 returns row 0 and 40 returns
    // row 34, and the caller always gets a row.
    return parameterTable[(size_t) juce::jlimit (0, (int) numParameters - 1, index)];
}

juce::String parameterIdFor (int index)
{
    // Checks the range itself, so an out-of-range index gives an empty string rather than the
    // identifier of a clamped row.
    return juce::isPositiveAndBelow (index, (int) numParameters) ? juce::String (parameterInfo (index).id)
                                                                 : juce::String();
}

juce::String syncedRateLabel (int index)
{
    // Both LFOs share the syncedRates list, so the first LFO's row serves either one.
    return choiceLabelFor (parameterInfo (lfo1_synced_rate), index);
}

juce::String choiceLabelFor (const ParameterInfo& parameter, int choiceIndex)
{
    // A null label list marks a parameter that is not a choice.
    if (parameter.labels == nullptr || ! juce::isPositiveAndBelow (choiceIndex, (int) parameter.labels->size()))
        return {};

    return (*parameter.labels)[(size_t) choiceIndex];
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Parameters are added in table order, which is ParameterIndex order; the processor relies on
    // this when it collects the raw values by index.
    for (const auto& row : parameterTable)
        layout.add (createParameter (row));

    return layout;
}
} // namespace qlon
