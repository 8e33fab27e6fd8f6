/*
 * Binds editor controls to parameters by their table index. attachNamed creates the framework
 * attachment and then titles the control with the parameter's name. attachSlider adds a
 * double-click return to the default, and makeReadOut builds a value label from the parameter's
 * table row.
 */
#include "ParameterControls.h"

namespace qlon::gui
{
namespace
{
// Long enough for every display name of the parameter table.
constexpr int maximumNameLength = 64;

// The framework's attachment of a control, the control named after its parameter.
template <typename Attachment, typename Control>
std::unique_ptr<Attachment> attachNamed (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                         Control& control)
{
    auto attachment = std::make_unique<Attachment> (state, parameterId, control);

    // The title is set only when the state knows the id; names longer than 64 characters are cut
    // short.
    if (auto* parameter = state.getParameter (parameterId))
        control.setTitle (parameter->getName (maximumNameLength));

    return attachment;
}
} // namespace

std::unique_ptr<SliderAttachment> attachSlider (juce::AudioProcessorValueTreeState& state, ParameterIndex index,
                                                juce::Slider& slider)
{
    const auto parameterId = parameterIdFor (index);
    auto attachment = attachNamed<SliderAttachment> (state, parameterId, slider);

    if (auto* parameter = state.getParameter (parameterId))
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));

    return attachment;
}

std::unique_ptr<ButtonAttachment> attachButton (juce::AudioProcessorValueTreeState& state, ParameterIndex index,
                                                juce::Button& button)
{
    return attachNamed<ButtonAttachment> (state, parameterIdFor (index), button);
}

std::unique_ptr<ValueDisplayLabel> makeReadOut (juce::AudioProcessorValueTreeState& state, ParameterIndex index,
                                                juce::Slider& knob, juce::Colour textColour)
{
    // The lambda below captures this row by reference, so the row must outlive the label.
    const auto& row = parameterInfo (index);
    std::function<juce::String (int)> choiceText;

    // For every other kind the function stays empty.
    if (row.kind == ParameterKind::choice)
        choiceText = [&row] (int choiceIndex) { return choiceLabelFor (row, choiceIndex); };

    return std::make_unique<ValueDisplayLabel> (knob, state.getRawParameterValue (row.id), row.unit, textColour,
                                                row.readOutDecimals, std::move (choiceText));
}
} // namespace qlon::gui
