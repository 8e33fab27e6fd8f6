#pragma once

#include "FerrovexAudioProcessor.h"

class FerrovexAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit FerrovexAudioProcessorEditor (FerrovexAudioProcessor&);
    ~FerrovexAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    FerrovexAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrovexAudioProcessorEditor)
};
