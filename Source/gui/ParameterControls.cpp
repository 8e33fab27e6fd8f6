#include "ParameterControls.h"

namespace qlon::gui
{
namespace
{
// Long enough for every display name of the parameter table.
constexpr int maximumNameLength = 64;

void nameAfterParameter (juce::Component& control, const juce::RangedAudioParameter& parameter)
{
    control.setTitle (parameter.getName (maximumNameLength));
}
} // namespace

std::unique_ptr<SliderAttachment> attachSlider (juce::AudioProcessorValueTreeState& state, ParameterIndex index,
                                                juce::Slider& slider)
{
    const auto parameterId = parameterIdFor (index);
    auto attachment = std::make_unique<SliderAttachment> (state, parameterId, slider);

    if (auto* parameter = state.getParameter (parameterId))
    {
        nameAfterParameter (slider, *parameter);
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }

    return attachment;
}

std::unique_ptr<ButtonAttachment> attachButton (juce::AudioProcessorValueTreeState& state, ParameterIndex index,
                                                juce::Button& button)
{
    const auto parameterId = parameterIdFor (index);
    auto attachment = std::make_unique<ButtonAttachment> (state, parameterId, button);

    if (auto* parameter = state.getParameter (parameterId))
        nameAfterParameter (button, *parameter);

    return attachment;
}

std::unique_ptr<ValueDisplayLabel> makeReadOut (juce::AudioProcessorValueTreeState& state, ParameterIndex index,
                                                juce::Slider& knob, juce::Colour textColour)
{
    const auto& row = parameterInfo (index);
    std::function<juce::String (int)> choiceText;

    if (row.kind == ParameterKind::choice)
        choiceText = [&row] (int choiceIndex) { return choiceLabelFor (row, choiceIndex); };

    return std::make_unique<ValueDisplayLabel> (knob, state.getRawParameterValue (row.id), row.unit, textColour,
                                                row.readOutDecimals, std::move (choiceText));
}
} // namespace qlon::gui
