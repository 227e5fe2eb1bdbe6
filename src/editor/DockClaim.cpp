/*
 * Loads one claim's faces, drag feel and callbacks into the control, writing the same slots for
 * every claim, so an empty callback clears the one the previous claim left there.
 */
#include "editor/DockClaim.h"

namespace shaper::ui
{

void adoptClaim (zemra::DualXYControl& control, const DockClaim& claim)
{
    if (claim.singleFace)
        control.setFace (claim.mainFace);
    else
        control.setFaces (claim.mainFace, claim.altFace);

    control.setConfig (claim.config);

    // The callbacks are copied: one the owner replaces later reaches the control only when the
    // claim is adopted again, as DockBroker::readoptActive does.
    auto& calls = control.callbacks();
    calls.readoutText = claim.readoutText;
    calls.chipsProvider = claim.chipsProvider;
    calls.onContextClick = claim.onContextClick;
    control.popupSetup().popupMode = claim.popupMode;
    calls.ringOverlay = claim.ringOverlay;
    control.options().mutedNeedle = claim.mutedNeedle;
    calls.padBackdrop = claim.padBackdrop;
    control.popupSetup().panelFactory = claim.panelFactory;

    calls.onMainMoved = claim.onMainMoved;
    calls.onAltMoved = claim.onAltMoved;

    // Side B is always two-faced; a face the claim lacks is an empty pad and its flag stays down.
    control.setCtrlFaces (claim.hasCtrlMain ? &claim.ctrlFace : nullptr,
                          claim.hasCtrlAlt ? &claim.ctrlAltFace : nullptr);

    calls.onCtrlMainMoved = claim.onCtrlMainMoved;
    calls.onCtrlAltMoved = claim.onCtrlAltMoved;
    calls.onFineValue = claim.onFineValue;
    calls.fineValue = claim.fineValue;
    calls.onClick = claim.onClick;
    calls.onWheel = claim.onWheel;
    calls.onPress = claim.onPress;
    calls.onDoubleClick = claim.onDoubleClick;
    // The broker calls wrapGestures straight after this function to overwrite these two with
    // wrappers that keep its gesture flag; in the reverse order the flag would no longer follow
    // the gesture.
    calls.onGestureBegin = claim.onGestureBegin;
    calls.onGestureEnd = claim.onGestureEnd;
    calls.defaultPosition = claim.defaultPosition;
}

} // namespace shaper::ui
