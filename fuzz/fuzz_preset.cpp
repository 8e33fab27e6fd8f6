// Writes each input to a preset file and loads it through the preset library, as the
// preset bar does with a file a user picked, then checks what the plug-in did with it.
#include "support/InputVerdict.h"
#include "support/ProcessorUnderFuzz.h"

#include "presets/PresetLibrary.h"

using namespace qlon;

namespace
{
struct PresetUnderFuzz
{
    ProcessorUnderFuzz fuzzed;
    PresetLibrary library = fuzzed.processor().openPresetLibrary (juce::File());
    juce::TemporaryFile folder;
    juce::File file;

    PresetUnderFuzz()
    {
        folder.getFile().createDirectory();
        file = folder.getFile().getChildFile ("Fuzzed.fvxp");
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static PresetUnderFuzz preset;
    auto& fuzzed = preset.fuzzed;
    auto& processor = fuzzed.processor();

    ProcessorUnderFuzz::require (preset.file.replaceWithData (data, size), "the preset file can be written");
    processor.currentPresetName = "Before";

    const auto before = fuzzed.values();
    preset.library.loadPreset (preset.file);

    // The name tells whether the preset was loaded.
    const auto verdict = InputVerdict::forText (reinterpret_cast<const char*> (data), size);
    const auto loaded = processor.currentPresetName != "Before";

    if (! loaded)
        fuzzed.requireValues (before, "a refused preset leaves every parameter as it was");

    if (loaded)
    {
        ProcessorUnderFuzz::require (verdict.kind != InputVerdict::mustRefuse, "a preset the plug-in must refuse is not loaded");
        ProcessorUnderFuzz::require (processor.currentPresetName == "Fuzzed", "a loaded preset is named after its file");
    }

    if (loaded && verdict.kind == InputVerdict::mayApply)
        fuzzed.requireValues (fuzzed.valuesAfterApplying (*verdict.document, before),
                              "a loaded preset sets what it holds and nothing else");

    fuzzed.requireLegalValues();
    fuzzed.requireSaveLoadsBack();
    return 0;
}
