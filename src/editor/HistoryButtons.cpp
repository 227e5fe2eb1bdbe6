/*
 * Connects the two header buttons to the undo history. Construction only stores the wiring; looks,
 * callbacks and tooltips are each set by a separate call, and clicks step nothing until
 * `wireCallbacks` has run. Single clicks and menu choices both end in `stepHistory`, which brings
 * the enabled states up to date.
 */
#include "editor/HistoryButtons.h"

#include "processor/history/History.h"
#include "ui/help/TooltipTable.h"

namespace shaper::ui
{

HistoryButtons::HistoryButtons (Wiring wiringIn)
    : wiring (std::move (wiringIn))
{
}

void HistoryButtons::setUpLooks()
{
    // The history buttons show their arrows through the icon look-and-feel, which knows them by id.
    undoBtn.setComponentID ("ico_undo");
    redoBtn.setComponentID ("ico_redo");
    for (auto* button : { &undoBtn, &redoBtn })
        button->setLookAndFeel (&wiring.iconLook);
}

void HistoryButtons::wireCallbacks()
{
    undoBtn.onClick = [this] { stepHistory (false, 1); };
    redoBtn.onClick = [this] { stepHistory (true, 1); };
    undoBtn.onListWanted = [this] { showHistoryMenu (false); };
    redoBtn.onListWanted = [this] { showHistoryMenu (true); };
}

void HistoryButtons::assignTooltips()
{
    undoBtn.setTooltip (tooltipText ("undoBtn.tooltip"));
    redoBtn.setTooltip (tooltipText ("redoBtn.tooltip"));
}

void HistoryButtons::refreshUndoButtons()
{
    const auto& manager = wiring.history.undoManager();
    undoBtn.setEnabled (manager.canUndo());
    redoBtn.setEnabled (manager.canRedo());
}

// Stops at the first step the history refuses, so a count larger than what is left takes what
// there is. A count of 0 only refreshes the buttons.
void HistoryButtons::stepHistory (bool redo, int steps)
{
    auto& history = wiring.history;
    for (int i = 0; i < steps; ++i)
        if (!(redo ? history.redo() : history.undo()))
            break;
    refreshUndoButtons();
}

void HistoryButtons::showHistoryMenu (bool redo)
{
    const auto& manager = wiring.history.undoManager();
    const auto steps = redo ? manager.getRedoDescriptions() : manager.getUndoDescriptions();
    if (steps.isEmpty())
        return;
    // The item ids start at 1 because the framework's menus keep 0 for a dismissal; choosing the
    // third item therefore takes three steps.
    juce::PopupMenu menu;
    menu.addSectionHeader (redo ? "Redo up to" : "Undo back to");
    // Item n takes n steps: the nearest step first.
    for (int i = 0; i < steps.size(); ++i)
        menu.addItem (i + 1, steps[i].isNotEmpty() ? steps[i] : juce::String ("(unnamed step)"));
    wiring.showMenu (menu, redo ? (juce::Component&) redoBtn : (juce::Component&) undoBtn,
                     [this, redo] (int id) { stepHistory (redo, id); });
}

} // namespace shaper::ui
