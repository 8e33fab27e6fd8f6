#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A hosted parameter's value as a user types it into a host: a number in the
// parameter's own unit, or, for a choice or a switch, the index or the label of one of
// its entries. Works through the parameter's own text conversion, so the skew of a
// VST3 parameter and the plain range of an LV2 port both come out right.
class ParameterUnits
{
public:
    // What to do with a value beyond the parameter's range: refuse it, as a command
    // line should, or limit it, as a plug-in loading a preset does.
    enum class OutOfRange { reject, clamp };

    struct Conversion
    {
        float normalised = 0.0f;
        juce::String error; // empty when the text was understood
    };

    static Conversion toNormalised (const juce::AudioProcessorParameter& parameter,
                                    const juce::String& text,
                                    OutOfRange outOfRange);

    // A number already read, in the parameter's own unit (for a choice or a switch, the
    // index of an entry).
    static Conversion toNormalised (const juce::AudioProcessorParameter& parameter,
                                    double number,
                                    OutOfRange outOfRange);

    // The values the parameter takes, for messages: "1 to 2000 ms", or the entries of
    // a choice with their indices.
    static juce::String describeRange (const juce::AudioProcessorParameter& parameter);

private:
    static bool hasLabelledEntries (const juce::AudioProcessorParameter& parameter);
    static bool labelsTellEntriesApart (const juce::AudioProcessorParameter& parameter);
    static int numEntries (const juce::AudioProcessorParameter& parameter);
    static float entryPosition (const juce::AudioProcessorParameter& parameter, int index);
    static juce::String entryLabel (const juce::AudioProcessorParameter& parameter, int index);
    static Conversion entryAt (const juce::AudioProcessorParameter& parameter, double number, OutOfRange outOfRange);
    static Conversion entryNamed (const juce::AudioProcessorParameter& parameter, const juce::String& text);
    static Conversion valueAt (const juce::AudioProcessorParameter& parameter, double number, OutOfRange outOfRange);
};
