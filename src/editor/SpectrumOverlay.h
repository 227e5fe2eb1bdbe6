#pragma once

#include "chain/NodeKit.h"
#include "editor/EqDisplayEngines.h"
#include "editor/EqResponseLayer.h"
#include "editor/SpectrumHistory.h"
#include "params/NodeBank.h"
#include "zemra/DragVelocity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace scope::kit
{
class SpectrumView;
}

namespace shaper::ui::skin
{
struct Palette;
}

namespace shaper::ui
{

// The EQ overlay over the spectrum view: shows and edits the nodes of one EQ (a stage's main or
// pre EQ, or a detail filter) and, for a stage, its column's bands and crossovers. It owns no model
// data: every value is a processor parameter, read through raw values primed once and written
// through the parameter objects inside change gestures. Owned and wired by the editor; message
// thread only.
class SpectrumOverlay final : public juce::Component, public juce::TooltipClient
{
public:
    using Target = eqnode::EqTarget;

    static constexpr int numStageTargets = 12;
    static constexpr int inputDetailStage = 12;
    static constexpr int outputDetailStage = 13;
    static constexpr int stageNodeCount = 12;
    static constexpr int detailNodeCount = 4;
    /** Stage main EQs 0-11, the detail filters 12 and 13, stage pre EQs 14-25 (26, 27 unused). */
    static constexpr int numSlots = 28;
    static constexpr int maxBands = 3;

    /** What the current press is doing. */
    enum Mode : int
    {
        noPress = 0,
        crossover1Drag = 1,
        crossover2Drag = 2,
        bandGainDrag = 3,
        nodeDrag = 4,
        zoomDrag = 5,
        bandHold = 6
    };

    /** A usable Q interval, or none (fixed-Q types). */
    struct QRange
    {
        float min = 0.2f;
        float max = 8.0f;
        bool usable = true;
    };

    /** A node's field values by kind, read through their identifiers for a node fixed when made. */
    struct FieldReader
    {
        const SpectrumOverlay* overlay = nullptr;
        Target target;
        int node = 0;

        /** The raw value of a field kind; 0 when its identifier is empty or names no parameter. */
        float operator() (int kind) const;
    };

    SpectrumOverlay();
    ~SpectrumOverlay() override;

    /** Restarts the overlay's own history and animation clock. */
    void resetHistory();

    //==============================================================================
    // Wiring, set by the editor after construction.

    ShaperAudioProcessor* processor = nullptr;
    scope::kit::SpectrumView* view = nullptr;
    const skin::Palette* skinPalette = nullptr;
    const skin::Palette* nodePalette = nullptr;

    std::function<void (int band)> onBandSelected;
    std::function<void()> onBandsChanged;
    std::function<void()> onExpand;
    std::function<void (bool pre)> onSideChosen;
    std::function<void()> onResetEq;
    /** Shows a menu of the overlay and hands its chosen id (not 0) to the result; when empty the
        overlay shows it itself at the mouse. The editor routes it through its own menu helper. */
    std::function<void (juce::PopupMenu menu, std::function<void (int)> onResult)> showMenu;

    int highlightBand = 0;
    int vowelOrientation = 1;
    int vowelGlyphMode = 1;
    juce::String vowelLanguage{ "American" };
    std::function<float()> vowelSpan;

    /** Milliseconds of the high-resolution clock; tests replace it. */
    std::function<double()> clock;

    Target target{ 1, false };

    //==============================================================================
    // Target, selection and palette

    bool isStageTarget() const noexcept { return target.stage >= 0 && target.stage < numStageTargets; }
    static bool isStage (Target t) noexcept { return t.stage >= 0 && t.stage < numStageTargets; }
    /** The selection slot of a target: stage, +14 for a stage's pre EQ. */
    static int slotOf (Target t) noexcept;
    /** The processor's EQ side of a stage target: stage, +12 for the pre EQ; -1 for detail filters. */
    static int sideOf (Target t) noexcept;
    /** 12 on a stage, 4 on a detail filter. */
    static int nodeCountOf (Target t) noexcept { return isStage (t) ? stageNodeCount : detailNodeCount; }
    int nodeCount() const noexcept { return nodeCountOf (target); }

    int selectedNode() const noexcept;
    void setSelectedNode (int node) noexcept;

    /** The editor's palette, or the built-in one. */
    const skin::Palette& palette() const;

    /** Resolves the Gain, Freq and Q raw values of every node of every target once. */
    void primeValueCache();

    //==============================================================================
    // Parameter identifiers: empty on a detail filter for every kind but Gain, Freq and Q.

    static juce::String gainId (Target t, int node) { return eqnode::fieldParamId (t, node, eqnode::gainKind); }
    static juce::String freqId (Target t, int node) { return eqnode::fieldParamId (t, node, eqnode::freqKind); }
    static juce::String qId (Target t, int node) { return eqnode::fieldParamId (t, node, eqnode::qKind); }
    static juce::String typeId (Target t, int node) { return stageKindId (t, node, eqnode::typeKind); }
    static juce::String slopeId (Target t, int node) { return stageKindId (t, node, eqnode::slopeKind); }
    static juce::String enabledId (Target t, int node) { return stageKindId (t, node, eqnode::enabledKind); }
    static juce::String structureId (Target t, int node) { return stageKindId (t, node, eqnode::structureKind); }
    static juce::String driveId (Target t, int node) { return stageKindId (t, node, eqnode::driveKind); }
    static juce::String blendTypeId (Target t, int node) { return stageKindId (t, node, eqnode::blendTypeKind); }
    static juce::String blendId (Target t, int node) { return stageKindId (t, node, eqnode::blendKind); }
    static juce::String ringPhiId (Target t, int node) { return stageKindId (t, node, eqnode::ringPhiKind); }
    static juce::String linkId (Target t, int node) { return stageKindId (t, node, eqnode::linkKind); }
    static juce::String followId (Target t, int node) { return stageKindId (t, node, eqnode::followKind); }
    static juce::String weightId (Target t, int node) { return stageKindId (t, node, eqnode::weightKind); }
    /** Aux1-Aux5 by index 1-5; empty for any other index. */
    static juce::String auxId (Target t, int node, int index);
    /** The identifier of any kind, empty on a detail filter for kinds but Gain, Freq and Q. */
    static juce::String stageKindId (Target t, int node, int kind);

    //==============================================================================
    // Reading node fields

    /** The parameter's current plain value, or fallback when the id is empty or has no raw value. */
    float rawField (const juce::String& id, float fallback) const;
    /** The parameter object of an id; null for an empty id or without a processor. */
    juce::RangedAudioParameter* parameterOf (const juce::String& id) const;

    bool nodeEnabled (Target t, int node) const;
    int nodeType (Target t, int node) const;
    /** The primed values; 0 (Freq: 1000, Q: 0.707) where nothing was primed. */
    float cachedGain (Target t, int node) const noexcept;
    float cachedFreq (Target t, int node) const noexcept;
    float cachedQ (Target t, int node) const noexcept;
    QRange qRange (Target t, int node) const;
    juce::Range<float> nodeSlopeRange (Target t, int node) const;
    float nodeSlope (Target t, int node) const;
    FieldReader fieldValue (int node) const noexcept { return { this, target, node }; }

    /** The type name ("Bell" ... "Vowel Bell"); empty for numbers not in the table. */
    static juce::String eqTypeName (int type);
    /** Low Shelf for node 0, High Shelf for node 3, Bell for the others. */
    static int defaultType (int node) noexcept;
    /** Bell, the shelves and Tilt Shelf: their vertical axis is gain. */
    static bool isGainType (int type) noexcept { return type == 0 || type == 1 || type == 2 || type == 8; }
    static constexpr int vowelType = 15;
    /** The slope span (dB/oct) of one type. */
    static juce::Range<float> slopeRangeOfType (int type) noexcept;

    //==============================================================================
    // Writing node fields

    /** One gesture: begin, set the value (in the parameter's units, snapped), notify, end. */
    void setFieldPlain (const juce::String& id, float value);
    /** Opens the id's gesture once per drag (kept in touchedIds) and sets the value; the release
        ends it. */
    void setFieldInGesture (const juce::String& id, float value);
    /** Ends the gestures of the ids (those in touchedIds are dropped from it). */
    void endGestures (std::initializer_list<juce::String> ids);
    void endTouchedGestures();
    /** Commits the edits made since the last step as one undo step. */
    void commitStep (const juce::String& name);

    //==============================================================================
    // Node axes of the docked XY control: what each face moves, where its handle sits and how the
    // value reads out. Axis numbers as in eqfields::faceAxes.

    /** "FREQ", "GAIN", "Q", "SLOPE", "F2", "F1", "AMOUNT", "DRIVE", "FLOOR", "BALANCE"; empty for
        other numbers. */
    static juce::String axisName (int axis);
    /** The parameter an axis edits; empty for axes without a field and, on a detail filter, for
        every axis but FREQ, GAIN and Q. */
    static juce::String axisParamId (Target t, int node, int axis);
    /** The handle position 0..1 of an axis: FREQ and Q on log scales, SLOPE over the node's slope
        span, the others their normalised value; 0 without a processor. */
    float fieldNorm (Target t, int node, int axis) const;
    /** Writes an axis from a handle position (no gesture: the caller opens and ends it). */
    void setFieldFromNorm (Target t, int node, int axis, float position);
    /** The readout of an axis; an em dash where it has no value. */
    juce::String axisText (Target t, int node, int axis) const;
    /** The FREQ readout of a frequency for a type: the Vowel Bell's as a multiple of the voice. */
    static juce::String freqAxisText (int type, float hz);
    static juce::String floorText (float floor, float balance);
    static juce::String balanceText (float balance);
    /** The vowel pad caption of a Vowel Bell's place. */
    juce::String vowelCaption (Target t, int node) const;
    /** The MAIN face handle of a node drawn as a type. */
    juce::Point<float> typeFacePosition (Target t, int node, int type) const;
    /** The revision of the target's display engine; 0 on a detail filter or without an engine. */
    std::int32_t displayEngineRevision (Target t);

    //==============================================================================
    // Geometry and hit tests

    /** The view's plot rectangle, or the overlay's bounds without a view. */
    juce::Rectangle<float> plotArea() const;
    float getDbRange() const noexcept { return dbRange; }
    float pixelsPerDb() const;
    float dbToY (float db) const;
    float yToDb (float y) const;
    /** Clamps to 3..30 dB; a change sets the view's level range, drops the band curve cache and
        repaints the whole overlay. */
    void setDbRange (float range);
    /** The view's x of a frequency, or nothing to ask without a view (plot x then). */
    float frequencyToX (float hz) const;
    float xToFrequency (float x) const;
    float frequencyToUnit (float hz) const;
    /** 0 middle, 1 low edge above 0 dB, 4 low edge below, 2 high edge above, 3 high edge below. */
    int edgeZone (juce::Point<float> p) const;
    juce::Rectangle<float> nodeDotRect (Target t, int node) const;
    /** The nearest enabled node closer than 12 px (the lower on a tie), or -1. */
    int nodeAt (juce::Point<float> p) const;
    juce::Rectangle<float> expandButtonRect() const;
    juce::Rectangle<float> sideChipRect (bool pre) const;
    juce::Rectangle<float> bandHandleRect (int band) const;
    bool isOverControl (juce::Point<float> p) const;

    //==============================================================================
    // Column bands and crossovers (stage targets)

    /** The column digit 1-4 of the target's stage; 0 on a detail filter. */
    int columnDigit() const noexcept;
    /** The stage on a row index 0-2 of the target's column, or -1. */
    int stageOfBand (int rowIndex) const noexcept;
    /** The stage of band i (0 the lowest), or -1. */
    int stageOfBandIndex (int band) const noexcept { return stageOfBand (2 - band); }
    int bandCount() const;
    float crossoverFreq (int i) const;
    /** "bands" (0), crossover 1 (1) or crossover 2 (2) of the target's column. */
    juce::String crossoverId (int which) const;
    juce::String bandGainId (int band) const;
    float bandGain (int band) const;
    bool isBandSoloed (int band) const;
    bool isBandMuted (int band) const;
    /** Solo (kind 0) or mute (kind 1) of band i. */
    juce::String bandSwitchId (int kind, int band) const;
    /** The crossover magnitudes of band i at f. */
    float bandWeight (int band, float hz) const;
    float bandLeftX (int band) const;
    float bandRightX (int band) const;
    float bandCentreX (int band) const { return 0.5f * (bandLeftX (band) + bandRightX (band)); }
    float bandHandleY (int band) const;
    /** Chip 0 the label, 1 solo, 2 mute. */
    juce::Rectangle<float> bandChipRect (int band, int chip) const;
    juce::Rectangle<float> dividerHandleRect (int i) const;
    juce::Rectangle<float> addBandPlusRect() const;
    bool nearCrossover (float x) const;
    int bandAtX (float x) const;
    /** The add-band plus is showing: hovering, fewer than three bands, no press, inside the plot
        and away from the crossovers. */
    bool addBandShown() const;

    /** The band stage's output gain, clamped to +-48 dB (no gesture or step of its own). */
    void setBandGain (int band, float db);
    /** Crossover 1 (which 0) or 2, kept apart by 1.1 (no gesture or step of its own). */
    void setCrossover (int which, float hz);
    void mergeBandsAt (int divider);
    void addBandAt (float hz);
    /** The band menu and its result (1 removes the top divider). */
    juce::PopupMenu bandMenu() const;
    void onBandMenuResult (int id);
    void showBandMenu();

    /** Press-and-hold band selection: the editor's frame tick advances it while holdArmed. */
    void armBandHold (float x);
    void advanceBandHold();
    void cancelBandHold();

    //==============================================================================
    // Mouse

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    /** Adds a node where a click was: the lowest node that is off; -1 when none is free. */
    int addNodeAt (juce::Point<float> p);
    void adjustVowelAmount (int node, int direction);
    void loadVowelFields();
    /** Puts the pointer on a point of the overlay during a node drag (or hands it to the installed
        pointer sink). */
    void movePointerTo (const juce::MouseEvent& event, juce::Point<float> point);

    //==============================================================================
    // The node pop-out (a right click on a stage node) and its AMOUNT slider

    struct EqPopout;
    /** Opens or re-targets the pop-out on a node of the current target; never on a detail filter. */
    void showEqNodePopout (int node);
    void closeEqPopout();
    /** Escape: undoes a running placement drag, then closes. */
    void dismissEqPopout();
    /** The node the pop-out shows, -1 when none. */
    int eqPopoutNode() const noexcept;
    /** The frame tick's step: closes on a gone node or target, follows the node's values. */
    void syncEqPopout();
    void placeAmountSlider();
    /** Gives a node a type: blend off, gain kept only where it is the vertical axis, slope kept
        inside the type's span; every write its own gesture. */
    void applyEqNodeType (int node, int type);
    /** The pop-out record, null before the first pop-out. */
    EqPopout* eqPopoutRecord() const noexcept { return eqPopout.get(); }

    //==============================================================================
    // Press state (read by the painting)

    int heldBand = -1;
    double holdStartMs = 0.0;
    float holdProgress = 0.0f;
    bool holdArmed = false;
    bool clickPending = false;
    int lastAddedNode = -1;
    int removedDivider = -1;
    int mode = noPress;
    float zoomAtPress = 12.0f;
    int dragBand = -1;
    bool bandGestureOpen = false;
    bool moved = false;
    float bandGainAtPress = 0.0f;
    juce::Point<float> pressPos;
    std::array<int, numSlots> selectedNodes{};
    int dragNode = -1;
    bool nodeGestureOpen = false;
    bool qMode = false;
    bool gainType = true;
    float vowelAux1 = 0.0f, vowelAux2 = 0.0f;
    bool vowelDrag = false;
    float freqAtPress = 500.0f;
    int vowelSubMode = 0;
    float vowelAux3 = 0.0f, vowelAux4 = 0.0f, vowelAux5 = 0.5f;
    juce::StringArray touchedIds;
    float qAtPress = 1.0f;
    float slopeBase = 12.0f, slopeNow = 12.0f;
    bool fineSlope = false;
    bool altHeld = false;
    bool reanchored = false;
    juce::Point<float> anchor;
    juce::Point<float> acc;
    juce::Point<float> lastMouse;
    bool warping = false;
    zemra::DragVelocity dragVelocity;
    juce::Point<float> hoverMouse;
    float hoverX = -1.0f;
    bool hovering = false;
    /** Cleared when the dB range changes: the band curves are drawn again. */
    bool bandCurveCacheValid = false;

    //==============================================================================
    // Responses, dots, painting and history

    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;
    /** The tooltip for a point of the overlay. */
    juce::String tooltipAt (juce::Point<float> p);

    /** The history display switch; the editor restores it from its preferences. */
    bool historyOn = false;
    /** The spectrum view's ground, under the history trails. */
    juce::Colour historyGround{ 0xff070709 };
    /** The frame tick's history step, given the elapsed milliseconds: a row twelve times a second
        while the history is on and the overlay shows. */
    void captureHistory (double elapsedMs);
    const SpectrumHistory& history() const noexcept { return historyRing; }
    /** The rows themselves, so a test can fill them as a shown overlay would. */
    SpectrumHistory& historyForTesting() noexcept { return historyRing; }

    /** The processor's sample rate, 48000 without one or before it runs. */
    double sampleRate() const;
    /** Sample frequencies across the area, crowded around the target's active nodes. */
    void responseFrequencies (Target t, juce::Rectangle<float> area, int n, std::vector<float>& out) const;
    /** The target's summed response in dB: its display engine's, else plain filters per node. */
    void summedResponseDb (Target t, const float* frequencies, float* out, int count);
    /** A plain node filter at the rate (no filter for a node at 0 dB). */
    eqresponse::NodeFilter nodeFilter (Target t, int node, double rate) const;
    static double summedFilterDb (const eqresponse::NodeFilter* filters, double rate, double frequency) noexcept;
    juce::Path responsePath (Target t, juce::Rectangle<float> area, int n);
    /** The second channel's response when it differs from the first (stage sides with an engine). */
    bool secondChannelResponseDb (Target t, const float* frequencies, float* out, int count);
    /** 200-step frequencies over the plot and one node's response at each. */
    void nodeResponseDb (Target t, int node, std::vector<float>& frequencies, std::vector<float>& out);
    bool nodeSecondChannelDb (Target t, int node, std::vector<float>& frequencies, std::vector<float>& out);
    bool hasActiveNode (Target t) const;
    void paintResponseLayer (juce::Graphics& g);
    /** The one-band display engine (for slope readouts and the node pop-out). */
    bool displayResponse (int type, float freq, float gain, float q, float slope, const float* frequencies,
                          float* outDb, float aux1, float aux2, float aux3, float drive, float aux4, float aux5);
    float displaySlope (int type, float freq, float gain, float q, float slope);
    const EqResponseLayer& responses() const noexcept { return responseLayer; }

    /** The node layer: responses, then dots, rings, letters, stereo ticks and readouts. */
    void paintNodes (juce::Graphics& g);
    void paintHistoryGround (juce::Graphics& g, juce::Rectangle<float> plot);
    void paintHistory (juce::Graphics& g, juce::Rectangle<float> plot);
    void buildHistoryRamp (const skin::Palette& p) { historyRing.buildRamp (p); }
    static juce::Colour historyRampColour (float t, const skin::Palette& p)
    {
        return SpectrumHistory::rampColour (t, p);
    }
    void paintExpandButton (juce::Graphics& g);
    void paintSideChips (juce::Graphics& g);
    /** How often the band curves were built (a cache check). */
    int bandCurveBuilds() const noexcept { return bandCurveBuildCount; }

private:
    // The response layer reads the overlay's primed values and its own display engines.
    struct ResponseSource final : EqResponseLayer::Source
    {
        explicit ResponseSource (SpectrumOverlay& o)
            : overlay (o)
        {
        }
        int nodeFigures (int target, bool pre, eqresponse::NodeFigures* out) override;
        const eqkit::Engine* engineOf (int target, bool pre) override;
        SpectrumOverlay& overlay;
    };

    EqResponseLayer::Frame responseFrame() const;
    int figuresOf (Target t, eqresponse::NodeFigures* out) const;
    const eqkit::Engine* displayEngineOf (Target t);
    const skin::Palette& nodeColours() const;
    void paintBandAreas (juce::Graphics& g, int bands);
    void paintBandCurves (juce::Graphics& g, int bands);
    void paintBandHandles (juce::Graphics& g, int bands);
    void paintCrossovers (juce::Graphics& g, int bands);
    void paintBandChips (juce::Graphics& g, int bands);
    void paintHoverLayer (juce::Graphics& g);

    EqDisplayEngines displayEngines;
    ResponseSource responseSource{ *this };
    EqResponseLayer responseLayer;
    SpectrumHistory historyRing;
    std::vector<float> responseScratch;
    std::array<juce::Path, maxBands> bandCurves;
    std::array<float, 10> bandCurveKey{};
    int bandCurveBuildCount = 0;
    nodekit::ShapeRegistry nodeShapes;
    int nodeShapeId = -1;
    std::shared_ptr<EqPopout> eqPopout;
    void wireEqPopout();

private:
    double nowMs() const;
    void resetDragSpeed (juce::Point<float> at);
    void updateDragSpeed (juce::Point<float> at);
    void pressOnEmptyPlot (const juce::MouseEvent& event, juce::Point<float> p, int bands);
    void pressOnNode (const juce::MouseEvent& event, int node);
    bool pressBandControls (juce::Point<float> p, int bands);
    void openDragGestures (std::initializer_list<juce::String> ids);
    void dragNodeEvent (const juce::MouseEvent& event, juce::Point<float> p);
    void dragVowelEvent (const juce::MouseEvent& event);
    void deleteNode (int node);
    void toggleBandSwitch (int kind, int band, bool on);
    void beginGestureOf (const juce::String& id);
    void endGestureOf (const juce::String& id);
    void setInGestureValue (const juce::String& id, float value);

    float dbRange = 12.0f;

    // Raw value addresses of Gain, Freq and Q per slot and node, filled by primeValueCache.
    using ValueTable = std::array<std::array<const std::atomic<float>*, stageNodeCount>, numSlots>;
    ValueTable gainValues{}, freqValues{}, qValues{};

    JUCE_DECLARE_NON_COPYABLE (SpectrumOverlay)
};

} // namespace shaper::ui
