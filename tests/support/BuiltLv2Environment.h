#pragma once

#include <gtest/gtest.h>

#include "PluginHost.h"

// The framework's LV2 hosting reads ~/.lv2 before every other folder, and of two copies
// of a plug-in the first read is used. The tests' HOME, a temporary folder (see
// JuceEnvironment), therefore links the build's Ferrovex LV2 into its .lv2, as a
// per-user install would: the tests, and the renderer they run, load the build's plug-in
// and never a copy installed on the machine. Register it after JuceEnvironment.
class BuiltLv2Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const juce::File userLv2Folder ("~/.lv2");
        ASSERT_TRUE (userLv2Folder.createDirectory());
        ASSERT_TRUE (PluginHost::lv2Bundle().createSymbolicLink (userLv2Folder.getChildFile ("Ferrovex.lv2"), true));
    }
};

#define FERROVEX_REGISTER_BUILT_LV2_ENVIRONMENT \
    [[maybe_unused]] static auto* const ferrovexBuiltLv2Environment = \
        ::testing::AddGlobalTestEnvironment (new BuiltLv2Environment());
