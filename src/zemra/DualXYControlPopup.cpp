/*
 * Lets the control work with a pop-up that may not exist yet, may be hidden or may be running a
 * drag. openPopup makes it when needed, has it placed and shown, and switches on the ticks by
 * which tickPopupAnimation runs the fade. From then on pollPopup passes on key changes and decides
 * about closing, while a handed-over press is moved and ended through forwardDragToPopup and
 * endPopupDrag.
 */
#include "zemra/DualXYControl.h"

#include "zemra/DualXYPopup.h"
#include "zemra/Services.h"

#include <algorithm>

// The control's side of its pop-up: creating, opening and closing it, its regions, the opening
// animation of the render tick and the pop-up part of the modifier poll.

namespace zemra
{

DualXYControl::DualXYControl() = default;

DualXYControl::~DualXYControl()
{
    // close() calls back into the control (pointer release, gesture end, repaint), so it runs
    // while the control's members still exist.
    releasePointer();
    if (popup != nullptr && popup->isVisible())
        popup->close();
    popup.reset();
}

void DualXYControl::openPopup (juce::Point<int> anchor, bool altFace, const juce::MouseEvent* handOver,
                               juce::Rectangle<int> area)
{
    if (setup.host == nullptr)
        return;
    // A pop-up belongs to one host: after setup.host changes, the old one is destroyed and a new
    // one made as a hidden child.
    if (popup == nullptr || popup->getParentComponent() != setup.host)
    {
        popup = std::make_unique<Popup> (*this);
        setup.host->addChildComponent (*popup, -1);
    }
    popup->openAt (anchor, altFace, handOver, handOver == nullptr, area);
    setWantsTicks (true);
}

void DualXYControl::openPopupAt (juce::Point<int> anchor, bool altFace)
{
    openPopup (anchor, altFace, nullptr, {});
}

void DualXYControl::closePopup()
{
    if (popup != nullptr)
        popup->close();
}

bool DualXYControl::isPopupOpen() const
{
    return popupVisible();
}

bool DualXYControl::isPopupFullSize() const
{
    return popup != nullptr && popup->state().fullSize;
}

void DualXYControl::fitPopupToArea()
{
    if (!popupVisible() || !popup->state().large || !setup.areaProvider)
        return;
    const auto area = setup.areaProvider();
    const float scale = popup->displayScale();
    // placeAt applies the scale again, so the size is divided by it first: 800 wide at scale 2
    // becomes 400. The position is already the host's.
    popup->placeAt (area.getPosition(), std::max (1, juce::roundToInt (static_cast<float> (area.getWidth()) / scale)),
                    std::max (1, juce::roundToInt (static_cast<float> (area.getHeight()) / scale)));
    popup->repaint();
}

std::vector<DualXYControl::NamedRegion> DualXYControl::popupRegions() const
{
    return popup != nullptr ? popup->regions() : std::vector<NamedRegion>{};
}

void DualXYControl::repaintBoth()
{
    repaint();
    if (popup != nullptr)
        popup->repaint();
}

void DualXYControl::rebuildPopup()
{
    if (popup == nullptr)
        return;
    popup->chipsChanged();
}

bool DualXYControl::popupVisible() const
{
    return popup != nullptr && popup->isVisible();
}

bool DualXYControl::popupAnimating() const
{
    return popup != nullptr && popup->state().animating;
}

bool DualXYControl::popupRunningHandOver() const
{
    return popup != nullptr && popup->state().surfaceDrag.active;
}

void DualXYControl::tellPopupFace (int face)
{
    if (popupRunningHandOver())
        popup->showFace (face);
}

bool DualXYControl::forwardDragToPopup (const juce::MouseEvent& event)
{
    // False means no drag or a pad drag; true says the forwarded drag is on a ring.
    if (!popupRunningHandOver())
        return false;
    popup->dragSurfaceTo (popup->getLocalPoint (this, event.position), event.mods);
    return popup->state().surfaceDrag.ring;
}

void DualXYControl::endPopupDrag()
{
    if (popupRunningHandOver())
        popup->endSurfaceDrag();
}

void DualXYControl::pollPopup (bool altChanged, bool shiftChanged, bool ctrlChanged)
{
    if (popupVisible())
    {
        // With swappedSides set, Alt counts as held while it is up.
        if (altChanged)
            popup->altKeyChanged (polledAlt != opts.swappedSides);
        if (shiftChanged)
            popup->shiftKeyChanged (polledShift);
        if (ctrlChanged)
            popup->repaint();
    }

    if (!popupVisible())
        return;

    if (popup->state().fullSize)
    {
        if (!services().escapePressed())
        {
            escapeLatched = false;
            return;
        }
        // Polling sees one held key many times; the latch makes closing wait for a release and a
        // new press.
        if (escapeLatched)
            return;
        // The first Escape only takes back what the panel has open.
        if (popup->takeBackPanelGesture())
        {
            escapeLatched = true;
            return;
        }
        popup->close();
        return;
    }

    // Outside the full-size form the pop-up closes once the pointer leaves it, unless a drag,
    // Shift or Alt holds it open.
    if (popupRunningHandOver() || polledShift || polledAlt)
        return;
    if (!popup->getScreenBounds().contains (popupPointerOnScreen()))
        popup->close();
}

bool DualXYControl::tickPopupAnimation (double elapsedMs)
{
    if (popup == nullptr)
        return false;
    bool openingEnded = false;
    if (!popup->advanceOpening (elapsedMs, openingEnded))
        return false;
    if (openingEnded && clock != nullptr)
        clock->refresh();
    return true;
}

} // namespace zemra
