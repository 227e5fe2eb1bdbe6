#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace shaper
{
class History;
}

namespace shaper::ui
{
class EditorState;

// Binds the editor's controls to the processor's parameters (free functions: the editor and the
// global strip's controls bind theirs alike). Each replaces the holder's old binding, leaves an
// unknown id unbound (the framework's attachment would dereference the missing parameter) and
// writes the id to the control's "paramId" property either way. The undo steps of a slider's
// gestures too, for every owner of such a slider. Message thread only.

void bindSlider (juce::AudioProcessorValueTreeState& parameters,
                 std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& holder, const juce::String& id,
                 juce::Slider& slider);
void bindButton (juce::AudioProcessorValueTreeState& parameters,
                 std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& holder, const juce::String& id,
                 juce::Button& button);
void bindComboBox (juce::AudioProcessorValueTreeState& parameters,
                   std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>& holder,
                   const juce::String& id, juce::ComboBox& box);

/** A drag of the slider ends in a plain undo step of that name; a wheel gesture (no mouse button
    down at its start) in a step merged with the earlier ones of the same key (1 to 255) and the
    stage edited when it ends. Replaces the slider's drag start and end callbacks. */
void coalesceDragSteps (juce::Slider& slider, History& history, const EditorState& state, const juce::String& stepName,
                        int key);

} // namespace shaper::ui
