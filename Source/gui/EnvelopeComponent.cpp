#include "EnvelopeComponent.h"

#include "Parameters.h"
#include "Styling.h"

EnvelopeComponent::EnvelopeComponent (juce::AudioProcessorValueTreeState& state, int index)
{
    using namespace qlon::gui;
    const auto second = index == 1;
    const auto sensId = parameterIdFor (second ? env2_sens : env1_sens);
    const auto attackId = parameterIdFor (second ? env2_attack : env1_attack);
    const auto releaseId = parameterIdFor (second ? env2_release : env1_release);
    const auto accent = palette->modulationAccent;

    styleTitle (title, numberedTitle ("ENVELOPE ", index), *this);

    for (auto* knob : { &sensKnob, &attackKnob, &releaseKnob })
        styleKnob (*knob, *this, accent);

    styleCaption (sensName, "SENS", *this);
    styleCaption (attackName, "ATT", *this);
    styleCaption (releaseName, "REL", *this);

    sensAttachment = attachSlider (state, sensId, sensKnob);
    attackAttachment = attachSlider (state, attackId, attackKnob);
    releaseAttachment = attachSlider (state, releaseId, releaseKnob);

    sensValue = std::make_unique<ValueDisplayLabel> (sensKnob, state.getRawParameterValue (sensId), "dB",
                                                     accent, false, nullptr);
    attackValue = std::make_unique<ValueDisplayLabel> (attackKnob, state.getRawParameterValue (attackId), "Ms",
                                                       accent, true, nullptr);
    releaseValue = std::make_unique<ValueDisplayLabel> (releaseKnob, state.getRawParameterValue (releaseId), "Ms",
                                                        accent, true, nullptr);
    for (auto* label : { sensValue.get(), attackValue.get(), releaseValue.get() })
        addChildComponent (*label);
}

EnvelopeComponent::~EnvelopeComponent() = default;

void EnvelopeComponent::paint (juce::Graphics& g) { g.fillAll (palette->background); }

void EnvelopeComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    auto grid = qlon::gui::panelGrid();
    grid.templateColumns = { Track (Fr (1)), Track (Fr (1)), Track (Fr (1)) };
    grid.templateRows = { Track (juce::Grid::Px (20)), Track (Fr (3)), Track (Fr (1)) };

    // Areas by grid lines: row start, column start, row end, column end.
    grid.items = {
        juce::GridItem (title).withArea (1, 1, 2, 4),
        juce::GridItem (sensKnob).withArea (2, 1, 3, 2).withSize (40, 40),
        juce::GridItem (attackKnob).withArea (2, 2, 3, 3).withSize (40, 40),
        juce::GridItem (releaseKnob).withArea (2, 3, 3, 4).withSize (40, 40),
        juce::GridItem (sensName).withArea (3, 1, 4, 2),
        juce::GridItem (attackName).withArea (3, 2, 4, 3),
        juce::GridItem (releaseName).withArea (3, 3, 4, 4),
    };
    grid.performLayout (getLocalBounds());

    sensValue->setBounds (sensKnob.getBounds().withSizeKeepingCentre (50, 18));
    attackValue->setBounds (attackKnob.getBounds().withSizeKeepingCentre (50, 18));
    releaseValue->setBounds (releaseKnob.getBounds().withSizeKeepingCentre (50, 18));
}

void EnvelopeComponent::refresh()
{
    sensValue->updateText (2);
    attackValue->updateText (2);
    releaseValue->updateText (2);
}
