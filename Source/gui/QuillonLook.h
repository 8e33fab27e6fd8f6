#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ColourPalette.h"

namespace qlon::gui
{
// The editor's house style: flat dark surfaces, the embedded Roboto Medium face for
// every font, and knobs built from two images with a value ring between them.
class QuillonLook : public juce::LookAndFeel_V4
{
public:
    QuillonLook();
    ~QuillonLook() override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize (juce::ScrollBar&) override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // The framework asks only the default look for typefaces, never the one installed
    // on a component, so the text this look draws is given the embedded face here.
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Typeface::Ptr typeface;

    // The swatches are the palette's, so the two can never drift apart.
    const juce::Colour blue { swatches().blue };
    const juce::Colour green { swatches().green };
    const juce::Colour yellow { swatches().yellow };
    const juce::Colour red { swatches().red };
    const juce::Colour orange { swatches().orange };
    const juce::Colour lime { swatches().lime };
    const juce::Colour mint { swatches().mint };
    const juce::Colour magenta { swatches().magenta };
    const juce::Colour purple { swatches().purple };
    const juce::Colour darkGrey { swatches().darkGrey };
    const juce::Colour lightGrey { swatches().lightGrey };
    const juce::Colour darkerGrey { swatches().darkerGrey };
    const juce::Colour darkestGrey { swatches().darkestGrey };

    // Set by the main component before the first paint; a knob without them still draws.
    std::unique_ptr<juce::Drawable> knobBack;
    std::unique_ptr<juce::Drawable> knobFront;

private:
    static const ColourPalette& swatches();
    juce::Font inHouseFace (const juce::Font& requested) const;
    void setColourTable();
    void drawValueRing (juce::Graphics&, juce::Slider&, juce::Point<float> centre, float radius,
                        float rotaryStartAngle, float angle, juce::Colour ring) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillonLook)
};

// True for a slider that asks to be drawn from the middle of its range outwards.
bool isBipolar (const juce::Slider&);
} // namespace qlon::gui
