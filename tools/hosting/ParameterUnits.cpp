#include "ParameterUnits.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
constexpr int longestText = 256;

// The whole text as a finite number; units or other words after it make it no number.
std::optional<double> numberIn (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return std::nullopt;

    char* end = nullptr;
    const auto value = std::strtod (trimmed.toRawUTF8(), &end);

    if (*end != '\0' || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

// Enough decimals that a float read back from the text is the float that was meant.
juce::String plain (double value) { return juce::String (value, 9).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

// Ferrovex labels milliseconds "Ms" for its hosts; a message uses the unit's symbol.
juce::String unitSymbol (const juce::String& label) { return label == "Ms" ? juce::String ("ms") : label; }
} // namespace

ParameterUnits::Conversion ParameterUnits::toNormalised (const juce::AudioProcessorParameter& parameter,
                                                         const juce::String& text,
                                                         OutOfRange outOfRange)
{
    if (const auto number = numberIn (text))
        return toNormalised (parameter, *number, outOfRange);

    if (hasLabelledEntries (parameter))
        return entryNamed (parameter, text);

    return { 0.0f, "'" + text.trim() + "' is not a number; the range is " + describeRange (parameter) };
}

ParameterUnits::Conversion ParameterUnits::toNormalised (const juce::AudioProcessorParameter& parameter,
                                                         double number,
                                                         OutOfRange outOfRange)
{
    return hasLabelledEntries (parameter) ? entryAt (parameter, number, outOfRange)
                                          : valueAt (parameter, number, outOfRange);
}

juce::String ParameterUnits::describeRange (const juce::AudioProcessorParameter& parameter)
{
    if (hasLabelledEntries (parameter))
    {
        const auto indices = "0 to " + juce::String (numEntries (parameter) - 1);

        if (! labelsTellEntriesApart (parameter))
            return indices;

        juce::StringArray entries;

        for (int index = 0; index < numEntries (parameter); ++index)
            entries.add (juce::String (index) + " " + entryLabel (parameter, index));

        return indices + " (" + entries.joinIntoString (", ") + ")";
    }

    const auto unit = parameter.getLabel().isNotEmpty() ? " " + unitSymbol (parameter.getLabel()) : juce::String();
    return parameter.getText (0.0f, longestText) + " to " + parameter.getText (1.0f, longestText) + unit;
}

// A choice or a switch shows words, where a stepped number range shows numbers.
bool ParameterUnits::hasLabelledEntries (const juce::AudioProcessorParameter& parameter)
{
    return parameter.isDiscrete() && ! numberIn (parameter.getText (0.0f, longestText)).has_value();
}

// Some plug-ins' LV2 data give a choice's labels on the 0 to 1 scale where the range
// says 0 to n - 1 (the framework's LV2 export does, uncorrected), so a host shows one
// label for several entries; such labels cannot name an entry, and only indices can.
bool ParameterUnits::labelsTellEntriesApart (const juce::AudioProcessorParameter& parameter)
{
    juce::StringArray labels;

    for (int index = 0; index < numEntries (parameter); ++index)
        labels.addIfNotAlreadyThere (entryLabel (parameter, index));

    return labels.size() == numEntries (parameter);
}

int ParameterUnits::numEntries (const juce::AudioProcessorParameter& parameter)
{
    return juce::jmax (2, parameter.getNumSteps());
}

float ParameterUnits::entryPosition (const juce::AudioProcessorParameter& parameter, int index)
{
    return (float) index / (float) (numEntries (parameter) - 1);
}

juce::String ParameterUnits::entryLabel (const juce::AudioProcessorParameter& parameter, int index)
{
    return parameter.getText (entryPosition (parameter, index), longestText);
}

ParameterUnits::Conversion ParameterUnits::entryAt (const juce::AudioProcessorParameter& parameter,
                                                    double number,
                                                    OutOfRange outOfRange)
{
    const auto lastIndex = numEntries (parameter) - 1;
    // Limited before rounding, so that no number is too large for an index.
    const auto index = juce::roundToInt (juce::jlimit (-1.0, lastIndex + 1.0, number));

    if (outOfRange == OutOfRange::reject && (index < 0 || index > lastIndex))
        return { 0.0f, plain (number) + " is outside its range " + describeRange (parameter) };

    return { entryPosition (parameter, juce::jlimit (0, lastIndex, index)), {} };
}

ParameterUnits::Conversion ParameterUnits::entryNamed (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    if (labelsTellEntriesApart (parameter))
        for (int index = 0; index < numEntries (parameter); ++index)
            if (entryLabel (parameter, index).equalsIgnoreCase (text.trim()))
                return { entryPosition (parameter, index), {} };

    return { 0.0f, "'" + text.trim() + "' names no entry; the range is " + describeRange (parameter) };
}

ParameterUnits::Conversion ParameterUnits::valueAt (const juce::AudioProcessorParameter& parameter,
                                                    double number,
                                                    OutOfRange outOfRange)
{
    const auto start = numberIn (parameter.getText (0.0f, longestText));
    const auto end = numberIn (parameter.getText (1.0f, longestText));

    if (start && end)
    {
        const auto lowest = juce::jmin (*start, *end);
        const auto highest = juce::jmax (*start, *end);

        if (! (number >= lowest && number <= highest))
        {
            if (outOfRange == OutOfRange::reject)
                return { 0.0f, plain (number) + " is outside its range " + describeRange (parameter) };

            return { (number < lowest) == (*start < *end) ? 0.0f : 1.0f, {} };
        }
    }

    return { parameter.getValueForText (plain (number)), {} };
}
