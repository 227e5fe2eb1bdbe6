#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// Shows every editor menu: to a capture while one is set (tests read menus this way), else
// asynchronously at its target. Owned by the editor, which it guards: a choice never runs once the
// guard component is gone. Message thread.
class MenuShower
{
public:
    /** What a menu's choice runs; told 0 only for a menu shown to report its dismissal. */
    using Result = std::function<void (int)>;
    /** Receives a menu's item texts instead of the menu opening. */
    using Capture = std::function<void (const juce::StringArray&)>;
    /** The menu callback a child's wiring takes: menu, target, result. */
    using ChildShower = std::function<void (juce::PopupMenu, juce::Component&, Result)>;

    /** guard: the component whose life bounds every result (the editor); only its address is kept. */
    explicit MenuShower (juce::Component& guard);

    /** While set, menus hand their item texts here instead of opening; empty: menus open. */
    void setMenuCapture (Capture capture) { menuCapture = std::move (capture); }
    /** Shows the menu: to the capture when set, else asynchronously at the target (the mouse point
        as area when atMouse) with the target's look-and-feel. The target makes JUCE dismiss the
        menu with 0 when the control goes. The result runs only while the guard exists, and for 0
        only when reportDismissal. Items may carry their own actions instead of a result. */
    void showEditorMenu (juce::PopupMenu menu, juce::Component& target, Result onResult = {}, bool atMouse = false,
                         bool reportDismissal = false);
    /** showEditorMenu at the target, as the callback a child's wiring takes. */
    ChildShower childMenuShower();

private:
    juce::Component& guard;
    Capture menuCapture;

    JUCE_DECLARE_NON_COPYABLE (MenuShower)
};

} // namespace shaper::ui
