#pragma once

#include "editor/EditorState.h"
#include "ui/CurveEditor.h"
#include "ui/Randomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The curve side of the editor; so far the curve menu: the curve background's context menu for the
// edited stage and layer (bounce, saving the curve to the frame grid and the morpher, the wavetable
// editor and export, the curve and segment parts, the curve rolls and history steps) and what follows
// its choices. Owned by the editor, which owns the curve editor and hands it over at construction (so
// the panel itself is never shown); message thread only.
class CurvePanel final : public juce::Component
{
public:
    /** What the panel reads and drives, owned by the rest of the editor. */
    struct Wiring
    {
        ShaperAudioProcessor& processor;
        EditorState& state;
        CurveEditor& curveEditor;
        /** Shows a menu at a target (at the mouse when asked); the choice comes back while the editor lives. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>, bool atMouse)> showMenu;
        /** Appends the curve and segment part entries, numbered afresh for the menu being built. */
        std::function<void (juce::PopupMenu&)> addPartItems;
        /** Runs a part entry's or a roll command's id on the edited stage; false for any other id. */
        std::function<bool (int)> runSharedMenuItem;
        /** The two pads a saved frame or morph cell shows on. */
        juce::Component& morphPad;
        juce::Component& gridPad;
        /** The frame grid shows its cells as they now are. */
        std::function<void()> syncFrameGrid;
        /** The RADIAL knob and the warp pads' handles follow the shown stage layer. */
        std::function<void()> syncWarpPadDots;
        /** The curve editor and every view that follows it point at the edited stage and layer. */
        std::function<void()> refreshEditTarget;
        std::function<void()> openFrameGridEditor;
        /** Asks for a file and exports that many frames of the edited stage to it. */
        std::function<void (int frames)> exportWavetable;
    };

    explicit CurvePanel (Wiring wiring);
    ~CurvePanel() override;

    /** What the curve menu shows for the edited stage layer. */
    struct CurveMenuFacts
    {
        int frameCount = 0;              // saved-frame list of layer A
        std::array<bool, 16> frameSet{}; // per listed frame: set
        int currentCell = 0;             // the cell the frame-grid position is on
        int firstEmptyCell = -1;         // -1 none
        std::array<bool, 16> morphCellExists{};
        int firstEmptySlot = -1; // -1 none
        bool curveHeld = false;
    };
    CurveMenuFacts curveMenuFacts();
    /** The curve background's context menu for the edited stage and layer. */
    juce::PopupMenu buildCurveMenu();
    /** Builds the menu and shows it at the mouse; its result reaches handleCurveMenuResult. */
    void showCurveMenu();
    void handleCurveMenuResult (int id);
    /** The curve roll target of the edited stage and layer with a roll mode (0 shape, 1 shape and
        nodes, 2 nudge). */
    Randomizer::Target curveRollTarget (int mode) const noexcept;
    /** What follows a curve roll or history step that changed the curve. */
    void afterCurveRoll();

private:
    ShaperAudioProcessor& processor;
    EditorState& editorState;
    CurveEditor& curveEditor;
    std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>, bool)> showMenu;
    std::function<void (juce::PopupMenu&)> addPartItems;
    std::function<bool (int)> runSharedMenuItem;
    juce::Component& morphPad;
    juce::Component& gridPad;
    std::function<void()> syncFrameGrid;
    std::function<void()> syncWarpPadDots;
    std::function<void()> refreshEditTarget;
    std::function<void()> openFrameGridEditor;
    std::function<void (int)> exportWavetable;

    JUCE_DECLARE_NON_COPYABLE (CurvePanel)
};

} // namespace shaper::ui
