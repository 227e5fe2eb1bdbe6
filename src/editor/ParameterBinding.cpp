/*
 * Ties sliders, buttons and combo boxes to processor parameters through one shared template, and
 * turns slider gestures into undo steps. The attachment carries the values, while the drag
 * callbacks only close the history step, so the two can be set up independently.
 */
#include "editor/ParameterBinding.h"

#include "editor/EditorState.h"
#include "editor/KeyState.h"
#include "processor/history/History.h"
#include "ui/VelocitySlider.h"

namespace shaper::ui
{
namespace
{
    // Wheel notches on one stage's strip or slider within the history's window merge into one step.
    constexpr int coalesceKeyBase = 0x5EB000;

    template <typename Attachment, typename Control>
    void bind (juce::AudioProcessorValueTreeState& parameters, std::unique_ptr<Attachment>& holder,
               const juce::String& id, Control& control)
    {
        // The old attachment goes first: while a new one is built it sets the control's value,
        // which a surviving old one would write into its own parameter.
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

void coalesceDragSteps (juce::Slider& slider, History& history, const EditorState& state, const juce::String& stepName,
                        int key)
{
    // A gesture with no mouse button down is the wheel's.
    auto byWheel = std::make_shared<bool> (false);
    slider.onDragStart = [byWheel] { *byWheel = !modifiersNow().isAnyMouseButtonDown(); };
    // History and state are held by reference, so both must outlive the slider's callbacks.
    slider.onDragEnd = [&history, &state, byWheel, stepName, key]
    {
        // The key fills the bits above the stage's low eight: key 1 on stage 2 gives 0x5EB00102,
        // so other keys or stages never merge while the stage stays within 0 to 255.
        if (*byWheel)
            history.commitUndoTransactionCoalesced (stepName, ((coalesceKeyBase | key) << 8) + state.editedStage());
        else
            history.commitUndoTransaction (stepName);
    };
}

} // namespace shaper::ui
