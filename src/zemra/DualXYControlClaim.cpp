/*
 * Hands a claim's faces, configuration, callbacks and options over to the control's own setters
 * and members in one pass.
 */
#include "zemra/DualXYControl.h"

#include "editor/DockClaim.h"

namespace zemra
{

void DualXYControl::adoptClaim (const shaper::ui::DockClaim& claim)
{
    // A single-faced claim goes through setFace() and its altFace is not read at all.
    if (claim.singleFace)
        setFace (claim.mainFace);
    else
        setFaces (claim.mainFace, claim.altFace);

    setConfig (claim.config);

    // These assignments carry no condition, so an empty value in the claim replaces whatever the
    // member held before.
    readoutText = claim.readoutText;
    chipsProvider = claim.chipsProvider;
    onContextClick = claim.onContextClick;
    popupMode = claim.popupMode;
    ringOverlay = claim.ringOverlay;
    mutedNeedle = claim.mutedNeedle;
    padBackdrop = claim.padBackdrop;
    setPanelFactory (PanelFactory (claim.panelFactory));

    onMainMoved = claim.onMainMoved;
    onAltMoved = claim.onAltMoved;

    // Side B is always two-faced; a face the claim lacks is an empty pad and its flag stays down.
    setCtrlFaces (claim.hasCtrlMain ? &claim.ctrlFace : nullptr, claim.hasCtrlAlt ? &claim.ctrlAltFace : nullptr);

    // The callbacks of side B are taken over even when the matching face is absent.
    onCtrlMainMoved = claim.onCtrlMainMoved;
    onCtrlAltMoved = claim.onCtrlAltMoved;
    onFineValue = claim.onFineValue;
    fineValue = claim.fineValue;
    onClick = claim.onClick;
    onWheel = claim.onWheel;
    onPress = claim.onPress;
    onDoubleClick = claim.onDoubleClick;
    onGestureBegin = claim.onGestureBegin;
    onGestureEnd = claim.onGestureEnd;
    defaultPosition = claim.defaultPosition;
}

} // namespace zemra
