/*
 * A panel of four icon buttons that each set a fixed group of parameters to random values through
 * the parameter tree. The constructor builds the title and the buttons, gathers each button's
 * parameter indices once from the parameter table, and binds each click to randomize over that
 * list. Each value is drawn uniformly over the parameter's normalised travel and written through
 * the tree's value object, one parameter at a time in index order. The layout puts a title strip
 * over a two-by-two grid of the buttons.
 */
#include "RandomizerComponent.h"

#include "BinaryData.h"
#include "Parameters.h"
#include "Styling.h"

namespace qlon::gui
{
namespace
{
// The parameters of the table that a button randomizes, in index order.
std::vector<int> parametersRandomizedWith (RandomizerGroup group)
{
    // A group that no parameter lists gives an empty vector, and its button then changes nothing.
    std::vector<int> targets;

    for (int index = 0; index < numParameters; ++index)
        if (parameterInfo (index).isRandomizedWith (group))
            targets.push_back (index);

    return targets;
}
} // namespace

RandomizerComponent::RandomizerComponent (juce::AudioProcessorValueTreeState& stateToRandomize)
    : state (stateToRandomize)
{
    qlon::gui::styleTitle (title, "RANDOMIZER", *this);

    setUpButton (delay1Button, "Randomize Delay 1", { BinaryData::icon_delay1_svg, BinaryData::icon_delay1_svgSize },
                 palette->delayAccent);
    setUpButton (delay2Button, "Randomize Delay 2", { BinaryData::icon_delay2_svg, BinaryData::icon_delay2_svgSize },
                 palette->delayAccent);
    setUpButton (modsButton, "Randomize Modulation", { BinaryData::icon_mods_svg, BinaryData::icon_mods_svgSize },
                 palette->modulationAccent);
    setUpButton (allButton, "Randomize All", { BinaryData::icon_everything_svg, BinaryData::icon_everything_svgSize },
                 palette->masterAccent);

    // The lists are gathered once here, so a click only walks a short list rather than the whole
    // table.
    delay1Targets = parametersRandomizedWith (randomizedWithDelay1);
    delay2Targets = parametersRandomizedWith (randomizedWithDelay2);
    modTargets = parametersRandomizedWith (randomizedWithModulation);
    allTargets = parametersRandomizedWith (randomizedWithAll);

    // The lambdas capture this, but the buttons are members destroyed with the component, so no
    // click can reach a dead panel.
    delay1Button.onClick = [this] { randomize (delay1Targets); };
    delay2Button.onClick = [this] { randomize (delay2Targets); };
    modsButton.onClick = [this] { randomize (modTargets); };
    allButton.onClick = [this] { randomize (allTargets); };
}

RandomizerComponent::~RandomizerComponent() = default;

void RandomizerComponent::setUpButton (juce::DrawableButton& button, const juce::String& accessibleTitle,
                                       qlon::gui::EmbeddedImage image, juce::Colour accent)
{
    const auto normal = image.loadRecoloured (juce::Colours::black, accent);
    // The pressed image is the same icon with the accent at 70 % brightness, so a press darkens
    // it.
    const auto down = image.loadRecoloured (juce::Colours::black, accent.withMultipliedBrightness (0.7f));
    // The button copies the images it is given.
    button.setImages (normal.get(), nullptr, down.get());
    button.setTitle (accessibleTitle);
    addAndMakeVisible (button);
}

void RandomizerComponent::randomize (const std::vector<int>& targets)
{
    for (const auto index : targets)
        randomizeParameter (index);
}

void RandomizerComponent::randomizeParameter (int index)
{
    const auto id = parameterIdFor (index);
    // 0 ... 1 for an id the tree does not have, whose value object then refers to nothing.
    const auto range = state.getParameterRange (id);

    // Uniform over the control's travel, not over the unit. Going through the state
    // tree makes the parameter tell the host as for any other change, without a gesture.
    auto value = state.getParameterAsValue (id);
    // For an unskewed range of 0 to 100, a draw of 0.25 gives 25; nextFloat stays below 1, so such
    // a range never gets its exact top value.
    value.setValue ((double) range.convertFrom0to1 (random.nextFloat()));
}

void RandomizerComponent::paint (juce::Graphics& g) { g.fillAll (palette->background); }

void RandomizerComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    auto grid = qlon::gui::panelGrid();
    grid.templateColumns = { Track (Fr (1)), Track (Fr (1)) };
    // The title row is a fixed 20 px, and the two button rows split what is left equally.
    grid.templateRows = { Track (juce::Grid::Px (20)), Track (Fr (1)), Track (Fr (1)) };
    grid.templateAreas = { "header header", "delay1 delay2", "mods all" };
    grid.items = {
        juce::GridItem (title).withArea ("header"),
        juce::GridItem (delay1Button).withArea ("delay1").withSize (34, 34),
        juce::GridItem (delay2Button).withArea ("delay2").withSize (34, 34),
        juce::GridItem (modsButton).withArea ("mods").withSize (26, 26),
        juce::GridItem (allButton).withArea ("all").withSize (26, 26),
    };
    grid.performLayout (getLocalBounds());
}
} // namespace qlon::gui
