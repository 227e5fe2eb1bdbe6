#pragma once

#include "editor/DockClaim.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace zemra
{
class DualXYControl;
}

namespace shaper::ui
{

// Lends the single docked XY control to one claim at a time: a press on a watched component (or on
// anything inside it) installs that component's claim, and editor code installs claims directly.
// While the control is in the middle of a gesture nothing is installed, so a gesture always ends on
// the claim that began it. Owned by the editor; the watched components and the claims must outlive
// it. Message thread only.
class DockBroker : public juce::MouseListener
{
public:
    explicit DockBroker (zemra::DualXYControl& docked);
    ~DockBroker() override;

    /** Appends the pair and listens to presses on the component and all its nested children. A
        component watched twice keeps the claim of its first registration. */
    void watch (juce::Component* component, DockClaim* claim);

    /** Makes the claim the one in force (see the .cpp); nothing for null, for the claim already in
        force and during a gesture. */
    void install (DockClaim* claim);

    /** Hands the claim in force to the control again after its owner changed it, keeping the
        gesture wrappers that guard it; nothing without a claim. */
    void readoptActive();

    /** The claim in force, or null. */
    DockClaim* activeClaim() const noexcept { return active; }
    /** True between the gesture begin and end of the claim in force. */
    bool isGestureActive() const noexcept { return gestureActive; }
    /** A glyph that drags the claim in force where it sits raises the same flag for its drag, so
        that nothing else is installed under it. */
    void setGestureActive (bool raised) noexcept { gestureActive = raised; }

    /** The docked control the claims are lent. */
    zemra::DualXYControl& dockedControl() const noexcept { return control; }

    // juce::MouseListener
    void mouseDown (const juce::MouseEvent& event) override;

private:
    zemra::DualXYControl& control;

    void wrapGestures (DockClaim* claim);

    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, DockClaim*>> watched;
    DockClaim* active = nullptr;
    bool gestureActive = false;

    JUCE_DECLARE_NON_COPYABLE (DockBroker)
};

} // namespace shaper::ui
