/*
 * Turns mouse gestures on a small glyph into moves of up to four faces, slots 0 to 3, read and
 * written through the bound claim. A press resets the gesture state, the first drag past the
 * threshold installs the claim and opens a gesture, later drags write values, and the release
 * closes it. A release without a drag counts as a click, and a double click returns faces to their
 * defaults. Until bindClaim has run, drags and double clicks do nothing.
 */
#include "editor/MiniGlyph.h"

#include "params/ChangeOrigin.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/CurveEditor.h"
#include "ui/help/TooltipTable.h"
#include "zemra/DualXYControl.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // Compared before and after a click to learn whether that click added a step.
    int undoStepCount (ShaperAudioProcessor& processor)
    {
        return processor.history().undoManager().getUndoDescriptions().size();
    }
} // namespace

MiniGlyph::MiniGlyph (const Services& glyphServices, const char* tooltip)
    : services (glyphServices)
    , tooltipKey (tooltip)
{
}

MiniGlyph::~MiniGlyph() = default;

void MiniGlyph::bindClaim (DockClaim& dockClaim, bool& held) noexcept
{
    // Set as a pair: a non-null claim also means there is a held flag to write.
    claim = &dockClaim;
    heldFlag = &held;
}

MiniGlyph::Values MiniGlyph::currentValues()
{
    return valueOfFace (0);
}

bool MiniGlyph::onRightClick (const juce::MouseEvent&)
{
    return false;
}

bool MiniGlyph::onClick()
{
    installClaim();
    repaint();
    return false;
}

int MiniGlyph::faceFor (const juce::MouseEvent& event) const
{
    const bool alt = event.mods.isAltDown();
    const bool ctrl = event.mods.isCommandDown();
    const bool swapped = dockedControl().options().swappedSides;
    const bool single = claim == nullptr || claim->singleFace;
    // With swappedSides off, no Alt gives slot 0 and Alt gives 1; swapped, the two trade places.
    // Ctrl raises them to 2 and 3 where the claim has those faces. A missing claim counts as
    // single, so the last return always has one.
    if (alt == swapped || single)
        return ctrl && claim != nullptr && claim->hasCtrlMain ? 2 : 0;
    return ctrl && claim->hasCtrlAlt ? 3 : 1;
}

void MiniGlyph::repaintIfMoved()
{
    const auto [x, y] = currentValues();
    if (std::abs (x - shownValues.first) > repaintThreshold || std::abs (y - shownValues.second) > repaintThreshold)
        repaint();
}

juce::String MiniGlyph::getTooltip()
{
    return tooltipKey != nullptr && *tooltipKey != 0 ? tooltipText (tooltipKey) : juce::String();
}

MiniGlyph::Values MiniGlyph::valueOfFace (int faceSlot) const
{
    if (claim == nullptr || !claim->facePosition)
        return { 0.0f, 0.0f };
    const auto position = claim->facePosition (faceSlot);
    return { position.x, position.y };
}

void MiniGlyph::setFace (int faceSlot, float x, float y)
{
    if (claim == nullptr)
        return;
    if (const auto& mover = claim->moverOf (faceSlot))
        mover (x, y);
}

bool MiniGlyph::isDocked() const noexcept
{
    return claim != nullptr && services.broker.activeClaim() == claim;
}

void MiniGlyph::installClaim()
{
    if (claim == nullptr)
        return;
    services.broker.install (claim);
    // Asked after installing, so onInstall runs only if the broker really made this claim the
    // active one.
    if (isDocked() && claim->onInstall)
        claim->onInstall();
}

void MiniGlyph::moveHandle (int faceSlot, float x, float y)
{
    auto& docked = dockedControl();
    switch (faceSlot)
    {
    case 1:
        docked.setAltFacePosition (x, y);
        break;
    case 2:
        docked.setCtrlPosition (x, y);
        break;
    case 3:
        docked.setCtrlAltPosition (x, y);
        break;
    default:
        docked.setPosition (x, y);
        break;
    }
}

void MiniGlyph::mouseDown (const juce::MouseEvent& event)
{
    dragging = false;
    axisLock = -1;
    // The second press of a double click arrives with a count of 2 and keeps the flag, which
    // mouseDoubleClick still needs.
    if (event.getNumberOfClicks() < 2)
        clickAddedUndoStep = false;
    if (event.mods.isRightButtonDown() && onRightClick (event))
    {
        rightClickTaken = true;
        return;
    }
    rightClickTaken = false;
    lastPos = event.position;
}

void MiniGlyph::mouseDrag (const juce::MouseEvent& event)
{
    if (rightClickTaken || claim == nullptr)
        return;

    // The event that crosses the threshold only opens the gesture and returns; values move from
    // the next event on.
    if (!dragging)
    {
        const auto moved = event.position - event.mouseDownPosition;
        if (std::abs (std::lround (moved.x)) < dragThreshold && std::abs (std::lround (moved.y)) < dragThreshold)
            return;
        dragging = true;
        *heldFlag = true;
        onDragStart();
        auto& broker = services.broker;
        broker.install (claim);
        broker.setGestureActive (true);
        if (claim->onGestureBegin)
            claim->onGestureBegin();
        cursorLock.engage (event);
        // Measuring restarts here, so the distance spent crossing the threshold does not make the
        // value jump.
        lastPos = event.position;
        face = faceFor (event);
        faceValues = valueOfFace (face);
        return;
    }

    // A modifier changed in mid-drag switches faces; the values are reloaded so the new face
    // continues from its own position, not the old face's.
    if (const int now = faceFor (event); now != face)
    {
        face = now;
        faceValues = valueOfFace (face);
    }
    float dx = (event.position.x - lastPos.x) / pixelsPerRange;
    float dy = (event.position.y - lastPos.y) / pixelsPerRange;
    lastPos = event.position;

    const auto* config = claim->config;
    if (config != nullptr && event.mods.isShiftDown())
    {
        // When both axes lock, the larger total movement wins and a tie goes to x: (10, -4) gives
        // axisLock 0, so dy is zeroed. When one axis locks, only that axis keeps moving.
        const bool xLocks = config->shiftX == zemra::DualXYConfig::shiftLocksAxis;
        const bool yLocks = config->shiftY == zemra::DualXYConfig::shiftLocksAxis;
        if (xLocks && yLocks)
        {
            // Decided once per drag, from where the drag has gone since the press.
            if (axisLock < 0)
            {
                const auto total = event.position - event.mouseDownPosition;
                axisLock = std::abs (total.x) < std::abs (total.y) ? 1 : 0;
            }
            (axisLock == 0 ? dy : dx) = 0.0f;
        }
        else if (xLocks)
            dy = 0.0f;
        else if (yLocks)
            dx = 0.0f;
        else
            axisLock = -1;
    }
    else
    {
        // Letting go of Shift forgets the axis, so pressing it again chooses anew from the total
        // movement.
        axisLock = -1;
    }

    // The clamped value is what gets stored, so overshoot is not remembered: 0.95 plus 0.2 stops
    // at 1, and moving back 0.1 gives 0.9 at once.
    faceValues.first = std::clamp (faceValues.first + dx, 0.0f, 1.0f);
    // Subtracted because screen y grows downwards while the value grows upwards.
    faceValues.second = std::clamp (faceValues.second - dy, 0.0f, 1.0f);
    {
        const ChangeOrigin origin (ChangeOrigin::userEdit);
        setFace (face, faceValues.first, faceValues.second);
    }
    if (isDocked())
        moveHandle (face, faceValues.first, faceValues.second);
    services.curveView.repaint();
    repaint();
}

void MiniGlyph::mouseUp (const juce::MouseEvent& event)
{
    cursorLock.release();
    axisLock = -1;
    // A press taken by onRightClick ends here and never counts as a click.
    if (rightClickTaken)
    {
        rightClickTaken = false;
        return;
    }
    if (dragging)
    {
        dragging = false;
        *heldFlag = false;
        services.broker.setGestureActive (false);
        if (claim->onGestureEnd)
            claim->onGestureEnd();
        repaint();
        return;
    }
    // JUCE still reports the released button in a mouse-up's modifiers. The count check keeps the
    // second release of a double click from running onClick again.
    if (event.mods.isLeftButtonDown() && event.getNumberOfClicks() < 2)
    {
        auto& processor = services.processor;
        const int before = undoStepCount (processor);
        onClick();
        clickAddedUndoStep = undoStepCount (processor) > before;
    }
}

void MiniGlyph::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || claim == nullptr)
        return;

    // Shift resets every available face, otherwise just the one the modifiers select.
    const auto faces = event.mods.isShiftDown() ? claim->availableFaces() : std::vector<int>{ faceFor (event) };
    // The first click of the pair leaves no trace of its own.
    if (clickAddedUndoStep)
    {
        clickAddedUndoStep = false;
        // Must precede the reset: undoing afterwards would take back the newest step, not the
        // click's.
        services.processor.history().undo();
    }

    if (claim->onGestureBegin)
        claim->onGestureBegin();
    {
        const ChangeOrigin origin (ChangeOrigin::userEdit);
        for (const int slot : faces)
        {
            auto home = claim->faceOf (slot).defaultPos;
            if (claim->defaultPosition)
                claim->defaultPosition (slot, home.x, home.y);
            setFace (slot, home.x, home.y);
        }
    }
    if (claim->onGestureEnd)
        claim->onGestureEnd();
    // The reset loop does not call moveHandle; for a docked claim onInstall runs again instead.
    if (isDocked() && claim->onInstall)
        claim->onInstall();
    services.curveView.repaint();
    repaint();
}

} // namespace shaper::ui
