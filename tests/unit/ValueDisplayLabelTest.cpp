/*
 * Tests ValueDisplayLabel, a read-out placed over a knob that shows the parameter's value only
 * while the knob is pressed. KnobWithReadOut builds a small panel with the knob and a hidden label
 * over its centre, feeding the label an atomic value. The tests press, drag and release the knob,
 * then call updateText and check the label's text, its visibility and whether mouse clicks reach
 * the knob.
 */
#include "GuiTestSupport.h"

#include "gui/ValueDisplayLabel.h"

using namespace qlon;
using namespace qlon::gui;

using namespace guitest;
using qlon::gui::ValueDisplayLabel;

namespace
{
// A knob with its read-out over it, as a panel places them.
struct KnobWithReadOut
{
    // label is declared after knob and value, so both exist before the label is built from them.
    KnobWithReadOut (const juce::String& suffix, int decimals, std::function<juce::String (int)> textFunction = {})
        : label (knob, &value, suffix, juce::Colours::lime, decimals, std::move (textFunction))
    {
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setRange (0.0, 100.0);
        panel.setBounds (0, 0, 100, 100);
        panel.setVisible (true);
        panel.addAndMakeVisible (knob);
        // Added hidden, so the label starts invisible until a drag begins.
        panel.addChildComponent (label);
        knob.setBounds (25, 25, 50, 50);
        // The label lies across the knob's centre, so its clicks must pass through to the knob.
        label.setBounds (20, 41, 60, 18);
    }

    juce::Component panel;
    juce::Slider knob;
    std::atomic<float> value { 0.0f };
    ValueDisplayLabel label;
};
} // namespace

TEST (ValueDisplayLabel, formatsTheParameterValueWhileTheKnobIsDragged)
{
    struct Case
    {
        float value;
        const char* suffix;
        int decimals;
        const char* expected;
    };
    // The value is rounded to the given decimals and followed by a space and the suffix; 12.4
    // gives 12 and 12.6 gives 13, and an empty suffix adds no space.
    const Case cases[] = {
        { 12.4f, "Ms", 0, "12 Ms" },
        { 12.6f, "Ms", 0, "13 Ms" },
        { -6.0f, "dB", 3, "-6.000 dB" },
        { 0.0f, "dB", 2, "0.00 dB" },
        { 2.5f, "", 1, "2.5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        KnobWithReadOut knob (c.suffix, c.decimals);
        knob.value = c.value;
        // Pressing the knob shows the label; updateText formats only while it is shown.
        pressMouse (knob.knob);
        knob.label.updateText();
        EXPECT_EQ (knob.label.getText(), c.expected);
    }
}

TEST (ValueDisplayLabel, textFunctionGetsTheTruncatedValueAndNoSuffix)
{
    std::vector<int> passed;
    KnobWithReadOut knob ("Hz", 2, [&passed] (int v) {
        passed.push_back (v);
        return "rate " + juce::String (v);
    });
    // 3.9 reaches the text function as 3, truncated rather than rounded, and its result is used
    // without the suffix.
    knob.value = 3.9f;
    pressMouse (knob.knob);
    knob.label.updateText();

    EXPECT_EQ (passed, std::vector<int> { 3 });
    EXPECT_EQ (knob.label.getText(), "rate 3");
}

TEST (ValueDisplayLabel, isHiddenAndNeverFormatsUntilADragStarts)
{
    int calls = 0;
    KnobWithReadOut knob ("", 2, [&calls] (int) {
        ++calls;
        return juce::String ("x");
    });
    knob.value = 42.0f;

    // While hidden, updateText neither calls the text function nor sets any text.
    knob.label.updateText();
    EXPECT_FALSE (knob.label.isVisible());
    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (knob.label.getText().isEmpty());

    pressMouse (knob.knob);
    EXPECT_TRUE (knob.label.isVisible());
    releaseMouse (knob.knob);
    EXPECT_FALSE (knob.label.isVisible());
    knob.label.updateText();
    EXPECT_EQ (calls, 0);
}

TEST (ValueDisplayLabel, letsClicksThroughToTheKnobWhileShown)
{
    KnobWithReadOut knob ("dB", 2);
    pressMouse (knob.knob);
    ASSERT_TRUE (knob.label.isVisible());

    // The label takes no mouse hits, so the point at its centre belongs to the knob.
    EXPECT_EQ (knob.panel.getComponentAt (knob.label.getBounds().getCentre()), &knob.knob);

    // The drag goes on in the knob as if the read-out were not there.
    dragMouse (knob.knob, { 0.0f, -50.0f });
    // Dragging up 50 pixels raises the value from 0, which proves the drag reached the knob.
    EXPECT_GT (knob.knob.getValue(), 0.0);
    releaseMouse (knob.knob, { 0.0f, -50.0f });
}
