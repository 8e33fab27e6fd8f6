#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

namespace qlon
{
// Positions of the 35 parameters. The same order is used by the layout, the
// processor's raw value table and parameterIdFor, and it is part of saved data:
// never reorder or reuse an entry.
enum ParameterIndex
{
    delay1_time,
    delay1_feed,
    delay1_damp,
    delay1_amp,
    delay2_time,
    delay2_feed,
    delay2_damp,
    delay2_amp,
    mix_mode,
    distortion_type,
    distortion_drive,
    master_amp,
    master_dry_wet,
    env1_sens,
    env1_attack,
    env1_release,
    env2_sens,
    env2_attack,
    env2_release,
    lfo1_rate,
    lfo1_sync,
    lfo1_synced_rate,
    lfo1_wave,
    lfo2_rate,
    lfo2_sync,
    lfo2_synced_rate,
    lfo2_wave,
    delay1_time_mod_src,
    delay1_time_mod_depth,
    delay1_feed_mod_src,
    delay1_feed_mod_depth,
    delay2_time_mod_src,
    delay2_time_mod_depth,
    delay2_feed_mod_src,
    delay2_feed_mod_depth,
    numParameters
};

// How a parameter's value is held: a float over a range, a switch (0 or 1), or the index
// of a label in a list.
enum class ParameterKind
{
    continuous,
    toggle,
    choice
};

// A continuous parameter's range: real value = start + (end - start) * p^(1/skew) for the
// host's position p, snapped to start + k * interval.
struct ParameterRange
{
    float start, end, interval, skew;
};

// The randomizer's buttons that set a parameter to a random value, as bits.
enum RandomizerGroup : unsigned
{
    neverRandomized = 0,
    randomizedWithDelay1 = 1u << 0,
    randomizedWithDelay2 = 1u << 1,
    randomizedWithModulation = 1u << 2,
    randomizedWithAll = 1u << 3
};

// Everything the processor, the editor, the randomizer and the tests know of one
// parameter. Identifiers, names, ranges and defaults are part of saved states and
// presets: never change them.
struct ParameterInfo
{
    ParameterIndex index;
    const char* id;
    const char* name;
    ParameterKind kind;
    ParameterRange range;                  // continuous only
    const std::vector<const char*>* labels; // choice only
    float defaultValue;                    // real value, choice index, or 0 / 1 for a switch
    const char* unit;                      // shown by hosts beside the value, and by the editor
    int readOutDecimals;                   // in the editor's read-out; 0 shows whole numbers
    unsigned randomizerGroups;

    bool isRandomizedWith (RandomizerGroup group) const noexcept { return (randomizerGroups & group) != 0; }
};

// The row of the table at an index of ParameterIndex.
const ParameterInfo& parameterInfo (int index);

// The parameters of one delay line: its own settings and the routing of its modulation.
struct DelayLineParameters
{
    ParameterIndex time, feedback, damping, amp;
    ParameterIndex timeModSource, timeModDepth, feedbackModSource, feedbackModDepth;
};

struct EnvelopeParameters
{
    ParameterIndex sensitivity, attack, release;
};

struct LfoParameters
{
    ParameterIndex rate, sync, syncedRate, wave;
};

// The two delay lines, envelope followers and LFOs, for everything that addresses one of
// them by its number: the processor, the panels and the tests.
constexpr std::array<DelayLineParameters, 2> delayLineParameters { {
    { delay1_time, delay1_feed, delay1_damp, delay1_amp,
      delay1_time_mod_src, delay1_time_mod_depth, delay1_feed_mod_src, delay1_feed_mod_depth },
    { delay2_time, delay2_feed, delay2_damp, delay2_amp,
      delay2_time_mod_src, delay2_time_mod_depth, delay2_feed_mod_src, delay2_feed_mod_depth },
} };

constexpr std::array<EnvelopeParameters, 2> envelopeParameters { {
    { env1_sens, env1_attack, env1_release },
    { env2_sens, env2_attack, env2_release },
} };

constexpr std::array<LfoParameters, 2> lfoParameters { {
    { lfo1_rate, lfo1_sync, lfo1_synced_rate, lfo1_wave },
    { lfo2_rate, lfo2_sync, lfo2_synced_rate, lfo2_wave },
} };

// Identifier of the parameter at an index; empty outside 0..34.
juce::String parameterIdFor (int index);

// Label of a tempo-synced LFO rate; empty outside 0..24.
juce::String syncedRateLabel (int index);

// The label of a choice parameter's value; empty for any other parameter or an index
// outside the list.
juce::String choiceLabelFor (const ParameterInfo& parameter, int choiceIndex);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace qlon
