#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <thread>

#include "FerrovexAudioProcessor.h"
#include "FerrovexAudioProcessorEditor.h"
#include "MainComponent.h"
#include "MessageLoop.h"
#include "ParameterSetting.h"

using namespace qlon;
using namespace qlon::gui;

namespace guitest
{
// How many pixels of the image have exactly this colour.
inline int countPixels (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;
    return count;
}

// Every descendant of root of type T, depth first, in child order.
template <typename T>
void collect (juce::Component& root, std::vector<T*>& found)
{
    for (auto* child : root.getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child))
            found.push_back (match);
        collect (*child, found);
    }
}

template <typename T>
std::vector<T*> findAll (juce::Component& root)
{
    std::vector<T*> found;
    collect (root, found);
    return found;
}

template <typename T>
T* findFirst (juce::Component& root)
{
    const auto all = findAll<T> (root);
    return all.empty() ? nullptr : all.front();
}

// The control that accessibility tools announce under this title.
template <typename T>
T* findByTitle (juce::Component& root, const juce::String& title)
{
    for (auto* candidate : findAll<T> (root))
        if (candidate->getTitle() == title)
            return candidate;
    return nullptr;
}

template <typename T>
T* findByName (juce::Component& root, const juce::String& name)
{
    for (auto* candidate : findAll<T> (root))
        if (candidate->getName() == name)
            return candidate;
    return nullptr;
}

// Mouse events as the framework would deliver them to the component itself.
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                    juce::Point<float> downPosition, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f,
                             0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, downPosition, now, clicks,
                             position != downPosition);
}

inline void pressMouse (juce::Component& target)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    target.mouseDown (mouseEvent (target, centre, centre));
}

inline void dragMouse (juce::Component& target, juce::Point<float> offset)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    target.mouseDrag (mouseEvent (target, centre + offset, centre));
}

inline void releaseMouse (juce::Component& target, juce::Point<float> offset = {})
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    target.mouseUp (mouseEvent (target, centre + offset, centre));
}

inline void doubleClick (juce::Component& target)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    target.mouseDoubleClick (mouseEvent (target, centre, centre, 2));
}

// Sets a parameter the way host automation does, on the calling thread.
inline void setAsHost (juce::AudioProcessorValueTreeState& state, const juce::String& id, float realValue)
{
    setParameterAsHost (state, id, realValue);
}

// Sets a parameter from a thread of its own, as a host's automation thread does.
inline void setFromHostThread (juce::AudioProcessorValueTreeState& state, const juce::String& id, float realValue)
{
    std::thread host ([&] { setAsHost (state, id, realValue); });
    host.join();
}

inline float realValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return state.getRawParameterValue (id)->load();
}

inline juce::File preferencesFile() { return FerrovexAudioProcessor::preferencesOptions().getDefaultFile(); }

// Writes the preferences file as if an earlier session had left it so.
inline void storePreferences (const juce::String& width, const juce::String& height)
{
    juce::PropertiesFile preferences (FerrovexAudioProcessor::preferencesOptions());
    preferences.setValue ("width", width);
    preferences.setValue ("height", height);
    preferences.saveIfNeeded();
}

// The editor as a host holds it: created through the processor, optionally in a window
// of its own, and closed with the processor told first. Its preset bar copies no factory
// presets, whatever is installed on the machine.
class OpenEditor
{
public:
    explicit OpenEditor (FerrovexAudioProcessor& processorToEdit, bool inWindow = false)
        : processor (withoutFactoryPresets (processorToEdit)),
          editor (dynamic_cast<FerrovexAudioProcessorEditor*> (processor.createEditorIfNeeded()))
    {
        if (inWindow)
        {
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
        }
    }

    ~OpenEditor() { close(); }

    void close()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    FerrovexAudioProcessorEditor& operator*() const { return *editor; }
    FerrovexAudioProcessorEditor* operator->() const { return editor.get(); }

    MainComponent& content() const { return *findFirst<MainComponent> (*editor); }

private:
    static FerrovexAudioProcessor& withoutFactoryPresets (FerrovexAudioProcessor& processorToEdit)
    {
        processorToEdit.factoryPresetsFolder = juce::File();
        return processorToEdit;
    }

    FerrovexAudioProcessor& processor;
    std::unique_ptr<FerrovexAudioProcessorEditor> editor;
};

// A fresh processor that finds no preferences file, as on first use.
class FreshProcessorTest : public ::testing::Test
{
protected:
    ~FreshProcessorTest() override { preferencesFile().deleteFile(); }

    // Before the processor, which reads the file when it is created.
    const bool noPreferences = preferencesFile().deleteFile();
    std::unique_ptr<FerrovexAudioProcessor> processor = std::make_unique<FerrovexAudioProcessor>();
};
} // namespace guitest
