#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Every test binary runs with the framework's message manager and with HOME pointing
// at a fresh temporary folder, so that the plug-in's preferences file and preset
// folder (both under HOME) are never the user's real ones.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = juce::File::createTempFile ("ferrovex-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        juceInitialiser.reset();
        home.deleteRecursively();
    }

    static juce::File temporaryHome() { return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})); }

private:
    juce::File home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
};

// Registers the environment once per test binary; include this header from one
// source file of the binary (tests/unit/TestMain.cpp, tests/host/TestMain.cpp).
#define FERROVEX_REGISTER_JUCE_ENVIRONMENT \
    [[maybe_unused]] static auto* const ferrovexJuceEnvironment = \
        ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
