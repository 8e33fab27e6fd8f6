/*
 * Runs the checks made after each fuzz input. Inputs go into the first processor, and its values
 * are read from the atomics in parameterValues, in the same order as parameterIdFor.
 * valuesAfterApplying predicts a document's effect from a snapshot taken before the load.
 * requireSaveLoadsBack saves the first processor's state, judges that block with InputVerdict,
 * pushes every parameter of the second processor away from the first, and then loads the block
 * into it. A failed require prints its message and traps.
 */
#include "ProcessorUnderFuzz.h"

#include "InputVerdict.h"
#include "StateBlock.h"

#include <cmath>
#include <cstdio>

using namespace qlon;

namespace
{
juce::RangedAudioParameter& parameterAt (const FerrovexAudioProcessor& processor, int index)
{
    // Looks the parameter up by its id, and fails the run if no parameter has that id.
    auto* parameter = processor.parameters.getParameter (parameterIdFor (index));
    ProcessorUnderFuzz::require (parameter != nullptr, "every index names a parameter");
    return *parameter;
}

int indexOfParameter (const juce::String& id)
{
    // A linear search over the ids; -1 means the id names no parameter, and valuesAfterApplying
    // skips such children.
    for (int index = 0; index < numParameters; ++index)
        if (id == parameterIdFor (index))
            return index;

    return -1;
}

// The value a parameter takes when a state sets it to this number, as the host would
// see it: clamped into the range, then snapped to the interval.
float valueAfterSetting (const juce::RangedAudioParameter& parameter, float current, float requested)
{
    // A request equal to the current value is predicted to leave it exactly as it is, without the
    // round trip through 0..1.
    if (requested == current)
        return current;

    return parameter.convertFrom0to1 (parameter.convertTo0to1 (requested));
}

bool isOnInterval (const juce::NormalisableRange<float>& range, float value)
{
    // An interval of zero or less means the parameter is continuous, so any value passes.
    if (range.interval <= 0.0f)
        return true;

    // Steps are counted from the range's start, in double: with start 0 and interval 0.5, the
    // value 1.49 gives 2.98, which is 0.02 off and fails, while 1.502 gives 3.004 and passes.
    const auto steps = ((double) value - range.start) / range.interval;
    return std::abs (steps - std::round (steps)) < 0.01;
}
} // namespace

void ProcessorUnderFuzz::require (bool condition, const char* what)
{
    if (condition)
        return;

    std::fprintf (stderr, "\nFerrovex fuzz check failed: %s\n", what);
    std::fflush (stderr);
    // The flush comes first so that the message is out before the trap ends the process.
    __builtin_trap();
}

std::vector<float> ProcessorUnderFuzz::values() const { return valuesOf (first); }

std::vector<float> ProcessorUnderFuzz::valuesOf (const FerrovexAudioProcessor& processor)
{
    std::vector<float> result;

    for (auto* value : processor.parameterValues)
        result.push_back (value->load());

    return result;
}

std::vector<float> ProcessorUnderFuzz::valuesAfterApplying (const juce::XmlElement& document,
                                                            const std::vector<float>& before) const
{
    // Starts from the snapshot, so any parameter the document does not mention keeps its value.
    auto expected = before;

    // Children are taken in document order, so a later child with the same id starts from what the
    // earlier one left.
    for (const auto& child : juce::ValueTree::fromXml (document))
    {
        const auto index = indexOfParameter (child.getProperty ("id").toString());
        if (index < 0 || ! child.hasProperty ("value"))
            continue;

        const auto requested = (float) StateBlock::readValue (child.getProperty ("value").toString());
        auto& value = expected[(size_t) index];
        value = valueAfterSetting (parameterAt (first, index), value, requested);
    }

    return expected;
}

void ProcessorUnderFuzz::requireValues (const std::vector<float>& expected, const char* what) const
{
    requireSame (expected, values(), what);
}

void ProcessorUnderFuzz::requireSame (const std::vector<float>& expected, const std::vector<float>& actual,
                                      const char* what)
{
    // Every differing parameter is printed before the single require, so one trap shows all of
    // them.
    for (int i = 0; i < numParameters; ++i)
        if (actual[(size_t) i] != expected[(size_t) i])
            std::fprintf (stderr, "%s: expected %.9g, has %.9g\n", parameterIdFor (i).toRawUTF8(),
                          (double) expected[(size_t) i], (double) actual[(size_t) i]);

    require (actual == expected, what);
}

void ProcessorUnderFuzz::requireLegalValues() const
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& parameter = parameterAt (first, i);
        const auto& range = parameter.getNormalisableRange();
        const auto value = first.parameterValues[(size_t) i]->load();

        require (value >= range.start && value <= range.end, "every value lies in its parameter's range");
        require (isOnInterval (range, value), "every value lies on its parameter's interval");

        if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
            || dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
            require (value == std::round (value), "choices and switches hold whole numbers");
    }
}

void ProcessorUnderFuzz::requireSaveLoadsBack()
{
    juce::MemoryBlock block;
    first.getStateInformation (block);

    // The saved block is judged with the harness's own reading, not the plug-in's.
    const auto saved = InputVerdict::forStateBlock (static_cast<const juce::uint8*> (block.getData()), block.getSize());
    moveSecondAwayFromFirst();
    second.setStateInformation (block.getData(), (int) block.getSize());
    const auto restored = valuesOf (second);

    // The root's name must match exactly here, while forText accepts it in any case.
    const auto savedIsFine = saved.kind == InputVerdict::mayApply && saved.document->getTagName() == "Ferrovex_State";
    if (! savedIsFine || restored != values())
        std::fprintf (stderr, "saved state: %.*s\n", (int) block.getSize() - 8, static_cast<const char*> (block.getData()) + 8);

    require (savedIsFine, "a saved state is a block the plug-in may apply, with our own root");
    requireSame (values(), restored, "a saved state loads back to the same values");
}

// So that loading the saved state has something to change, and a block that changed
// nothing cannot pass for one that restored every value.
void ProcessorUnderFuzz::moveSecondAwayFromFirst()
{
    for (int i = 0; i < numParameters; ++i)
    {
        auto& parameter = parameterAt (second, i);
        // Normalised 0.3 on the first processor becomes 1 on the second, and 0.5 or above becomes
        // 0.
        parameter.setValueNotifyingHost (parameterAt (first, i).getValue() < 0.5f ? 1.0f : 0.0f);
    }
}
