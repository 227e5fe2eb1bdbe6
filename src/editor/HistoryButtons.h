#pragma once

#include "editor/HistoryButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper
{
class History;
}

namespace shaper::ui
{

// The header's UNDO and REDO buttons with the steps they take through the processor's undo
// history: a click steps once, a right-click lists the steps to go back or forward to. Owned by the
// editor, which adds the buttons to its content, places them and refreshes them each frame; message
// thread only.
class HistoryButtons final
{
public:
    /** What the buttons step and how they show their lists; only references are taken. */
    struct Wiring
    {
        History& history;
        /** The arrows' look-and-feel, which knows the buttons by their ids (outlives the buttons). */
        juce::LookAndFeel& iconLook;
        /** Shows a menu at a target; the choice comes back while the editor lives. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)> showMenu;
    };

    explicit HistoryButtons (Wiring wiring);

    /** The arrows' ids and look-and-feel. */
    void setUpLooks();
    /** A click steps once; a right-click shows the list of steps. */
    void wireCallbacks();
    void assignTooltips();

    /** Undo and redo enabled exactly while the history can step back and forward. */
    void refreshUndoButtons();
    /** Undoes (or redoes) this many steps, then refreshes the buttons. */
    void stepHistory (bool redo, int steps);
    /** The steps that undo (or redo) can take, the nearest first; choosing one steps back (or
        forward) through it. */
    void showHistoryMenu (bool redo);

    HistoryButton& undoButton() noexcept { return undoBtn; }
    HistoryButton& redoButton() noexcept { return redoBtn; }

private:
    Wiring wiring;
    HistoryButton undoBtn{ "UNDO" }, redoBtn{ "REDO" };

    JUCE_DECLARE_NON_COPYABLE (HistoryButtons)
};

} // namespace shaper::ui
