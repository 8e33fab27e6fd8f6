/*
 * Turns a preset file, a value in a parameter's units or a normalised value into the same setting
 * on every hosted instance of one plug-in. Each path finds the parameter in every instance through
 * findInEach, converts or checks the value against the first instance's parameter, and applies it
 * to all of them with setAll. Every public call reads instances.front(), so the list must not be
 * empty.
 */
#include "PluginSettings.h"

#include "ParameterUnits.h"
#include "PluginHost.h"
#include "StateBlock.h"
#include "presets/PresetFile.h"

#include <algorithm>
#include <cmath>

using namespace qlon;

namespace
{
juce::AudioProcessorParameter* byNameOrIdentifier (const juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // A parameter's display name, compared without regard to case, wins over an identifier match.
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
    // The first instance stands for all of them in the check and in the conversion below.
    const auto& plugin = *instances.front();

    if (! PluginHost::isFerrovex (plugin))
        return juce::Result::fail (presetFile.getFileName() + " is a Ferrovex preset, and " + plugin.getName() + " is not Ferrovex");

    const auto preset = PresetFile::read (presetFile);

    // problem carries the preset reader's reason.
    if (preset.state == nullptr)
        return juce::Result::fail ("cannot use the preset " + presetFile.getFullPathName() + ": " + preset.problem);

    // As the plug-in loads a preset: every child that names a parameter and has a value
    // sets it, in order, with the number read and limited as the plug-in reads it.
    int settingsApplied = 0;

    for (const auto* setting : preset.state->getChildIterator())
    {
        const auto id = setting->getStringAttribute ("id");
        // findInEach returns {nullptr} when any instance lacks the parameter, so the first element
        // alone tells whether it was found.
        const auto parameters = findInEach ([&id] (const auto& instance) { return PluginHost::findParameter (instance, id); });

        // A setting that is missing from any instance, or that has no value, is skipped and not
        // counted.
        if (parameters.front() == nullptr || ! setting->hasAttribute ("value"))
            continue;

        const auto number = StateBlock::readValue (setting->getStringAttribute ("value"));
        // The number is limited to the parameter's range, as clamp asks, before it is normalised.
        setAll (parameters, ParameterUnits::toNormalised (*parameters.front(), number, ParameterUnits::OutOfRange::clamp).normalised);
        ++settingsApplied;
    }

    // A file none of whose children set a parameter counts as no preset for this plug-in.
    if (settingsApplied == 0)
        return juce::Result::fail ("cannot use the preset " + presetFile.getFullPathName() + ": it sets no parameter of "
                                   + plugin.getName());

    return juce::Result::ok();
}

juce::Result PluginSettings::set (const juce::String& identifier, const juce::String& value)
{
    const auto parameters = findInEach ([&identifier] (const auto& plugin)
                                        { return PluginHost::findParameter (plugin, identifier); });

    if (parameters.front() == nullptr)
        return juce::Result::fail (instances.front()->getName() + " has no parameter with the identifier '" + identifier + "'");

    // reject turns an out-of-range value into a conversion error instead of limiting it.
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

    // Only digits and points are allowed, so "0.5" passes while "-0", "1e-3" and "" fail; "1.5"
    // passes the character test and fails the range.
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

    // One instance without the parameter fails the lookup for all, so a setting never reaches only
    // some of them.
    if (std::find (found.begin(), found.end(), nullptr) != found.end())
        return { nullptr };

    return found;
}

void PluginSettings::setAll (const std::vector<juce::AudioProcessorParameter*>& parameters, float normalised)
{
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (normalised);
}
