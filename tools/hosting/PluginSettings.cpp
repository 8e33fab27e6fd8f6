#include "PluginSettings.h"

#include "ParameterUnits.h"
#include "PluginHost.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::AudioProcessorParameter* byNameOrIdentifier (const juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024).equalsIgnoreCase (name))
            return parameter;

    return PluginHost::findParameter (plugin, name);
}
} // namespace

PluginSettings::PluginSettings (const std::vector<juce::AudioPluginInstance*>& instancesToSet)
    : instances (instancesToSet)
{
}

juce::Result PluginSettings::applyPreset (const juce::File& presetFile)
{
    if (! presetFile.existsAsFile())
        return juce::Result::fail ("cannot read the preset " + presetFile.getFullPathName() + ": no such file");

    const auto preset = juce::XmlDocument::parse (presetFile);

    if (preset == nullptr || ! preset->getTagName().equalsIgnoreCase ("Ferrovex_State"))
        return juce::Result::fail (presetFile.getFullPathName() + " is not a Ferrovex preset");

    for (const auto* setting : preset->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = setting->getStringAttribute ("id");
        const auto parameters = findInEach ([&id] (const auto& plugin) { return PluginHost::findParameter (plugin, id); });

        if (parameters.front() == nullptr || ! setting->hasAttribute ("value"))
            continue;

        const auto conversion = ParameterUnits::toNormalised (*parameters.front(),
                                                              setting->getStringAttribute ("value"),
                                                              ParameterUnits::OutOfRange::clamp);

        if (conversion.error.isNotEmpty())
            return juce::Result::fail (presetFile.getFileName() + ", " + id + ": " + conversion.error);

        setAll (parameters, conversion.normalised);
    }

    return juce::Result::ok();
}

juce::Result PluginSettings::set (const juce::String& identifier, const juce::String& value)
{
    const auto parameters = findInEach ([&identifier] (const auto& plugin)
                                        { return PluginHost::findParameter (plugin, identifier); });

    if (parameters.front() == nullptr)
        return juce::Result::fail (instances.front()->getName() + " has no parameter with the identifier '" + identifier + "'");

    const auto conversion = ParameterUnits::toNormalised (*parameters.front(), value, ParameterUnits::OutOfRange::reject);

    if (conversion.error.isNotEmpty())
        return juce::Result::fail (identifier + "=" + value + ": " + conversion.error);

    setAll (parameters, conversion.normalised);
    return juce::Result::ok();
}

juce::Result PluginSettings::setNormalised (const juce::String& nameOrIdentifier, const juce::String& value)
{
    const auto parameters = findInEach ([&nameOrIdentifier] (const auto& plugin)
                                        { return byNameOrIdentifier (plugin, nameOrIdentifier); });

    if (parameters.front() == nullptr)
        return juce::Result::fail (instances.front()->getName() + " has no parameter named '" + nameOrIdentifier + "'");

    const auto normalised = value.getFloatValue();

    if (value.isEmpty() || ! value.containsOnly ("0123456789.") || ! (normalised >= 0.0f && normalised <= 1.0f))
        return juce::Result::fail (nameOrIdentifier + "=" + value + ": a normalised value is a number from 0 to 1");

    setAll (parameters, normalised);
    return juce::Result::ok();
}

std::vector<juce::AudioProcessorParameter*> PluginSettings::findInEach (const Finder& finder) const
{
    std::vector<juce::AudioProcessorParameter*> found;

    for (const auto* instance : instances)
        found.push_back (finder (*instance));

    if (std::find (found.begin(), found.end(), nullptr) != found.end())
        return { nullptr };

    return found;
}

void PluginSettings::setAll (const std::vector<juce::AudioProcessorParameter*>& parameters, float normalised)
{
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (normalised);
}
