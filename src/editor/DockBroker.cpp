#include "editor/DockBroker.h"

#include "zemra/DualXYControl.h"

namespace shaper::ui
{

DockBroker::DockBroker (zemra::DualXYControl& docked)
    : control (docked)
{
}

DockBroker::~DockBroker()
{
    // The control may outlive the broker (a pop-up closed while the editor is torn down ends its
    // gesture): its gesture callbacks must not reach a broker that is gone.
    if (active != nullptr)
    {
        control.callbacks().onGestureBegin = nullptr;
        control.callbacks().onGestureEnd = nullptr;
    }
    for (auto& [component, claim] : watched)
        if (component != nullptr)
            component->removeMouseListener (this);
}

void DockBroker::watch (juce::Component* component, DockClaim* claim)
{
    if (component == nullptr)
        return;
    watched.emplace_back (component, claim);
    component->addMouseListener (this, true);
}

void DockBroker::mouseDown (const juce::MouseEvent& event)
{
    for (auto& [component, claim] : watched)
    {
        for (auto* pressed = event.eventComponent; pressed != nullptr; pressed = pressed->getParentComponent())
        {
            if (pressed == component.getComponent())
            {
                install (claim);
                return;
            }
        }
    }
}

void DockBroker::install (DockClaim* claim)
{
    if (claim == nullptr || claim == active || gestureActive)
        return;

    if (control.isPopupOpen())
        control.closePopup();

    active = claim;
    // A claim of its own draws the handle as a dot again until it sets a box.
    control.setHandleBox (0.0f, 0.0f);
    adoptClaim (control, *claim);
    wrapGestures (claim);

    if (claim->onInstall)
        claim->onInstall();
}

void DockBroker::readoptActive()
{
    if (active == nullptr)
        return;
    adoptClaim (control, *active);
    wrapGestures (active);
}

void DockBroker::wrapGestures (DockClaim* claim)
{
    // The wrappers read the claim at call time, so an owner that changes its callbacks later is heard.
    control.callbacks().onGestureBegin = [this, claim]
    {
        gestureActive = true;
        if (claim->onGestureBegin)
            claim->onGestureBegin();
    };
    control.callbacks().onGestureEnd = [this, claim]
    {
        gestureActive = false;
        if (claim->onGestureEnd)
            claim->onGestureEnd();
    };
}

} // namespace shaper::ui
