/*
 * Lists, for each of 35 parameters in the plug-in's order, the identifier, display name, unit
 * label and default value text a host is expected to show. Each field is a string literal, so the
 * whole table is a compile-time constant.
 */
#pragma once

#include <array>

// What a host must show for each of Ferrovex's parameters, in the plug-in's own order.
// Saved projects and automation depend on every identifier staying exactly as written.
struct ExpectedParameter
{
    // Each identifier is distinct in the table.
    const char* id;
    // Differs from the identifier in spacing and wording; for example, delay1_feed shows as Delay1
    // Feedback.
    const char* name;
    // Empty for parameters whose values are named choices, such as mix_mode or lfo1_wave.
    const char* label;
    // Text as the host formats the default, so precision is part of the expectation: -3.000 has
    // three decimals, 50.0 has one and 120 has none.
    const char* defaultText;
};

// The size is fixed at 35. More initialisers would not compile, and fewer would leave the trailing
// entries value-initialised with null pointers, so adding or removing a parameter means changing
// this count.
inline constexpr std::array<ExpectedParameter, 35> expectedParameters { {
    { "delay1_time",           "Delay1 Time",            "Ms", "120" },
    { "delay1_feed",           "Delay1 Feedback",        "%",  "50.0" },
    { "delay1_damp",           "Delay1 Damp",            "Hz", "11000" },
    { "delay1_amp",            "Delay1 Amp",             "dB", "-3.000" },
    { "delay2_time",           "Delay2 Time",            "Ms", "120" },
    { "delay2_feed",           "Delay2 Feedback",        "%",  "50.0" },
    { "delay2_damp",           "Delay2 Damp",            "Hz", "11000" },
    { "delay2_amp",            "Delay2 Amp",             "dB", "-3.000" },
    { "mix_mode",              "Mix Mode",               "",   "PARALLEL" },
    { "distortion_type",       "Distortion Type",        "",   "SOFT CLIP" },
    { "distortion_drive",      "Distortion Drive",       "%",  "0.0" },
    { "master_amp",            "Master Amp",             "dB", "-3.000" },
    { "master_dry_wet",        "Dry-Wet Mix",            "%",  "50.0" },
    { "env1_sens",             "Envelope1 Sensitivity",  "dB", "0.000" },
    { "env1_attack",           "Envelope1 Attack",       "Ms", "10" },
    { "env1_release",          "Envelope1 Release",      "Ms", "60" },
    { "env2_sens",             "Envelope2 Sensitivity",  "dB", "0.000" },
    { "env2_attack",           "Envelope2 Attack",       "Ms", "10" },
    { "env2_release",          "Envelope2 Release",      "Ms", "60" },
    { "lfo1_rate",             "LFO1 Rate",              "Hz", "1.000" },
    { "lfo1_sync",             "LFO1 Sync",              "",   "Off" },
    { "lfo1_synced_rate",      "LFO1 Synced Rate",       "",   "1 BAR" },
    { "lfo1_wave",             "LFO1 Wave",              "",   "SINE" },
    { "lfo2_rate",             "LFO2 Rate",              "Hz", "1.000" },
    { "lfo2_sync",             "LFO2 Sync",              "",   "Off" },
    { "lfo2_synced_rate",      "LFO2 Synced Rate",       "",   "1 BAR" },
    { "lfo2_wave",             "LFO2 Wave",              "",   "SINE" },
    { "delay1_time_mod_src",   "Delay1 Time Mod Source", "",   "NONE" },
    { "delay1_time_mod_depth", "Delay1 Time Mod Depth",  "%",  "0.0" },
    { "delay1_feed_mod_src",   "Delay1 Feed Mod Source", "",   "NONE" },
    { "delay1_feed_mod_depth", "Delay1 Feed Mod Depth",  "%",  "0.0" },
    { "delay2_time_mod_src",   "Delay2 Time Mod Source", "",   "NONE" },
    { "delay2_time_mod_depth", "Delay2 Time Mod Depth",  "%",  "0.0" },
    { "delay2_feed_mod_src",   "Delay2 Feed Mod Source", "",   "NONE" },
    { "delay2_feed_mod_depth", "Delay2 Feed Mod Depth",  "%",  "0.0" },
} };
