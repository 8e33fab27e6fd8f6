#pragma once

#include "FerrovexAudioProcessor.h"
#include "MainComponent.h"

namespace qlon
{
// The plug-in window. Its content is laid out once at the design size and only scaled
// when the window is resized, keeping a 2 : 1 shape. The window's size is remembered
// per user in the preferences file, not in the host's project.
class FerrovexAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int minimumWidth = 200;

    explicit FerrovexAudioProcessorEditor (FerrovexAudioProcessor&);
    ~FerrovexAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void storeSize();

    FerrovexAudioProcessor& processor;
    MainComponent content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrovexAudioProcessorEditor)
};
} // namespace qlon
