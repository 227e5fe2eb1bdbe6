#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace shaper::ui
{
// Binds the editor's controls to the processor's parameters (free functions: the editor and the
// global strip's controls bind theirs alike). Each replaces the holder's old binding, leaves an
// unknown id unbound (the framework's attachment would dereference the missing parameter) and
// writes the id to the control's "paramId" property either way. Message thread only.

void bindSlider (juce::AudioProcessorValueTreeState& parameters,
                 std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& holder, const juce::String& id,
                 juce::Slider& slider);
void bindButton (juce::AudioProcessorValueTreeState& parameters,
                 std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& holder, const juce::String& id,
                 juce::Button& button);
void bindComboBox (juce::AudioProcessorValueTreeState& parameters,
                   std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>& holder,
                   const juce::String& id, juce::ComboBox& box);

} // namespace shaper::ui
