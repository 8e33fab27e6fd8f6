#include "Parameters.h"

namespace
{
constexpr const char* parameterIds[numParameters] = {
    "delay1_time", "delay1_feed", "delay1_damp", "delay1_amp",
    "delay2_time", "delay2_feed", "delay2_damp", "delay2_amp",
    "mix_mode", "distortion_type", "distortion_drive", "master_amp", "master_dry_wet",
    "env1_sens", "env1_attack", "env1_release",
    "env2_sens", "env2_attack", "env2_release",
    "lfo1_rate", "lfo1_sync", "lfo1_synced_rate", "lfo1_wave",
    "lfo2_rate", "lfo2_sync", "lfo2_synced_rate", "lfo2_wave",
    "delay1_time_mod_src", "delay1_time_mod_depth", "delay1_feed_mod_src", "delay1_feed_mod_depth",
    "delay2_time_mod_src", "delay2_time_mod_depth", "delay2_feed_mod_src", "delay2_feed_mod_depth"
};

constexpr const char* syncedRateLabels[] = {
    "8 BARS", "4 BARS", "2 BARS", "1 BAR",
    "1/2D", "1/2", "1/2T", "1/4D", "1/4", "1/4T", "1/8D", "1/8", "1/8T",
    "1/16D", "1/16", "1/16T", "1/32D", "1/32", "1/32T", "1/64D", "1/64", "1/64T",
    "1/128D", "1/128", "1/128T"
};

using Range = juce::NormalisableRange<float>;
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

struct Ranges
{
    Range delayTime { 1.0f, 2000.0f, 1.0f, 0.5f };
    Range percent { 0.0f, 100.0f, 0.1f, 1.0f };
    Range damp { 100.0f, 18000.0f, 1.0f, 0.5f };
    Range delayAmp { -24.0f, 6.0f, 0.001f, 1.5f };
    Range masterAmp { -36.0f, 6.0f, 0.001f, 1.5f };
    Range sensitivity { -24.0f, 24.0f, 0.001f, 1.5f };
    Range attack { 1.0f, 60.0f, 1.0f, 0.5f };
    Range release { 10.0f, 250.0f, 1.0f, 0.5f };
    Range lfoRate { 0.001f, 120.0f, 0.001f, 0.5f };
};

struct ChoiceLists
{
    juce::StringArray mixModes { "PARALLEL", "SERIAL", "REVERSE SERIAL", "SOLO 1", "SOLO 2",
                                 "STEREO SPLIT", "REVERSE STEREO SPLIT" };
    juce::StringArray distortionTypes { "SOFT CLIP", "HARD CLIP", "OVERDRIVE", "FOLDOVER" };
    juce::StringArray lfoWaves { "SINE", "SQUARE", "SAW UP", "SAW DOWN", "TRIANGLE", "RANDOM",
                                 "SMOOTH RANDOM" };
    juce::StringArray syncedRates;
    juce::StringArray modSources { "NONE", "ENVELOPE 1", "ENVELOPE 1 INVERT", "ENVELOPE 2",
                                   "ENVELOPE 2 INVERT", "LFO 1", "LFO 1 INVERT", "LFO 2",
                                   "LFO 2 INVERT" };

    ChoiceLists()
    {
        for (int i = 0; i < (int) std::size (syncedRateLabels); ++i)
            syncedRates.add (syncedRateLabel (i));
    }
};

// The version hint 0 keeps the framework's plain identifiers, so hosts see exactly
// the identifiers above.
juce::ParameterID idAt (int index) { return { parameterIdFor (index), 0 }; }

void addFloat (Layout& layout, int index, const juce::String& name, const Range& range,
               float defaultValue, const juce::String& label)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        idAt (index), name, range, defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (label)));
}

void addChoice (Layout& layout, int index, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (idAt (index), name, choices, defaultIndex));
}

void addSwitch (Layout& layout, int index, const juce::String& name)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (idAt (index), name, false));
}

void addDelayLine (Layout& layout, const Ranges& ranges, int firstIndex, const juce::String& section)
{
    addFloat (layout, firstIndex, section + " Time", ranges.delayTime, 120.0f, "Ms");
    addFloat (layout, firstIndex + 1, section + " Feedback", ranges.percent, 50.0f, "%");
    addFloat (layout, firstIndex + 2, section + " Damp", ranges.damp, 11000.0f, "Hz");
    addFloat (layout, firstIndex + 3, section + " Amp", ranges.delayAmp, -3.0f, "dB");
}

void addEnvelope (Layout& layout, const Ranges& ranges, int firstIndex, const juce::String& section)
{
    addFloat (layout, firstIndex, section + " Sensitivity", ranges.sensitivity, 0.0f, "dB");
    addFloat (layout, firstIndex + 1, section + " Attack", ranges.attack, 10.0f, "Ms");
    addFloat (layout, firstIndex + 2, section + " Release", ranges.release, 60.0f, "Ms");
}

void addLfo (Layout& layout, const Ranges& ranges, const ChoiceLists& lists, int firstIndex,
             const juce::String& section)
{
    addFloat (layout, firstIndex, section + " Rate", ranges.lfoRate, 1.0f, "Hz");
    addSwitch (layout, firstIndex + 1, section + " Sync");
    addChoice (layout, firstIndex + 2, section + " Synced Rate", lists.syncedRates, 3);
    addChoice (layout, firstIndex + 3, section + " Wave", lists.lfoWaves, 0);
}

void addModulationRouting (Layout& layout, const Ranges& ranges, const ChoiceLists& lists,
                           int firstIndex, const juce::String& section)
{
    addChoice (layout, firstIndex, section + " Time Mod Source", lists.modSources, 0);
    addFloat (layout, firstIndex + 1, section + " Time Mod Depth", ranges.percent, 0.0f, "%");
    addChoice (layout, firstIndex + 2, section + " Feed Mod Source", lists.modSources, 0);
    addFloat (layout, firstIndex + 3, section + " Feed Mod Depth", ranges.percent, 0.0f, "%");
}
} // namespace

juce::String parameterIdFor (int index)
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? juce::String (parameterIds[index])
                                                                 : juce::String();
}

juce::String syncedRateLabel (int index)
{
    return juce::isPositiveAndBelow (index, (int) std::size (syncedRateLabels))
               ? juce::String (syncedRateLabels[index])
               : juce::String();
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const ChoiceLists lists;
    const Ranges ranges;
    Layout layout;

    addDelayLine (layout, ranges, delay1_time, "Delay1");
    addDelayLine (layout, ranges, delay2_time, "Delay2");
    addChoice (layout, mix_mode, "Mix Mode", lists.mixModes, 0);
    addChoice (layout, distortion_type, "Distortion Type", lists.distortionTypes, 0);
    addFloat (layout, distortion_drive, "Distortion Drive", ranges.percent, 0.0f, "%");
    addFloat (layout, master_amp, "Master Amp", ranges.masterAmp, -3.0f, "dB");
    addFloat (layout, master_dry_wet, "Dry-Wet Mix", ranges.percent, 50.0f, "%");
    addEnvelope (layout, ranges, env1_sens, "Envelope1");
    addEnvelope (layout, ranges, env2_sens, "Envelope2");
    addLfo (layout, ranges, lists, lfo1_rate, "LFO1");
    addLfo (layout, ranges, lists, lfo2_rate, "LFO2");
    addModulationRouting (layout, ranges, lists, delay1_time_mod_src, "Delay1");
    addModulationRouting (layout, ranges, lists, delay2_time_mod_src, "Delay2");

    return layout;
}
