#pragma once

#include "editor/EditorState.h"
#include "ui/Randomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>

namespace shaper
{
class CurveTable;
class ShaperAudioProcessor;
} // namespace shaper

namespace shaper::ui
{

// The pad side of the editor; so far the roll commands and the cell menus. The roll commands: the 64
// menu ids that roll, step or hold a curve, a pad, a stage or every stage through the processor's
// randomiser, the menu items that offer them, and the refresh after a roll. The cell menus: the
// morph pad's cells (store, clear, load a preset, clear the grid) with the cells' tables and
// revision the pads draw, and the frame grid's cells (save the curve, clear). Owned by the editor, which shows the pad,
// stage and curve menus that carry the items (so the panel itself is never shown); message thread only.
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
        /** Shows a menu at a target (at the mouse when asked; its dismissal reported as 0 when
            asked); the choice comes back while the editor lives. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>, bool atMouse,
                            bool reportDismissal)>
            showMenu;
        /** The two pads whose cells the menus open on. */
        juce::Component& morphPad;
        juce::Component& gridPad;
        /** The morph pad and the frame grid show their cells as they now are. */
        std::function<void()> syncMorphPad;
        std::function<void()> syncFrameGrid;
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

    /** Layer A's table of the edited stage in the morph cell's state; null for an empty cell. */
    const CurveTable* morphCellCurve (int cell);
    /** Changes whenever a morph cell is stored, cleared, swapped, loaded or prepared. */
    std::uint64_t morphCellsRevision() const noexcept;
    void showMorphCellMenu (int cell);
    /** The morph cell menu; the preset files of its load submenu land in presetFiles by item id. */
    juce::PopupMenu buildMorphCellMenu (int cell, std::map<int, juce::File>& presetFiles);
    void handleMorphCellMenu (int cell, int id, const std::map<int, juce::File>& presetFiles);
    void showFrameCellMenu (int cell);
    juce::PopupMenu buildFrameCellMenu (int cell);
    void handleFrameCellMenu (int cell, int id);

private:
    ShaperAudioProcessor& processor;
    const EditorState& editorState;
    std::function<void()> afterPadEdit;
    std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>, bool, bool)> showMenu;
    juce::Component& morphPad;
    juce::Component& gridPad;
    std::function<void()> syncMorphPad;
    std::function<void()> syncFrameGrid;

    JUCE_DECLARE_NON_COPYABLE (PadPanel)
};

} // namespace shaper::ui
