/*
 * Shared helpers that give knobs, captions and title bars one look, each adding the styled widget
 * to its parent as visible, plus the base grid that panels lay out on.
 */
#include "Styling.h"

#include "ColourPalette.h"

namespace qlon::gui
{
void styleKnob (juce::Slider& slider, juce::Component& parent, const juce::Colour& fill)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setColour (juce::Slider::rotarySliderFillColourId, fill);
    parent.addAndMakeVisible (slider);
}

void styleChoiceSelector (juce::Slider& slider, juce::Component& parent, const juce::Colour& fill)
{
    // The knob setup runs first and its vertical-only drag is then replaced, so the order of these
    // calls matters.
    styleKnob (slider, parent, fill);
    // Fully transparent, yet still taking the mouse.
    slider.setAlpha (0.0f);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
}

void styleCaption (juce::Label& label, const juce::String& text, juce::Component& parent)
{
    // The palette is shared, so this pointer reaches the same instance as any other live pointer
    // to it.
    juce::SharedResourcePointer<ColourPalette> palette;
    label.setFont (juce::Font (12.0f));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, palette->text);
    label.setText (text, juce::dontSendNotification);
    parent.addAndMakeVisible (label);
}

void styleTitle (juce::Label& label, const juce::String& text, juce::Component& parent)
{
    juce::SharedResourcePointer<ColourPalette> palette;
    label.setFont (juce::Font (16.0f));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::backgroundColourId, palette->headerBackground);
    label.setColour (juce::Label::textColourId, palette->text);
    label.setText (text, juce::dontSendNotification);
    parent.addAndMakeVisible (label);
}

juce::Grid panelGrid()
{
    juce::Grid grid;
    // Centred items keep the sizes given to them, such as the 34 by 34 buttons, inside cells that
    // the stretched tracks make span the whole panel.
    grid.justifyItems = juce::Grid::JustifyItems::center;
    grid.alignItems = juce::Grid::AlignItems::center;
    grid.justifyContent = juce::Grid::JustifyContent::stretch;
    grid.alignContent = juce::Grid::AlignContent::stretch;
    grid.autoFlow = juce::Grid::AutoFlow::row;
    return grid;
}

// The index counts from 0 and the title from 1, so prefix "DELAY " with index 0 gives "DELAY 1".
juce::String numberedTitle (const juce::String& prefix, int index) { return prefix + juce::String (index + 1); }
} // namespace qlon::gui
