/*
 * Checks the editor window: its 800 × 400 design size, the grid its nine panels sit on, and
 * corner-drag resizing that keeps the 2 : 1 shape. It also covers the size saved to the
 * preferences file and reused by later editors and processors, the validation of stored sizes, and
 * painting at two sizes. The content component always keeps its 800 × 400 bounds and layout, while
 * the window's width sets a uniform scale transform of width / 800.
 */
#include "GuiTestSupport.h"

#include "gui/ColourPalette.h"

using namespace qlon;
using namespace qlon::gui;

using namespace guitest;

namespace
{
// Reads the content's scale from its affine transform and fails the test if x and y scale differ.
float contentScale (MainComponent& content)
{
    const auto transform = content.getTransform();
    EXPECT_FLOAT_EQ (transform.mat00, transform.mat11) << "the content is scaled unevenly";
    return transform.mat00;
}

// Children in their component order, which the grid test compares position by position with its
// table.
std::vector<juce::Rectangle<int>> panelBounds (MainComponent& content)
{
    std::vector<juce::Rectangle<int>> bounds;
    for (auto* panel : content.getChildren())
        bounds.push_back (panel->getBounds());
    return bounds;
}

} // namespace

class EditorShell : public FreshProcessorTest
{
};

// With no stored size, the window opens at the design size and the content is unscaled.
TEST_F (EditorShell, firstOpeningIsTheDesignSizeAtScaleOne)
{
    OpenEditor editor (*processor);

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 800, 400));
    EXPECT_EQ (editor.content().getBounds(), juce::Rectangle<int> (0, 0, 800, 400));
    EXPECT_FLOAT_EQ (contentScale (editor.content()), 1.0f);
}

TEST_F (EditorShell, panelsSitOnTheGridAtTheDesignSize)
{
    OpenEditor editor (*processor);

    // Columns 3:3:4:3:3 of 788 pixels, rows 2:1 of 312 pixels and 80, all 2 pixels
    // apart inside a 2 pixel frame; the framework rounds outwards to whole pixels.
    const float column = 147.75f, middle = 197.0f, gap = 2.0f;
    // middleX is 2 + 295.5 + 4 = 301.5 and rightX is 301.5 + 197 + 2 = 500.5. The master panel,
    // for example, becomes the integer rectangle at x 301, 198 wide.
    const float left = 2.0f, middleX = left + 2 * column + 2 * gap, rightX = middleX + middle + gap;
    // The footer starts at 2 + 208 + 2 + 104 + 2 = 318; with its 80 pixels and the 2 pixel frame
    // this fills the 400 exactly.
    const float top = 2.0f, lowerY = top + 208.0f + gap, footerY = lowerY + 104.0f + gap;
    const juce::Rectangle<float> expected[] = {
        { left, top, 2 * column + gap, 208 },             // delay 1
        { middleX, top, middle, 208 },                    // master
        { rightX, top, 2 * column + gap, 208 },           // delay 2
        { left, lowerY, column, 104 },                    // envelope 1
        { left + column + gap, lowerY, column, 104 },     // envelope 2
        { middleX, lowerY, middle, 104 },                 // randomizer
        { rightX, lowerY, column, 104 },                  // LFO 1
        { rightX + column + gap, lowerY, column, 104 },   // LFO 2
        { left, footerY, 796, 80 },                       // preset bar
    };

    const auto actual = panelBounds (editor.content());
    // Nine panels are expected, in the order of the table.
    ASSERT_EQ (actual.size(), std::size (expected));
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ (actual[i], expected[i].getSmallestIntegerContainer()) << "panel " << i;
}

TEST_F (EditorShell, cornerDragKeepsTheShapeScalesTheContentAndStopsAtTheMinimum)
{
    GUITEST_REQUIRE_DISPLAY();
    OpenEditor editor (*processor, true);
    const auto layoutBefore = panelBounds (editor.content());
    auto* corner = findFirst<juce::ResizableCornerComponent> (*editor);
    ASSERT_NE (corner, nullptr);

    pressMouse (*corner);
    // The drag adds 200 to the width; the height follows the 2 : 1 shape to 500 rather than taking
    // the 60 pixel vertical move.
    dragMouse (*corner, { 200.0f, 60.0f });
    releaseMouse (*corner, { 200.0f, 60.0f });

    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 500);
    EXPECT_FLOAT_EQ (contentScale (editor.content()), 1.25f);
    EXPECT_EQ (editor.content().getBounds(), juce::Rectangle<int> (0, 0, 800, 400));
    // Resizing only changes the transform; the panels keep their design-size bounds.
    EXPECT_EQ (panelBounds (editor.content()), layoutBefore);

    pressMouse (*corner);
    // This drag would shrink the window to 50 wide, so it stops at the 200 × 100 minimum, a scale
    // of 0.25.
    dragMouse (*corner, { -950.0f, -480.0f });
    releaseMouse (*corner, { -950.0f, -480.0f });

    EXPECT_EQ (editor->getWidth(), 200);
    EXPECT_EQ (editor->getHeight(), 100);
    EXPECT_FLOAT_EQ (contentScale (editor.content()), 0.25f);
}

TEST_F (EditorShell, sizeAtClosingIsTheSizeOfTheNextEditorAndOfALaterProcessor)
{
    {
        OpenEditor first (*processor);
        // The editor closes at the end of this scope, which is when the 1200 × 600 size must reach
        // the preferences file.
        first->setSize (1200, 600);
    }

    juce::PropertiesFile onDisk (FerrovexAudioProcessor::preferencesOptions());
    EXPECT_EQ (onDisk.getIntValue ("width"), 1200);
    EXPECT_EQ (onDisk.getIntValue ("height"), 600);

    {
        OpenEditor reopened (*processor);
        EXPECT_EQ (reopened->getBounds(), juce::Rectangle<int> (0, 0, 1200, 600));
    }

    // A new processor reads the same file, so it too opens at 1200 × 600, a scale of 1200 / 800 =
    // 1.5.
    const auto later = std::make_unique<FerrovexAudioProcessor>();
    OpenEditor laterEditor (*later);
    EXPECT_EQ (laterEditor->getBounds(), juce::Rectangle<int> (0, 0, 1200, 600));
    EXPECT_FLOAT_EQ (contentScale (laterEditor.content()), 1.5f);
}

TEST_F (EditorShell, storedSizeIsAppliedAsStoredUnlessItIsUnusable)
{
    struct Case
    {
        const char* width;
        const char* height; // null: no entry
        int expectedWidth, expectedHeight;
    };

    // Accepted widths run from 200 to 16384 and heights from 100 to 16384; one bad value rejects
    // the pair. A missing height keeps the default 400, and text like "wide" reads as 0. The scale
    // follows the width alone, so 600 × 600 gives 0.75.
    const Case cases[] = {
        // in range: applied as stored, even off the 2 : 1 shape; the width sets the scale
        { "900", "300", 900, 300 },
        { "600", "600", 600, 600 },
        { "200", "100", 200, 100 },
        { "16384", "16384", 16384, 16384 },
        { "1000", nullptr, 1000, 400 },
        // damaged or absurd: the default size instead
        { "0", "400", 800, 400 },
        { "800", "0", 800, 400 },
        { "-1200", "-600", 800, 400 },
        { "wide", "tall", 800, 400 },
        { "", "", 800, 400 },
        { "199", "100", 800, 400 },
        { "800", "99", 800, 400 },
        { "16385", "600", 800, 400 },
        { "1200", "99999999", 800, 400 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + (c.height != nullptr ? c.height : "(none)"));
        // Each case starts with no preferences file, so no entry leaks from the previous case.
        preferencesFile().deleteFile();
        {
            juce::PropertiesFile preferences (FerrovexAudioProcessor::preferencesOptions());
            preferences.setValue ("width", c.width);
            if (c.height != nullptr)
                preferences.setValue ("height", c.height);
            // Saved and closed before the processor is created, so the new processor reads these
            // values.
            preferences.saveIfNeeded();
        }

        const auto restarted = std::make_unique<FerrovexAudioProcessor>();
        OpenEditor editor (*restarted);
        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_EQ (editor->getHeight(), c.expectedHeight);
        EXPECT_FLOAT_EQ (contentScale (editor.content()), (float) c.expectedWidth / 800.0f);
        EXPECT_EQ (editor.content().getBounds(), juce::Rectangle<int> (0, 0, 800, 400));
    }
}

TEST_F (EditorShell, rendersEveryPanelAtTheDesignSizeAndTwiceIt)
{
    const ColourPalette palette;
    for (const auto width : { 800, 1600 })
    {
        SCOPED_TRACE (width);
        OpenEditor editor (*processor);
        editor->setSize (width, width / 2);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());

        EXPECT_EQ (image.getWidth(), width);
        EXPECT_EQ (image.getHeight(), width / 2);

        // Each accent shows in solid areas of icons, pointers or the preset name.
        for (const auto accent : { palette.delayAccent, palette.delayModAccent, palette.masterAccent,
                                   palette.distortionAccent, palette.presetAccent })
            EXPECT_GT (guitest::countPixels (image, accent), 20) << accent.toDisplayString (true);
        // At 800 wide this needs more than 32 000 background pixels of 320 000, and more than 1600
        // black ones for the frame and gaps.
        EXPECT_GT (guitest::countPixels (image, palette.background), width * width / 20) << "panel backgrounds";
        EXPECT_GT (guitest::countPixels (image, juce::Colours::black), 2 * width) << "frame and gaps";
    }
}
