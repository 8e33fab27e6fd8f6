/*
 * Builds the editor's content: one look for every panel, nine panels bound to the processor's
 * parameter tree, and a grid that places them at the design size. A timer fires every 60 ms and
 * asks the seven panels with live displays to refresh; the randomizer and the footer are not
 * refreshed. The look is installed before the panels are added and removed in the destructor
 * before they are destroyed.
 */
#include "MainComponent.h"

#include "BinaryData.h"

namespace qlon
{
namespace
{
// About 16 refreshes a second.
constexpr int refreshPeriodMs = 60;
// Width in pixels of the black border around the grid and of each gap between panels.
constexpr int frameWidth = 2;
} // namespace

// The index 0 or 1 picks the first or second delay line, envelope or LFO for that panel.
MainComponent::MainComponent (FerrovexAudioProcessor& processor)
    : delay1 (processor.parameters, 0),
      delay2 (processor.parameters, 1),
      master (processor.parameters),
      env1 (processor.parameters, 0),
      env2 (processor.parameters, 1),
      lfo1 (processor.parameters, 0),
      lfo2 (processor.parameters, 1),
      randomizer (processor.parameters),
      footer (processor)
{
    setUpLook();

    // This order is the children's z-order and focus order.
    for (auto* panel : std::initializer_list<juce::Component*> { &delay1, &master, &delay2, &env1, &env2,
                                                                 &randomizer, &lfo1, &lfo2, &footer })
        addAndMakeVisible (*panel);

    startTimer (refreshPeriodMs);
}

MainComponent::~MainComponent()
{
    // Before any panel goes, so that none is left holding a look that is being destroyed.
    setLookAndFeel (nullptr);
}

void MainComponent::setUpLook()
{
    // The knob artwork is loaded once from embedded SVG data into the look, and every knob drawn
    // with it shares that artwork.
    look.knobBack = qlon::gui::EmbeddedImage { BinaryData::knob_back_svg, BinaryData::knob_back_svgSize }.load();
    look.knobFront = qlon::gui::EmbeddedImage { BinaryData::knob_front_svg, BinaryData::knob_front_svgSize }.load();

    const gui::ColourPalette palette;
    look.setColour (juce::PopupMenu::backgroundColourId, palette.background);
    look.setColour (juce::PopupMenu::textColourId, palette.text);

    // Children without a look of their own use this component's look, so setting it here reaches
    // every panel.
    setLookAndFeel (&look);
}

// The black shows as the frame around the panels and the gaps between them.
void MainComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void MainComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    juce::Grid grid;
    grid.justifyItems = juce::Grid::JustifyItems::stretch;
    grid.alignItems = juce::Grid::AlignItems::stretch;
    grid.justifyContent = juce::Grid::JustifyContent::stretch;
    grid.alignContent = juce::Grid::AlignContent::stretch;
    grid.autoFlow = juce::Grid::AutoFlow::row;
    grid.columnGap = juce::Grid::Px (frameWidth);
    grid.rowGap = juce::Grid::Px (frameWidth);
    // Five columns in shares of 3:3:4:3:3. At the design width of 800, removing the 2 px border on
    // each side and four 2 px gaps leaves 788 px. The master column gets 788 * 4 / 16 = 197 px and
    // each other column 147.75 px.
    grid.templateColumns = { Track (Fr (3)), Track (Fr (3)), Track (Fr (4)), Track (Fr (3)), Track (Fr (3)) };
    // The footer row is a fixed 80 px, and the rest is split 2:1. At the design height of 400, 392
    // px remain after the border and two gaps; minus 80 that is 312, giving rows of 208 and 104
    // px.
    grid.templateRows = { Track (Fr (2)), Track (Fr (1)), Track (juce::Grid::Px (80)) };
    // Each delay panel spans two columns and the footer spans all five, so every row names five
    // cells.
    grid.templateAreas = { "delay1 delay1 master delay2 delay2",
                           "env1 env2 randomizer lfo1 lfo2",
                           "footer footer footer footer footer" };
    grid.items = {
        juce::GridItem (delay1).withArea ("delay1"),
        juce::GridItem (master).withArea ("master"),
        juce::GridItem (delay2).withArea ("delay2"),
        juce::GridItem (env1).withArea ("env1"),
        juce::GridItem (env2).withArea ("env2"),
        juce::GridItem (randomizer).withArea ("randomizer"),
        juce::GridItem (lfo1).withArea ("lfo1"),
        juce::GridItem (lfo2).withArea ("lfo2"),
        juce::GridItem (footer).withArea ("footer"),
    };

    // jmax keeps the layout area from going negative when the component is smaller than its
    // border.
    grid.performLayout ({ frameWidth, frameWidth,
                          juce::jmax (0, getWidth() - 2 * frameWidth),
                          juce::jmax (0, getHeight() - 2 * frameWidth) });
}

void MainComponent::timerCallback()
{
    delay1.refresh();
    delay2.refresh();
    master.refresh();
    env1.refresh();
    env2.refresh();
    lfo1.refresh();
    lfo2.refresh();
}
} // namespace qlon
