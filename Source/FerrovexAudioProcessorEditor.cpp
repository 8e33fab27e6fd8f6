#include "FerrovexAudioProcessorEditor.h"

FerrovexAudioProcessorEditor::FerrovexAudioProcessorEditor (FerrovexAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    setSize (800, 400);
}

FerrovexAudioProcessorEditor::~FerrovexAudioProcessorEditor() = default;

void FerrovexAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void FerrovexAudioProcessorEditor::resized() {}
