#pragma once

#include "editor/EditorState.h"
#include "ui/Randomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The pad side of the editor; so far the roll commands: the 64 menu ids that roll, step or hold a
// curve, a pad, a stage or every stage through the processor's randomiser, the menu items that
// offer them, and the refresh after a roll. Owned by the editor, which shows the pad, stage and
// curve menus that carry the items (so the panel itself is never shown); message thread only.
class PadPanel final : public juce::Component
{
public:
    /** What the panel reads and tells, owned by the rest of the editor. */
    struct Wiring
    {
        ShaperAudioProcessor& processor;
        const EditorState& state;
        /** Pads were rolled or stepped: the views take them anew. */
        std::function<void()> afterPadEdit;
    };

    explicit PadPanel (Wiring wiring);
    ~PadPanel() override;

    /** The randomiser's target of a roll command's scope and action for a stage and pad. */
    Randomizer::Target rollTarget (int scope, int action, int stage, int pad) const noexcept;
    /** Runs a roll command's id on a stage and pad; false when the id is no roll command. */
    bool runRollCommand (int id, int stage, int pad);
    /** A seed from two steps of the randomiser's generator. */
    std::uint64_t drawRollSeed();
    /** Appends the roll items of a scope (0 curve, 1 pad, 2 stage, 3 all stages). */
    void addRollItems (juce::PopupMenu& menu, int scope, int stage, int pad);

private:
    ShaperAudioProcessor& processor;
    const EditorState& editorState;
    std::function<void()> afterPadEdit;

    JUCE_DECLARE_NON_COPYABLE (PadPanel)
};

} // namespace shaper::ui
