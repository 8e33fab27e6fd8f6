/*
 * Builds the master panel: mix-mode and distortion-type selectors, drive, amp and dry/wet knobs,
 * their captions, and one read-out over the amp knob. Each control is bound to its parameter
 * through attachSlider. Each selector has an icon strip that reads its parameter's raw value, so
 * paint can draw the current choice's icon inside the selector's bounds. Resized lays out a
 * three-column grid and centres the read-out on the amp knob; refresh repaints the mix icon and
 * updates the read-out text.
 */
#include "MasterComponent.h"

#include "BinaryData.h"
#include "Styling.h"

namespace qlon::gui
{
MasterComponent::MasterComponent (juce::AudioProcessorValueTreeState& state)
{

    styleTitle (title, "MASTER", *this);

    styleChoiceSelector (mixSelector, *this, palette->masterAccent);
    styleChoiceSelector (distortionSelector, *this, palette->distortionAccent);

    styleKnob (driveKnob, *this, palette->distortionAccent);
    styleKnob (ampKnob, *this, palette->masterAccent);
    // The dry/wet knob is the only one here marked bipolar, so the look draws its value ring from
    // the middle of the arc outwards.
    styleKnob (dryWetKnob, *this, palette->masterAccent);
    // Dry/wet reads from its middle outwards; no other knob does.
    dryWetKnob.getProperties().set ("bipolar", true);

    styleCaption (driveName, "DRIVE", *this);
    styleCaption (ampName, "AMP", *this);
    styleCaption (dryWetName, "DRY/WET", *this);

    // Each attachment syncs its control to the parameter, names it after the parameter and sets
    // its double-click default.
    mixAttachment = attachSlider (state, mix_mode, mixSelector);
    distortionAttachment = attachSlider (state, distortion_type, distortionSelector);
    driveAttachment = attachSlider (state, distortion_drive, driveKnob);
    ampAttachment = attachSlider (state, master_amp, ampKnob);
    dryWetAttachment = attachSlider (state, master_dry_wet, dryWetKnob);

    // Icons in the order of the choices.
    mixIcons = std::make_unique<ChoiceIconStrip> (state.getRawParameterValue (parameterIdFor (mix_mode)));
    // Seven icons, one per mix mode, listed in the order of the choices.
    mixIcons->addIcons ({ { BinaryData::icon_parallel_svg, BinaryData::icon_parallel_svgSize },
                          { BinaryData::icon_serial_svg, BinaryData::icon_serial_svgSize },
                          { BinaryData::icon_invert_serial_svg, BinaryData::icon_invert_serial_svgSize },
                          { BinaryData::icon_solo1_svg, BinaryData::icon_solo1_svgSize },
                          { BinaryData::icon_solo2_svg, BinaryData::icon_solo2_svgSize },
                          { BinaryData::icon_stereo_split_svg, BinaryData::icon_stereo_split_svgSize },
                          { BinaryData::icon_invert_stereo_split_svg, BinaryData::icon_invert_stereo_split_svgSize } },
                        juce::Colours::black, palette->masterAccent);

    distortionIcons = std::make_unique<ChoiceIconStrip> (state.getRawParameterValue (parameterIdFor (distortion_type)));
    // Four icons for the four distortion types, in choice order, drawn with the distortion accent
    // rather than the master accent.
    distortionIcons->addIcons ({ { BinaryData::soft_clip_svg, BinaryData::soft_clip_svgSize },
                                 { BinaryData::hard_clip_svg, BinaryData::hard_clip_svgSize },
                                 { BinaryData::overdrive_svg, BinaryData::overdrive_svgSize },
                                 { BinaryData::foldover_svg, BinaryData::foldover_svgSize } },
                               juce::Colours::black, palette->distortionAccent);

    // Drive and dry/wet get no read-out; only amp does.
    ampValue = makeReadOut (state, master_amp, ampKnob, palette->masterAccent);
    // Added hidden; the panel itself never shows it.
    addChildComponent (*ampValue);
}

MasterComponent::~MasterComponent() = default;

void MasterComponent::paint (juce::Graphics& g)
{
    g.fillAll (palette->background);
    mixIcons->draw (g, mixSelector.getBounds().toFloat(), palette->masterAccent);
    distortionIcons->draw (g, distortionSelector.getBounds().toFloat(), palette->distortionAccent);
}

void MasterComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    auto grid = qlon::gui::panelGrid();
    grid.templateColumns = { Track (Fr (1)), Track (Fr (1)), Track (Fr (1)) };
    // With 160 pixels of height and no gaps, the header takes 20 and the other 140 split 60, 60,
    // 20; the mix selector spans two of the three columns, beside the distortion selector.
    grid.templateRows = { Track (juce::Grid::Px (20)), Track (Fr (3)), Track (Fr (3)), Track (Fr (1)) };
    grid.templateAreas = { "header header header", "dist mix mix", "drive_knob amp_knob dw_knob",
                           "drive_lbl amp_lbl dw_lbl" };
    grid.items = {
        juce::GridItem (title).withArea ("header"),
        juce::GridItem (mixSelector).withArea ("mix").withSize (80, 50),
        juce::GridItem (distortionSelector).withArea ("dist").withSize (60, 50),
        juce::GridItem (driveKnob).withArea ("drive_knob").withSize (50, 50),
        juce::GridItem (ampKnob).withArea ("amp_knob").withSize (50, 50),
        juce::GridItem (dryWetKnob).withArea ("dw_knob").withSize (50, 50),
        juce::GridItem (driveName).withArea ("drive_lbl"),
        juce::GridItem (ampName).withArea ("amp_lbl"),
        juce::GridItem (dryWetName).withArea ("dw_lbl"),
    };
    grid.performLayout (getLocalBounds());

    // Centred on the 50-pixel amp knob, the 60-pixel read-out overhangs it by 5 pixels on each
    // side.
    ampValue->setBounds (ampKnob.getBounds().withSizeKeepingCentre (60, 18));
}

void MasterComponent::refresh()
{
    // The distortion icon is redrawn whenever its area is repainted for another reason.
    repaint (mixSelector.getBounds());
    // The amp read-out is the only one to update.
    ampValue->updateText();
}
} // namespace qlon::gui
