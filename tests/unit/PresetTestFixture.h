#pragma once

#include <gtest/gtest.h>

#include "FerrovexAudioProcessor.h"
#include "ParameterSetting.h"

using namespace qlon;

// A processor whose preset library is a fresh temporary folder, never the user's, and
// which has no factory presets to copy into it, whatever is installed on the machine.
// (HOME itself is a temporary folder for the whole test binary.)
class PresetTestFixture : public ::testing::Test
{
protected:
    PresetTestFixture()
    {
        folder.createDirectory();
        processor.presetsFolder = folder;
        processor.factoryPresetsFolder = juce::File();
    }

    ~PresetTestFixture() override { folder.deleteRecursively(); }

    juce::File writeFile (const juce::String& fileName, const juce::String& content)
    {
        const auto file = folder.getChildFile (fileName);
        file.replaceWithText (content, false, false, nullptr);
        return file;
    }

    juce::File writeBytes (const juce::String& fileName, const void* data, size_t size)
    {
        const auto file = folder.getChildFile (fileName);
        file.replaceWithData (data, size);
        return file;
    }

    // A preset of the given name that sets only the delay time of line 1, so which
    // preset was loaded can be read off that one value.
    juce::File writePreset (const juce::String& name, float delay1TimeMs)
    {
        return writeFile (name + ".fvxp",
                          "<Ferrovex_State><PARAM id=\"delay1_time\" value=\"" + juce::String (delay1TimeMs)
                              + "\"/></Ferrovex_State>");
    }

    void set (int index, float realValue)
    {
        setParameterAsHost (processor.parameters, (ParameterIndex) index, realValue);
    }

    float value (int index) const { return processor.parameterValues[(size_t) index]->load(); }

    std::vector<float> allValues() const
    {
        std::vector<float> values;
        for (int index = 0; index < numParameters; ++index)
            values.push_back (value (index));
        return values;
    }

    std::vector<float> defaultValues() const
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter)
                                  ->convertFrom0to1 (parameter->getDefaultValue()));
        return values;
    }

    // Moves every parameter away from its default, so "unchanged" is not confused
    // with "reset to the default".
    void moveEveryParameter()
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 0.8f : 0.2f);
    }

    juce::File folder { juce::File::createTempFile ("ferrovex-presets") };
    FerrovexAudioProcessor processor;
};
