/*
 * Keeps the state of a control with two sides, each with a main and an alternate face, and decides
 * which side and face are current. Setters check their input, store it and ask for a redraw; those
 * that change what the faces contain rebuild the popup as well. Key callbacks and clock ticks meet
 * in pollModifiers, which compares the modifier keys with the previous poll and moves a running
 * drag to the side and face they now pick. The clock is driven from here too: setWantsTicks stores
 * the wish and refreshes the link, and the clock reads it back through renderClockActive.
 */
#include "zemra/DualXYControl.h"

#include "zemra/Services.h"

#include <cmath>

namespace zemra
{

namespace
{
    // Position setters test with this before clamping, since jlimit lets NaN through. One bad
    // coordinate rejects the pair, so the old position stays whole.
    bool finite (float a, float b) noexcept
    {
        return std::isfinite (a) && std::isfinite (b);
    }

    // A unipolar face runs from 0 to 1, any other from -1 to 1.
    float lowerEnd (const DualXYFace& face) noexcept
    {
        return face.unipolar ? 0.0f : -1.0f;
    }
} // namespace

juce::Colour& DualXYControl::Scheme::operator[] (int index) noexcept
{
    // The order of this list gives an index its meaning: 0 is the background, 3 the accent. An
    // index out of range stops a debug build and is clamped in a release build, so -1 gives the
    // background.
    std::array<juce::Colour*, size> entries{ &background, &border,  &line,       &accent,     &bright,
                                             &text,       &caption, &popupShade, &popupAccent };
    jassert (index >= 0 && index < size);
    return *entries[static_cast<std::size_t> (juce::jlimit (0, size - 1, index))];
}

const juce::Colour& DualXYControl::Scheme::operator[] (int index) const noexcept
{
    // The cast lets both lookups share one list. The other overload writes nothing itself, and the
    // result is const again on return.
    return const_cast<Scheme&> (*this)[index];
}

DualXYControl::Scheme DualXYControl::baseScheme()
{
    return { juce::Colour (0xff0c0805), juce::Colour (0xff4a3524), juce::Colour (0xff8a5230),
             juce::Colour (0xffff6a1f), juce::Colour (0xffffb15e), juce::Colour (0xffece0d3),
             juce::Colour (0xffece0d3), juce::Colour (0xff1e140d), juce::Colour (0xff00b8c0) };
}

DualXYControl::Scheme& DualXYControl::defaultPalette()
{
    // Built on first use and handed out for writing. An edit reaches a control only when
    // applyDefaultPalette next runs over it, because setScheme copies the colours.
    static Scheme scheme = baseScheme();
    return scheme;
}

void DualXYControl::applyDefaultPalette (juce::Component& root)
{
    // The root itself may be a control. The walk goes on into the children either way, so nested
    // controls are reached too.
    if (auto* control = dynamic_cast<DualXYControl*> (&root))
        control->setScheme (defaultPalette());
    for (auto* child : root.getChildren())
        applyDefaultPalette (*child);
}

DualXYFace DualXYControl::Side::defaultMainFace()
{
    DualXYFace face;
    face.showTitle = true;
    return face;
}

DualXYFace DualXYControl::Side::defaultAltFace()
{
    DualXYFace face;
    face.kind = DualXYFace::ring;
    face.items = defaultRingItems();
    return face;
}

juce::StringArray DualXYControl::Side::defaultRingItems()
{
    return { "SINE", "TRI", "SQR", "STEP", "SAW" };
}

//==================================================================================================
// Faces and positions

void DualXYControl::setSideAFaces (const DualXYFace& main, const DualXYFace* alt)
{
    // New faces drop the old ring captions, so a caller that wants captions has to set them after
    // the faces.
    setRingCaptions ({}, {}, {}, {});

    auto& side = sides[0];
    side.main = main;
    side.main.normalise();
    // With no alternate face the old side.alt is left in place; this flag is what keeps shownSide
    // and activeFace from picking it.
    side.singleFace = alt == nullptr;
    if (alt != nullptr)
    {
        side.alt = *alt;
        side.alt.normalise();
    }

    // The ring shape comes from the first ring face that brings items.
    const DualXYFace* shape = nullptr;
    if (side.main.isRing() && !side.main.items.isEmpty())
        shape = &side.main;
    else if (alt != nullptr && side.alt.isRing() && !side.alt.items.isEmpty())
        shape = &side.alt;
    // When neither ring face brings items, the items and maximum set earlier stay in force.
    if (shape != nullptr)
    {
        side.ringItems = shape->items;
        side.ringMax = std::max (shape->ringMax, 1.0f);
    }

    repaint();
    rebuildPopup();
}

void DualXYControl::setFace (const DualXYFace& face)
{
    setSideAFaces (face, nullptr);
}

void DualXYControl::setFaces (const DualXYFace& main, const DualXYFace& alt)
{
    setSideAFaces (main, &alt);
}

void DualXYControl::setCtrlFaces (const DualXYFace* main, const DualXYFace* alt)
{
    auto& side = sides[1];
    side.main = main != nullptr ? *main : DualXYFace{};
    side.alt = alt != nullptr ? *alt : DualXYFace{};
    // A missing face on this side is recorded by the two flags below rather than by singleFace;
    // its slot just holds a default face.
    side.singleFace = false;
    hasCtrlMain = main != nullptr;
    hasCtrlAlt = alt != nullptr;
    repaint();
    rebuildPopup();
}

void DualXYControl::setPosition (float x, float y)
{
    if (!finite (x, y))
        return;
    sides[0].mainPos = { juce::jlimit (-1.0f, 1.0f, x), juce::jlimit (-1.0f, 1.0f, y) };
    repaintBoth();
}

void DualXYControl::setAltFacePosition (float a, float b)
{
    if (!finite (a, b))
        return;

    auto& side = sides[0];
    // A side with a single face takes its range from that face, as side.alt may be left from an
    // earlier call.
    const auto& face = side.singleFace ? side.main : side.alt;
    // The first ring value is stored without a clamp; only the second is limited. With ringMax 16,
    // a pair of 7 and 20 is stored as 7 and 16.
    if (face.isRing())
        side.altPos = { a, juce::jlimit (0.0f, side.ringMax, b) };
    else
    {
        const float lo = lowerEnd (face);
        side.altPos = { juce::jlimit (lo, 1.0f, a), juce::jlimit (lo, 1.0f, b) };
    }
    repaintBoth();
}

void DualXYControl::setCtrlPosition (float x, float y)
{
    if (!finite (x, y))
        return;
    sides[1].mainPos = { juce::jlimit (-1.0f, 1.0f, x), juce::jlimit (-1.0f, 1.0f, y) };
    repaintBoth();
}

void DualXYControl::setCtrlAltPosition (float x, float y)
{
    if (!finite (x, y))
        return;
    const float lo = lowerEnd (sides[1].alt);
    sides[1].altPos = { juce::jlimit (lo, 1.0f, x), juce::jlimit (lo, 1.0f, y) };
    repaintBoth();
}

void DualXYControl::setTitle (const juce::String& text)
{
    if (text == title)
        return;
    title = text;
    repaintBoth();
}

void DualXYControl::setRingCaptions (const juce::String& bottomLeft, const juce::String& bottomRight,
                                     const juce::String& topRight, const juce::String& belowTopRight)
{
    const std::array<juce::String, 4> given{ bottomLeft, bottomRight, topRight, belowTopRight };
    // Setting the same captions again costs no repaint.
    if (given == ringCaptions)
        return;
    ringCaptions = given;
    repaint();
}

void DualXYControl::setRingShape (const juce::StringArray& items, float ringMax)
{
    auto& side = sides[0];
    // The two parts are judged separately: an empty list keeps the items, a non-finite maximum
    // keeps the old one, and a maximum of 0 is stored as 1.
    if (!items.isEmpty())
        side.ringItems = items;
    if (std::isfinite (ringMax))
        side.ringMax = std::max (ringMax, 1.0f);
    repaint();
    rebuildPopup();
}

void DualXYControl::setScheme (const Scheme& newScheme)
{
    scheme = newScheme;
    repaintBoth();
}

void DualXYControl::setOrientation (bool logPoleAtTop)
{
    if (orientation == logPoleAtTop)
        return;
    orientation = logPoleAtTop;
    repaintBoth();
}

void DualXYControl::setHandleBox (float width, float height)
{
    if (!finite (width, height) || juce::Point<float> (width, height) == handleBox)
        return;
    handleBox = { width, height };
    repaint();
}

void DualXYControl::setConfig (DualXYConfig* shared)
{
    // The control only borrows a shared config, which must stay alive until another is set or the
    // control is gone. Null returns to the control's own, so the pointer stays valid for
    // cycleShiftMode, which does not test it.
    config = shared != nullptr ? shared : &opts.ownConfig;
}

void DualXYControl::setInteractive()
{
    interactive = true;
}

void DualXYControl::setPopupOption()
{
    setup.popupFlags[1] = true;
}

void DualXYControl::setClockLink (std::unique_ptr<ClockLink> link)
{
    // The old link lets go of its clock before the new one attaches.
    clock.reset();
    clock = std::move (link);
}

DualXYControl::View DualXYControl::view() const noexcept
{
    // The values are matched to View by position. Swapping two neighbours of the same type, such
    // as the two bool flags for the command side, would still compile.
    return { sides,         hasCtrlMain, hasCtrlAlt,  title,       ringCaptions, ringLineName,
             ringLineValue, scheme,      orientation, handleBox,   config,       interactive,
             forcedSide,    popup,       drag,        sideLatched, latchedSide,  drawingAltFace,
             lastMainPos,   lastAltPos,  wantsTicks,  paintCount,  generation };
}

ClockLink* DualXYControl::clockLink() const noexcept
{
    return clock.get();
}

void DualXYControl::lockPointer (const juce::MouseEvent& event)
{
    // Made on the first lock and kept after releasePointer, so later drags reuse it.
    if (pointerLock == nullptr)
        pointerLock = services().makePointerLock();
    pointerLock->engage (event);
}

void DualXYControl::releasePointer() noexcept
{
    if (pointerLock != nullptr)
        pointerLock->release();
}

void DualXYControl::setWantsTicks (bool wanted)
{
    if (wantsTicks == wanted)
        return;
    // Stored before the refresh, because the clock may call renderClockActive from within it.
    wantsTicks = wanted;
    if (clock != nullptr)
        clock->refresh();
}

void DualXYControl::contentChanged()
{
    ++generation;
    repaint();
    rebuildPopup();
}

void DualXYControl::setLatchedFace (int face)
{
    // A negative face, or no running drag, changes nothing in the drag; the redraw below happens
    // regardless.
    if (drag.active && face >= 0)
    {
        const auto& side = sides[(size_t) shownSide()];
        // Face, ring flag and axis lock are updated before reanchor, which is thereby handed the
        // drag as it applies to the new face.
        drag.face = side.singleFace ? 0 : face;
        drag.ring = (drag.face == 1 ? side.alt : side.main).isRing();
        drag.axisLock = -1;
        reanchor (drag, (float) getWidth(), (float) getHeight());
        if (popupRunningHandOver())
            tellPopupFace (drag.face);
    }
    repaint();
    rebuildPopup();
}

//==================================================================================================
// Which side and face are shown

int DualXYControl::shownSide() const noexcept
{
    // The order is the priority: a latched gesture beats a forced side, and a forced side beats
    // the keys. A forced value other than 0 or 1 leaves the choice to the keys.
    if (sideLatched)
        return latchedSide;
    if (forcedSide == 0 || forcedSide == 1)
        return forcedSide;
    if ((!hasCtrlMain && !hasCtrlAlt) || !opts.ctrlKey)
        return 0;
    // Alt asks for the alternate face of the command side and does not fall back to its main face.
    // If only a main face was given there and side 0 has two faces, the command key alone shows
    // side 1, but with Alt it shows side 0.
    const bool wantsAlt = opts.altKey && !sides[0].singleFace;
    return (wantsAlt ? hasCtrlAlt : hasCtrlMain) ? 1 : 0;
}

void DualXYControl::setForcedSide (int side)
{
    forcedSide = side;
    repaintBoth();
}

int DualXYControl::activeFace() const noexcept
{
    // A drag keeps its own face, so a changed key flag has no effect here until the drag itself is
    // switched.
    if (drag.active)
        return drag.face;
    if (shownSide() == 1)
        return opts.altKey && !sides[1].singleFace && hasCtrlAlt ? 1 : 0;
    return opts.altForFace && !sides[0].singleFace ? 1 : 0;
}

void DualXYControl::cycleShiftMode (bool ring, bool secondAxis)
{
    auto& c = *config;
    int& mode = ring ? (secondAxis ? c.shiftCount : c.shiftAngle) : (secondAxis ? c.shiftY : c.shiftX);
    // Steps 0, 1, 2 and back to 0; any other value, such as 7, also restarts at 0. The write goes
    // through the config pointer, so controls sharing that config change with it.
    mode = (mode == 0 || mode == 1) ? mode + 1 : 0;
    if (calls.onConfigCycled)
        calls.onConfigCycled();
}

//==================================================================================================
// Modifier poll and render clock

double DualXYControl::nowMs() const
{
    return opts.timeSource ? opts.timeSource() : juce::Time::getMillisecondCounterHiRes();
}

juce::ModifierKeys DualXYControl::currentModifiers() const
{
    // The realtime query asks for the keys as they are now, so a change is noticed even when no
    // mouse or key event brought it.
    return opts.modifierReader ? opts.modifierReader() : juce::ModifierKeys::getCurrentModifiersRealtime();
}

void DualXYControl::pollModifiers()
{
    const auto mods = currentModifiers();
    const bool alt = mods.isAltDown();
    const bool shift = mods.isShiftDown();
    // The command modifier is Ctrl on Windows and Linux and Command on macOS.
    const bool ctrl = mods.isCommandDown();
    const bool altChanged = alt != polledAlt;
    const bool shiftChanged = shift != polledShift;
    const bool ctrlChanged = ctrl != polledCtrl;

    if (altChanged || shiftChanged || ctrlChanged)
    {
        polledAlt = alt;
        polledShift = shift;
        polledCtrl = ctrl;
        repaint();

        const float width = (float) getWidth();
        const float height = (float) getHeight();

        // A latched gesture follows the command modifier and Alt to the side they now pick.
        if ((altChanged || ctrlChanged) && sideLatched && (hasCtrlMain || hasCtrlAlt))
        {
            // Worked out from the keys just read, by the same rule as shownSide. Calling shownSide
            // would not do, since it returns latchedSide while the latch is on.
            int side = 0;
            if (ctrl)
            {
                const bool wantsAlt = alt && !sides[0].singleFace;
                side = (wantsAlt ? hasCtrlAlt : hasCtrlMain) ? 1 : 0;
            }
            if (side != latchedSide)
            {
                latchedSide = side;
                const auto& shown = sides[(size_t) side];
                // Side 1 may lack an alternate face, in which case Alt leaves its main face in
                // use.
                const int face = alt && !shown.singleFace && (side == 0 || hasCtrlAlt) ? 1 : 0;
                if (drag.active)
                {
                    drag.face = face;
                    drag.ring = (face == 1 ? shown.alt : shown.main).isRing();
                    drag.axisLock = -1;
                    reanchor (drag, width, height);
                }
                if (popupRunningHandOver())
                    tellPopupFace (face);
                repaint();
                rebuildPopup();
            }
        }

        if (drag.active)
        {
            if (altChanged)
            {
                // The face may already be right, for instance after the side change above, so it
                // is compared before asking for a repaint.
                const int before = drag.face;
                switchDragFace (drag, alt, width, height);
                if (drag.face != before)
                    repaint();
            }
            if (shiftChanged)
            {
                // Shift can toggle snapping or lock an axis, so both its press and its release
                // drop the lock and anchor the drag anew.
                drag.axisLock = -1;
                reanchor (drag, width, height);
                repaint();
            }
        }
    }

    // Runs on every poll, even when no key changed.
    pollPopup (altChanged, shiftChanged, ctrlChanged);
}

bool DualXYControl::keyStateChanged (bool)
{
    pollModifiers();
    // False leaves the key unconsumed, so other components still get it.
    return false;
}

void DualXYControl::modifierKeysChanged (const juce::ModifierKeys&)
{
    pollModifiers();
}

void DualXYControl::renderClockTick (double elapsedMs)
{
    tickPopupAnimation (elapsedMs);
    // With no drag and no visible popup there is nothing to follow, so the control gives up its
    // ticks; they have to be asked for again when either starts.
    if (!drag.active && !popupVisible())
    {
        setWantsTicks (false);
        return;
    }
    pollModifiers();
}

double DualXYControl::renderClockFps()
{
    // Outside an animation the ticks mainly serve the modifier poll, and 30 a second notice a key
    // within about 33 ms.
    return popupAnimating() ? 60.0 : 30.0;
}

bool DualXYControl::renderClockActive()
{
    return wantsTicks;
}

void DualXYControl::renderClockGone()
{
    // Cleared directly, as setWantsTicks would call refresh on a link whose clock has just gone.
    wantsTicks = false;
}

juce::String DualXYControl::getTooltip()
{
    return calls.tooltipText ? calls.tooltipText() : juce::String();
}

} // namespace zemra
