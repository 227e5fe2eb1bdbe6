#pragma once

#include "chain/NodeKit.h"
#include "editor/ColumnBands.h"
#include "editor/EqDisplayEngines.h"
#include "editor/EqNodeFields.h"
#include "editor/EqResponseLayer.h"
#include "editor/SpectrumHistory.h"
#include "params/NodeBank.h"
#include "zemra/DragVelocity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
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
// data: every value is a processor parameter, read and written through its node fields and column
// bands. Owned and wired by the editor; message thread only.
class SpectrumOverlay final : public juce::Component, public juce::TooltipClient
{
public:
    using Target = eqtarget::Target;
    using QRange = EqNodeFields::QRange;

    static constexpr int numStageTargets = eqtarget::numStageTargets;
    static constexpr int inputDetailStage = eqtarget::inputDetailStage;
    static constexpr int outputDetailStage = eqtarget::outputDetailStage;
    static constexpr int stageNodeCount = eqtarget::stageNodeCount;
    static constexpr int detailNodeCount = eqtarget::detailNodeCount;
    static constexpr int numSlots = eqtarget::numSlots;
    static constexpr int maxBands = ColumnBands::maxBands;
    static constexpr int vowelType = eqtarget::vowelType;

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

    SpectrumOverlay();
    ~SpectrumOverlay() override;

    //==============================================================================
    // Wiring, set by the editor after construction.

    /** The processor whose parameters the overlay shows and edits; without one it draws and edits
        nothing. */
    void setProcessor (ShaperAudioProcessor* newProcessor) noexcept;
    bool hasProcessor() const noexcept { return processor != nullptr; }
    /** The spectrum view under the overlay: its plot, frequency scale and level range. */
    void setView (scope::kit::SpectrumView* newView) noexcept { view = newView; }
    /** The skin's palette and the one the nodes are drawn in; null for the built-in palette. */
    void setPalettes (const skin::Palette* skin, const skin::Palette* nodes) noexcept;
    /** The band drawn highlighted (0 the lowest). */
    void setHighlightBand (int band) noexcept { highlightBand = band; }
    /** Resolves the Gain, Freq and Q raw values of every node of every target once. */
    void primeValueCache() { nodeFields.primeValueCache(); }

    std::function<void (int band)> onBandSelected;
    std::function<void()> onBandsChanged;
    std::function<void()> onExpand;
    std::function<void (bool pre)> onSideChosen;
    std::function<void()> onResetEq;
    /** Shows a menu of the overlay and hands its chosen id (not 0) to the result; when empty the
        overlay shows it itself at the mouse. The editor routes it through its own menu helper. */
    std::function<void (juce::PopupMenu menu, std::function<void (int)> onResult)> showMenu;

    /** How the vowel pad of a Vowel Bell node reads: its orientation (1 across), glyph snapping
        (0 off) and the language of its vowel glyphs. */
    struct VowelPadSettings
    {
        int orientation = 1;
        int glyphMode = 1;
        juce::String language{ "American" };
    };
    const VowelPadSettings& vowelPad() const noexcept { return vowelPadSettings; }
    void setVowelPad (const VowelPadSettings& settings) { vowelPadSettings = settings; }
    std::function<float()> vowelSpan;

    /** Milliseconds of the high-resolution clock; tests replace it. */
    std::function<double()> clock;
    /** The clock's reading, or the high-resolution clock's without one. */
    double nowMs() const;

    //==============================================================================
    // Target, selection, fields and bands

    /** The EQ shown and edited; a plain switch (the editor repaints and re-syncs around it). */
    Target getTarget() const noexcept { return target; }
    void setTarget (Target newTarget) noexcept { target = newTarget; }
    bool isStageTarget() const noexcept { return eqtarget::isStage (target); }
    int nodeCount() const noexcept { return eqtarget::nodeCountOf (target); }
    int selectedNode() const noexcept;
    void setSelectedNode (int node) noexcept;

    /** The node fields of every target, read and written as parameters. */
    const EqNodeFields& fields() const noexcept { return nodeFields; }
    EqNodeFields& fields() noexcept { return nodeFields; }
    /** The bands and crossovers of the target's column. */
    const ColumnBands& bands() const noexcept { return columnBands; }
    ColumnBands& bands() noexcept { return columnBands; }

    /** The editor's palette, or the built-in one. */
    const skin::Palette& palette() const;

    /** The vowel pad caption of a Vowel Bell's place. */
    juce::String vowelCaption (Target t, int node) const;
    /** The MAIN face handle of a node drawn as a type. */
    juce::Point<float> typeFacePosition (Target t, int node, int type) const;

    //==============================================================================
    // Geometry and hit tests

    /** The view's plot rectangle, or the overlay's bounds without a view. */
    juce::Rectangle<float> plotArea() const;
    float getDbRange() const noexcept { return dbRange; }
    float dbToY (float db) const;
    /** Clamps to 3..30 dB; a change sets the view's level range, drops the band curve cache and
        repaints the whole overlay. */
    void setDbRange (float range);
    /** The view's x of a frequency, or nothing to ask without a view (plot x then). */
    float frequencyToX (float hz) const;
    float xToFrequency (float x) const;
    float frequencyToUnit (float hz) const;
    juce::Rectangle<float> nodeDotRect (Target t, int node) const;
    /** The nearest enabled node closer than 12 px (the lower on a tie), or -1. */
    int nodeAt (juce::Point<float> p) const;
    juce::Rectangle<float> expandButtonRect() const;
    juce::Rectangle<float> sideChipRect (bool pre) const;
    juce::Rectangle<float> bandHandleRect (int band) const;
    bool isOverControl (juce::Point<float> p) const;
    /** Chip 0 the label, 1 solo, 2 mute. */
    juce::Rectangle<float> bandChipRect (int band, int chip) const;

    //==============================================================================
    // Edits from outside the mouse handlers

    /** Press-and-hold band selection: the editor's frame tick advances one while it is armed. */
    void advanceBandHold();
    /** Adds a node where a click was: the lowest node that is off; -1 when none is free. */
    int addNodeAt (juce::Point<float> p);
    void adjustVowelAmount (int node, int direction);
    /** A node drag (or a pop-out placement edit) has a parameter gesture open. */
    bool isNodeGestureOpen() const noexcept { return nodeGesture.open; }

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
    /** Gives a node a type: blend off, gain kept only where it is the vertical axis, slope kept
        inside the type's span; every write its own gesture. */
    void applyEqNodeType (int node, int type);
    /** The pop-out record, null before the first pop-out. */
    EqPopout* eqPopoutRecord() const noexcept { return eqPopout.get(); }

    //==============================================================================
    // Frame tick, history and responses

    /** What the overlay shows that changes its look: bands, crossovers, band switches, the hovered
        node, the target and the Gain, Freq and Q of the shown EQs; with motion in flight, the clock
        too. The frame tick repaints when it changes. */
    std::uint64_t signature (bool motionInFlight, double nowMs) const;

    /** The history display switch; the editor restores it from its preferences. */
    void setHistoryOn (bool on) noexcept { historyOn = on; }
    bool isHistoryOn() const noexcept { return historyOn; }
    /** The frame tick's history step, given the elapsed milliseconds: a row twelve times a second
        while the history is on and the overlay shows. */
    void captureHistory (double elapsedMs);
    /** Restarts the overlay's own history and animation clock. */
    void resetHistory();
    const SpectrumHistory& history() const noexcept { return historyRing; }

    /** 200-step frequencies over the plot and one node's response at each. */
    void nodeResponseDb (Target t, int node, std::vector<float>& frequencies, std::vector<float>& out);
    bool nodeSecondChannelDb (Target t, int node, std::vector<float>& frequencies, std::vector<float>& out);
    /** The revision of the target's display engine; 0 on a detail filter or without an engine. */
    std::int32_t displayEngineRevision (Target t);
    const EqResponseLayer& responses() const noexcept { return responseLayer; }

private:
    friend struct SpectrumOverlayTestAccess;

    //==============================================================================
    // Component and tooltip

    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    //==============================================================================
    // Geometry the hit tests and painting share

    float pixelsPerDb() const;
    float yToDb (float y) const;
    /** 0 middle, 1 low edge above 0 dB, 4 low edge below, 2 high edge above, 3 high edge below. */
    int edgeZone (juce::Point<float> p) const;
    float bandLeftX (int band) const;
    float bandRightX (int band) const;
    juce::Rectangle<float> dividerHandleRect (int i) const;
    juce::Rectangle<float> addBandPlusRect() const;
    int bandAtX (float x) const;
    /** The add-band plus is showing: hovering, fewer than three bands, no press, inside the plot
        and away from the crossovers. */
    bool addBandShown() const;
    /** The tooltip for a point of the overlay. */
    juce::String tooltipAt (juce::Point<float> p);

    //==============================================================================
    // Bands

    float bandCentreX (int band) const { return 0.5f * (bandLeftX (band) + bandRightX (band)); }
    float bandHandleY (int band) const;
    bool nearCrossover (float x) const;
    void mergeBandsAt (int divider);
    void addBandAt (float hz);
    /** The band menu and its result (1 removes the top divider). */
    juce::PopupMenu bandMenu() const;
    void onBandMenuResult (int id);
    void showBandMenu();
    void armBandHold (float x);
    void cancelBandHold();

    //==============================================================================
    // Mouse steps

    void resetDragSpeed (juce::Point<float> at);
    void updateDragSpeed (juce::Point<float> at);
    void pressOnEmptyPlot (const juce::MouseEvent& event, juce::Point<float> p, int bands);
    void pressOnNode (const juce::MouseEvent& event, int node);
    bool pressBandControls (juce::Point<float> p, int bands);
    void loadVowelFields();
    void openDragGestures (std::initializer_list<juce::String> ids);
    void dragNodeEvent (const juce::MouseEvent& event, juce::Point<float> p);
    void followAltChange (bool alt, bool ctrlAlt);
    void dragQAndSlope (bool ctrlAlt);
    void dragFrequencyAndLevel (const juce::MouseEvent& event, juce::Point<float> p);
    void dragVowelEvent (const juce::MouseEvent& event);
    void deleteNode (int node);
    /** Puts the pointer on a point of the overlay during a node drag (or hands it to the installed
        pointer sink). */
    void movePointerTo (const juce::MouseEvent& event, juce::Point<float> point);
    /** Opens the id's gesture once per drag (kept in touchedIds) and sets the value; the release
        ends it. */
    void setFieldInGesture (const juce::String& id, float value);
    /** Ends the gestures of the ids (those in touchedIds are dropped from it). */
    void endGestures (std::initializer_list<juce::String> ids);
    void endTouchedGestures();

    //==============================================================================
    // Painting and responses

    /** The node layer: responses, then dots, rings, letters, stereo ticks and readouts. */
    void paintNodes (juce::Graphics& g);
    void paintResponseLayer (juce::Graphics& g);
    void paintHistoryGround (juce::Graphics& g, juce::Rectangle<float> plot);
    void paintHistory (juce::Graphics& g, juce::Rectangle<float> plot);
    void paintExpandButton (juce::Graphics& g);
    void paintSideChips (juce::Graphics& g);
    void paintBandAreas (juce::Graphics& g, int bands);
    void paintBandCurves (juce::Graphics& g, int bands);
    void paintBandHandles (juce::Graphics& g, int bands);
    void paintCrossovers (juce::Graphics& g, int bands);
    void paintBandChips (juce::Graphics& g, int bands);
    void paintHoverLayer (juce::Graphics& g);
    /** Sample frequencies across the area, crowded around the target's active nodes. */
    void responseFrequencies (Target t, juce::Rectangle<float> area, int n, std::vector<float>& out) const;
    /** The target's summed response in dB: its display engine's, else plain filters per node. */
    void summedResponseDb (Target t, const float* frequencies, float* out, int count);
    EqResponseLayer::Frame responseFrame() const;
    int figuresOf (Target t, eqresponse::NodeFigures* out) const;
    const eqkit::Engine* displayEngineOf (Target t);
    const skin::Palette& nodeColours() const;
    /** Connects the node pop-out and its amount slider to the node's parameters (once, when the
        pop-out is first made). */
    void wireEqPopout();
    /** The amount slider: a gesture and an undo step per drag or single change; a wheel run
        coalesces into one step. */
    void wireEqPopoutAmount();
    /** The edits of the pop-out: the stereo placement as one gesture over its three parameters
        (moved back, they take back their exact values), and a type edit's undo step. */
    void wireEqPopoutPlacement();
    /** The pop-out's type menu, its clicks through to the nodes behind it, and its closing. */
    void wireEqPopoutPointer();
    void placeAmountSlider();
    /** The one-band display engine (for slope readouts and the node pop-out). */
    bool displayResponse (int type, float freq, float gain, float q, float slope, const float* frequencies,
                          float* outDb, float aux1, float aux2, float aux3, float drive, float aux4, float aux5);
    float displaySlope (int type, float freq, float gain, float q, float slope);

    // The response layer reads the overlay's primed values and its own display engines.
    class ResponseSource final : public EqResponseLayer::Source
    {
    public:
        explicit ResponseSource (SpectrumOverlay& o)
            : overlay (o)
        {
        }
        int nodeFigures (int target, bool pre, eqresponse::NodeFigures* out) override;
        const eqkit::Engine* engineOf (int target, bool pre) override;

    private:
        SpectrumOverlay& overlay;
    };

    //==============================================================================
    // Wiring and view settings

    ShaperAudioProcessor* processor = nullptr;
    scope::kit::SpectrumView* view = nullptr;
    const skin::Palette* skinPalette = nullptr;
    const skin::Palette* nodePalette = nullptr;
    int highlightBand = 0;
    VowelPadSettings vowelPadSettings;
    Target target{ 1, false };
    std::array<int, numSlots> selectedNodes{};
    EqNodeFields nodeFields;
    ColumnBands columnBands{ nodeFields, target };
    float dbRange = 12.0f;
    bool historyOn = false;
    // The spectrum view's ground, under the history trails.
    const juce::Colour historyGround{ 0xff070709 };

    // What the current press does, where it began, and whether it may still end as a click.
    struct Press
    {
        int mode = noPress;
        juce::Point<float> position;
        bool moved = false;
        bool clickPending = false;
        // The node a click added, so the double click that follows does not delete it again.
        int lastAddedNode = -1;
        float zoomAtPress = 12.0f;
    };
    Press press;

    // Press-and-hold band selection: the frame tick advances it while armed.
    struct Hold
    {
        int band = -1;
        double startMs = 0.0;
        float progress = 0.0f;
        bool armed = false;
    };
    Hold hold;

    // A band gain or crossover drag.
    struct BandDrag
    {
        int band = -1;
        bool gestureOpen = false;
        float gainAtPress = 0.0f;
    };
    BandDrag bandDrag;
    // The divider being merged while onBandsChanged runs, else -1.
    int removedDivider = -1;

    // A node drag: the node, which axes it moves (frequency and gain or Q; Q and slope with Alt)
    // and the values it started from.
    struct NodeGesture
    {
        int node = -1;
        bool open = false;
        bool qMode = false;
        bool gainType = true;
        float freqAtPress = 500.0f;
        float qAtPress = 1.0f;
        float slopeBase = 12.0f, slopeNow = 12.0f;
        bool fineSlope = false;
        bool altHeld = false;
        // Set when Alt is let go: the drag carries on from the node's place then, not the press.
        bool reanchored = false;
        juce::Point<float> anchor;
    };
    NodeGesture nodeGesture;
    juce::StringArray touchedIds;

    // A Vowel Bell node drag: which pair of fields it moves and their values at the press.
    struct VowelGesture
    {
        bool active = false;
        int subMode = 0;
        float aux1 = 0.0f, aux2 = 0.0f, aux3 = 0.0f, aux4 = 0.0f, aux5 = 0.5f;
    };
    VowelGesture vowelGesture;

    // The pointer's travel since the press, scaled by its speed; warping while the overlay moves
    // the pointer itself.
    struct Travel
    {
        juce::Point<float> acc;
        juce::Point<float> lastMouse;
        bool warping = false;
        zemra::DragVelocity velocity;
    };
    Travel travel;

    struct Hover
    {
        juce::Point<float> mouse;
        float x = -1.0f;
        bool on = false;
    };
    Hover hover;
    // Cleared when the dB range changes: the band curves are drawn again.
    bool bandCurveCacheValid = false;

    //==============================================================================
    // Caches and owned parts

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

    JUCE_DECLARE_NON_COPYABLE (SpectrumOverlay)
};

} // namespace shaper::ui
