/*
 * Shows the editor's popup menus asynchronously and passes the chosen item id to a callback. Both
 * child-menu methods end in showEditorMenu, which handles placement, dismissal and an editor that
 * is gone before the menu closes.
 */
#include "editor/MenuItemTexts.h"
#include "editor/ShaperAudioProcessorEditor.h"

namespace shaper
{

void ShaperAudioProcessorEditor::showEditorMenu (juce::PopupMenu menu, juce::Component& target, MenuResult onResult,
                                                 bool atMouse, bool reportDismissal)
{
    // With a capture set, the menu's texts go to it, nothing opens and onResult is never called.
    if (menuCapture)
    {
        menuCapture (menuItemTexts (menu));
        return;
    }

    menu.setLookAndFeel (&target.getLookAndFeel()); // the nearest one set above it, else the default
    auto area = target.getScreenBounds();
    if (atMouse)
    {
        const auto at = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        area = { at.x, at.y, 1, 1 };
    }
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    // The call returns before anything is chosen. The result is dropped if the editor has been
    // destroyed by then; id 0 means the menu was dismissed and is passed on only on request.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withTargetScreenArea (area),
                        [self, onResult = std::move (onResult), reportDismissal] (int id)
                        {
                            if (self != nullptr && (id != 0 || reportDismissal) && onResult)
                                onResult (*self, id);
                        });
}

void ShaperAudioProcessorEditor::showChildMenu (juce::PopupMenu menu, juce::Component& target,
                                                std::function<void (int)> onResult, bool atMouse, bool reportDismissal)
{
    showEditorMenu (
        std::move (menu), target,
        [onResult = std::move (onResult)] (ShaperAudioProcessorEditor&, int id)
        {
            if (onResult)
                onResult (id);
        },
        atMouse, reportDismissal);
}

std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)>
ShaperAudioProcessorEditor::childMenuShower()
{
    // The returned function holds a plain pointer to the editor, so it must not be called after
    // the editor is gone.
    return [this] (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
    { showChildMenu (std::move (menu), target, std::move (onResult)); };
}

} // namespace shaper
