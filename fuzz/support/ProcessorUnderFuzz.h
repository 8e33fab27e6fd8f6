#pragma once

#include "FerrovexAudioProcessor.h"

#include <juce_events/juce_events.h>

using namespace qlon;

// One long-lived processor that every fuzz input is loaded into, a second one that its
// saved state is loaded back into, and the checks that must hold after each load. A
// failed check prints what broke and traps, which libFuzzer reports as a crash.
class ProcessorUnderFuzz
{
public:
    FerrovexAudioProcessor& processor() { return first; }

    std::vector<float> values() const;

    // What the values become when a document is applied: its children in order, each
    // one whose "id" names a parameter and which has a "value" setting that parameter
    // (clamped, snapped, non-numbers read as 0); everything else keeps what it had.
    std::vector<float> valuesAfterApplying (const juce::XmlElement& document, const std::vector<float>& before) const;

    // Lists every parameter that differs before it fails.
    void requireValues (const std::vector<float>& expected, const char* what) const;

    // After any input: every value lies in its parameter's range, on its interval.
    void requireLegalValues() const;

    // After any input: the state saved now loads into another processor with the same values.
    void requireSaveLoadsBack();

    static void require (bool condition, const char* what);

private:
    static std::vector<float> valuesOf (const FerrovexAudioProcessor&);
    static void requireSame (const std::vector<float>& expected, const std::vector<float>& actual, const char* what);
    void moveSecondAwayFromFirst();

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    FerrovexAudioProcessor first;
    FerrovexAudioProcessor second;
};
