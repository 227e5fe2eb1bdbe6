#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace shaper
{
class ShaperAudioProcessor;
class CurveTable;
} // namespace shaper

namespace shaper::ui
{
class CurveEditor;
class EditorState;
class ZemraLookAndFeel;

// What the pads over the curve area (the frame grid, the morph pad and the mini grid) read and ask
// of their owner: the processor's subsystems, the editor state, the curve view they lie over and the
// look-and-feel whose palette they paint in, plus the editor's pad syncs, menus and lookups as
// callbacks. The editor builds one at construction and hands each pad a copy; message thread only.
struct PadServices
{
    ::shaper::ShaperAudioProcessor& processor;
    const EditorState& state;
    CurveEditor& curveEditor;
    const ZemraLookAndFeel& lookAndFeel;

    /** The scope's look after a pad's opacity moved. */
    std::function<void()> updateScopeVisuals;
    /** Hands the curve claim to the docked control again when it is the docked one. */
    std::function<void()> refreshCurveClaim;
    /** Which pad the editor names the owner of presses (3 the morph pad, 4 the frame grid). */
    std::function<int()> hitOwner;
    /** Brings the frame grid, or the morph pad, in step with the model. */
    std::function<void()> syncFrameGrid;
    std::function<void()> syncMorphPad;
    /** The cell menus of the frame grid and the morph pad. */
    std::function<void (int cell)> showFrameCellMenu;
    std::function<void (int cell)> showMorphCellMenu;
    /** The morph position in grid coordinates, the morph cells' revision and a filled cell's
        curve of the edited stage (null for none). */
    std::function<juce::Point<float>()> morphPoint;
    std::function<std::uint64_t()> morphCellsRevision;
    std::function<const CurveTable*(int cell)> morphCellCurve;
    /** The wavetable editor: whether it is open, opening it, and its LOAD and IMPORT choosers. */
    std::function<bool()> frameGridEditorOpen;
    std::function<void()> openFrameGridEditor;
    std::function<void()> choosePresetFile;
    std::function<void()> chooseWavetableFile;
    /** Shows a menu at a component; the choice (never 0) comes back while the owner lives. */
    std::function<void (juce::PopupMenu menu, juce::Component& target, std::function<void (int id)> onResult)> showMenu;
};

} // namespace shaper::ui
