#pragma once

#include "zemra/DualXYConfig.h"
#include "zemra/DualXYControl.h"
#include "zemra/DualXYFace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace shaper::ui
{

// Everything the docked XY control needs to act for one part of the editor: the faces it shows, how
// dragging feels and what it calls back. A plain record owned by whoever builds it (the editor keeps
// its claims as members); the dock broker and the docked control only point to it, so it is moved,
// never copied. Surfaces are numbered side x 2 + face (0 MAIN, 1 ALT, 2 CTRL, 3 CTRL+ALT) wherever a
// callback takes one. Message thread only.
struct DockClaim
{
    using Face = zemra::DualXYFace;
    using Moved = std::function<void (float x, float y)>;

    DockClaim() = default;
    ~DockClaim() = default;
    DockClaim (const DockClaim&) = delete;
    DockClaim& operator= (const DockClaim&) = delete;
    DockClaim (DockClaim&& other) noexcept;
    /** Swaps the titles, moves the faces and callbacks and copies the flags and the config. */
    DockClaim& operator= (DockClaim&& other) noexcept;

    /** The claim's own name, for example "curve"; not shown. */
    juce::String title;
    /** Side A MAIN and ALT, side B (CTRL) MAIN and ALT. */
    Face mainFace, altFace, ctrlFace, ctrlAltFace;
    /** Whether `ctrlFace` and `ctrlAltFace` are in use. */
    bool hasCtrlMain = false;
    bool hasCtrlAlt = false;
    Moved onCtrlMainMoved;
    Moved onCtrlAltMoved;
    /** Drag feel, not owned; null gives the control its own. */
    zemra::DualXYConfig* config = nullptr;
    Moved onMainMoved;
    Moved onAltMoved;
    std::function<void (float)> onFineValue;
    std::function<float()> fineValue;
    std::function<void()> onGestureBegin;
    std::function<void()> onGestureEnd;
    std::function<void (int surface, juce::String& x, juce::String& y)> readoutText;
    std::function<std::vector<zemra::DualXYControl::ToggleChip> (int face)> chipsProvider;
    std::function<bool (juce::Point<int> screen, bool altFace)> onContextClick;
    bool popupMode = false;
    /** The claim's own: called by the broker after the control adopted the claim. */
    std::function<void()> onInstall;
    /** The claim's own: where a surface's handle sits, read by the editor. */
    std::function<juce::Point<float> (int surface)> facePosition;
    std::function<void (int surface, float& x, float& y)> defaultPosition;
    std::function<void (juce::Graphics&, juce::Point<float> centre, float radius)> ringOverlay;
    bool mutedNeedle = false;
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> padBackdrop;
    std::function<std::unique_ptr<zemra::DualXYControl::PopupPanel>()> panelFactory;
    std::function<void()> onClick;
    std::function<bool (const juce::MouseWheelDetails&)> onWheel;
    /** Offered each press of the control first; true = consumed. */
    std::function<bool (const juce::MouseEvent&)> onPress;
    /** Offered a double-click first; true = handled. */
    std::function<bool()> onDoubleClick;
    /** The claim's own: side A has only its MAIN face. */
    bool singleFace = false;

    /** The face slots in use, in order: 0, then 1 unless single-face, 2 and 3 when present. */
    std::vector<int> availableFaces() const
    {
        std::vector<int> slots{ 0 };
        if (!singleFace)
            slots.push_back (1);
        if (hasCtrlMain)
            slots.push_back (2);
        if (hasCtrlAlt)
            slots.push_back (3);
        return slots;
    }
    /** The face description of a slot (0 MAIN, 1 ALT, 2 CTRL, 3 CTRL+ALT; others MAIN). */
    const Face& faceOf (int slot) const noexcept
    {
        return slot == 1 ? altFace : slot == 2 ? ctrlFace : slot == 3 ? ctrlAltFace : mainFace;
    }
    /** The move callback of a slot, as faceOf numbers them. */
    const Moved& moverOf (int slot) const noexcept
    {
        return slot == 1 ? onAltMoved : slot == 2 ? onCtrlMainMoved : slot == 3 ? onCtrlAltMoved : onMainMoved;
    }
};

/** Gives the control the claim's faces, drag feel and callbacks. */
void adoptClaim (zemra::DualXYControl& control, const DockClaim& claim);

inline DockClaim::DockClaim (DockClaim&& other) noexcept
{
    *this = std::move (other);
}

inline DockClaim& DockClaim::operator= (DockClaim&& other) noexcept
{
    title.swapWith (other.title);
    if (this == &other)
        return *this;

    mainFace = std::move (other.mainFace);
    altFace = std::move (other.altFace);
    ctrlFace = std::move (other.ctrlFace);
    ctrlAltFace = std::move (other.ctrlAltFace);
    hasCtrlMain = other.hasCtrlMain;
    hasCtrlAlt = other.hasCtrlAlt;
    config = other.config;
    popupMode = other.popupMode;
    mutedNeedle = other.mutedNeedle;
    singleFace = other.singleFace;

    onCtrlMainMoved = std::move (other.onCtrlMainMoved);
    onCtrlAltMoved = std::move (other.onCtrlAltMoved);
    onMainMoved = std::move (other.onMainMoved);
    onAltMoved = std::move (other.onAltMoved);
    onFineValue = std::move (other.onFineValue);
    fineValue = std::move (other.fineValue);
    onGestureBegin = std::move (other.onGestureBegin);
    onGestureEnd = std::move (other.onGestureEnd);
    readoutText = std::move (other.readoutText);
    chipsProvider = std::move (other.chipsProvider);
    onContextClick = std::move (other.onContextClick);
    onInstall = std::move (other.onInstall);
    facePosition = std::move (other.facePosition);
    defaultPosition = std::move (other.defaultPosition);
    ringOverlay = std::move (other.ringOverlay);
    padBackdrop = std::move (other.padBackdrop);
    panelFactory = std::move (other.panelFactory);
    onClick = std::move (other.onClick);
    onWheel = std::move (other.onWheel);
    onPress = std::move (other.onPress);
    onDoubleClick = std::move (other.onDoubleClick);
    return *this;
}

} // namespace shaper::ui
