/*
 * Builds the panel for one LFO and keeps its two rate knobs in step with the sync switch. The
 * constructor styles each control and binds rate, synced rate, wave and sync to their parameters.
 * It also creates a read-out for each rate knob and an icon strip that follows the wave
 * parameter's raw value. Both rate knobs sit in one spot, and showSelectedRateKnob shows only the
 * one the sync toggle selects; it runs once at construction and again on every refresh. Paint
 * draws the current wave's icon over the wave selector, and resized places the synced knob and
 * both read-outs on the free rate knob's bounds.
 */
#include "LFOComponent.h"

#include "BinaryData.h"
#include "Styling.h"

namespace qlon::gui
{
namespace
{
// The clock image has a white rim and hands on a black face; both colours are replaced.
std::unique_ptr<juce::Drawable> clockImage (juce::Colour forWhite, juce::Colour forBlack)
{
    // White is replaced before black, so a forWhite equal to black would also be turned into
    // forBlack by the second step.
    auto image = qlon::gui::EmbeddedImage { BinaryData::icon_clock_svg, BinaryData::icon_clock_svgSize }
                     .loadRecoloured (juce::Colours::white, forWhite);
    // A null image is returned unchanged rather than recoloured.
    if (image != nullptr)
        image->replaceColour (juce::Colours::black, forBlack);
    return image;
}
} // namespace

LFOComponent::LFOComponent (juce::AudioProcessorValueTreeState& state, int index)
{
    // Index 1 selects the second LFO's parameters; every other value, including negatives, selects
    // the first.
    const auto& lfo = lfoParameters[index == 1 ? 1 : 0];
    const auto accent = palette->modulationAccent;

    styleTitle (title, numberedTitle ("LFO ", index), *this);

    styleKnob (rateKnob, *this, accent);
    styleKnob (syncedRateKnob, *this, accent);
    styleChoiceSelector (waveSelector, *this, accent);

    setUpSyncButton();

    styleCaption (rateName, "RATE", *this);

    rateAttachment = attachSlider (state, lfo.rate, rateKnob);
    syncedRateAttachment = attachSlider (state, lfo.syncedRate, syncedRateKnob);
    waveAttachment = attachSlider (state, lfo.wave, waveSelector);
    // The button attachment sets the toggle from the sync parameter as it is created, which is why
    // it comes before showSelectedRateKnob.
    syncAttachment = attachButton (state, lfo.sync, syncButton);
    // Right from the first paint, not only from the first refresh.
    showSelectedRateKnob();

    // The strip reads the wave parameter's raw value directly, so the icon follows the parameter
    // rather than the selector's position.
    waveIcons = std::make_unique<ChoiceIconStrip> (state.getRawParameterValue (parameterIdFor (lfo.wave)));

    rateValue = makeReadOut (state, lfo.rate, rateKnob, accent);
    syncedRateValue = makeReadOut (state, lfo.syncedRate, syncedRateKnob, accent);
    // Added hidden; nothing in this panel makes the read-outs visible.
    addChildComponent (*rateValue);
    addChildComponent (*syncedRateValue);

    // In the order of the wave choices; the waves are drawn in white.
    waveIcons->addIcons ({ { BinaryData::lfo_sine_svg, BinaryData::lfo_sine_svgSize },
                           { BinaryData::lfo_square_svg, BinaryData::lfo_square_svgSize },
                           { BinaryData::lfo_saw_up_svg, BinaryData::lfo_saw_up_svgSize },
                           { BinaryData::lfo_saw_down_svg, BinaryData::lfo_saw_down_svgSize },
                           { BinaryData::lfo_tri_svg, BinaryData::lfo_tri_svgSize },
                           { BinaryData::lfo_rnd_svg, BinaryData::lfo_rnd_svgSize },
                           { BinaryData::lfo_smooth_rnd_svg, BinaryData::lfo_smooth_rnd_svgSize } },
                         juce::Colours::white, accent);
}

LFOComponent::~LFOComponent() = default;

void LFOComponent::setUpSyncButton()
{
    // Off: rim in the panel background, hands in the header colour at half brightness. On: rim in
    // the modulation accent, hands in the plain header colour.
    const auto offImage = clockImage (palette->background, palette->headerBackground.withMultipliedBrightness (0.5f));
    const auto onImage = clockImage (palette->modulationAccent, palette->headerBackground);

    // The button copies the images it is given.
    syncButton.setImages (offImage.get(), nullptr, onImage.get(), nullptr, onImage.get());
    // A click flips the toggle and the attachment passes it to the sync parameter; the rate knobs
    // only swap at the next refresh.
    syncButton.setClickingTogglesState (true);
    addAndMakeVisible (syncButton);
}

void LFOComponent::paint (juce::Graphics& g)
{
    g.fillAll (palette->background);
    waveIcons->draw (g, waveSelector.getBounds().toFloat(), palette->modulationAccent);
}

void LFOComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    auto grid = qlon::gui::panelGrid();
    grid.templateColumns = { Track (Fr (1)), Track (Fr (1)) };
    // With a 120-pixel height and no gaps, the header takes 20 and the other 100 split 50, 25, 25;
    // the rate knob spans the second and third rows.
    grid.templateRows = { Track (juce::Grid::Px (20)), Track (Fr (2)), Track (Fr (1)), Track (Fr (1)) };
    grid.templateAreas = { "header header", "sync rate_knob", "wave rate_knob", "wave rate_label" };
    grid.items = {
        juce::GridItem (title).withArea ("header"),
        juce::GridItem (syncButton).withArea ("sync").withSize (26, 26),
        juce::GridItem (rateKnob).withArea ("rate_knob").withSize (40, 40),
        juce::GridItem (waveSelector).withArea ("wave").withSize (60, 50),
        juce::GridItem (rateName).withArea ("rate_label"),
    };
    grid.performLayout (getLocalBounds());

    // Only one of the two rate knobs is shown at a time, in the same place.
    syncedRateKnob.setBounds (rateKnob.getBounds());
    // The 60 by 18 read-out is wider than the 40-pixel knob, so it overhangs it by 10 pixels on
    // each side.
    rateValue->setBounds (rateKnob.getBounds().withSizeKeepingCentre (60, 18));
    syncedRateValue->setBounds (syncedRateKnob.getBounds().withSizeKeepingCentre (60, 18));
}

void LFOComponent::showSelectedRateKnob()
{
    const auto synced = syncButton.getToggleState();
    rateKnob.setVisible (! synced);
    syncedRateKnob.setVisible (synced);
}

void LFOComponent::refresh()
{
    showSelectedRateKnob();
    // Only the selector's area is repainted, since that is where paint draws the wave icon.
    repaint (waveSelector.getBounds());
    rateValue->updateText();
    // Both read-outs are updated, including the one over the hidden knob.
    syncedRateValue->updateText();
}
} // namespace qlon::gui
