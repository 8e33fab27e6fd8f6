/*
 * Tests the editor's panels on a fresh processor with an open editor, finding controls by their
 * accessibility titles. The tests check that each parameter has exactly one control and that the
 * control is bound to it, that the second delay, envelope and LFO panels use their own parameters
 * and titles, that double-click resets, and that value read-outs appear while a knob is dragged.
 * Others check the envelope layout, the LFO rate knob that sync selects, and that host automation
 * repaints a choice icon. Timed waits allow one refresh period plus `lateness`, 150 ms in all.
 */
#include "GuiTestSupport.h"

#include "Parameters.h"
#include "gui/DelayComponent.h"
#include "gui/EnvelopeComponent.h"
#include "gui/LFOComponent.h"
#include "gui/ValueDisplayLabel.h"

using namespace qlon;
using namespace qlon::gui;

using namespace guitest;

namespace
{
// The refresh period the timed checks assume for the editor.
constexpr int refreshPeriodMs = 60;
// A loaded machine may deliver a timer late; a refresh that is missing never comes.
constexpr int lateness = 90;

juce::String parameterName (juce::AudioProcessorValueTreeState& state, int index)
{
    // The parameter's name, at most 64 characters, which is also its control's title.
    return state.getParameter (parameterIdFor (index))->getName (64);
}

// Every control of the editor that accessibility tools announce under this title.
std::vector<juce::Component*> controlsTitled (juce::Component& root, const juce::String& title)
{
    std::vector<juce::Component*> found;
    for (auto* slider : findAll<juce::Slider> (root))
        if (slider->getTitle() == title)
            found.push_back (slider);
    for (auto* button : findAll<juce::Button> (root))
        if (button->getTitle() == title)
            found.push_back (button);
    return found;
}

// The read-out centred over the knob (to within the pixel that rounding may cost).
qlon::gui::ValueDisplayLabel* valueLabelOver (juce::Slider& knob)
{
    // The first value label among the knob's siblings whose centre is within 1 pixel of the knob's
    // centre, or null if there is none.
    for (auto* label : findAll<qlon::gui::ValueDisplayLabel> (*knob.getParentComponent()))
        if (label->getBounds().getCentre().getDistanceFrom (knob.getBounds().getCentre()) <= 1)
            return label;
    return nullptr;
}

// Counts how often the area it covers is painted on screen.
struct PaintCounter : juce::Component
{
    // Lets clicks pass through so it never takes input away from the control beneath it.
    PaintCounter() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { ++paints; }
    std::atomic<int> paints { 0 };
};
} // namespace

class EditorPanels : public FreshProcessorTest
{
protected:
    juce::AudioProcessorValueTreeState& state() { return processor->parameters; }
    // Built after the base class has made the processor.
    OpenEditor editor { *processor };
};

TEST_F (EditorPanels, everyParameterHasOneControlNamedAfterItAndBoundToIt)
{
    for (int index = 0; index < numParameters; ++index)
    {
        const auto id = parameterIdFor (index);
        const auto name = parameterName (state(), index);
        SCOPED_TRACE (name);

        const auto controls = controlsTitled (editor.content(), name);
        ASSERT_EQ (controls.size(), 1u);

        auto* parameter = state().getParameter (id);
        // 0.7 normalised is compared in real units, with a tolerance of 1e-3 of the magnitude and
        // never less than 1e-3; an expected 500 allows 0.5. A button must then read as on.
        parameter->setValueNotifyingHost (0.7f);
        const auto expected = parameter->convertFrom0to1 (0.7f);

        if (auto* slider = dynamic_cast<juce::Slider*> (controls.front()))
            EXPECT_NEAR (slider->getValue(), expected, 1e-3 * std::max (1.0f, std::abs (expected)));
        else
            EXPECT_TRUE (dynamic_cast<juce::Button*> (controls.front())->getToggleState());
    }
}

TEST_F (EditorPanels, secondPanelsUseTheSecondParametersAndTitles)
{
    auto& content = editor.content();
    // `at (1)` throws if there are fewer than two panels of the kind.
    auto* delay2 = findAll<DelayComponent> (content).at (1);
    auto* envelope2 = findAll<EnvelopeComponent> (content).at (1);
    auto* lfo2 = findAll<LFOComponent> (content).at (1);

    const std::pair<juce::Component*, juce::String> panels[] = {
        { delay2, "Delay2 " }, { envelope2, "Envelope2 " }, { lfo2, "LFO2 " } };
    for (const auto& [panel, prefix] : panels)
        for (auto* slider : findAll<juce::Slider> (*panel))
            EXPECT_TRUE (slider->getTitle().startsWith (prefix)) << slider->getTitle();

    EXPECT_NE (findByTitle<juce::Button> (*lfo2, "LFO2 Sync"), nullptr);

    // The title is each panel's first label.
    EXPECT_EQ (findAll<juce::Label> (*delay2).front()->getText(), "DELAY 2");
    EXPECT_EQ (findAll<juce::Label> (*envelope2).front()->getText(), "ENVELOPE 2");
    EXPECT_EQ (findAll<juce::Label> (*lfo2).front()->getText(), "LFO 2");
}

TEST_F (EditorPanels, randomizerButtonsAreNamedForAccessibility)
{
    for (const auto* title : { "Randomize Delay 1", "Randomize Delay 2", "Randomize Modulation", "Randomize All" })
        EXPECT_NE (findByTitle<juce::DrawableButton> (editor.content(), title), nullptr) << title;
}

TEST_F (EditorPanels, doubleClickReturnsEveryKnobAndSelectorToItsDefault)
{
    for (int index = 0; index < numParameters; ++index)
    {
        auto* slider = findByTitle<juce::Slider> (editor.content(), parameterName (state(), index));
        if (slider == nullptr)
            continue; // the sync switches are buttons

        SCOPED_TRACE (slider->getTitle());
        auto* parameter = state().getParameter (parameterIdFor (index));
        parameter->setValueNotifyingHost (0.9f);
        // Makes sure the double-click has a change to undo.
        ASSERT_NE (parameter->getValue(), parameter->getDefaultValue());

        doubleClick (*slider);
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue());
    }
}

TEST_F (EditorPanels, valueLabelsShowTheValueOnlyWhileTheirKnobIsDragged)
{
    setAsHost (state(), "delay2_time", 500.75f); // snaps to 501
    // Sync on makes "LFO2 Synced Rate" the knob that is shown.
    setAsHost (state(), "lfo2_sync", 1.0f);

    const std::pair<const char*, const char*> cases[] = {
        { "Delay1 Time", "120 Ms" },
        { "Delay2 Time", "501 Ms" },
        { "Delay1 Amp", "-3.000 dB" },
        { "Master Amp", "-3.000 dB" },
        { "Envelope1 Sensitivity", "0.00 dB" },
        { "Envelope2 Attack", "10 Ms" },
        { "Envelope1 Release", "60 Ms" },
        { "LFO1 Rate", "1.000 Hz" },
        { "LFO2 Synced Rate", "1 BAR" },
    };

    for (const auto& [title, expectedText] : cases)
    {
        SCOPED_TRACE (title);
        auto* knob = findByTitle<juce::Slider> (editor.content(), title);
        ASSERT_NE (knob, nullptr);
        const auto labels = findAll<qlon::gui::ValueDisplayLabel> (*knob->getParentComponent());
        for (auto* label : labels)
            EXPECT_FALSE (label->isVisible());

        // Pressing must show exactly one label, centred over the knob, and its text must appear
        // within one refresh.
        pressMouse (*knob);
        std::vector<qlon::gui::ValueDisplayLabel*> shown;
        std::copy_if (labels.begin(), labels.end(), std::back_inserter (shown), [] (auto* l) { return l->isVisible(); });
        ASSERT_EQ (shown.size(), 1u);
        auto* label = shown.front();
        EXPECT_LE (label->getBounds().getCentre().getDistanceFrom (knob->getBounds().getCentre()), 1);
        EXPECT_GE (runMessageLoopUntil ([&] { return label->getText().isNotEmpty(); }, refreshPeriodMs + lateness), 0);
        EXPECT_EQ (label->getText(), expectedText);

        // Releasing the mouse hides the label again.
        releaseMouse (*knob);
        EXPECT_FALSE (label->isVisible());
    }
}

TEST_F (EditorPanels, envelopeValueLabelsOverhangTheirKnobsEvenly)
{
    auto& envelope = *findFirst<EnvelopeComponent> (editor.content());
    // 104 pixels is the 20, 63 and 21 pixel rows together.
    EXPECT_EQ (envelope.getHeight(), 104);

    for (auto* knob : findAll<juce::Slider> (envelope))
    {
        SCOPED_TRACE (knob->getTitle());
        // Rows of 20, 63 and 21 pixels: the 40 pixel knob is centred in the middle one
        // (the framework rounds fractional cell edges outwards, by up to a pixel).
        EXPECT_NEAR (knob->getWidth(), 40, 1);
        EXPECT_NEAR (knob->getHeight(), 40, 1);
        // 20 + 63 / 2 gives a centre at 51.5.
        EXPECT_NEAR (knob->getBounds().toFloat().getCentreY(), 20 + 63 / 2.0f, 1.0f);

        auto* label = valueLabelOver (*knob);
        ASSERT_NE (label, nullptr);
        // A 50 pixel label over a 40 pixel knob overhangs by 5 pixels on each side.
        EXPECT_EQ (label->getWidth(), 50);
        EXPECT_EQ (label->getHeight(), 18);
        EXPECT_NEAR (knob->getX() - label->getX(), 5, 1);
        EXPECT_NEAR (label->getRight() - knob->getRight(), 5, 1);
    }
}

TEST_F (EditorPanels, lfoPanelShowsTheRateKnobThatSyncSelectsInOnePlace)
{
    auto& content = editor.content();
    auto* rate = findByTitle<juce::Slider> (content, "LFO1 Rate");
    auto* syncedRate = findByTitle<juce::Slider> (content, "LFO1 Synced Rate");
    auto* sync = findByTitle<juce::Button> (content, "LFO1 Sync");
    ASSERT_TRUE (rate != nullptr && syncedRate != nullptr && sync != nullptr);

    EXPECT_TRUE (rate->isVisible());
    EXPECT_FALSE (syncedRate->isVisible());
    // Both knobs share one place, so the swap does not move anything.
    EXPECT_EQ (rate->getBounds(), syncedRate->getBounds());

    // A change from the host thread must reach the controls through the editor's refresh.
    setFromHostThread (state(), "lfo1_sync", 1.0f);
    const auto swapped = runMessageLoopUntil ([&] { return syncedRate->isVisible() && ! rate->isVisible(); },
                                              refreshPeriodMs + lateness);
    EXPECT_GE (swapped, 0) << "host automation of sync did not swap the knobs";

    sync->triggerClick();
    EXPECT_GE (runMessageLoopUntil ([&] { return rate->isVisible() && ! syncedRate->isVisible(); },
                                    refreshPeriodMs + lateness),
               0)
        << "clicking sync did not swap back";
    // The click turns sync off again.
    EXPECT_EQ (realValue (state(), "lfo1_sync"), 0.0f);
    EXPECT_EQ (rate->getBounds(), syncedRate->getBounds());
}

TEST_F (EditorPanels, hostAutomationOfAChoiceRedrawsItsIconWithinOneRefresh)
{
    GUITEST_REQUIRE_DISPLAY();
    // Shown in a real window so repaints actually happen, with time allowed to settle.
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    runMessageLoopFor (100);

    const std::pair<const char*, const char*> cases[] = {
        { "delay1_feed_mod_src", "Delay1 Feed Mod Source" },
        { "mix_mode", "Mix Mode" },
    };

    for (const auto& [id, title] : cases)
    {
        SCOPED_TRACE (title);
        auto* selector = findByTitle<juce::Slider> (editor.content(), title);
        ASSERT_NE (selector, nullptr);
        auto& panel = *selector->getParentComponent();
        const auto area = selector->getBounds();
        const auto before = panel.createComponentSnapshot (area);

        PaintCounter counter;
        panel.addAndMakeVisible (counter);
        // Placed on top of the selector, so any repaint of that area also paints the counter.
        counter.setBounds (area);
        runMessageLoopFor (2 * refreshPeriodMs);
        // Two refresh periods pass first so that earlier repaints are not counted.
        counter.paints = 0;

        // Moves the choice to the end of its range, its last option.
        setFromHostThread (state(), id, state().getParameter (id)->getNormalisableRange().end);
        EXPECT_GE (runMessageLoopUntil ([&] { return counter.paints > 0; }, refreshPeriodMs + lateness), 0)
            << "the icon's area was not repainted";
        panel.removeChildComponent (&counter);

        const auto after = panel.createComponentSnapshot (area);
        bool changed = false;
        // Stops at the first pixel that differs.
        for (int y = 0; y < area.getHeight() && ! changed; ++y)
            for (int x = 0; x < area.getWidth() && ! changed; ++x)
                changed = before.getPixelAt (x, y) != after.getPixelAt (x, y);
        EXPECT_TRUE (changed) << "the drawn icon is the old one";
    }
}
