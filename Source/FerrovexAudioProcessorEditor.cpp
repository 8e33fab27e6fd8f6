#include "FerrovexAudioProcessorEditor.h"

namespace qlon
{
namespace
{
constexpr double aspectRatio = 2.0;

// Bounds for a stored size. A damaged or hand-edited preferences file must not open
// a window too small to use or too big for any screen.
constexpr int smallestStoredWidth = FerrovexAudioProcessorEditor::minimumWidth;
constexpr int smallestStoredHeight = 100;
constexpr int largestStoredSide = 16384;

bool isUsableSize (int width, int height)
{
    return width >= smallestStoredWidth && width <= largestStoredSide
        && height >= smallestStoredHeight && height <= largestStoredSide;
}

juce::Point<int> sizeToOpenAt (const FerrovexAudioProcessor& processor)
{
    constexpr int defaultWidth = 800;
    constexpr int defaultHeight = 400;

    if (processor.preferences == nullptr)
        return { defaultWidth, defaultHeight };

    const auto width = processor.preferences->getIntValue (processor.editorWidthKey, defaultWidth);
    const auto height = processor.preferences->getIntValue (processor.editorHeightKey, defaultHeight);

    if (! isUsableSize (width, height))
        return { defaultWidth, defaultHeight };

    return { width, height };
}
} // namespace

FerrovexAudioProcessorEditor::FerrovexAudioProcessorEditor (FerrovexAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p), content (p)
{
    addAndMakeVisible (content);

    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (aspectRatio);
    getConstrainer()->setMinimumWidth (minimumWidth);

    // Applied as stored, not through the constrainer.
    const auto size = sizeToOpenAt (processor);
    setSize (size.x, size.y);
}

FerrovexAudioProcessorEditor::~FerrovexAudioProcessorEditor() { storeSize(); }

void FerrovexAudioProcessorEditor::storeSize()
{
    if (processor.preferences == nullptr)
        return;

    processor.preferences->setValue (processor.editorWidthKey, getWidth());
    processor.preferences->setValue (processor.editorHeightKey, getHeight());
    // So the size reaches the disk as the window closes, not seconds later.
    processor.preferences->saveIfNeeded();
}

// Visible only where the scaled content does not cover the window.
void FerrovexAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void FerrovexAudioProcessorEditor::resized()
{
    content.setBounds (0, 0, MainComponent::designWidth, MainComponent::designHeight);

    // The width alone sets the scale, so the panels are never laid out again.
    const auto scale = (float) getWidth() / (float) MainComponent::designWidth;
    content.setTransform (juce::AffineTransform::scale (scale, scale));
}
} // namespace qlon
