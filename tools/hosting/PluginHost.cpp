#include "PluginHost.h"

#include <gtest/gtest.h>

PluginHost::PluginHost()
{
    // An LV2 host finds bundles by searching folders, then names a plug-in by its URI.
    lv2.searchPathsForPlugins (juce::FileSearchPath (lv2Bundle().getParentDirectory().getFullPathName()), true, false);
}

juce::File PluginHost::vst3Bundle() { return juce::File (FERROVEX_VST3_PATH); }
juce::File PluginHost::lv2Bundle() { return juce::File (FERROVEX_LV2_PATH); }

juce::PluginDescription PluginHost::describeVst3()
{
    return describe (vst3, vst3Bundle().getFullPathName());
}

juce::PluginDescription PluginHost::describeLv2()
{
    return describe (lv2, lv2Uri);
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::loadVst3 (double sampleRate, int blockSize)
{
    return instantiate (vst3, describeVst3(), sampleRate, blockSize);
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::loadLv2 (double sampleRate, int blockSize)
{
    return instantiate (lv2, describeLv2(), sampleRate, blockSize);
}

juce::uint32 PluginHost::vst3ParameterNumber (const juce::String& identifier)
{
    juce::uint32 hash = 0;

    for (auto character = identifier.getCharPointer(); ! character.isEmpty();)
        hash = hash * 31 + (juce::uint32) character.getAndAdvance();

    return hash & 0x7fffffff;
}

juce::AudioProcessorParameter* PluginHost::findVst3Parameter (const juce::AudioPluginInstance& plugin,
                                                              const juce::String& identifier)
{
    const auto number = juce::String (vst3ParameterNumber (identifier));

    for (int index = 0; index < plugin.getParameters().size(); ++index)
        if (auto* parameter = plugin.getHostedParameter (index); parameter->getParameterID() == number)
            return parameter;

    return nullptr;
}

bool PluginHost::setVst3Parameters (const juce::AudioPluginInstance& plugin, const std::vector<Setting>& settings)
{
    for (const auto& setting : settings)
    {
        auto* parameter = findVst3Parameter (plugin, setting.id);

        if (parameter == nullptr)
        {
            ADD_FAILURE() << "the plug-in has no parameter " << setting.id;
            return false;
        }

        parameter->setValueNotifyingHost (setting.normalised);
    }

    return true;
}

juce::PluginDescription PluginHost::describe (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, fileOrIdentifier);

    if (found.size() != 1)
    {
        ADD_FAILURE() << format.getName() << " finds " << found.size() << " plug-ins in " << fileOrIdentifier;
        return {};
    }

    return *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::instantiate (juce::AudioPluginFormat& format,
                                                                    const juce::PluginDescription& description,
                                                                    double sampleRate,
                                                                    int blockSize)
{
    juce::String error;
    auto plugin = format.createInstanceFromDescription (description, sampleRate, blockSize, error);

    if (plugin == nullptr)
    {
        ADD_FAILURE() << "cannot create " << description.name << " (" << format.getName() << "): " << error;
        return plugin;
    }

    // A DAW connects every bus a plug-in offers; LV2 audio ports marked as optional
    // would otherwise stay unconnected.
    plugin->enableAllBuses();
    return plugin;
}
