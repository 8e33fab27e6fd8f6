#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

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

// The parameters of one delay line: its own settings and the routing of its modulation.
struct DelayLineParameters
{
    ParameterIndex time, feedback, damping, amp;
    ParameterIndex timeModSource, timeModDepth, feedbackModSource, feedbackModDepth;
};

// Delay line 1 and delay line 2, for everything that addresses a line's parameters: the
// signal path, the delay panels and the randomizer.
constexpr std::array<DelayLineParameters, 2> delayLineParameters { {
    { delay1_time, delay1_feed, delay1_damp, delay1_amp,
      delay1_time_mod_src, delay1_time_mod_depth, delay1_feed_mod_src, delay1_feed_mod_depth },
    { delay2_time, delay2_feed, delay2_damp, delay2_amp,
      delay2_time_mod_src, delay2_time_mod_depth, delay2_feed_mod_src, delay2_feed_mod_depth },
} };

// Identifier of the parameter at an index; empty outside 0..34.
juce::String parameterIdFor (int index);

// Label of a tempo-synced LFO rate; empty outside 0..24.
juce::String syncedRateLabel (int index);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
