// Draws the plug-in's editor into a PNG file, without a host and without a display:
//     render-editor [--width 800] [--preset file.fvxp] --out editor.png
// The height is half the width, as in the editor window. Without a preset every
// parameter is at its default.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

#include "FerrovexAudioProcessor.h"
#include "presets/PresetLibrary.h"

using namespace qlon;

namespace
{
struct Options
{
    int width = 800;
    juce::File preset;
    juce::File output;
};

bool parseOptions (const juce::StringArray& arguments, Options& options)
{
    for (int i = 1; i + 1 < arguments.size(); i += 2)
    {
        if (arguments[i] == "--width")
            options.width = arguments[i + 1].getIntValue();
        else if (arguments[i] == "--preset")
            options.preset = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[i + 1]);
        else if (arguments[i] == "--out")
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[i + 1]);
        else
            return false;
    }

    return arguments.size() % 2 == 1 && options.width >= 200 && options.output != juce::File();
}

// The editor reads and writes the window size in the user's preferences, and the
// processor makes the preset folder: both go to a throw-away home instead.
juce::File useTemporaryHome()
{
    auto home = juce::File::createTempFile ("render-editor-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    return home;
}

// An invalid image when the preset cannot be loaded.
juce::Image renderEditor (const Options& options)
{
    // On the heap, as a host creates it.
    const auto processorOwner = std::make_unique<FerrovexAudioProcessor>();
    auto& processor = *processorOwner;
    // The picture is the same on every machine, whatever factory presets are installed.
    processor.factoryPresetsFolder = juce::File();
    if (options.preset != juce::File() && ! processor.openPresetLibrary (processor.factoryPresetsFolder).loadPreset (options.preset))
        return {};

    const auto width = options.width;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setSize (width, width / 2);

    auto image = editor->createComponentSnapshot (editor->getLocalBounds());

    processor.editorBeingDeleted (editor.get());
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char* argv[])
{
    Options options;
    if (! parseOptions (juce::StringArray (argv, argc), options))
    {
        std::cerr << "usage: render-editor [--width pixels, at least 200] [--preset file.fvxp] --out file.png\n";
        return 2;
    }

    const auto home = useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI juceGui;
    const auto image = renderEditor (options);
    home.deleteRecursively();

    if (! image.isValid())
    {
        std::cerr << "render-editor: " << options.preset.getFullPathName() << " is not a Ferrovex preset\n";
        return 1;
    }

    if (! writePng (image, options.output))
    {
        std::cerr << "render-editor: cannot write " << options.output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
