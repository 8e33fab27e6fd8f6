#pragma once

#include "FerrovexAudioProcessor.h"
#include "gui/DelayComponent.h"
#include "gui/EnvelopeComponent.h"
#include "gui/LFOComponent.h"
#include "gui/MasterComponent.h"
#include "gui/QuillonLook.h"
#include "gui/RandomizerComponent.h"
#include "gui/FooterComponent.h"

namespace qlon
{
// The editor's content, always laid out at the design size and scaled to the window
// by the editor. It owns the look and every panel, and keeps the panels' live
// displays (icons, rate knobs, value read-outs) in step with the parameters.
class MainComponent : public juce::Component,
                      private juce::Timer
{
public:
    static constexpr int designWidth = 800;
    static constexpr int designHeight = 400;

    explicit MainComponent (FerrovexAudioProcessor&);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    void setUpLook();

    gui::QuillonLook look;
    gui::DelayComponent delay1;
    gui::DelayComponent delay2;
    gui::MasterComponent master;
    gui::EnvelopeComponent env1;
    gui::EnvelopeComponent env2;
    gui::LFOComponent lfo1;
    gui::LFOComponent lfo2;
    gui::RandomizerComponent randomizer;
    gui::FooterComponent footer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
} // namespace qlon
