#pragma once

#include "zemra/ClockLink.h"
#include "zemra/DragVelocity.h"
#include "zemra/DualXYConfig.h"
#include "zemra/DualXYFace.h"
#include "zemra/PointerLock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace zemra
{

// The two-sided XY control every pad of the editor is made of. It shows one of up to four value
// surfaces, numbered side x 2 + face: 0 MAIN and 1 ALT on side A, 2 CTRL and 3 CTRL+ALT on side B
// (reached by holding the command modifier; the ALT face by holding Alt). Each face is a pad or a
// ring. The control only holds positions, draws them and turns pointer motion into new positions;
// every user change reaches its owner through the callbacks below, always between onGestureBegin
// and onGestureEnd, and no setter calls a value callback. It can open a larger pop-up of itself on
// its host layer. Message thread only: mouse and key callbacks, render clock ticks, owner calls.
class DualXYControl : public juce::Component, public juce::TooltipClient
{
public:
    /** Nine colours, in entry order 0 to 8. The control paints with the first seven, its pop-up
        with all nine. */
    struct Scheme
    {
        juce::Colour background, border, line, accent, bright, text, caption, popupShade, popupAccent;

        static constexpr int size = 9;

        /** Entry 0 to 8 in the order above. */
        juce::Colour& operator[] (int index) noexcept;
        const juce::Colour& operator[] (int index) const noexcept;
    };

    /** The base values of the default scheme. */
    static Scheme baseScheme();

    /** The process-wide default scheme, made from the base values on first use. */
    static Scheme& defaultPalette();

    /** Calls setScheme (defaultPalette()) on every XY control in the tree, depth first: a
        component before its children, children in order. */
    static void applyDefaultPalette (juce::Component& root);

    /** One side: its two faces and their positions. A ring keeps its (angle, count) in altPos,
        also when it is the MAIN face; a pad keeps its handle in mainPos (MAIN) or altPos (ALT). */
    struct Side
    {
        DualXYFace main = defaultMainFace();
        DualXYFace alt = defaultAltFace();
        bool singleFace = false;
        juce::Point<float> mainPos;
        juce::Point<float> altPos;
        float ringMax = 16.0f;
        juce::StringArray ringItems = defaultRingItems(); // their number is the ring's division count

        /** A new side's MAIN face: a pad with its title shown. */
        static DualXYFace defaultMainFace();
        /** A new side's ALT face: a ring of the default items. */
        static DualXYFace defaultAltFace();
        /** "SINE", "TRI", "SQR", "STEP", "SAW". */
        static juce::StringArray defaultRingItems();
    };

    /** One chip of the pop-up's action row. */
    struct ActionChip
    {
        juce::String label;
        std::function<void()> onClick;
        bool lit = false;
    };

    /** One chip of the pop-up: a toggle (setOn without getValue) or a slider (getValue), built by
        the owner through chipsProvider. Only moved into and out of vectors. */
    struct ToggleChip
    {
        ToggleChip() = default;
        ToggleChip (ToggleChip&&) noexcept = default;
        ToggleChip (const ToggleChip&) = delete;
        ToggleChip& operator= (const ToggleChip&) = delete;
        ToggleChip& operator= (ToggleChip&&) = delete;
        ~ToggleChip() = default;

        juce::String label;                      // caption; a slider shows it without valueText
        std::function<bool()> isOn;              // toggle state; off when empty
        std::function<void (bool)> setOn;        // switches a toggle
        std::function<float()> getValue;         // slider value 0..1
        std::function<void (float)> setValue;    // sets the slider value during a drag
        std::function<juce::String()> valueText; // slider text shown instead of the label
        std::function<void()> beginGesture;      // a slider drag starts
        std::function<void()> endGesture;        // that drag ends
        std::function<void()> resetValue;        // double-click on a slider
        int sourceTag = -1;                      // the builder's own tag; never read by the pop-up
        int controlIndex = -1;                   // the builder's own index; never read by the pop-up
        std::function<bool()> isDimmed;          // true: the slider is drawn faint
        const char* rowKey = nullptr;            // tune key of the chip's rectangle
        const char* nameKey = nullptr;           // tune key of its name in the pop-up's list
        const char* valueKey = nullptr;          // tune key of its value in the pop-up's list
    };

    /** One drag of a face, of the control itself or of its pop-up's surface. */
    struct DragState
    {
        int face = 0;              // 0 MAIN, 1 ALT
        bool ring = false;         // that face is a ring
        bool active = false;       // a drag is running
        int axisLock = -1;         // -1 undecided, 0 only the first axis moves, 1 only the second
        juce::Point<float> start;  // pad: the face's pair when the drag (re)started
        juce::Point<float> grab;   // pad: pointer minus the handle's pixel position
        juce::Point<float> origin; // ring: pointer position the motion is measured from
        float startAngle = 0.0f;   // ring angle when the drag (re)started
        float startCount = 0.0f;   // ring count when the drag (re)started
        bool fine = false;         // the ring drag drives the fine value
        float fineStart = 0.0f;    // fine value when fine mode began
        juce::Point<float> last;   // last pointer position seen
        juce::Point<float> press;  // pointer position of the press
        bool moved = false;        // left the click threshold, or the press jumped the handle
        DragVelocity velocity;     // smoothed pointer speed
    };

    /** A named rectangle of the pop-up, for the layout tool. */
    struct NamedRegion
    {
        juce::String name;
        juce::Rectangle<float> bounds;
    };

    /** What paintPadFace draws. */
    struct PadPaint
    {
        bool altFace = false; // the face is the shown side's ALT face
        juce::Point<float> handle;
        bool orientation = true;
        int lockHint = -1; // -1 none, 0 only x moves, 1 only y moves
        bool lockActive = false;
        bool snapX = false;
        bool snapY = false;
        int stepsX = 8;
        int stepsY = 8;
        bool titleHidden = false;
        bool unipolar = false;
        juce::String xCaption, yCaption;
        const char* xLabelKey = nullptr;
        const char* yLabelKey = nullptr;
        juce::String xPrefix, yPrefix;
        bool dimXLabel = false;
        juce::String name;
        juce::Point<float> handleBox;
        const std::function<void (juce::Graphics&, juce::Rectangle<float>)>* padBackdrop = nullptr;
        juce::String xReadout, yReadout;
    };

    /** What paintRingFace draws. */
    struct RingPaint
    {
        float angle = 0.0f;
        float count = 0.0f;
        float ringMax = 16.0f;
        bool snapAngle = false;
        bool snapCount = false;
        int angleSteps = 5;
        int countSteps = 16;
        const juce::StringArray* items = nullptr;
        bool itemsAsText = false;
        bool countLine = false;
        juce::String lineName, lineValue;
        const std::function<void (juce::Graphics&, juce::Point<float>, float)>* ringOverlay = nullptr;
        bool mutedNeedle = false;
        const std::array<juce::String, 4>* captions = nullptr; // null: no corner captions
    };

    class Popup;      // the larger editing window of the control, on the host layer
    class PopupPanel; // the panel an expanded pop-up hosts

    using PanelFactory = std::function<std::unique_ptr<PopupPanel>()>;

    /** What the control calls back, all empty unless set. A surface argument is side x 2 + face.
        The owner fills them through callbacks(); the control only calls them. */
    struct Callbacks
    {
        std::function<void (float x, float y)> onMainMoved;     // side A MAIN handle
        std::function<void (float x, float y)> onAltMoved;      // side A ALT handle, or ring (angle, count)
        std::function<void (float x, float y)> onCtrlMainMoved; // side B MAIN handle
        std::function<void (float x, float y)> onCtrlAltMoved;  // side B ALT handle
        std::function<void (float v)> onFineValue;              // ring fine value 0..1
        std::function<float()> fineValue;                       // current fine value; 0.5 when empty
        std::function<void()> onGestureBegin;                   // before a drag, reset, wheel step or nudge
        std::function<void()> onGestureEnd;                     // after it
        std::function<void (int surface, float& x, float& y)> defaultPosition; // may replace defaultPos
        std::function<bool()> onDoubleClick;                                   // true: handled
        std::function<bool (const juce::MouseWheelDetails&)> onWheel;          // true: handled
        std::function<bool (const juce::MouseEvent&)> onPress; // offered each press first; true: consumed
        std::function<void()> onClick;                         // a press released within clickThreshold
        std::function<bool (juce::Point<int> screen, bool altFace)> onContextClick; // true: handled
        std::function<void (const juce::MouseEvent&)> onButtonPress;                // left press on the pop-up button
        std::function<void (const juce::MouseEvent&)> onButtonDrag;                 // drag begun on the button
        std::function<void (const juce::MouseEvent&)> onButtonRelease;              // release after a button press
        std::function<void (juce::Point<int> screen)> onOpenAt;                     // asks the owner to open the pop-up
        std::function<bool()> showButton;                                           // whether the pop-up button is live
        std::function<void()> onConfigCycled;                                       // after cycleShiftMode
        std::function<void (int surface, juce::String& x, juce::String& y)> readoutText; // value texts
        std::function<juce::String()> tooltipText;
        std::function<std::vector<ToggleChip> (int face)> chipsProvider; // chips of face 0 or 1
        std::function<void (juce::Graphics&, juce::Rectangle<float> square)> padBackdrop;
        std::function<void (juce::Graphics&, juce::Point<float> centre, float radius)> ringOverlay;
        std::function<bool (juce::Graphics&, juce::Rectangle<float> bounds)> popupBackdrop; // true: done
    };

    /** Where the pop-up opens and what it shows beyond the faces; the owner sets it through
        popupSetup(). Nothing opens without a host. */
    struct PopupSetup
    {
        juce::Component* host = nullptr;          // the layer the pop-up is added to (not owned)
        juce::Component* popupOwner = nullptr;    // presses inside it leave the pop-up open (not owned)
        PanelFactory panelFactory;                // the panel an expanded pop-up shows
        bool popupMode = false;                   // a pop-up opened over areaProvider's area is the full-size one
        juce::Component* dismissTarget = nullptr; // where the pop-up listens for outside presses; host when null
        std::function<bool (const juce::Component*)> keepsPopupOpen; // a press there leaves the pop-up open
        std::array<bool, 2> popupFlags{};                   // align with the control; dock at the host's bottom-left
        std::function<juce::Rectangle<int>()> areaProvider; // area of the full-size pop-up
        std::function<juce::String()> schemeCaption;        // text under "padPopup.scheme"
        juce::String helpText, launcherCaption;             // the pop-up's own texts when empty
        std::function<void()> openAlgorithms;               // the pop-up's launcher row; shown only when set
        std::vector<ActionChip> actions;                    // the pop-up's action row
        int chipsSurface = 0;                               // least number of chip rows the pop-up reserves
    };

    /** Plain values the owner sets through options(): the click threshold, look switches, the keys
        its frame tick reads, the control's own drag feel, and replaceable sources of the time (ms,
        high-resolution counter) and of the real-time modifiers that the gestures, the poll and the
        paint read (tests set them so that nothing waits). */
    struct Options
    {
        float clickThreshold = 3.0f; // pixels; only used while onClick is set
        bool mutedNeedle = false;    // the ring needle in the text colour instead of the accent
        bool highlight = false;      // draw the highlight ring
        bool plated = false;         // a skin plate covers the control: paint leaves its ground unfilled
        bool swappedSides = false;   // inverts Alt when the pop-up opens: Alt held then opens the MAIN face
        bool ctrlKey = false;        // command modifier held (the owner's frame tick writes it)
        bool altKey = false;         // Alt held (the owner's frame tick writes it)
        bool altForFace = false;     // Alt (as the owner's tick judges it) selects side A's ALT face
        DualXYConfig ownConfig;      // the drag feel while no shared one is set
        std::function<double()> timeSource;
        std::function<juce::ModifierKeys()> modifierReader;
    };

    /** What the control holds and shows, for owners and tests to read: references into the control,
        valid while it lives. */
    struct View
    {
        const std::array<Side, 2>& sides;                // side A, side B
        const bool& hasCtrlMain;                         // side B has a MAIN face
        const bool& hasCtrlAlt;                          // side B has an ALT face
        const juce::String& title;                       // drawn as the control's caption
        const std::array<juce::String, 4>& ringCaptions; // ring corners: bottom-left, bottom-right, top-right, below it
        const juce::String& ringLineName;                // count-line texts, rebuilt by each ring paint
        const juce::String& ringLineValue;
        const Scheme& scheme;
        const bool& orientation;               // true: the LOG pole of the y axis is at the top
        const juce::Point<float>& handleBox;   // both above 0: the pad handle is a box of this size
        DualXYConfig* const& config;           // the drag feel in use, never null
        const bool& interactive;               // presses edit values; when false a left press opens the pop-up
        const int& forcedSide;                 // 0 or 1 shows that side; set by the pop-up's face tabs
        const std::unique_ptr<Popup>& popup;   // made by openPopup on first use
        const DragState& drag;                 // the control's own drag
        const bool& sideLatched;               // a gesture froze the shown side
        const int& latchedSide;                // the shown side while sideLatched
        const bool& drawingAltFace;            // the last pad paint drew the shown side's ALT face
        const juce::Point<float>& lastMainPos; // last MAIN pair written by a user change
        const juce::Point<float>& lastAltPos;  // last ALT pair written by a user change
        const bool& wantsTicks;                // the control asks its clock for ticks
        const int& paintCount;                 // incremented by every paint
        const int& generation;                 // incremented by contentChanged
    };

    DualXYControl();
    ~DualXYControl() override;

    /** The owner's callbacks, pop-up set-up and options. */
    Callbacks& callbacks() noexcept { return calls; }
    const Callbacks& callbacks() const noexcept { return calls; }
    PopupSetup& popupSetup() noexcept { return setup; }
    const PopupSetup& popupSetup() const noexcept { return setup; }
    Options& options() noexcept { return opts; }
    const Options& options() const noexcept { return opts; }
    /** What the control holds and shows. */
    View view() const noexcept;

    //==============================================================================================
    // Setters and queries. "Repaint both" repaints the control and an existing pop-up; "rebuild"
    // marks an existing pop-up for a rebuild and repaints it.

    /** Side A becomes single-face with a normalised copy of the face; clears the ring captions;
        a ring with items gives side A its items and ringMax (at least 1). Repaint, rebuild. */
    void setFace (const DualXYFace& face);
    /** Side A becomes two-faced; the ring items and ringMax come from the MAIN face when it is a
        ring with items, else from the ALT face when that one is. */
    void setFaces (const DualXYFace& main, const DualXYFace& alt);
    /** Side B's faces become copies (empty pad faces for null), not normalised; side B is
        two-faced; hasCtrlMain and hasCtrlAlt record which were given. Repaint, rebuild. */
    void setCtrlFaces (const DualXYFace* main, const DualXYFace* alt);
    /** Side A mainPos, each clamped to -1..1. Non-finite values are ignored. Repaint both. */
    void setPosition (float x, float y);
    /** Side A's ALT face (its MAIN face when single-face): ring (angle unclamped, count 0..ringMax),
        pad (each clamped to 0..1 unipolar, else -1..1). Non-finite values are ignored. */
    void setAltFacePosition (float a, float b);
    /** Side B mainPos, each clamped to -1..1. */
    void setCtrlPosition (float x, float y);
    /** Side B altPos, each clamped to 0..1 on a unipolar ALT face, else -1..1. */
    void setCtrlAltPosition (float x, float y);
    /** Stores a different title; repaint both. */
    void setTitle (const juce::String& text);
    /** Stores the four ring corner captions when any differs; repaints the control. */
    void setRingCaptions (const juce::String& bottomLeft, const juce::String& bottomRight, const juce::String& topRight,
                          const juce::String& belowTopRight);
    /** Non-empty items replace side A's ring items; side A's ringMax = max (ringMax, 1). */
    void setRingShape (const juce::StringArray& items, float ringMax);
    void setScheme (const Scheme& newScheme);
    void setOrientation (bool logPoleAtTop);
    /** A box handle of this size (pad fractions); (0, 0) draws a dot. Repaints the control. */
    void setHandleBox (float width, float height);
    /** The drag feel to use, not copied; null selects ownConfig. */
    void setConfig (DualXYConfig* shared);
    /** Presses edit values from now on (there is no way back). */
    void setInteractive();
    /** The pop-up opens docked at the host's bottom-left corner. */
    void setPopupOption();
    /** Owns the link to the clock that paces the control from now on (null: none); the link made
        for another clock before is dropped. */
    void setClockLink (std::unique_ptr<ClockLink> link);
    /** The link to the pacing clock, or null. */
    ClockLink* clockLink() const noexcept;
    /** When different: stores it and asks the clock to read the client again. */
    void setWantsTicks (bool wanted);
    /** generation += 1; repaint; rebuild. */
    void contentChanged();
    /** During an active drag and for face >= 0: the drag moves that face (0 on a single-face
        side), re-anchored without a jump; a pop-up running a handed-over drag is told. */
    void setLatchedFace (int face);

    /** 0 or 1 shows that side whatever the keys; -1 lets them choose. The pop-up's face tabs set
        it, and closing the pop-up sets -1. Repaint both. */
    void setForcedSide (int side);
    /** The side shown: latched, forced, or chosen from ctrlKey and altKey. */
    int shownSide() const noexcept;
    /** The face of the shown side that is active: the dragged one, or the one the keys pick. */
    int activeFace() const noexcept;

    /** A step of a key nudge: -1, 0 or 1 per axis (dy upwards), fine while Shift is held. True
        when a value changed. */
    bool nudge (int dx, int dy, bool fine);

    /** Steps the chosen axis's Shift behaviour of the active config 0 -> 1 -> 2 -> 0; then
        onConfigCycled. Axis: pad x, pad y (secondAxis), ring angle (ring), ring count (both). */
    void cycleShiftMode (bool ring, bool secondAxis);

    //==============================================================================================
    // The pop-up. Nothing happens without a host.

    /** Creates the pop-up on first use and opens it at the anchor (screen); a given press event
        goes on as a drag inside the pop-up; an empty area with areaProvider set opens it large. */
    void openPopup (juce::Point<int> anchor, bool altFace, const juce::MouseEvent* handOver, juce::Rectangle<int> area);
    void openPopupAt (juce::Point<int> anchor, bool altFace);
    void closePopup();
    /** The pop-up exists and is visible. */
    bool isPopupOpen() const;
    /** The pop-up exists and is in its full-size mode. */
    bool isPopupFullSize() const;
    /** A visible large pop-up takes areaProvider's area again. */
    void fitPopupToArea();
    /** The pop-up's named regions; empty without a pop-up. */
    std::vector<NamedRegion> popupRegions() const;

    /** The value texts of a face of the shown side: the owner's, else the built-in ones. */
    void faceReadouts (int faceIndex, juce::String& x, juce::String& y) const;

    /** The real-time modifiers (modifierReader, or the framework's). */
    juce::ModifierKeys currentModifiers() const;

    /** Reads the modifiers; when any changed, re-picks a latched side, switches the drag's face
        and lets the pop-up follow; then lets an open pop-up close by its rules. */
    void pollModifiers();

    //==============================================================================================
    // juce::Component, juce::TooltipClient, and what the clock link calls.
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    juce::String getTooltip() override;

    /** A due frame, with the ms since the last one. */
    void renderClockTick (double elapsedMs);
    /** The frame rate the control wants now. */
    double renderClockFps();
    /** Whether the control wants ticks now. */
    bool renderClockActive();
    /** The clock went away; the link no longer reaches one. */
    void renderClockGone();

private:
    // Key and modifier events only prompt a poll of the modifiers (pollModifiers); the key event
    // is left to the parents.
    bool keyStateChanged (bool isKeyDown) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    //----------------------------------------------------------------------------------------------
    // Drawing: the painters are shared with the pop-up. Painting a pad sets drawingAltFace.

    void paintPadFace (juce::Graphics& g, juce::Rectangle<float> bounds, const PadPaint& pad, const Scheme& colours);
    void paintRingFace (juce::Graphics& g, juce::Rectangle<float> bounds, const RingPaint& ring, const Scheme& colours);
    static void paintTitle (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text,
                            const Scheme& colours);
    static void paintPopupButton (juce::Graphics& g, juce::Rectangle<float> rect, bool lit, const Scheme& colours);
    /** The record of a pad face (0 MAIN, 1 ALT) of the shown side with its handle at (x, y). */
    PadPaint padPaintRecord (int face, float x, float y, int lockHint, bool lockActive, bool shift,
                             const juce::String& xReadout, const juce::String& yReadout) const;
    /** The record of the shown side's ring, painted as face (0 MAIN, 1 ALT). */
    RingPaint ringPaintRecord (int face, bool shift, bool withCaptions) const;
    //----------------------------------------------------------------------------------------------
    // Drag logic, run on the control's own drag and on the pop-up's surface drag. Width and height
    // are those of the area the face is mapped into.

    /** Starts a drag of the face at the point. */
    void startDrag (DragState& state, juce::Point<float> point, int face, float width, float height);
    /** Moves the drag to the point: speed scaling, click threshold, then the pad or ring mapping. */
    void dragTo (DragState& state, juce::Point<float> point, float width, float height, bool shift,
                 bool useClickThreshold);
    /** The drag goes on from its last pointer position without a jump. */
    void reanchor (DragState& state, float width, float height);
    /** Switches the drag to the ALT face when wanted and the shown side has one, else MAIN. */
    void switchDragFace (DragState& state, bool altWanted, float width, float height);
    /** The pixel position of a pad value of the shown side's face in an area of this size. */
    juce::Point<float> padPixel (int face, juce::Point<float> value, float width, float height) const;
    /** The pop-up button's square; live only while the pop-up is visible and a handler is set. */
    bool popupButtonLive() const;
    juce::Rectangle<float> popupButtonRect() const;
    /** The point lies within 2 px of the live pop-up button. */
    bool isOnPopupButton (juce::Point<float> point) const;

    /** The user writes of the shown side: store, remember, call back, repaint both. */
    void writeMain (float x, float y);
    void writeAlt (float x, float y);

    /** Now in ms (timeSource, or the high-resolution counter). */
    double nowMs() const;

    /** The pad and ring mappings of a drag event (after speed scaling and the click threshold). */
    void mapPad (DragState& state, juce::Point<float> point, float width, float height, bool shift);
    void mapRing (DragState& state, juce::Point<float> point, bool shift);
    void resetHandle (int face);
    void resetFace (bool altWanted);
    void resetAll();
    /** The side and face a press with these modifiers picks. */
    void pressTarget (const juce::ModifierKeys& modifiers, int& side, int& face) const;
    void setSideAFaces (const DualXYFace& main, const DualXYFace* alt);
    /** Hides the pointer for the event's gesture, and gives it back. */
    void lockPointer (const juce::MouseEvent& event);
    void releasePointer() noexcept;
    void paintControl (juce::Graphics& g);

    //----------------------------------------------------------------------------------------------
    // What the owner set, and what the control holds and the pop-up (a nested class) reads.

    Callbacks calls;
    PopupSetup setup;
    Options opts;
    DualXYConfig* config = &opts.ownConfig;   // never null
    std::unique_ptr<Popup> popup;             // made by openPopup on first use
    std::array<Side, 2> sides;                // side A, side B
    bool hasCtrlMain = false;                 // side B has a MAIN face
    bool hasCtrlAlt = false;                  // side B has an ALT face
    juce::String title;                       // drawn as the control's caption
    std::array<juce::String, 4> ringCaptions; // ring corners: bottom-left, bottom-right, top-right, below it
    juce::String ringLineName, ringLineValue; // count-line texts, rebuilt by each ring paint
    Scheme scheme = defaultPalette();
    bool orientation = true;      // true: the LOG pole of the y axis is at the top
    juce::Point<float> handleBox; // both above 0: the pad handle is a box of this size (pad fractions)
    bool interactive = false;     // presses edit values; when false a left press opens the pop-up
    int forcedSide = -1;          // 0 or 1 shows that side; set by the pop-up's face tabs
    bool wantsTicks = false;      // the control asks its clock for ticks
    int paintCount = 0;           // incremented by every paint
    int generation = 0;           // incremented by contentChanged
    bool drawingAltFace = false;  // the last pad paint drew the shown side's ALT face

    // Gesture state.
    DragState drag;
    juce::Point<float> lastMainPos;              // last MAIN pair written by a user change
    juce::Point<float> lastAltPos;               // last ALT pair written by a user change
    bool sideLatched = false;                    // a gesture froze the shown side
    int latchedSide = 0;                         // the shown side while sideLatched
    bool escapeLatched = false;                  // Escape was handled once while the full-size pop-up is open
    bool polledCtrl = false;                     // command modifier at the last poll
    bool polledAlt = false, polledShift = false; // modifiers at the last poll
    bool buttonPressed = false;                  // a press began on the pop-up button
    bool buttonHover = false;                    // the pointer is over the pop-up button
    bool buttonMoved = false;                    // the button press became a drag

    std::unique_ptr<PointerLock> pointerLock; // made on the first lock
    std::unique_ptr<ClockLink> clock;         // null until setClockLink; dropped first

    //----------------------------------------------------------------------------------------------
    // The control's hooks into its pop-up. Only the pop-up's own source file defines them (with the
    // constructor and the destructor, which must see the pop-up complete); each treats a missing
    // pop-up as closed.

    /** Repaints the control and, when it exists, the pop-up. */
    void repaintBoth();
    /** When the pop-up exists: marks it for a rebuild and repaints it. */
    void rebuildPopup();
    /** The pop-up exists and is visible. */
    bool popupVisible() const;
    /** The pop-up's opening animation runs. */
    bool popupAnimating() const;
    /** The pop-up runs a drag that a press on the control handed over to it. */
    bool popupRunningHandOver() const;
    /** Tells a pop-up running a handed-over drag that its face is now this one. */
    void tellPopupFace (int face);
    /** Hands a drag event of the control to the pop-up's handed-over drag; true when that drag
        moves a ring (the caller then locks the cursor past 3 px). */
    bool forwardDragToPopup (const juce::MouseEvent& event);
    /** Tells the pop-up that its handed-over drag was released. */
    void endPopupDrag();
    /** The poll's pop-up part: follow Alt and Shift when they changed, repaint on a command
        modifier change, then close the pop-up when its rules say so (Escape in full size, else
        the pointer outside with neither Shift nor Alt held). Runs on every poll. */
    void pollPopup (bool altChanged, bool shiftChanged, bool ctrlChanged);
    /** Steps the opening animation by the elapsed ms; false when it was not running. */
    bool tickPopupAnimation (double elapsedMs);

    JUCE_DECLARE_NON_COPYABLE (DualXYControl)
};

/** The readout without its first word when that word starts the caption ("SLEW 12 ms" with the
    caption SLEW gives "12 ms"). */
juce::String readoutWithoutName (const juce::String& readout, const juce::String& caption);

} // namespace zemra
