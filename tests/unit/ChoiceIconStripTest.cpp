/*
 * Checks that ChoiceIconStrip draws the icon picked by the atomic value it was given, with a dot
 * on each side that still has choices beyond it, and that embedded SVG icons recoloured to the
 * accent keep none of the colour they were drawn in. Each case renders into a transparent
 * offscreen ARGB image and then inspects single pixels or regions. Expected icons come from
 * loading the same embedded data with the same colours and drawing it alone. The strip reads the
 * shared value when it draws, so a test can change the value between two calls to drawn and see a
 * different icon.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "GuiTestSupport.h"
#include "gui/ChoiceIconStrip.h"
#include "gui/ColourPalette.h"

using namespace qlon;
using namespace qlon::gui;

using qlon::gui::EmbeddedImage;

namespace
{
// Nine choices, indices 0 to 8; the first test asserts that count, so the last index, 8, is the
// case with no dot on the right.
const std::initializer_list<EmbeddedImage> modulationSourceIcons = {
    { BinaryData::none_svg, BinaryData::none_svgSize },         { BinaryData::env1_svg, BinaryData::env1_svgSize },
    { BinaryData::env1_inv_svg, BinaryData::env1_inv_svgSize }, { BinaryData::env2_svg, BinaryData::env2_svgSize },
    { BinaryData::env2_inv_svg, BinaryData::env2_inv_svgSize }, { BinaryData::lfo1_svg, BinaryData::lfo1_svgSize },
    { BinaryData::lfo1_inv_svg, BinaryData::lfo1_inv_svgSize }, { BinaryData::lfo2_svg, BinaryData::lfo2_svgSize },
    { BinaryData::lfo2_inv_svg, BinaryData::lfo2_inv_svgSize },
};

const std::initializer_list<EmbeddedImage> mixModeIcons = {
    { BinaryData::icon_parallel_svg, BinaryData::icon_parallel_svgSize },
    { BinaryData::icon_serial_svg, BinaryData::icon_serial_svgSize },
    { BinaryData::icon_invert_serial_svg, BinaryData::icon_invert_serial_svgSize },
    { BinaryData::icon_solo1_svg, BinaryData::icon_solo1_svgSize },
    { BinaryData::icon_solo2_svg, BinaryData::icon_solo2_svgSize },
    { BinaryData::icon_stereo_split_svg, BinaryData::icon_stereo_split_svgSize },
    { BinaryData::icon_invert_stereo_split_svg, BinaryData::icon_invert_stereo_split_svgSize },
};

const std::initializer_list<EmbeddedImage> distortionIcons = {
    { BinaryData::soft_clip_svg, BinaryData::soft_clip_svgSize },
    { BinaryData::hard_clip_svg, BinaryData::hard_clip_svgSize },
    { BinaryData::overdrive_svg, BinaryData::overdrive_svgSize },
    { BinaryData::foldover_svg, BinaryData::foldover_svgSize },
};

const std::initializer_list<EmbeddedImage> randomizerIcons = {
    { BinaryData::icon_delay1_svg, BinaryData::icon_delay1_svgSize },
    { BinaryData::icon_delay2_svg, BinaryData::icon_delay2_svgSize },
    { BinaryData::icon_mods_svg, BinaryData::icon_mods_svgSize },
    { BinaryData::icon_everything_svg, BinaryData::icon_everything_svgSize },
};

const std::initializer_list<EmbeddedImage> waveIcons = {
    { BinaryData::lfo_sine_svg, BinaryData::lfo_sine_svgSize },
    { BinaryData::lfo_square_svg, BinaryData::lfo_square_svgSize },
    { BinaryData::lfo_saw_up_svg, BinaryData::lfo_saw_up_svgSize },
    { BinaryData::lfo_saw_down_svg, BinaryData::lfo_saw_down_svgSize },
    { BinaryData::lfo_tri_svg, BinaryData::lfo_tri_svgSize },
    { BinaryData::lfo_rnd_svg, BinaryData::lfo_rnd_svgSize },
    { BinaryData::lfo_smooth_rnd_svg, BinaryData::lfo_smooth_rnd_svgSize },
};

// Icons are recoloured to this colour and the strip draws its dots in it, so a pixel test can look
// for it.
const juce::Colour accent { 0xff96ca30 };

// The image is cleared to transparent, so any pixel the strip leaves untouched has alpha 0; the
// bounds passed in must lie inside its 100 by 30 pixels.
juce::Image drawn (const ChoiceIconStrip& strip, juce::Rectangle<float> bounds)
{
    juce::Image image (juce::Image::ARGB, 100, 30, true);
    juce::Graphics g (image);
    strip.draw (g, bounds, accent);
    return image;
}

// Same size and placement rule as the strip's own drawing, so the icon region can be compared with
// the strip's output pixel for pixel.
juce::Image drawnAlone (juce::Drawable& icon, juce::Rectangle<float> area)
{
    juce::Image image (juce::Image::ARGB, 100, 30, true);
    juce::Graphics g (image);
    icon.drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

// Exact ARGB equality, so any change in antialiasing or placement fails; returns at the first
// mismatch and is true for an empty area.
bool sameWithin (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// An icon drawn over mid grey, where only its own colours can be pure black or white.
juce::Image overGrey (juce::Drawable& icon)
{
    // A fresh image for each icon, filled fully opaque before the icon is drawn, so no transparent
    // pixel can hide a colour.
    juce::Image image (juce::Image::ARGB, 400, 200, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff808080));
    icon.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    return image;
}

} // namespace

// A fractional value rounds to the nearest choice: 3.6 draws icon 4 and 0.4 draws icon 0.
TEST (ChoiceIconStrip, showsTheChoicesIconWithADotTowardsEachFurtherChoice)
{
    std::atomic<float> value { 0.0f };
    ChoiceIconStrip strip (&value);
    strip.addIcons (modulationSourceIcons, juce::Colours::black, accent);
    ASSERT_EQ (strip.icons.size(), 9u);

    // Icon area: 16 pixels in from each side; dots 4 pixels outside it, centred in height.
    const juce::Rectangle<float> bounds (10, 5, 80, 15);
    // 10 + 16 = 26 and 80 - 2 × 16 = 48, so the icon spans x 26 to 74; row 12 lies in the middle
    // of the 15-pixel height that starts at 5.
    const juce::Rectangle<float> iconArea (26, 5, 48, 15);
    const juce::Point<int> leftDot (20, 12), rightDot (80, 12);

    struct Case
    {
        float value;
        int icon;
        bool leftDot, rightDot;
    };
    // Value 0 has nothing to its left, value 8 is the last of the nine, and values in between show
    // both dots.
    const Case cases[] = { { 0.0f, 0, false, true }, { 4.0f, 4, true, true }, { 8.0f, 8, true, false },
                           { 3.6f, 4, true, true }, { 0.4f, 0, false, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        value = c.value;
        const auto image = drawn (strip, bounds);

        // Alpha above 0x80 counts as a dot, so faint antialiased edges do not pass for one.
        EXPECT_EQ (image.getPixelAt (leftDot.x, leftDot.y).getAlpha() > 0x80, c.leftDot);
        EXPECT_EQ (image.getPixelAt (rightDot.x, rightDot.y).getAlpha() > 0x80, c.rightDot);

        // The expected icon is loaded again from the same data with the same two colours as
        // addIcons received, so both drawings should be identical.
        auto expectedIcon = (modulationSourceIcons.begin() + c.icon)->loadRecoloured (juce::Colours::black, accent);
        EXPECT_TRUE (sameWithin (image, drawnAlone (*expectedIcon, iconArea), iconArea.toNearestInt()));
    }
}

// Value 1 among four distortion icons has a choice to its left, so the dot at (20, 12) is drawn.
TEST (ChoiceIconStrip, dotsTakeTheAccentAtReducedOpacity)
{
    std::atomic<float> value { 1.0f };
    ChoiceIconStrip strip (&value);
    strip.addIcons (distortionIcons, juce::Colours::black, accent);

    const auto dot = drawn (strip, { 10, 5, 80, 15 }).getPixelAt (20, 12);
    // 0x99 is 153 of 255, an opacity of 0.6; the colour channels get a tolerance of 2 for
    // rounding.
    EXPECT_EQ (dot.getAlpha(), 0x99);
    EXPECT_NEAR (dot.getRed(), accent.getRed(), 2);
    EXPECT_NEAR (dot.getGreen(), accent.getGreen(), 2);
    EXPECT_NEAR (dot.getBlue(), accent.getBlue(), 2);
}

// LFO waves are drawn in white and every other set in black; each icon is recoloured from that
// colour to the accent.
TEST (RecolouredIcons, keepNoneOfTheColourTheyWereDrawnIn)
{
    struct Set
    {
        const char* name;
        std::initializer_list<EmbeddedImage> icons;
        juce::Colour drawnIn;
    };
    const Set sets[] = { { "modulation sources", modulationSourceIcons, juce::Colours::black },
                         { "mix modes", mixModeIcons, juce::Colours::black },
                         { "distortion types", distortionIcons, juce::Colours::black },
                         { "randomizer buttons", randomizerIcons, juce::Colours::black },
                         { "LFO waves", waveIcons, juce::Colours::white } };

    for (const auto& set : sets)
    {
        int index = 0;
        for (const auto& image : set.icons)
        {
            // The index counts up inside the trace, so a failure names the set and the icon's
            // position in it.
            SCOPED_TRACE (juce::String (set.name) + " " + juce::String (index++));
            auto icon = image.loadRecoloured (set.drawnIn, accent);
            ASSERT_NE (icon, nullptr);
            const auto picture = overGrey (*icon);
            // No pixel of the original colour may survive the recolouring, and over 100 pixels
            // must show the accent, so the icon cannot pass by drawing almost nothing.
            EXPECT_EQ (guitest::countPixels (picture, set.drawnIn), 0);
            EXPECT_GT (guitest::countPixels (picture, accent), 100) << "the icon hardly shows";
        }
    }
}

// The clock icon uses both white and black: white goes through loadRecoloured and black through
// replaceColour on the loaded drawable, and both originals must disappear.
TEST (RecolouredIcons, syncClockLosesBothOfItsColours)
{
    const ColourPalette palette;
    auto clock = EmbeddedImage { BinaryData::icon_clock_svg, BinaryData::icon_clock_svgSize }.loadRecoloured (
        juce::Colours::white, palette.modulationAccent);
    ASSERT_NE (clock, nullptr);
    clock->replaceColour (juce::Colours::black, palette.headerBackground);

    const auto picture = overGrey (*clock);
    EXPECT_EQ (guitest::countPixels (picture, juce::Colours::white), 0);
    EXPECT_EQ (guitest::countPixels (picture, juce::Colours::black), 0);
    EXPECT_GT (guitest::countPixels (picture, palette.modulationAccent), 100);
    EXPECT_GT (guitest::countPixels (picture, palette.headerBackground), 100);
}
