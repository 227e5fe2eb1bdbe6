#include "editor/ParameterBinding.h"

#include "ui/VelocitySlider.h"

namespace shaper::ui
{
namespace
{
    template <typename Attachment, typename Control>
    void bind (juce::AudioProcessorValueTreeState& parameters, std::unique_ptr<Attachment>& holder,
               const juce::String& id, Control& control)
    {
        holder.reset();
        if (parameters.getParameter (id) != nullptr)
            holder = std::make_unique<Attachment> (parameters, id, control);
        control.getProperties().set (paramIdProperty, id);
    }
} // namespace

void bindSlider (juce::AudioProcessorValueTreeState& parameters,
                 std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& holder, const juce::String& id,
                 juce::Slider& slider)
{
    bind (parameters, holder, id, slider);
}

void bindButton (juce::AudioProcessorValueTreeState& parameters,
                 std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& holder, const juce::String& id,
                 juce::Button& button)
{
    bind (parameters, holder, id, button);
}

void bindComboBox (juce::AudioProcessorValueTreeState& parameters,
                   std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>& holder,
                   const juce::String& id, juce::ComboBox& box)
{
    bind (parameters, holder, id, box);
}

} // namespace shaper::ui
