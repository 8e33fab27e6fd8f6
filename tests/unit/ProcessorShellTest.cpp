/*
 * Checks the processor's fixed answers to a host: its name, tail and MIDI flags, a single program
 * whose index and name ignore changes, 35 non-null raw parameter values starting at the Init
 * preset, the preset folder it creates under the user's application data, and one stereo bus each
 * way. Each test builds its own processor; the preset folder on disk is the only state the tests
 * share.
 */
#include <gtest/gtest.h>

#include "FerrovexAudioProcessor.h"

using namespace qlon;

TEST (ProcessorShell, answersTheHostsFixedQuestions)
{
    FerrovexAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Ferrovex");
    EXPECT_GT (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");

    // Index 3 is past the only program, and the rename targets program 0; neither call may change
    // what the host reads back below.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
}

TEST (ProcessorShell, startsWithRawValuePointersAndTheInitPreset)
{
    FerrovexAudioProcessor processor;

    // One raw value per parameter; the loop checks that every pointer was found.
    ASSERT_EQ (processor.parameterValues.size(), 35u);
    for (auto* value : processor.parameterValues)
        EXPECT_NE (value, nullptr);

    // 120 for the delay time and -3 for the master level are the Init preset's values, read
    // straight from the raw atomics.
    EXPECT_FLOAT_EQ (processor.parameterValues[delay1_time]->load(), 120.0f);
    EXPECT_NEAR (processor.parameterValues[master_amp]->load(), -3.0f, 1.0e-5f);
    EXPECT_EQ (processor.currentPresetName, "Init");
    EXPECT_EQ (PresetLibrary::presetFileWildcard(), "*.fvxp");
    EXPECT_EQ (processor.editorWidthKey, "width");
    EXPECT_EQ (processor.editorHeightKey, "height");
}

TEST (ProcessorShell, createsThePresetFolderUnderTheUsersApplicationData)
{
    FerrovexAudioProcessor processor;

    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Quillon/Presets/Ferrovex");
    EXPECT_EQ (processor.presetsFolder, expected);
    EXPECT_TRUE (expected.isDirectory());
    EXPECT_TRUE (expected.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}

TEST (ProcessorShell, keepsInitWhenPresetsAlreadyExist)
{
    // A preset already on disk in the default folder must not make the constructor leave the Init
    // preset.
    FerrovexAudioProcessor::defaultPresetsFolder().createDirectory();
    FerrovexAudioProcessor::defaultPresetsFolder().getChildFile ("Alpha.fvxp").replaceWithText ("<Ferrovex_State/>");

    FerrovexAudioProcessor processor;
    EXPECT_EQ (processor.currentPresetName, "Init");
}

TEST (ProcessorShell, hasOneStereoBusEachWayThatTheWrapperActivates)
{
    FerrovexAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    // The wrappers refuse every arrangement but 2 in / 2 out; the host-level tests show it.
    processor.setPlayConfigDetails (2, 2, 44100.0, 1024);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}
