/*
 * Carries the pop-up from opening to closing. openAt settles face, chips, form and place in that
 * order, starts the fade and may turn the opening press into a drag. Points on the surface are
 * then converted and passed to the control's startDrag and dragTo, with surfaceDrag holding the
 * shared drag state and the control's latched side fixing the target. A gesture begun here is
 * ended by endSurfaceDrag or close(), which also drops the panel and the outside-press listener
 * but leaves the object ready for another opening.
 */
#include "zemra/DualXYPopup.h"

#include "zemra/Services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zemra
{

namespace
{
    // The static sits inside the function so that it exists at the first call, whatever the order
    // in which other statics are initialised.
    std::function<juce::ModifierKeys()>& modifierReader()
    {
        static std::function<juce::ModifierKeys()> reader;
        return reader;
    }

    std::function<juce::Point<int>()>& pointerReader()
    {
        static std::function<juce::Point<int>()> reader;
        return reader;
    }

    constexpr int compactWidth = 265;
    constexpr int compactHeight = 317;
    constexpr int bandHeight = 26;
} // namespace

juce::ModifierKeys popupModifiers()
{
    const auto& reader = modifierReader();
    return reader ? reader() : juce::ModifierKeys::getCurrentModifiersRealtime();
}

void setPopupModifierReader (std::function<juce::ModifierKeys()> reader)
{
    modifierReader() = std::move (reader);
}

juce::Point<int> popupPointerOnScreen()
{
    const auto& reader = pointerReader();
    return reader ? reader() : juce::Desktop::getMousePosition();
}

void setPopupPointerReader (std::function<juce::Point<int>()> reader)
{
    pointerReader() = std::move (reader);
}

void DualXYControl::Popup::Dismiss::mouseDown (const juce::MouseEvent& event)
{
    // The listener also hears nested children, so eventComponent is the child that was pressed,
    // which outsidePress needs for its parent tests.
    if (onPress)
        onPress (event.eventComponent);
}

DualXYControl::Popup::Popup (DualXYControl& control)
    : owner (control)
{
    dismiss.onPress = [this] (juce::Component* pressed) { outsidePress (pressed); };
    setOpaque (false);
}

DualXYControl::Popup::~Popup()
{
    // The holder keeps a plain pointer to the dismiss member, so it must let go before that member
    // dies. A holder deleted earlier reads as null here.
    if (dismissInstalled && dismissHolder != nullptr)
        dismissHolder->removeMouseListener (&dismiss);
}

juce::Component* DualXYControl::Popup::dismissTargetOf (const DualXYControl& control)
{
    return control.setup.dismissTarget != nullptr ? control.setup.dismissTarget : control.setup.host;
}

void DualXYControl::Popup::setDismissInstalled (bool wanted)
{
    if (wanted && !dismissInstalled)
    {
        // The holder is remembered so that removal reaches the component that got the listener,
        // even if the setup names another target by then.
        dismissHolder = dismissTargetOf (owner);
        if (dismissHolder != nullptr)
            dismissHolder->addMouseListener (&dismiss, true);
        // Without a target the flag stays false, and the next opening tries again.
        dismissInstalled = dismissHolder != nullptr;
    }
    else if (!wanted && dismissInstalled)
    {
        if (dismissHolder != nullptr)
            dismissHolder->removeMouseListener (&dismiss);
        dismissHolder = nullptr;
        dismissInstalled = false;
    }
}

// The order of steps matters: the form sets the chip rows, the rows set the height, and the bounds
// must be final before a handed-over press is converted to pop-up coordinates.
void DualXYControl::Popup::openAt (juce::Point<int> anchor, bool openOnAltFace, const juce::MouseEvent* pressEvent,
                                   bool outsidePressCloses, juce::Rectangle<int> area)
{
    const auto& side = owner.sides[static_cast<std::size_t> (owner.shownSide())];
    // A side with a single face opens on face 0 even when the ALT face was asked for.
    surfaceDrag.face = openOnAltFace && !side.singleFace ? 1 : 0;
    surfaceDrag.ring = (surfaceDrag.face == 1 ? side.alt : side.main).kind == 1;
    chipCacheStale = true;

    const auto chipCount = [this] (int face)
    { return owner.calls.chipsProvider ? owner.calls.chipsProvider (face).size() : std::size_t (0); };
    // Both faces are counted, so the height suits the fuller one and need not change when Alt
    // switches faces.
    const std::size_t mainChips = chipCount (0);
    const std::size_t altChips = chipCount (1);
    hasChips = owner.calls.chipsProvider && (owner.setup.chipsSurface >= 1 || mainChips > 0 || altChips > 0);
    chipRows = 1;

    // A caller that passes a usable area gets the compact form, even when the owner has an area
    // provider.
    large = owner.setup.areaProvider && (area.getWidth() < 1 || area.getHeight() < 1);

    if (hasChips)
    {
        const auto n = static_cast<int> (std::max (altChips, mainChips));
        const int perRow = large ? 3 : 4;
        // Rounds up to whole rows, with chipsSurface as the minimum: 5 compact chips give (5 + 3)
        // / 4 = 2 rows. 14 would give 4, which the next line cuts to 3.
        const int rows = std::max (owner.setup.chipsSurface, (n + perRow - 1) / perRow);
        chipRows = rows < 1 ? 1 : std::min (rows, large ? 4 : 3);
    }

    dismissOnOutsidePress = outsidePressCloses;
    // Called for false as well, so that re-opening with a handed-over press removes a listener
    // left by the previous opening.
    setDismissInstalled (outsidePressCloses);

    const float scale = displayScale();

    panel.reset();
    if (large && owner.setup.panelFactory)
        panel = owner.setup.panelFactory();

    fullSize = large && owner.setup.popupMode;
    listScroll = 0.0f;
    listScrollDragging = false;
    tabFrom = tabTo = -1;

    if (panel != nullptr)
        panel->setAltFaceInView (surfaceDrag.face == 1);

    int width = compactWidth;
    // With actions and two chip rows this is 317 + 26 + 52 = 395 design pixels. The scaled sizes
    // below serve placement in the host; placeAt still gets the design size.
    int height =
        compactHeight + (owner.setup.actions.empty() ? 0 : bandHeight) + (hasChips ? bandHeight * chipRows : 0);
    const int scaledWidth = juce::roundToInt (static_cast<float> (width) * scale);
    const int scaledHeight = juce::roundToInt (static_cast<float> (height) * scale);

    auto* host = owner.setup.host;
    const juce::Rectangle<int> hostBounds (0, 0, host->getWidth(), host->getHeight());
    juce::Point<int> position;
    if (large)
    {
        const auto given = owner.setup.areaProvider();
        // The compact size is replaced here. Dividing by the scale lets the transform fill the
        // area again, and the minimum of 1 keeps an empty area from giving a zero size.
        width = std::max (1, juce::roundToInt (static_cast<float> (given.getWidth()) / scale));
        height = std::max (1, juce::roundToInt (static_cast<float> (given.getHeight()) / scale));
        position = given.getPosition();
    }
    else if (!area.isEmpty())
    {
        // A null source component means screen coordinates, which is how the caller gives the
        // area.
        const auto local = host->getLocalArea (nullptr, area);
        position = placeBeside ({ scaledWidth, scaledHeight }, local, hostBounds).getPosition();
    }
    else if (owner.setup.popupFlags[1])
    {
        // Bottom left corner of the host; this flag wins when both are set.
        position = { 0, hostBounds.getHeight() - scaledHeight };
    }
    else if (owner.setup.popupFlags[0])
    {
        const auto control = host->getLocalArea (&owner, owner.getLocalBounds());
        position = { control.getX(), control.getBottom() - scaledHeight };
    }
    else
    {
        const auto local = host->getLocalPoint (nullptr, anchor);
        // Centred on the anchor, then kept inside the host: in a host 400 wide, an anchor at 350
        // gives 350 - 132 = 218, limited to 400 - 265 = 135 at scale 1. The inner max keeps the
        // upper limit from falling below 0, which std::clamp does not allow.
        position = { std::clamp (local.x - scaledWidth / 2, 0, std::max (0, hostBounds.getWidth() - scaledWidth)),
                     std::clamp (local.y - scaledHeight / 2, 0, std::max (0, hostBounds.getHeight() - scaledHeight)) };
    }

    placeAt (position, width, height);

    setVisible (true);
    toFront (false);
    owner.repaint();

    openProgress = 0.0;
    animating = true;
    setAlpha (0.0f);

    const auto modifiers = popupModifiers();
    // Uses the same swap as pollPopup, so altKeyChanged compares like with like.
    altAtOpen = modifiers.isAltDown() != owner.opts.swappedSides;
    shiftAtOpen = modifiers.isShiftDown();

    if (pressEvent != nullptr)
    {
        if (owner.calls.onGestureBegin)
            owner.calls.onGestureBegin();
        const auto* from = pressEvent->eventComponent;
        // The press belongs to another component, so its position travels through screen
        // coordinates to reach the pop-up.
        const auto onScreen =
            from != nullptr ? from->localPointToGlobal (pressEvent->getPosition()) : pressEvent->getScreenPosition();
        beginSurfaceDrag (getLocalPoint (nullptr, onScreen).toFloat());
    }

    repaint();
}

void DualXYControl::Popup::placeAt (juce::Point<int> position, int width, int height)
{
    setTransform ({});
    setBounds (position.x, position.y, width, height);
    const float scale = displayScale();
    // The scale works from the host's origin and so moves the position too: at scale 1.5, x = 100
    // shows at 150. The passes below therefore compare screen positions and shift the bounds.
    if (scale != 1.0f)
        setTransform (juce::AffineTransform::scale (scale));

    auto* host = getParentComponent();
    if (host == nullptr)
        return;
    const auto target = host->localPointToGlobal (position);
    for (int pass = 0; pass < 6; ++pass)
    {
        const auto actual = localPointToGlobal (juce::Point<int>());
        const auto difference = target - actual;
        if (std::abs (difference.x) <= 1 && std::abs (difference.y) <= 1)
            break;
        setBounds (getBounds() + difference);
    }
}

float DualXYControl::Popup::displayScale() const
{
    const float hostScale =
        owner.setup.host != nullptr ? juce::Component::getApproximateScaleFactorForComponent (owner.setup.host) : 1.0f;
    // Written as a negation so that NaN also ends up here, not just zero and negative scales.
    if (!(hostScale > 0.0f))
        return 1.0f;
    // The host's own scale already reaches its child, so just the ratio is applied: a control at 3
    // in a host at 2 gives 1.5.
    const float ownScale = juce::Component::getApproximateScaleFactorForComponent (&owner);
    return std::clamp (ownScale / hostScale, 0.25f, 4.0f);
}

void DualXYControl::Popup::close()
{
    // A gesture still open would leave the owner's host gestures and undo step dangling, so both
    // kinds end before the pop-up lets go of them. The state is cleared before the callbacks run:
    // an owner that closes the pop-up again from one of them finds nothing left to end.
    if (surfaceDrag.active)
    {
        owner.releasePointer();
        surfaceDrag.active = false;
        surfaceDrag.axisLock = -1;
        owner.sideLatched = false;
        if (owner.calls.onGestureEnd)
            owner.calls.onGestureEnd();
    }
    endPressedChip();

    // The panel goes after both gestures have ended, so their callbacks still run with it in
    // place.
    panel.reset();
    controlDragOver = false;
    animating = false;
    setDismissInstalled (false);
    dismissOnOutsidePress = false;
    // Drops a side forced by a tab, so that it does not carry over into the next opening.
    owner.forcedSide = -1;
    if (isVisible())
    {
        setVisible (false);
        services().breakClickChain();
    }
    owner.repaint();
}

// The mapping square is the layout's surface in the full-size form, half the width in the expanded
// form and the full width in the compact one.
float DualXYControl::Popup::surfaceSize() const
{
    if (fullSize)
        return layout().surfaceRect().getWidth();
    const auto w = static_cast<float> (getWidth());
    return large ? w / 2.0f : w;
}

const DualXYFace& DualXYControl::Popup::shownFace() const
{
    const auto& side = owner.sides[static_cast<std::size_t> (owner.shownSide())];
    // The shown side can change while the face index stays 1, so a single-face side falls back to
    // its main face here.
    return surfaceDrag.face == 1 && !side.singleFace ? side.alt : side.main;
}

void DualXYControl::Popup::showFace (int face)
{
    if (face >= 0)
    {
        const auto& side = owner.sides[static_cast<std::size_t> (owner.shownSide())];
        surfaceDrag.face = side.singleFace ? 0 : face;
        surfaceDrag.axisLock = -1;
        // shownFace() reads the index stored above, so the ring flag has to be set after it.
        surfaceDrag.ring = shownFace().kind == 1;
    }
    const float size = surfaceSize();
    owner.reanchor (surfaceDrag, size, size);
}

juce::Point<float> DualXYControl::Popup::toSurface (juce::Point<float> point) const
{
    // In the other forms the surface starts at the pop-up's origin, so the point needs no shift.
    return fullSize ? point - layout().surfaceRect().getPosition() : point;
}

void DualXYControl::Popup::dragSurfaceTo (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    if (!surfaceDrag.active)
        return;
    // Read again for each move, so a pop-up resized during the drag maps by its current size.
    const float size = surfaceSize();
    owner.dragTo (surfaceDrag, toSurface (position), size, size, modifiers.isShiftDown(), false);
    repaint();
}

void DualXYControl::Popup::endSurfaceDrag()
{
    if (!surfaceDrag.active)
        return;
    surfaceDrag.active = false;
    surfaceDrag.axisLock = -1;
    owner.sideLatched = false;
    // altAtOpen holds the last Alt state reported, not just the opening's, so the face returns to
    // what the key asks for now. The side is unlatched first, because showFace looks at the shown
    // side.
    followAlt (altAtOpen);
    if (owner.calls.onGestureEnd)
        owner.calls.onGestureEnd();
    repaint();
}

void DualXYControl::Popup::beginSurfaceDrag (juce::Point<float> point)
{
    const bool ctrl = popupModifiers().isCommandDown();
    const auto& sideA = owner.sides[0];
    int side = 0;
    // The command key outranks a forced side, but picks side 1 only if that side has something for
    // the face in view; otherwise the drag goes to side 0.
    if (ctrl)
        side = (surfaceDrag.face == 0 || sideA.singleFace ? owner.hasCtrlMain : owner.hasCtrlAlt) ? 1 : 0;
    else if (owner.forcedSide == 0 || owner.forcedSide == 1)
        side = owner.forcedSide;
    // Latched until the gesture ends, so the side chosen at the press is on record before
    // startDrag runs.
    owner.latchedSide = side;
    owner.sideLatched = true;
    owner.opts.ctrlKey = ctrl;

    const auto& latched = owner.sides[static_cast<std::size_t> (side)];
    // The chosen side may lack the ALT face that was in view; the drag then takes the main face.
    const int face = surfaceDrag.face == 1 && !latched.singleFace && (side == 0 || owner.hasCtrlAlt) ? 1 : 0;
    const float size = surfaceSize();
    owner.startDrag (surfaceDrag, toSurface (point), face, size, size);
}

void DualXYControl::Popup::followAlt (bool altHeld)
{
    const int before = surfaceDrag.face;
    showFace (altHeld ? 1 : 0);
    // Compares the stored result, not the request: on a single-face side, pressing Alt asks for 1
    // but stores 0, and no repaint is needed.
    if (surfaceDrag.face != before)
        repaint();
    if (panel != nullptr)
        panel->setAltFaceInView (surfaceDrag.face == 1);
}

void DualXYControl::Popup::altKeyChanged (bool altHeld)
{
    if (altHeld == altAtOpen)
        return;
    altAtOpen = altHeld;
    followAlt (altHeld);
}

void DualXYControl::Popup::shiftKeyChanged (bool shiftHeld)
{
    if (shiftHeld == shiftAtOpen)
        return;
    shiftAtOpen = shiftHeld;
    hoverHelp.clear();
    surfaceDrag.axisLock = -1;
    refreshGrab();
    repaint();
}

bool DualXYControl::Popup::takeBackPanelGesture()
{
    if (panel == nullptr || (panel->dragKind() == 0 && !panel->isBrowserOpen()))
        return false;
    // One step per call: with a drag running and the browser open, the first Escape cancels the
    // drag and the next closes the browser.
    if (panel->dragKind() != 0)
        panel->cancelDrag();
    else
        panel->toggleBrowser();
    hoverHelp.clear();
    repaint();
    return true;
}

void DualXYControl::Popup::chipsChanged()
{
    chipCacheStale = true;
    repaint();
}

bool DualXYControl::Popup::advanceOpening (double elapsedMs, bool& openingEnded)
{
    openingEnded = false;
    if (!animating)
        return false;
    // The fade-in and the surface's zoom run over 140 ms; the alpha is full after the first 40 %.
    openProgress += elapsedMs / 140.0;
    if (openProgress >= 1.0)
    {
        // A late frame can overshoot, so progress is pinned to 1. This last frame still returns
        // true, which lets the caller act on openingEnded.
        openProgress = 1.0;
        animating = false;
        if (getAlpha() < 1.0f)
            setAlpha (1.0f);
        openingEnded = true;
    }
    else
    {
        // After 28 ms progress is 0.2 and alpha 0.5; from 56 ms on alpha is 1 while the zoom
        // continues.
        setAlpha (static_cast<float> (std::clamp (openProgress / 0.4, 0.0, 1.0)));
    }
    repaint();
    return true;
}

void DualXYControl::Popup::outsidePress (juce::Component* pressed)
{
    if (!dismissOnOutsidePress || !isVisible())
        return;
    if (pressed == nullptr || pressed == this || isParentOf (pressed))
        return;
    // The control's own presses are its own to judge (a press on it closes an open pop-up); the
    // listener also hears the very press that opened the pop-up, after the control handled it.
    if (pressed == &owner || owner.isParentOf (pressed))
        return;
    // The popupOwner component and its children count as inside, so pressing them leaves the
    // pop-up open.
    if (auto* keeper = owner.setup.popupOwner; keeper != nullptr && (pressed == keeper || keeper->isParentOf (pressed)))
        return;
    if (owner.setup.keepsPopupOpen && owner.setup.keepsPopupOpen (pressed))
        return;
    close();
}

juce::Rectangle<int> DualXYControl::Popup::placeBeside (juce::Point<int> size, juce::Rectangle<int> anchor,
                                                        juce::Rectangle<int> container)
{
    const int w = size.x, h = size.y;
    const auto place = [&] (int x, int y)
    {
        // Moves the rectangle into the container and cuts its size to fit. The inner max keeps the
        // clamp range valid when the pop-up is larger than the container.
        return juce::Rectangle<int> (
            std::clamp (x, container.getX(), container.getX() + std::max (0, container.getWidth() - w)),
            std::clamp (y, container.getY(), container.getY() + std::max (0, container.getHeight() - h)),
            std::min (container.getWidth(), w), std::min (container.getHeight(), h));
    };
    const int belowX = anchor.getX() + anchor.getWidth() / 2 - w / 2;
    const int besideY = anchor.getY() + anchor.getHeight() / 2 - h / 2;
    const juce::Rectangle<int> candidates[] = {
        place (belowX, anchor.getBottom()),
        place (belowX, anchor.getY() - 2 * (h / 2)),
        place (anchor.getRight(), besideY),
        place (anchor.getX() - 2 * (w / 2), besideY),
    };

    const auto overlap = [&anchor] (const juce::Rectangle<int>& r)
    {
        // Measured after clamping, which can push a candidate back over the anchor. The 64-bit
        // product keeps large areas from overflowing.
        const auto common = r.getIntersection (anchor);
        return static_cast<juce::int64> (common.getWidth()) * common.getHeight();
    };
    const juce::Rectangle<int>* best = &candidates[0];
    for (const auto& candidate : candidates)
    {
        // The first free place wins. With a container 400 high, an anchor from 300 to 340 and a
        // height of 200, below is clamped to 200 and overlaps, while above spans 100 to 300 and is
        // returned. Without a free place, a tie keeps the earlier candidate.
        if (overlap (candidate) == 0)
            return candidate;
        if (overlap (candidate) < overlap (*best))
            best = &candidate;
    }
    return *best;
}

} // namespace zemra
