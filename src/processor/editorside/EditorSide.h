#pragma once

#include "engine/StageId.h"
#include "processor/editorside/EditorViewState.h"
#include "processor/editorside/UiProperties.h"
#include "ui/Randomizer.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>

namespace shaper
{

namespace model
{
    class CurveModel;
}

// The editor's side of an instance: the editor-open flag, the display stage
// an open editor switches, the view a closed editor hands to the next one, the model-replaced
// callback, the interface properties and preferences the state carries, the main display's area
// and the randomizer's holds. Owned by ShaperAudioProcessor (one per instance, made with it) and
// reached as `editorSide()`. The message thread writes everything here; the open flag and
// the display stage are relaxed atomics that any thread may read (the idle gate reads the open flag
// once per block), the rest is the message thread's alone.
class EditorSide
{
public:
    /** editorOpenFlag is the flag the audio engine's idle gate reads; it stays the gate's, this
        side only writes and reads it. The processor is the randomizer's owner. */
    EditorSide (std::atomic<bool>& editorOpenFlag, ShaperAudioProcessor& processor) noexcept
        : editorOpen (editorOpenFlag)
        , curveRandomizer (processor)
    {
    }

    EditorSide (const EditorSide&) = delete;
    EditorSide& operator= (const EditorSide&) = delete;

    /** [message thread] Set by the editor's constructor, cleared by its destructor (the legacy
        idle gate stays awake while an editor is open). */
    void setEditorOpen (bool open) noexcept { editorOpen.store (open, std::memory_order_relaxed); }
    /** [any thread] */
    bool isEditorOpen() const noexcept { return editorOpen.load (std::memory_order_relaxed); }

    /** [message thread] The stage whose analysis the processor reports; values outside the grid
        are ignored. */
    void setDisplayStage (int stage) noexcept
    {
        if (isStageId (stage))
            displayStage.store (stage, std::memory_order_relaxed);
    }
    /** [any thread] */
    int getDisplayStage() const noexcept { return displayStage.load (std::memory_order_relaxed); }

    /** [message thread] The view a closed editor hands to the next one. */
    EditorViewState& editorViewState() noexcept { return editorView; }

    using ModelReplacedCallback = std::function<void (model::CurveModel&, int)>;
    /** [message thread] Replaces the callback told about a retired stage model (empty removes it). */
    void setModelReplacedCallback (ModelReplacedCallback callback) { modelReplaced = std::move (callback); }
    /** [message thread] Tells the callback, if set, before the old model is freed. */
    void notifyModelReplaced (model::CurveModel& retired, int stage)
    {
        if (modelReplaced)
            modelReplaced (retired, stage);
    }
    bool hasModelReplacedCallback() const noexcept { return (bool) modelReplaced; }

    /** [message thread] The interface properties the state carries (editor size, scopes, colours,
        cells). */
    UiProperties& uiProperties() noexcept { return interfaceProperties; }
    const UiProperties& uiProperties() const noexcept { return interfaceProperties; }

    /** The main display's available area, where a state without an editor size takes its size;
        empty when no display is known. The processor installs the function that asks the desktop;
        tests replace it. */
    juce::Rectangle<int> mainDisplayArea() const { return displayArea ? displayArea() : juce::Rectangle<int>(); }
    void setMainDisplayArea (std::function<juce::Rectangle<int>()> area) { displayArea = std::move (area); }

    /** [message thread] The editor's preferences as the state carries them; invalid until they are
        set (the pad routings are the stage model's, `model().slotRoutingTree()`). */
    juce::ValueTree& uiPreferencesTree() noexcept { return uiPreferences; }
    /** [message thread] The randomizer: its rolls, histories and holds on curves and pads. */
    Randomizer& randomizer() noexcept { return curveRandomizer; }

private:
    std::atomic<bool>& editorOpen;
    std::atomic<int> displayStage{ c2r2 };
    EditorViewState editorView;
    UiProperties interfaceProperties;
    std::function<juce::Rectangle<int>()> displayArea;
    juce::ValueTree uiPreferences;
    Randomizer curveRandomizer;
    ModelReplacedCallback modelReplaced;
    static_assert (std::atomic<int>::is_always_lock_free);
    static_assert (std::atomic<bool>::is_always_lock_free);
};

} // namespace shaper
