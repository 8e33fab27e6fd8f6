/*
 * Holds the colours as plain members. text and lightGrey share one ARGB constant, and background
 * and darkestGrey share another, so each pair stays equal. headerBackground is that darkest grey
 * at 0.7 of its brightness.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qlon::gui
{
// The editor's named colours. One instance is shared by every panel through a
// juce::SharedResourcePointer; its colours never change after construction.
struct ColourPalette
{
    static constexpr juce::uint32 lightGreyArgb = 0xffbdbdbd;
    static constexpr juce::uint32 darkestGreyArgb = 0xff191919;

    juce::Colour text { lightGreyArgb };
    juce::Colour background { darkestGreyArgb };
    juce::Colour headerBackground { juce::Colour (darkestGreyArgb).withMultipliedBrightness (0.7f) };
    // Each accent holds the same ARGB as one of the named colours below: delay as mint, delay
    // modulation and modulation as lime, master as magenta, distortion as red and preset as blue.
    // Each is still its own member.
    juce::Colour delayAccent { 0xff4bc89a };
    juce::Colour delayModAccent { 0xff96ca30 };
    juce::Colour masterAccent { 0xffdd42c2 };
    juce::Colour distortionAccent { 0xffd8504d };
    juce::Colour modulationAccent { 0xff96ca30 };
    juce::Colour presetAccent { 0xff1c91ab };

    juce::Colour blue { 0xff1c91ab };
    juce::Colour green { 0xff199143 };
    juce::Colour yellow { 0xffccb51f };
    juce::Colour red { 0xffd8504d };
    juce::Colour orange { 0xffc67624 };
    juce::Colour lime { 0xff96ca30 };
    juce::Colour mint { 0xff4bc89a };
    juce::Colour magenta { 0xffdd42c2 };
    juce::Colour purple { 0xff9731c2 };
    juce::Colour darkGrey { 0xff303030 };
    juce::Colour lightGrey { lightGreyArgb };
    juce::Colour darkerGrey { 0xff232323 };
    juce::Colour darkestGrey { darkestGreyArgb };
};
} // namespace qlon::gui
