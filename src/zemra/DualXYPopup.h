#pragma once

#include "zemra/DualXYControl.h"
#include "zemra/DualXYPopupPanel.h"
#include "zemra/DualXYPopupRangeBars.h"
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
// coordinates, in design pixels before its scale transform. Message thread.
class DualXYControl::Popup : public juce::Component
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

    // The text layout of the ABOUT box's body, kept while its text, box, graphics scale, font
    // height and colour stay the same; relayouts counts the layouts made.
    struct AboutLayout
    {
        bool valid = false;
        juce::String text;
        float width = 0.0f, height = 0.0f, scale = 0.0f;
        float fontHeight = 0.0f;
        juce::Colour colour;
        juce::TextLayout layout;
        int relayouts = 0;
    };

    // The value column of one MORE CONTROLS row, kept while its value text and label stay the same.
    struct CaptionEntry
    {
        juce::String valueText, label, caption;
    };

    // A rectangle under its tune key, for the layout tool; in the editor root's coordinates.
    using Region = DualXYControl::NamedRegion;

    explicit Popup (DualXYControl& owner);
    ~Popup() override;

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

    /** Hides the pop-up. A surface drag or a slider chip still pressed is ended first, so its owner
        sees the gesture close. Harmless when already closed. */
    void close();

    /** Shows that face (0 MAIN, 1 ALT) of the shown side; a negative face only recomputes the grab. */
    void showFace (int face);

    /** While a surface drag runs: moves the handle to the pop-up point through the control's drag. */
    void dragSurfaceTo (juce::Point<float> position, juce::ModifierKeys modifiers);
    /** While a surface drag runs: ends it and calls the control's gesture end. */
    void endSurfaceDrag();

    /** Starts a drag of the shown face's handle at the pop-up point. */
    void beginSurfaceDrag (juce::Point<float> point);

    /** Keeps the shown face in step with Alt (ALT while held); tells the panel of a change. */
    void followAlt (bool altHeld);

    /** The pop-up's closing rule for a press anywhere under the dismiss target. */
    void outsidePress (juce::Component* pressed);

    /** Side length of the square the control's drag maps onto. */
    float surfaceSize() const;

    // Regions ------------------------------------------------------------------------------------

    juce::Rectangle<float> surfaceRect() const;
    juce::Rectangle<float> rangeXRect() const;
    juce::Rectangle<float> rangeYRect() const;
    juce::Rectangle<float> controlsRect() const;
    juce::Rectangle<float> configRect() const;
    juce::Rectangle<float> helpRect() const;
    juce::Rectangle<float> chipStripRect() const;
    juce::Rectangle<float> actionRowRect() const;
    juce::Rectangle<float> readoutsRect() const;
    juce::Rectangle<float> faceTabsRect() const;
    juce::Rectangle<float> closeButtonRect() const;
    juce::Rectangle<float> schemeRect() const;
    /** Side of the full-size surface square plus 14. */
    float fullSizeSide() const;
    /** Top of the full-size lower area. */
    float lowerAreaTop() const;
    /** Left of the full-size side column. */
    float sideColumnLeft() const;
    /** Index of the face tab under the point, or -1. */
    int faceTabAt (juce::Point<float> point) const;
    /** The named regions for the layout tool; empty unless expanded and visible. */
    std::vector<Region> regions() const;

    // Chips --------------------------------------------------------------------------------------

    using ChipList = std::vector<DualXYControl::ToggleChip>;

    /** The cached chips of the pop-up's face, rebuilt when stale or made for another face. */
    std::shared_ptr<const ChipList> chipList() const;
    /** A fresh list from the provider for the pop-up's face; empty without one. */
    ChipList freshChips() const;
    juce::Rectangle<float> toggleRowRect() const;
    std::vector<juce::Rectangle<float>> chipRects (int count) const;
    int pageCount (int count) const;
    juce::Rectangle<float> pagerRect (int count) const;
    /** "MORE " with the current page counted from 1, "/" and the page count. */
    juce::String pagerText (int count) const;
    int chipAt (juce::Point<float> point, int count) const;
    float listScrollLimit() const;
    void scrollListBy (float pixels);
    juce::Rectangle<float> listRowRect (int index) const;
    /** The value caption of a MORE CONTROLS row, recomputed only when its texts changed. */
    const juce::String& listValueCaption (int index, const DualXYControl::ToggleChip& chip) const;
    std::vector<juce::Rectangle<float>> actionChipRects() const;
    juce::Rectangle<float> launcherRect() const;

    // Panel --------------------------------------------------------------------------------------

    juce::Rectangle<float> panelRect() const;
    /** Where the panel takes presses, wheel and hover: its region full-size, else the config one. */
    juce::Rectangle<float> panelInputRect() const;
    juce::Rectangle<float> presetButtonsRect() const;
    /** 0 SAVE, 1 LOAD or -1. */
    int presetButtonAt (juce::Point<float> point) const;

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
    void paintFaceTabs (juce::Graphics& g);
    /** Over an empty side-B face of the expanded pop-up: what dropping a control there makes;
        empty when no hint shows. */
    juce::String emptyFaceHint() const;
    void paintEmptyFaceHint (juce::Graphics& g, juce::Rectangle<float> surface);

    using AxisChip = stepChips::AxisChip;
    /** X steps, X Shift role, Y steps, Y Shift role, in the axis-chip strip. */
    std::array<AxisChip, 4> axisChips() const;
    /** Index into axisChips() of the first chip holding the point, or -1. */
    int axisChipAt (juce::Point<float> point) const;
    /** What the chip reads in this form of the pop-up. */
    juce::String axisChipCaption (int index) const;
    /** The step text of axis 0 or 1 of the shown face. */
    juce::String stepText (int axis) const;
    /** After a change of the step settings: the control's onConfigCycled, then repaints. */
    void stepsChanged();
    /** A press on the chip: remembered, nothing changes yet. */
    void pressStepChip (int index, juce::Point<float> point);
    /** A drag of the pressed chip: up adds a step per 12 pixels to a snapping steps chip. */
    void dragStepChip (juce::Point<float> point);
    /** The release of the pressed chip; one that did not move counts as a click. */
    void releaseStepChip();
    /** The wheel over the chip: a steps chip moves by one step against the wheel. */
    void wheelStepChip (int index, const juce::MouseWheelDetails& wheel);
    void paintAxisChips (juce::Graphics& g);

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
    /** Both bars, over everything painted before them. */
    void paintRangeBars (juce::Graphics& g);

    // Placement ----------------------------------------------------------------------------------

    /** A rectangle of the size beside the anchor inside the container: below, above, right or left,
        the first that does not overlap the anchor, else the one that overlaps it least. */
    static juce::Rectangle<int> placeBeside (juce::Point<int> size, juce::Rectangle<int> anchor,
                                             juce::Rectangle<int> container);

    // Painting ---------------------------------------------------------------------------------

    /** The ring's centre and radius in a box; with a count line the band under the ring is left
        out of the ring's height. The control's ring painter follows the same rule. */
    static void ringGeometry (juce::Rectangle<float> box, bool countLine, juce::Point<float>& centre, float& radius);
    /** Each of red, green and blue moved towards white: c becomes 255 - (255 - c) / (1 + amount). */
    static juce::Colour brightened (juce::Colour colour, float amount);
    /** The opening zoom of the surface: 0.42 at the start, growing to 1 as the opening ends. */
    double openingZoom() const;
    /** The surface scaled by the opening zoom about its centre. */
    juce::Rectangle<float> zoomedSurfaceRect() const;

    // Drops, help and the side column -----------------------------------------------------------

    /** The drop preview of a pad face on the surface as drawn: shading, plate and hint in the
        full-size pop-up, axis labels in the expanded one; nothing unless a panel drag of a control
        or a set is over the surface. */
    void paintPadDrop (juce::Graphics& g, juce::Rectangle<float> drawnSurface);
    /** A ring drop previewed at the drag point about the face area's centre: ringDropItems filled
        and the turn given when the panel allows one there. */
    bool ringDropAt (juce::Rectangle<float> faceArea, float& turn);
    /** The hover text of the point (empty over the surface, where fromFace is set instead). */
    juce::String hoverHelpAt (juce::Point<float> point, bool& fromFace);
    /** Large pop-ups: stores the point's hover text and repaints when it changed. */
    void updateHoverHelp (juce::Point<float> point);
    /** The help of the face of the current tab. */
    juce::String faceHelpText() const;
    /** What the expanded pop-up's help area shows. */
    juce::String helpAreaText() const;
    /** What the full-size pop-up's ABOUT box shows: the drop hint first. */
    juce::String aboutText() const;
    /** The two value lines of the shown side's face (0 MAIN, 1 ALT) in the area's top right. */
    void paintReadout (juce::Graphics& g, juce::Rectangle<float> area, int face);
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
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void paintPopup (juce::Graphics& g);
    void resized() override;

    // State; the control, its owner's layout tool and the tests read it ---------------------------

    juce::String dropHint;
    DualXYControl& owner;
    Dismiss dismiss;
    bool dismissInstalled = false;
    bool dismissOnOutsidePress = false;
    DualXYControl::DragState surfaceDrag;
    bool large = false;
    bool fullSize = false;
    float listScroll = 0.0f;
    bool listScrollDragging = false;
    int activeRange = -1;
    int activeRangeAxis = 0;
    RangeGrab rangeGrab;
    float listPressY = 0.0f, listScrollAtPress = 0.0f;
    int tabFrom = -1, tabTo = -1;
    double tabAnimStart = 0.0, tabAnimPos = 0.0;
    std::unique_ptr<DualXYControl::PopupPanel> panel;
    bool controlDragOver = false;
    juce::Point<float> dragPoint;
    juce::StringArray ringDropItems;
    juce::String hoverHelp;
    AboutLayout aboutLayout;
    bool hoverHelpFromFace = false;
    double openProgress = 0.0;
    bool animating = false;
    bool hasChips = false;
    int chipRows = 1;
    int chipPage = 0;
    mutable std::shared_ptr<const ChipList> chipCache;
    mutable int chipCacheFace = -1;
    mutable bool chipCacheStale = true;
    mutable std::vector<CaptionEntry> captionCache;
    mutable CaptionEntry spareCaption;
    int pressedChip = -1;
    float chipPressX = 0.0f, chipPressValue = 0.0f, chipPressWidth = 1.0f;
    bool altAtOpen = false;
    bool shiftAtOpen = false;
    int pressedStepChip = -1;
    bool stepDragMoved = false, stepChipIsShift = false;
    int stepAxis = 0;
    float stepPressY = 0.0f;
    int stepCountAtPress = 0;

private:
    // Where the listener went: the dismiss target may be deleted before the pop-up.
    juce::Component::SafePointer<juce::Component> dismissHolder;

    static juce::Component* dismissTargetOf (const DualXYControl& control);
    /** Registers or removes the outside-press listener on the control's dismiss target. */
    void setDismissInstalled (bool wanted);
    /** A pop-up point in the coordinates of the surface the control's drag maps onto. */
    juce::Point<float> toSurface (juce::Point<float> point) const;

    // The region under its tune key in the expanded and full-size forms; the compact one is fixed.
    juce::Rectangle<float> tuned (const char* key, juce::Rectangle<float> area) const;
    /** 26 per chip row with chips, else 0. */
    float chipBand() const;
    /** 26 with action chips, else 0. */
    float actionBand() const;
    /** 40 in the expanded form of a control with a scheme caption, else 0. */
    float schemeBand() const;
    /** A MORE CONTROLS row where the list's own layout puts it, before any tune key moves it. */
    juce::Rectangle<float> untunedListRow (int index) const;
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
    /** Lays the ABOUT body out at the largest size from 100 % to 70 % that fits, unless cached. */
    void layoutAboutBody (const juce::String& body, float width, float height, float scale, const juce::Font& font,
                          juce::Colour colour);
    void paintMoreControls (juce::Graphics& g);
    void paintListRow (juce::Graphics& g, int index, const DualXYControl::ToggleChip& chip, juce::Rectangle<float> row);

    JUCE_DECLARE_NON_COPYABLE (Popup)
};

} // namespace zemra
