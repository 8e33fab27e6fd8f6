/*
 * Builds the panel of one delay line. Each knob and source selector is bound to that line's
 * parameter through a slider attachment, and captions and read-outs are styled around them. Two
 * icon strips read the raw values of the source parameters. The strips are not components: paint
 * draws each one over its selector's area, and because they read the value only when drawn,
 * refresh must repaint those areas for a new choice to show. resized lays out a three-column grid,
 * then centres the read-outs on the knobs it has placed.
 */
#include "DelayComponent.h"

#include "BinaryData.h"
#include "Styling.h"

namespace qlon::gui
{
namespace
{
// In the order of the modulation-source choices.
void addModulationSourceIcons (ChoiceIconStrip& strip, juce::Colour accent)
{
    // The images are black and recoloured to the accent. Their order must match the parameter's
    // choices, since the strip shows the icon at the index of the rounded value; a choice past the
    // last image shows the last one.
    strip.addIcons ({ { BinaryData::none_svg, BinaryData::none_svgSize },
                      { BinaryData::env1_svg, BinaryData::env1_svgSize },
                      { BinaryData::env1_inv_svg, BinaryData::env1_inv_svgSize },
                      { BinaryData::env2_svg, BinaryData::env2_svgSize },
                      { BinaryData::env2_inv_svg, BinaryData::env2_inv_svgSize },
                      { BinaryData::lfo1_svg, BinaryData::lfo1_svgSize },
                      { BinaryData::lfo1_inv_svg, BinaryData::lfo1_inv_svgSize },
                      { BinaryData::lfo2_svg, BinaryData::lfo2_svgSize },
                      { BinaryData::lfo2_inv_svg, BinaryData::lfo2_inv_svgSize } },
                    juce::Colours::black, accent);
}
} // namespace

DelayComponent::DelayComponent (juce::AudioProcessorValueTreeState& state, int index)
{
    // Any index other than 1 uses the first line's parameters, while the title is built from index
    // as given.
    const auto& line = delayLineParameters[index == 1 ? 1 : 0];

    styleTitle (title, numberedTitle ("DELAY ", index), *this);

    for (auto* knob : { &timeKnob, &feedKnob, &dampKnob, &ampKnob })
        styleKnob (*knob, *this, palette->delayAccent);

    styleCaption (timeName, "TIME", *this);
    styleCaption (feedName, "FEED", *this);
    styleCaption (dampName, "DAMP", *this);
    styleCaption (ampName, "AMP", *this);

    styleKnob (timeModDepthKnob, *this, palette->delayModAccent);
    styleChoiceSelector (timeModSourceSelector, *this, palette->delayModAccent);
    styleKnob (feedModDepthKnob, *this, palette->delayModAccent);
    styleChoiceSelector (feedModSourceSelector, *this, palette->delayModAccent);

    timeAttachment = attachSlider (state, line.time, timeKnob);
    feedAttachment = attachSlider (state, line.feedback, feedKnob);
    dampAttachment = attachSlider (state, line.damping, dampKnob);
    ampAttachment = attachSlider (state, line.amp, ampKnob);
    timeModDepthAttachment = attachSlider (state, line.timeModDepth, timeModDepthKnob);
    feedModDepthAttachment = attachSlider (state, line.feedbackModDepth, feedModDepthKnob);
    timeModSourceAttachment = attachSlider (state, line.timeModSource, timeModSourceSelector);
    feedModSourceAttachment = attachSlider (state, line.feedbackModSource, feedModSourceSelector);

    // The strips read the parameter's current value directly, not through the selectors.
    timeModSourceIcons = std::make_unique<ChoiceIconStrip> (state.getRawParameterValue (parameterIdFor (line.timeModSource)));
    feedModSourceIcons = std::make_unique<ChoiceIconStrip> (state.getRawParameterValue (parameterIdFor (line.feedbackModSource)));

    timeValue = makeReadOut (state, line.time, timeKnob, palette->delayAccent);
    ampValue = makeReadOut (state, line.amp, ampKnob, palette->delayAccent);
    addChildComponent (*timeValue);
    addChildComponent (*ampValue);

    addModulationSourceIcons (*timeModSourceIcons, palette->delayModAccent);
    addModulationSourceIcons (*feedModSourceIcons, palette->delayModAccent);
}

DelayComponent::~DelayComponent() = default;

void DelayComponent::paint (juce::Graphics& g)
{
    g.fillAll (palette->background);
    // The strips are painted before the children, so each selector is drawn over the area its
    // strip fills.
    timeModSourceIcons->draw (g, timeModSourceSelector.getBounds().toFloat(), palette->delayModAccent);
    feedModSourceIcons->draw (g, feedModSourceSelector.getBounds().toFloat(), palette->delayModAccent);
}

void DelayComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;
    using Px = juce::Grid::Px;

    auto grid = qlon::gui::panelGrid();
    grid.templateColumns = { Track (Fr (1)), Track (Fr (1)), Track (Fr (1)) };
    // A 20-pixel title row comes first. Then time and then feedback each get a two-row knob block
    // (fractions 2 and 1) and a caption row. The depth knob sits in the block's first row and the
    // source selector in its second; damping and level use the third column.
    grid.templateRows = { Track (Px (20)), Track (Fr (2)), Track (Fr (1)), Track (Fr (1)),
                          Track (Fr (2)), Track (Fr (1)), Track (Fr (1)) };

    // Areas by grid lines: row start, column start, row end, column end.
    grid.items = {
        juce::GridItem (title).withArea (1, 1, 2, 4),
        juce::GridItem (timeKnob).withArea (2, 1, 4, 2).withSize (50, 50),
        juce::GridItem (timeName).withArea (4, 1, 5, 3),
        juce::GridItem (timeModDepthKnob).withArea (2, 2, 3, 3).withSize (40, 40),
        juce::GridItem (timeModSourceSelector).withArea (3, 2, 4, 3).withSize (80, 15),
        juce::GridItem (feedKnob).withArea (5, 1, 7, 2).withSize (50, 50),
        juce::GridItem (feedName).withArea (7, 1, 8, 3),
        juce::GridItem (feedModDepthKnob).withArea (5, 2, 6, 3).withSize (40, 40),
        juce::GridItem (feedModSourceSelector).withArea (6, 2, 7, 3).withSize (80, 15),
        juce::GridItem (dampKnob).withArea (2, 3, 4, 4).withSize (50, 50),
        juce::GridItem (dampName).withArea (4, 3, 5, 4),
        juce::GridItem (ampKnob).withArea (5, 3, 7, 4).withSize (50, 50),
        juce::GridItem (ampName).withArea (7, 3, 8, 4),
    };
    grid.performLayout (getLocalBounds());

    // This must follow performLayout, because it centres on the knob bounds just set. A 60 by 18
    // box on a 50 by 50 knob overhangs it by 5 pixels on each side.
    timeValue->setBounds (timeKnob.getBounds().withSizeKeepingCentre (60, 18));
    ampValue->setBounds (ampKnob.getBounds().withSizeKeepingCentre (60, 18));
}

void DelayComponent::refresh()
{
    // Only the selector areas are repainted, since the icon strips are the only painting here that
    // depends on parameter values.
    repaint (timeModSourceSelector.getBounds());
    repaint (feedModSourceSelector.getBounds());
    timeValue->updateText();
    ampValue->updateText();
}
} // namespace qlon::gui
