/*
 * Gives the editor its drawing style on top of LookAndFeel_V4. The constructor loads the embedded
 * typeface and fills the colour table. Every font request then returns that face, at the size the
 * base class would have used. Scrollbars, button backgrounds and rotary knobs are drawn here. A
 * knob is built from the knobBack image, a value ring, a cap (knobFront or a plain grey disc) that
 * covers the ring's inner part, and a pointer line.
 */
#include "QuillonLook.h"

#include "BinaryData.h"

namespace qlon::gui
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
}

bool isBipolar (const juce::Slider& slider)
{
    // A slider without the property yields a void value, which reads as 0, so only sliders marked
    // true count as bipolar.
    return static_cast<int> (slider.getProperties()["bipolar"]) == 1;
}

QuillonLook::QuillonLook()
    : typeface (juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoMedium_ttf,
                                                         (size_t) BinaryData::RobotoMedium_ttfSize))
{
    setColourTable();
}

QuillonLook::~QuillonLook() = default;

const ColourPalette& QuillonLook::swatches()
{
    // Built once, on the first call, and shared by every instance; the colour members read it as
    // they are initialised.
    static const ColourPalette palette;
    return palette;
}

void QuillonLook::setColourTable()
{
    // Popup menus, tooltips, combo boxes, lists, file browsers and tree views share the
    // light-grey-on-darker-grey scheme.
    setColour (juce::PopupMenu::textColourId, lightGrey);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, lightGrey);
    setColour (juce::PopupMenu::highlightedTextColourId, darkerGrey);
    setColour (juce::TooltipWindow::backgroundColourId, lightGrey);
    setColour (juce::TooltipWindow::textColourId, darkerGrey);
    setColour (juce::TooltipWindow::outlineColourId, juce::Colours::black);
    setColour (juce::ComboBox::backgroundColourId, darkerGrey);
    setColour (juce::ComboBox::textColourId, lightGrey);
    setColour (juce::ComboBox::outlineColourId, darkGrey);
    setColour (juce::ComboBox::arrowColourId, lightGrey);
    setColour (juce::ListBox::backgroundColourId, darkerGrey);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, lightGrey);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, blue);
    setColour (juce::TreeView::backgroundColourId, darkerGrey);
    setColour (juce::TreeView::linesColourId, lightGrey);
    // Icon buttons show the panel behind them.
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00ffffff));
    // Both the off and the on state have zero alpha, so toggled icon buttons stay transparent too.
    setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00ffffff));
}

void QuillonLook::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                 bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    const juce::Rectangle<float> bar ((float) x, (float) y, (float) width, (float) height);
    g.setColour (darkerGrey);
    g.fillRect (bar);

    // Only bars thicker than 15 pixels get a 1-pixel inset; at the default 8-pixel width the track
    // fills the bar, with a corner radius of 4.
    const auto thickness = (float) (isScrollbarVertical ? width : height);
    const auto trackInset = thickness > 15.0f ? 1.0f : 0.0f;
    const auto track = bar.reduced (trackInset);
    const auto trackThickness = isScrollbarVertical ? track.getWidth() : track.getHeight();
    g.setColour (lightGrey);
    g.fillRoundedRectangle (track, trackThickness * 0.5f);

    const auto thumbSpan = isScrollbarVertical
                               ? juce::Rectangle<float> ((float) x, (float) thumbStartPosition, (float) width, (float) thumbSize)
                               : juce::Rectangle<float> ((float) thumbStartPosition, (float) y, (float) thumbSize, (float) height);
    // The thumb sits one pixel further in than the track: on an 8-pixel bar it is 6 wide, with
    // corners of 3.
    const auto thumb = thumbSpan.reduced (trackInset + 1.0f);
    const auto thumbCorner = (isScrollbarVertical ? thumb.getWidth() : thumb.getHeight()) * 0.5f;
    g.setColour (darkerGrey);
    g.fillRoundedRectangle (thumb, thumbCorner);
    // A faint, translucent black outline around the thumb.
    g.setColour (juce::Colour (0x4c000000));
    g.drawRoundedRectangle (thumb, thumbCorner, 0.4f);
}

int QuillonLook::getDefaultScrollbarWidth() { return 8; }

// A size of zero removes the arrow buttons at the scrollbar's ends.
int QuillonLook::getScrollbarButtonSize (juce::ScrollBar&) { return 0; }

juce::Typeface::Ptr QuillonLook::getTypefaceForFont (const juce::Font&) { return typeface; }

juce::Font QuillonLook::inHouseFace (const juce::Font& requested) const
{
    // Only the height of the requested font is kept; its style and other settings are dropped.
    return juce::Font (typeface).withHeight (requested.getHeight());
}

juce::Font QuillonLook::getLabelFont (juce::Label& label) { return inHouseFace (label.getFont()); }

juce::Font QuillonLook::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    return inHouseFace (LookAndFeel_V4::getTextButtonFont (button, buttonHeight));
}

juce::Font QuillonLook::getPopupMenuFont() { return inHouseFace (LookAndFeel_V4::getPopupMenuFont()); }

void QuillonLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                        bool, bool isButtonDown)
{
    // The half-pixel inset puts the 1-pixel outline on whole pixels; jmax keeps the size
    // non-negative for a button under 1 pixel wide.
    const auto area = juce::Rectangle<float> (0.5f, 0.5f,
                                              juce::jmax (0.0f, (float) button.getWidth() - 1.0f),
                                              juce::jmax (0.0f, (float) button.getHeight() - 1.0f));

    // Disabled buttons are drawn at half alpha, and pressed ones at 70 percent brightness.
    auto base = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    if (isButtonDown)
        base = base.withMultipliedBrightness (0.7f);

    constexpr float cornerSize = 6.0f;
    // Buttons take their outline from the combo-box outline colour, which is darkGrey in the table
    // unless overridden.
    const auto outline = button.findColour (juce::ComboBox::outlineColourId);

    if (button.isConnectedOnLeft() || button.isConnectedOnRight())
    {
        juce::Path shape;
        // The corner flags run top-left, top-right, bottom-left, bottom-right, so a side joined to
        // a neighbour gets square corners.
        shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                   cornerSize, cornerSize,
                                   ! button.isConnectedOnLeft(), ! button.isConnectedOnRight(),
                                   ! button.isConnectedOnLeft(), ! button.isConnectedOnRight());
        g.setColour (base);
        g.fillPath (shape);
        g.setColour (outline);
        g.strokePath (shape, juce::PathStrokeType (1.0f));
        return;
    }

    g.setColour (base);
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (outline);
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

void QuillonLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The radius is the integer half of the smaller side minus a 2-pixel margin: a 50 by 50 knob
    // gives radius 23 and diameter 46.
    const auto radius = (float) juce::jmin (width / 2, height / 2) - 2.0f;
    const auto diameter = radius * 2.0f;
    const juce::Point<float> centre ((float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f);
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId)
                          .withAlpha (slider.isEnabled() ? 1.0f : 0.5f);

    if (knobBack != nullptr)
        knobBack->drawWithin (g, { centre.x - radius, centre.y - radius, diameter, diameter },
                              juce::RectanglePlacement::fillDestination, 1.0f);

    // The ring is drawn at 80 percent of the fill's alpha.
    drawValueRing (g, slider, centre, radius, rotaryStartAngle, angle, fill.withMultipliedAlpha (0.8f));

    // The cap covers the inner part of the ring's pie, leaving the value as a ring.
    const auto capSize = juce::jmax (0.0f, diameter - 0.5f * radius);
    // The cap is 1.5 radii across and centred: for radius 23 it is 34.5 wide, while the ring spans
    // 41.4, leaving a visible band about 3.45 pixels wide.
    const juce::Rectangle<float> cap (centre.x - 0.75f * radius, centre.y - 0.75f * radius, capSize, capSize);
    if (knobFront != nullptr)
    {
        knobFront->drawWithin (g, cap, juce::RectanglePlacement::fillDestination, 1.0f);
    }
    else
    {
        g.setColour (darkerGrey);
        g.fillEllipse (cap);
    }

    juce::Path pointer;
    // The pointer runs from 0.3 to 0.6 radii above the centre, is 4 percent of the diameter thick,
    // and is rotated to the value angle.
    pointer.addLineSegment ({ 0.0f, -0.3f * radius, 0.0f, -0.6f * radius }, 0.04f * diameter);
    g.setColour (fill);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre));
}

void QuillonLook::drawValueRing (juce::Graphics& g, juce::Slider& slider, juce::Point<float> centre, float radius,
                                 float rotaryStartAngle, float angle, juce::Colour ring) const
{
    const auto size = juce::jmax (0.0f, 2.0f * radius - 0.2f * radius);
    const juce::Rectangle<float> area (centre.x - 0.9f * radius, centre.y - 0.9f * radius, size, size);

    juce::Path segment;
    // A normal knob fills from the start angle to the value; a bipolar one fills between the value
    // and 2 pi, on whichever side the value lies.
    if (! isBipolar (slider))
        segment.addPieSegment (area, rotaryStartAngle, angle, 0.0f);
    else if (slider.valueToProportionOfLength (slider.getValue()) < 0.5)
        segment.addPieSegment (area, angle, twoPi, 0.0f); // 2 pi is 12 o'clock, the middle of the arc
    else
        segment.addPieSegment (area, twoPi, angle, 0.0f);

    g.setColour (ring);
    g.fillPath (segment);
}
} // namespace qlon::gui
