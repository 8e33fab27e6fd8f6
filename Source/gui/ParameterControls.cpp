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

std::unique_ptr<SliderAttachment> attachSlider (juce::AudioProcessorValueTreeState& state,
                                                const juce::String& parameterId, juce::Slider& slider)
{
    auto attachment = std::make_unique<SliderAttachment> (state, parameterId, slider);

    if (auto* parameter = state.getParameter (parameterId))
    {
        nameAfterParameter (slider, *parameter);
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }

    return attachment;
}

std::unique_ptr<ButtonAttachment> attachButton (juce::AudioProcessorValueTreeState& state,
                                                const juce::String& parameterId, juce::Button& button)
{
    auto attachment = std::make_unique<ButtonAttachment> (state, parameterId, button);

    if (auto* parameter = state.getParameter (parameterId))
        nameAfterParameter (button, *parameter);

    return attachment;
}
} // namespace qlon::gui
