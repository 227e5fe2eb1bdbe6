/*
 * Routes a menu either to the capture, as plain texts, or to JUCE's asynchronous display, whose
 * callback filters the choice before passing it on.
 */
#include "editor/MenuShower.h"

#include "editor/MenuItemTexts.h"

namespace shaper::ui
{

MenuShower::MenuShower (juce::Component& guardComponent)
    : guard (guardComponent)
{
}

void MenuShower::showEditorMenu (juce::PopupMenu menu, juce::Component& target, Result onResult, bool atMouse,
                                 bool reportDismissal)
{
    if (menuCapture)
    {
        // On this path the result callback is dropped, so a captured menu never reports a choice.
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
    // The menu outlasts this call; the pointer copied into the callback turns null if the guard is
    // deleted meanwhile.
    juce::Component::SafePointer<juce::Component> alive (&guard);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withTargetScreenArea (area),
                        [alive, onResult = std::move (onResult), reportDismissal] (int id)
                        {
                            if (alive != nullptr && (id != 0 || reportDismissal) && onResult)
                                onResult (id);
                        });
}

MenuShower::ChildShower MenuShower::childMenuShower()
{
    // Captures this, so the shower must outlive the callback; with reportDismissal left false,
    // children never receive 0.
    return [this] (juce::PopupMenu menu, juce::Component& target, Result onResult)
    { showEditorMenu (std::move (menu), target, std::move (onResult)); };
}

} // namespace shaper::ui
