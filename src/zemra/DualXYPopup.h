#pragma once

#include "zemra/DualXYControl.h"
#include "zemra/DualXYPopupPanel.h"
#include "zemra/DualXYPopupRangeBars.h"
#include "zemra/DualXYPopupState.h"
#include "zemra/DualXYPopupStepChips.h"
#include "zemra/DualXYPopupTabs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace zemra
{

/** The modifier keys as the pop-up reads them: the framework's current flags, or what a test
    installed. One process-wide reader; an empty function restores the framework's. Message thread. */
juce::ModifierKeys popupModifiers();
void setPopupModifierReader (std::function<juce::ModifierKeys()> reader);

/** The pointer's screen position as the pop-up's closing rule reads it, replaceable in the same way. */
juce::Point<int> popupPointerOnScreen();
void setPopupPointerReader (std::function<juce::Point<int>()> reader);

// The larger editing window of an XY control: one face of the control at a larger size with its
// chips below (compact), or filling an area the owner gives, split into surface, config, controls
// and help (expanded), or, for the owner's algorithm pads, the large form with the owner's panel
// (full-size). A child of the control's host layer, drawn over the editor; created and owned by the
// control, hidden when closed and kept for the next opening. Every rectangle is in the pop-up's own
// coordinates, in design pixels before its scale transform. Its rectangles come from layout(), its
// state reads through state(). Message thread.
class DualXYControl::Popup : public juce::Component, private PopupState
{
public:
    // The outside-press listener, registered on the control's dismiss target (or its host) for the
    // events of every nested child while an opening asked for it.
    struct Dismiss : juce::MouseListener
    {
        std::function<void (juce::Component* pressed)> onPress;

        void mouseDown (const juce::MouseEvent& event) override;
    };

    // What a press on a range bar grabbed: mode 1 the low end, 2 the high end, 3 the whole window.
    using RangeGrab = RangeDrag;

    using AboutLayout = PopupState::AboutLayout;
    using CaptionEntry = PopupState::CaptionEntry;
    using ChipList = PopupState::ChipList;

    // The pop-up's rectangles for its current form, size and chips (DualXYPopupLayout.h).
    class Layout;

    // A rectangle under its tune key, for the layout tool; in the editor root's coordinates.
    using Region = DualXYControl::NamedRegion;

    explicit Popup (DualXYControl& owner);
    ~Popup() override;

    /** What the pop-up holds between events; the control, its owner's layout tool and the tests read it. */
    const PopupState& state() const noexcept { return *this; }
    /** The owner's panel while the pop-up is expanded, else null. */
    DualXYControl::PopupPanel* panelInView() const noexcept { return panel.get(); }
    /** The pop-up's rectangles as they are now; use at once, it holds the pop-up by reference. */
    Layout layout() const;

    // Opening and closing -------------------------------------------------------------------------

    /** Opens or re-opens the pop-up at the screen anchor: its face, chips, form, listener, panel,
        size and place, the fade-in, and with a press event the hand-over of that press as a drag
        of the handle. An area of positive size places it beside that screen rectangle. */
    void openAt (juce::Point<int> anchor, bool openOnAltFace, const juce::MouseEvent* pressEvent,
                 bool dismissOnOutsidePress, juce::Rectangle<int> area);

    /** Bounds at the host position with the design size, scaled by displayScale(). */
    void placeAt (juce::Point<int> position, int width, int height);

    /** The control's on-screen scale over the host's, clamped to 0.25..4; 1 without a host scale. */
    float displayScale() const;

    /** Advances the opening fade by the elapsed time; true while it ran (it ends after 140 ms),
        and openingEnded set on the frame it ended. */
    bool advanceOpening (double elapsedMs, bool& openingEnded);

    /** Hides the pop-up. A surface drag or a slider chip still pressed is ended first, so its owner
        sees the gesture close. Harmless when already closed. */
    void close();

    /** Shows that face (0 MAIN, 1 ALT) of the shown side; a negative face only recomputes the grab. */
    void showFace (int face);

    /** While a surface drag runs: moves the handle to the pop-up point through the control's drag. */
    void dragSurfaceTo (juce::Point<float> position, juce::ModifierKeys modifiers);
    /** While a surface drag runs: ends it and calls the control's gesture end. */
    void endSurfaceDrag();

    /** The control saw Alt change (already swapped by its options): a change from the opening's
        Alt shows the other face. */
    void altKeyChanged (bool altHeld);
    /** The control saw Shift change: a change from the opening's Shift clears the hover help and
        the axis lock and refreshes the grab. */
    void shiftKeyChanged (bool shiftHeld);
    /** Escape in the full-size form takes back first what the panel has open (a drag, then the
        browser); true when it did, false when there was nothing and the pop-up should close. */
    bool takeBackPanelGesture();

    /** The owner's chips changed: the cached list is made again at the next use. */
    void chipsChanged();

    /** The pop-up's closing rule for a press anywhere under the dismiss target. */
    void outsidePress (juce::Component* pressed);

    /** The named regions for the layout tool; empty unless expanded and visible. */
    std::vector<Region> regions() const;

    // Chips --------------------------------------------------------------------------------------

    /** "MORE " with the current page counted from 1, "/" and the page count. */
    juce::String pagerText (int count) const;
    void scrollListBy (float pixels);

    // Face tabs, axis step chips and axis range bars --------------------------------------------

    /** "MAIN", "ALT", or on side B the command key's name in capitals (with "+ALT" for the ALT
        face), followed by " +" while that side-B face is empty. */
    juce::String tabCaption (int tab) const;
    /** The tab of the shown side and the pop-up's face; 0 when none matches. */
    int currentTab() const;
    /** The tab the full-size pop-up lights: the current one, or while the command key is held with
        no drag and no forced side, the side-B tab of the pop-up's face when there is one. */
    int litTab() const;
    /** Shows the tab's surface: side B forced for a side-B tab, else the keys choose again. */
    void selectTab (int tab);
    /** Over an empty side-B face of the expanded pop-up: what dropping a control there makes;
        empty when no hint shows. */
    juce::String emptyFaceHint() const;

    using AxisChip = stepChips::AxisChip;
    /** X steps, X Shift role, Y steps, Y Shift role, in the axis-chip strip. */
    std::array<AxisChip, 4> axisChips() const;
    /** Index into axisChips() of the first chip holding the point, or -1. */
    int axisChipAt (juce::Point<float> point) const;
    /** What the chip reads in this form of the pop-up. */
    juce::String axisChipCaption (int index) const;
    /** The step text of axis 0 or 1 of the shown face. */
    juce::String stepText (int axis) const;
    /** A press on the chip: remembered, nothing changes yet. */
    void pressStepChip (int index, juce::Point<float> point);
    /** A drag of the pressed chip: up adds a step per 12 pixels to a snapping steps chip. */
    void dragStepChip (juce::Point<float> point);
    /** The release of the pressed chip; one that did not move counts as a click. */
    void releaseStepChip();
    /** The wheel over the chip: a steps chip moves by one step against the wheel. */
    void wheelStepChip (int index, const juce::MouseWheelDetails& wheel);

    /** Bar 0 (X) or 1 (Y) under the point when it shows a window, else -1. */
    int rangeBarAt (juce::Point<float> point) const;
    /** The axis a bar edits: side B's (bar + 2) with the command key held or side B forced. */
    int rangeBarAxis (int bar) const;
    RangeStripGeometry rangeBarTrack (int bar) const;
    /** Starts a range drag on the bar; a press beside the window moves the nearer end there. */
    void pressRangeBar (int bar, juce::Point<float> point);
    void dragRangeBar (juce::Point<float> point, bool fine);
    /** Ends the range drag with one committed window; without a panel only the drag ends. */
    void releaseRangeBar (juce::Point<float> point, bool fine);
    /** The bar's window back to the whole range. */
    void resetRangeBar (int bar);

    // Placement and painting, help and the side column ---------------------------------------

    /** A rectangle of the size beside the anchor inside the container: below, above, right or left,
        the first that does not overlap the anchor, else the one that overlaps it least. */
    static juce::Rectangle<int> placeBeside (juce::Point<int> size, juce::Rectangle<int> anchor,
                                             juce::Rectangle<int> container);
    /** Each of red, green and blue moved towards white: c becomes 255 - (255 - c) / (1 + amount). */
    static juce::Colour brightened (juce::Colour colour, float amount);

    /** The opening zoom of the surface: 0.42 at the start, growing to 1 as the opening ends. */
    double openingZoom() const;
    /** Large pop-ups: stores the point's hover text and repaints when it changed. */
    void updateHoverHelp (juce::Point<float> point);
    /** The help of the face of the current tab. */
    juce::String faceHelpText() const;
    /** What the expanded pop-up's help area shows. */
    juce::String helpAreaText() const;
    /** What the full-size pop-up's ABOUT box shows: the drop hint first. */
    juce::String aboutText() const;
    /** After Shift changed: the surface drag's grab geometry for the current surface size. */
    void refreshGrab();

    // Component ----------------------------------------------------------------------------------

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void paintPopup (juce::Graphics& g);
    void resized() override;

private:
    // The tests reach the state and the outside-press listener through this one entry.
    friend struct PopupTestAccess;

    DualXYControl& owner;
    Dismiss dismiss;
    std::unique_ptr<DualXYControl::PopupPanel> panel;
    // Where the listener went: the dismiss target may be deleted before the pop-up.
    juce::Component::SafePointer<juce::Component> dismissHolder;

    void visibilityChanged() override;

    static juce::Component* dismissTargetOf (const DualXYControl& control);
    /** Registers or removes the outside-press listener on the control's dismiss target. */
    void setDismissInstalled (bool wanted);
    /** A pop-up point in the coordinates of the surface the control's drag maps onto. */
    juce::Point<float> toSurface (juce::Point<float> point) const;
    /** Side length of the square the control's drag maps onto. */
    float surfaceSize() const;
    /** Starts a drag of the shown face's handle at the pop-up point. */
    void beginSurfaceDrag (juce::Point<float> point);
    /** Keeps the shown face in step with Alt (ALT while held); tells the panel of a change. */
    void followAlt (bool altHeld);

    /** The ring's centre and radius in a box; with a count line the band under the ring is left
        out of the ring's height. The control's ring painter follows the same rule. */
    static void ringGeometry (juce::Rectangle<float> box, bool countLine, juce::Point<float>& centre, float& radius);

    /** The cached chips of the pop-up's face, rebuilt when stale or made for another face. */
    std::shared_ptr<const ChipList> chipList() const;
    /** A fresh list from the provider for the pop-up's face; empty without one. */
    ChipList freshChips() const;
    /** The value caption of a MORE CONTROLS row, recomputed only when its texts changed. */
    const juce::String& listValueCaption (int index, const DualXYControl::ToggleChip& chip) const;
    /** The shown face's description. */
    const DualXYFace& shownFace() const;

    /** The press, drag and release of a slider chip, from a fresh chip list. */
    bool pressChip (juce::Point<float> point);
    void dragChip (float x);
    void releaseChip();
    /** Ends a pressed slider chip's gesture; the pressed index is cleared. */
    void endPressedChip();
    /** A panel gesture released: the drop report, then the panel's release. */
    void releasePanelGesture (const juce::MouseEvent& event);
    /** After a change of the step settings: the control's onConfigCycled, then repaints. */
    void stepsChanged();

    /** A ring drop previewed at the drag point about the face area's centre: ringDropItems filled
        and the turn given when the panel allows one there. */
    bool ringDropAt (juce::Rectangle<float> faceArea, float& turn);
    /** The hover text of the point (empty over the surface, where fromFace is set instead). */
    juce::String hoverHelpAt (juce::Point<float> point, bool& fromFace);

    void paintFrame (juce::Graphics& g);
    void paintFace (juce::Graphics& g);
    void paintChipStrip (juce::Graphics& g);
    void paintActionRow (juce::Graphics& g);
    void paintLauncher (juce::Graphics& g);
    void paintSchemeCaption (juce::Graphics& g);
    void paintConfigColumn (juce::Graphics& g);
    void paintPresetButtons (juce::Graphics& g);
    void paintHelpArea (juce::Graphics& g);
    void paintSideColumn (juce::Graphics& g);
    void paintAbout (juce::Graphics& g);
    void paintFaceTabs (juce::Graphics& g);
    void paintEmptyFaceHint (juce::Graphics& g, juce::Rectangle<float> surface);
    void paintAxisChips (juce::Graphics& g);
    /** Both range bars, over everything painted before them. */
    void paintRangeBars (juce::Graphics& g);
    /** The drop preview of a pad face on the surface as drawn: shading, plate and hint in the
        full-size pop-up, axis labels in the expanded one; nothing unless a panel drag of a control
        or a set is over the surface. */
    void paintPadDrop (juce::Graphics& g, juce::Rectangle<float> drawnSurface);
    /** The two value lines of the shown side's face (0 MAIN, 1 ALT) in the area's top right. */
    void paintReadout (juce::Graphics& g, juce::Rectangle<float> area, int face);
    /** Lays the ABOUT body out at the largest size from 100 % to 70 % that fits, unless cached. */
    void layoutAboutBody (const juce::String& body, float width, float height, float scale, const juce::Font& font,
                          juce::Colour colour);
    void paintMoreControls (juce::Graphics& g);
    void paintListRow (juce::Graphics& g, int index, const DualXYControl::ToggleChip& chip, juce::Rectangle<float> row);

    JUCE_DECLARE_NON_COPYABLE (Popup)
};

} // namespace zemra

#include "zemra/DualXYPopupLayout.h"
