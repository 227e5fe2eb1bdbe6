#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zemra
{

// Hides the pointer while a value is dragged and puts it back where the press was. Made for a
// control by the installed services on its first drag and owned by that control, which releases it
// on the release or by destroying it, so a control destroyed mid-drag still gives the pointer back.
// Message thread only.
class PointerLock
{
public:
    virtual ~PointerLock() = default;

    /** Takes the lock for the event's gesture (once), remembering its press point on screen. */
    virtual void engage (const juce::MouseEvent& event) = 0;

    /** Gives the pointer back at the press point; nothing when not engaged. */
    virtual void release() noexcept = 0;
};

} // namespace zemra
