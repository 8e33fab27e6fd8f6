/*
 * Tests the drawing of `QuillonLook` by rendering components or calling its draw methods into
 * images and sampling single pixels. `KnobPicture` builds a rotary knob styled the way the editor
 * styles one, and `ringAt` sets a value and reads the pixel on the value ring at a given angle.
 * Further tests check that a pressed button is drawn darker, that every font resolves to the
 * embedded typeface, and the popup menu colours of a real editor.
 */
#include "GuiTestSupport.h"

#include "BinaryData.h"
#include "gui/QuillonLook.h"

using namespace qlon;
using namespace qlon::gui;

using namespace guitest;
using qlon::gui::QuillonLook;

namespace
{
// Given as the knob's fill colour; `showsRingAt` tests for its red and blue channels.
const juce::Colour accent { 0xffdd42c2 };

// A 100 x 100 knob as the main component sets up the look: r = 48, the value ring
// between 36 and 43.2 pixels from the centre.
struct KnobPicture
{
    KnobPicture()
    {
        // The knob's back and front images come from embedded SVG data.
        look.knobBack = qlon::gui::EmbeddedImage { BinaryData::knob_back_svg, BinaryData::knob_back_svgSize }.load();
        look.knobFront = qlon::gui::EmbeddedImage { BinaryData::knob_front_svg, BinaryData::knob_front_svgSize }.load();
        knob.setLookAndFeel (&look);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setColour (juce::Slider::rotarySliderFillColourId, accent);
        // With a range of 0 to 100, a value is the percentage of the arc that is filled.
        knob.setRange (0.0, 100.0);
        knob.setBounds (0, 0, 100, 100);
    }

    // Clears the slider's pointer to the look while both members still exist.
    ~KnobPicture() { knob.setLookAndFeel (nullptr); }

    // The pixel on the ring's middle radius at an angle clockwise from 12 o'clock.
    juce::Colour ringAt (double value, float degreesFromTop)
    {
        knob.setValue (value);
        const auto image = knob.createComponentSnapshot (knob.getLocalBounds());
        const auto angle = juce::degreesToRadians (degreesFromTop);
        // 39.6 is the middle of the ring, (36 + 43.2) / 2. An angle of 0 points to 12 o'clock and
        // positive angles turn clockwise.
        const auto point = juce::Point<float> (50.0f, 50.0f).getPointOnCircumference (39.6f, angle);
        return image.getPixelAt (juce::roundToInt (point.x), juce::roundToInt (point.y));
    }

    bool showsRingAt (double value, float degreesFromTop)
    {
        const auto pixel = ringAt (value, degreesFromTop);
        // The ring is the accent at 80 % over the dark knob body: clearly red and blue.
        return pixel.getRed() > 150 && pixel.getBlue() > 130;
    }

    QuillonLook look;
    juce::Slider knob;
};
} // namespace

TEST (QuillonLook, unipolarRingRunsFromTheStartOfTheArcToTheValue)
{
    // A value of 0 fills nothing. 100 fills -120 to +120 degrees. 50 sits at 12 o'clock, so -60
    // degrees is filled and +60 is not.
    KnobPicture picture;
    // The default arc runs from -144 to +144 degrees around 12 o'clock.
    EXPECT_FALSE (picture.showsRingAt (0.0, -120.0f));
    EXPECT_FALSE (picture.showsRingAt (0.0, 0.0f));
    EXPECT_TRUE (picture.showsRingAt (100.0, -120.0f));
    EXPECT_TRUE (picture.showsRingAt (100.0, 0.0f));
    EXPECT_TRUE (picture.showsRingAt (100.0, 120.0f));
    EXPECT_TRUE (picture.showsRingAt (50.0, -60.0f));
    EXPECT_FALSE (picture.showsRingAt (50.0, 60.0f));
    // 180 degrees lies outside the ±144 degree arc.
    EXPECT_FALSE (picture.showsRingAt (100.0, 180.0f)) << "the gap at the bottom stays empty";
}

TEST (QuillonLook, bipolarRingRunsFromTwelveOClockToTheValue)
{
    KnobPicture picture;
    // In bipolar mode the mid value 50 is at 12 o'clock and fills nothing. 100 fills only the
    // clockwise side and 0 only the anticlockwise side.
    picture.knob.getProperties().set ("bipolar", true);

    EXPECT_FALSE (picture.showsRingAt (50.0, -30.0f));
    EXPECT_FALSE (picture.showsRingAt (50.0, 30.0f));
    EXPECT_TRUE (picture.showsRingAt (100.0, 60.0f));
    EXPECT_FALSE (picture.showsRingAt (100.0, -60.0f));
    EXPECT_TRUE (picture.showsRingAt (0.0, -60.0f));
    EXPECT_FALSE (picture.showsRingAt (0.0, 60.0f));
}

TEST (QuillonLook, pressedButtonIsDrawnDarkerAndHoverChangesNothing)
{
    QuillonLook look;
    juce::TextButton button;
    button.setBounds (0, 0, 40, 20);
    const juce::Colour colour (0xff1c91ab);

    // Draws the background into a fresh, clear 40 x 20 image and reads its centre pixel.
    const auto centreOf = [&] (bool over, bool down) {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, colour, over, down);
        return image.getPixelAt (20, 10);
    };

    EXPECT_EQ (centreOf (false, false), colour);
    EXPECT_EQ (centreOf (true, false), colour);
    // A press must scale brightness by 0.7, allowing 1 per channel for rounding.
    const auto pressed = colour.withMultipliedBrightness (0.7f);
    const auto drawnPressed = centreOf (true, true);
    EXPECT_NEAR (drawnPressed.getRed(), pressed.getRed(), 1);
    EXPECT_NEAR (drawnPressed.getGreen(), pressed.getGreen(), 1);
    EXPECT_NEAR (drawnPressed.getBlue(), pressed.getBlue(), 1);
}

TEST (QuillonLook, everyFontAndEveryTextOfTheEditorIsTheEmbeddedFace)
{
    QuillonLook look;
    ASSERT_NE (look.typeface, nullptr);
    EXPECT_TRUE (look.typeface->getName().startsWith ("Roboto"));
    EXPECT_TRUE ((look.typeface->getName() + " " + look.typeface->getStyle()).contains ("Medium"));

    // Even a request for another family in bold italic must resolve to the embedded face.
    for (const auto& font : { juce::Font (12.0f), juce::Font ("Comic Sans", 16.0f, juce::Font::bold | juce::Font::italic) })
        EXPECT_EQ (look.getTypefaceForFont (font), look.typeface);

    // What the editor's labels are really drawn with, not only what the look would answer.
    const auto processor = std::make_unique<FerrovexAudioProcessor>();
    OpenEditor editor (*processor);
    // The reference cast throws if the editor's content does not use a `QuillonLook`.
    auto& editorsLook = dynamic_cast<QuillonLook&> (editor.content().getLookAndFeel());
    const auto labels = findAll<juce::Label> (editor.content());
    ASSERT_FALSE (labels.empty());
    for (auto* label : labels)
        EXPECT_EQ (label->getLookAndFeel().getLabelFont (*label).getTypefacePtr(), editorsLook.typeface)
            << label->getText();
    EXPECT_EQ (editorsLook.getPopupMenuFont().getTypefacePtr(), editorsLook.typeface);
}

TEST (QuillonLook, popupMenusShowLightTextOnThePanelBackground)
{
    const auto processor = std::make_unique<FerrovexAudioProcessor>();
    OpenEditor editor (*processor);
    auto& look = editor.content().getLookAndFeel();

    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff191919));
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), juce::Colour (0xffbdbdbd));
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xffbdbdbd));
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xff232323));
}
