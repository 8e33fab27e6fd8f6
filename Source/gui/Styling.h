#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one way every panel sets up its knobs and labels, so they all look alike.
namespace qlon::gui
{
// Rotary knob without a text box, filled in the panel's accent, shown in the parent.
void styleKnob (juce::Slider& slider, juce::Component& parent, const juce::Colour& fill);

// A knob that steps through choices while staying invisible over the icon the panel
// draws for the current choice. Dragging up or right steps forward.
void styleChoiceSelector (juce::Slider& slider, juce::Component& parent, const juce::Colour& fill);

// Small centred name under a knob.
void styleCaption (juce::Label& label, const juce::String& text, juce::Component& parent);

// A panel's title bar.
void styleTitle (juce::Label& label, const juce::String& text, juce::Component& parent);

// The grid every panel lays itself out on: items centred in their cells (an item
// without a size fills its cell), tracks stretched over the panel, no gaps.
juce::Grid panelGrid();

// The text of a numbered title, "DELAY " and index + 1 for example.
juce::String numberedTitle (const juce::String& prefix, int index);
} // namespace qlon::gui
