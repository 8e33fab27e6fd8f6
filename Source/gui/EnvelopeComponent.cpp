/*
 * Builds the panel of one envelope follower. Its sensitivity, attack and release knobs are bound
 * to that follower's parameters, and each knob gets a read-out added without being made visible.
 * resized sets the knobs in one row under the title and then centres each read-out on its knob, so
 * the read-outs must be placed after the grid. refresh only rewrites the read-out texts, since
 * nothing else here is drawn from parameter values.
 */
#include "EnvelopeComponent.h"

#include "Styling.h"

namespace qlon::gui
{
EnvelopeComponent::EnvelopeComponent (juce::AudioProcessorValueTreeState& state, int index)
{
    // Any index other than 1 takes the first follower's parameters.
    const auto& envelope = envelopeParameters[index == 1 ? 1 : 0];
    const auto accent = palette->modulationAccent;

    styleTitle (title, numberedTitle ("ENVELOPE ", index), *this);

    for (auto* knob : { &sensKnob, &attackKnob, &releaseKnob })
        styleKnob (*knob, *this, accent);

    styleCaption (sensName, "SENS", *this);
    styleCaption (attackName, "ATT", *this);
    styleCaption (releaseName, "REL", *this);

    sensAttachment = attachSlider (state, envelope.sensitivity, sensKnob);
    attackAttachment = attachSlider (state, envelope.attack, attackKnob);
    releaseAttachment = attachSlider (state, envelope.release, releaseKnob);

    sensValue = makeReadOut (state, envelope.sensitivity, sensKnob, accent);
    attackValue = makeReadOut (state, envelope.attack, attackKnob, accent);
    releaseValue = makeReadOut (state, envelope.release, releaseKnob, accent);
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
    // A 20-pixel title row, then knobs and captions sharing the remaining height three to one.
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

    // A 50 by 18 box centred on a 40 by 40 knob overhangs it by 5 pixels on each side.
    sensValue->setBounds (sensKnob.getBounds().withSizeKeepingCentre (50, 18));
    attackValue->setBounds (attackKnob.getBounds().withSizeKeepingCentre (50, 18));
    releaseValue->setBounds (releaseKnob.getBounds().withSizeKeepingCentre (50, 18));
}

void EnvelopeComponent::refresh()
{
    for (auto* label : { sensValue.get(), attackValue.get(), releaseValue.get() })
        label->updateText();
}
} // namespace qlon::gui
