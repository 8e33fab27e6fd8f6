#include "PresetTestFixture.h"

#include "presets/PresetLibrary.h"

#include <map>

using namespace qlon;

// States saved by an earlier build, one after loading each factory preset and a few of
// extreme and odd values, beside the value of every parameter that build read back from
// them. A change that renames, reorders or re-ranges a parameter, or reads states or
// presets differently, shows here as a value that no longer matches.
namespace
{
const juce::File savedStatesFolder (FERROVEX_SAVED_STATES);

using RecordedValues = std::map<juce::String, std::map<juce::String, float>>;

int parameterIndexOf (const juce::String& id)
{
    for (int index = 0; index < numParameters; ++index)
        if (parameterIdFor (index) == id)
            return index;

    return -1;
}

// values.tsv: one line per state and parameter, "state<TAB>identifier<TAB>value".
RecordedValues readRecordedValues()
{
    RecordedValues recorded;
    juce::StringArray lines;
    lines.addLines (savedStatesFolder.getChildFile ("values.tsv").loadFileAsString());

    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", {});
        if (fields.size() == 3)
            recorded[fields[0]][fields[1]] = fields[2].getFloatValue();
    }

    return recorded;
}

// Parameters that came after the states were saved are absent from them, and keep their
// defaults.
void expectRecordedValues (const FerrovexAudioProcessor& processor, const std::map<juce::String, float>& expected)
{
    for (const auto& [id, value] : expected)
        EXPECT_GE (parameterIndexOf (id), 0) << id << " is no longer a parameter";

    for (int index = 0; index < numParameters; ++index)
    {
        const auto& row = parameterInfo (index);
        const auto recorded = expected.find (row.id);
        EXPECT_EQ (processor.parameterValues[(size_t) index]->load(),
                   recorded != expected.end() ? recorded->second : row.defaultValue)
            << row.id;
    }
}

class SavedStatesTest : public PresetTestFixture
{
protected:
    const RecordedValues recorded = readRecordedValues();
};
} // namespace

TEST_F (SavedStatesTest, everySavedStateLoadsToTheValuesRecordedWhenItWasSaved)
{
    // Twelve factory presets and three states of our own.
    ASSERT_EQ (recorded.size(), 15u);

    for (const auto& [name, values] : recorded)
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock block;
        ASSERT_TRUE (savedStatesFolder.getChildFile (name + ".state").loadFileAsData (block));

        FerrovexAudioProcessor loaded;
        loaded.setStateInformation (block.getData(), (int) block.getSize());
        expectRecordedValues (loaded, values);
    }
}

TEST_F (SavedStatesTest, everyFactoryPresetLoadsToTheValuesRecordedForIt)
{
    auto library = processor.openPresetLibrary (juce::File());
    int presets = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (FERROVEX_FACTORY_PRESETS), false, "*.fvxp"))
    {
        const auto name = "preset " + entry.getFile().getFileNameWithoutExtension();
        SCOPED_TRACE (name);
        ASSERT_EQ (recorded.count (name), 1u);

        library.resetToDefaults();
        ASSERT_TRUE (library.loadPreset (entry.getFile()));
        expectRecordedValues (processor, recorded.at (name));
        ++presets;
    }

    EXPECT_EQ (presets, 12);
}
