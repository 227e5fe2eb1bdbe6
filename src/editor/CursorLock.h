#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace shaper::ui
{

// What a process may install to receive cursor-lock requests and pointer moves instead of the real
// pointer: counts, the hidden flag, the last restore point and the last point the pointer was moved
// to. Nothing in the program installs one; tests do.
struct CursorLockSink
{
    int engageCount = 0;
    int releaseCount = 0;
    bool pointerHidden = false;
    juce::Point<float> restorePoint;
    int pointerMoveCount = 0;
    juce::Point<float> lastPointerMove;
};

/** Installs the sink (null removes it); the sink must outlive its installation. [message thread] */
void installCursorLockSink (CursorLockSink* sink) noexcept;

/** The installed sink, or null. */
CursorLockSink* cursorLockSink() noexcept;

// Hides the pointer while a value is dragged and puts it back where the press was. A plain member of
// every dragging widget, engaged from a drag event and released on the release or by its destructor,
// so a widget destroyed mid-drag still gives the pointer back. Message thread only.
struct CursorLock
{
    std::optional<juce::MouseInputSource> source;
    bool hasSource = false;
    juce::Point<float> restorePoint;
    bool engaged = false;

    /** Takes the lock for the event's gesture (once), remembering its press point on screen. */
    void engage (const juce::MouseEvent& event);

    /** Gives the pointer back at the press point; nothing when not engaged. */
    void release() noexcept;

    ~CursorLock() { release(); }
};

/** The press position of the event in screen coordinates, through every parent's position and
    transform. */
juce::Point<float> pressPointOnScreen (const juce::MouseEvent& event);

/** A point of a component in screen coordinates, through every parent's position and transform. */
juce::Point<float> pointOnScreen (const juce::Component& component, juce::Point<float> point);

/** Moves the pointer to a screen point, or hands the point to the installed sink. [message thread] */
void movePointerOnScreen (juce::Point<float> screenPoint);

} // namespace shaper::ui
