#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// Where the editor reads the live keyboard from: the framework's real-time key and modifier state
// unless a test installs its own. Message thread only.
struct KeyStateSource
{
    /** The key code the keyboard layout gives a character, or -1 when the layout has none. */
    std::function<int (juce::juce_wchar character)> keyCodeFor;
    /** Whether the key with this code is down right now. */
    std::function<bool (int keyCode)> isKeyDown;
    /** The modifier keys as they are right now. */
    std::function<juce::ModifierKeys()> modifiers;
    /** The component under the main pointer right now, or null. */
    std::function<juce::Component*()> componentUnderPointer;
    /** Where the main pointer is right now, in screen coordinates. */
    std::function<juce::Point<int>()> pointerOnScreen;
};

/** Replaces the live key state (tests); a source with empty members restores the framework's. */
void setKeyStateSource (KeyStateSource source);

/** The key code polled for Escape: the layout's key for the Escape character, else 27. */
int escapeKeyCode();

/** True while Escape is down, but only once it has been seen up since the latch was last cleared, so
    an Escape still held from before the editor opened closes nothing. Polling with the key up arms
    the latch; a true answer leaves it armed, so every poller of the same frame sees it. */
bool escapePressed();

/** The Escape of one pop-up: an Escape already down when the pop-up opened closes nothing until it
    has been let go, so the press that closed one pop-up cannot close the one that follows it. The
    shared latch still applies. Message thread only. */
class PopupEscape
{
public:
    /** Called when the pop-up opens. */
    void popupOpened();
    /** The pop-up's frame poll: true for a fresh press that this pop-up has not seen held. */
    bool pressed();

private:
    bool heldSinceOpen = false;
};

/** Forgets that Escape was seen up; the editor does so when it opens. */
void clearEscapeLatch() noexcept;

/** Counts Escape as seen up; key handlers that receive Escape as a key press do so. */
void armEscapeLatch() noexcept;

/** Whether Alt is held right now. */
bool altHeld();

/** The modifier keys as they are right now. */
juce::ModifierKeys modifiersNow();

/** Whether the key with this code is down right now. */
bool isKeyDownNow (int keyCode);

/** The component under the main pointer right now, or null. */
juce::Component* componentUnderPointer();

/** Where the main pointer is right now, in screen coordinates. */
juce::Point<int> pointerOnScreen();

/** The key code polled for the draw key: the layout's key for 'B', else the B key code. */
int drawKeyCode();

/** Called when a pop-up closes: the next press counts as a single click. The framework counts a
    press as the second of a double click whatever lay under the first one, so the click on the
    control that a pop-up closed by a press uncovered would otherwise reach it as a double click (a
    reset, or a click it ignores). Clicks count as usual again from the release of that next press,
    so a double click that starts with it is still one. */
void breakClickChain();

} // namespace shaper::ui
