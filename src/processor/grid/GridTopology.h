#pragma once

#include "engine/StageId.h"
#include "params/ParamIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace shaper
{

class AudioEngine;
class CurveBridge;
class EditorSide;
class EqNodes;
class FiniteParameterReader;
class FrameGrid;
class History;
class LinkManager;
class MorphEngine;
class PadSystem;
class SlotPools;
class StageArea;
class StageModel;
struct CachedParameters;
struct GridRoute;
struct Telemetry;

/** What the grid's topology asks of the processor that owns it, beyond the subsystems it is given:
    one function per thing asked. */
class GridServices
{
public:
    virtual ~GridServices() = default;

    /** [message thread] Takes the processor's edit lock; true when it took it (the rendering
        thread takes nothing), and `releaseEditLock` then lets go of it. */
    virtual bool takeEditLock() = 0;
    virtual void releaseEditLock() = 0;
    /** The grid changed what the stages play: both sides' engine model synchronisation must run. */
    virtual void requestModelAndAudioSync() noexcept = 0;
    /** A stage's EQ nodes changed: the EQ update must run. */
    virtual void markEqDirty() noexcept = 0;
};

/** The grid's topology: which cells exist, the send levels read and written as effective levels
    (direct send plus bus send), cell creation and deletion, the re-routing of a column's input
    sends when it starts or stops splitting, the band reconciliation, the band commands, the stage
    swaps and moves with their undo steps, the routing matrix and the off-route test, the automatic
    creation of cells for edited hidden stages and the send setters by address.

    It also answers the routing questions the render path, the latency and the model sync ask on
    the current parameters: the routing resolution, a stage's routing and lookahead, the row
    carrying a column, a bus send's value, stage neutrality and the simple-grid test.

    Owned by ShaperAudioProcessor, which makes it in its constructor and hands it out as grid().
    It is given the subsystems it works with (Subsystems, bound at construction) and reaches the
    rest of the processor (edit lock, sync requests, the EQ engines, the pad routings, the block's
    cell grid) through GridServices. Every function runs on the message thread (the tick, the
    editor and the parts) unless marked otherwise: [any thread] ones only read atomics, never lock
    and never allocate, and the audio thread may call them. */
class GridTopology
{
public:
    using CellFlags = std::array<bool, numColumns * numRows>;

    /** The subsystems the topology reads and edits, owned by the same processor. */
    struct Subsystems
    {
        StageArea& stageArea;
        juce::AudioProcessorValueTreeState& parameters;
        const CachedParameters& cachedParameters;
        const FiniteParameterReader& parameterReader;
        const Telemetry& telemetry;
        const AudioEngine& audioEngine;
        History& history;
        StageModel& model;
        LinkManager& links;
        EqNodes& eqNodes;
        FrameGrid& frames;
        PadSystem& pads;
        MorphEngine& morph;
        CurveBridge& bridge;
        SlotPools& pools;
        EditorSide& editorSide;
    };

    GridTopology (GridServices& owningServices, const Subsystems& subsystems) noexcept;
    GridTopology (const GridTopology&) = delete;
    GridTopology& operator= (const GridTopology&) = delete;

    //==============================================================================
    // Routing resolutions on the current parameters (GridTopologyQueries.cpp). They only read
    // parameters (atomic floats) and the stage records and write caller-owned records.

    /** [any thread] The cells a resolution routes (forced column -1 for none; band counts and
        existence flags from the parameters and the created flags when null), one stage's routing,
        the row carrying a column's output, a stage's lookahead and a bus send's value.
        Out-of-range arguments give false, -1 or 0. */
    void resolveGrid (CellFlags& routed, int forcedColumn, const int* bandCounts,
                      const CellFlags* exists) const noexcept;
    bool isStageRouted (int stage) const noexcept;
    int activeRowOfColumn (int column) const noexcept;
    int stageLookaheadSamples (int stage) const noexcept;
    float busSendGain (int sourceColumn, int row) const noexcept;
    /** [any thread] Grid lookahead latency in samples for these band counts (may be null), or
        for the cells a resolution routed. The lookahead rings arrive later; until then no column
        delays its signal. */
    int gridLookaheadSamples (const int* bandCounts) const noexcept;
    int gridLookaheadSamples (const CellFlags& routed) const noexcept;
    /** [audio thread] Whether the grid carries signal only along simple paths this block, with
        the one split column and its band count (-1 and 1 when none). */
    bool isSimpleGrid (int& splitColumn, int& splitBands) const noexcept;
    /** [audio thread] Whether the stage would leave every sample unchanged this block. False
        outside 0..11. */
    bool isStageNeutral (int stage) const noexcept;
    /** [any thread] A 0-based column's band count as the band splits read it (1 without the
        parameter, at most the splits' maximum). */
    int requestedBandCount (int column) const noexcept;
    /** [any thread] The 43 send values in routing order (cells, buses, input, input bus, out). */
    void sendValuesInRoutingOrder (float* values) const noexcept;
    /** The route the grid resolves to now; values receives the send values it read (routing order). */
    void resolveCurrentRoute (GridRoute& route, float* values) const;
    /** [any thread] A column's band count from its parameter: 1 for a null address, a value below 1
        or a non-finite one, else the value plus one, at most 3. */
    static int bandCountFromParameter (const std::atomic<float>* bands) noexcept;

    //==============================================================================
    // Presence

    /** [any thread] Live: created, or a band row of a split column; false outside 0-11. */
    bool cellExists (int stage) const noexcept;
    /** [any thread] 0-based column and row. */
    bool cellExistsAt (int column, int row) const noexcept;
    /** [any thread] */
    bool columnHasLiveCell (int column) const noexcept;
    /** [any thread] The band count of a 0-based column's parameter (1 outside 0-3). */
    int columnBandCount (int column) const noexcept;
    /** The stage's parameters, curves and EQ nodes are at their defaults (what automatic creation
        asks; the render path's per-block test is isStageNeutral). */
    bool stageIsNeutral (int stage) const;
    /** [any thread] Presence by 1-based column (false outside 1-4); true for a stage outside
        0-11, else its created flag; the 1-based column when the row is one of its band rows,
        else 0. */
    bool columnIsLive (int column) const noexcept;
    bool isCreatedOrOutOfRange (int stage) const noexcept;
    int bandColumnOf (int column, int row) const noexcept;

    //==============================================================================
    // Sends and levels

    /** The send parameter of an address (kind 0-2 a column's cells, 3 out, 4 input; to 3 the bus). */
    juce::RangedAudioParameter* routingSendParam (int kind, int from, int to) const;
    float sendPercent (int kind, int from, int to) const;
    /** Levels take 1-based columns and 0-based rows; effective levels add the bus into band rows. */
    float incomingLevel (int column, int row, int sourceRow) const;
    float outgoingLevel (int column, int row, int targetRow) const;
    bool hasIncoming (int column, int row) const;
    bool hasOutgoing (int column, int row) const;
    void setIncomingLevel (int column, int row, int sourceRow, float value);
    void setOutgoingLevels (int column, int row, const std::array<float, 3>& levels);
    /** One send by address as a system write, its bit added to mask when the value changed. */
    void writeSend (const SendAddress& address, float plain, std::uint64_t& mask);
    /** One send by address to a plain value, inside a change-origin scope of its own. */
    void setSendValue (const SendAddress& address, float plain);
    /** The stage map's gains: block c (nine floats, from row x 3 + to row) from column c + 1 to
        column c + 2, block 3 column 4's rows to the output in each row's first entry. */
    void routingMatrix (std::array<float, 36>& out) const;
    /** What really travels along each send, [source column][source row][target row] (0-based):
        a resolved send's value x 0.01, 1 for a path the routing makes by itself, 0 elsewhere; the
        rows reaching the output hold their output send at [3][row][0]. Bus feeds are left out. */
    void resolvedSendAmounts (float (&out)[4][3][3]) const;
    /** A live cell that no path from the input to the output passes through. */
    bool isCellOffRoute (int stage) const;

    //==============================================================================
    // Cells

    /** Makes the stage's cell as the user's "Create cell" step; false when nothing was made. */
    bool createCell (int stage);
    /** mode 0 the user's, 1 automatic, 2 band rows (origin row 0-2 or -1). */
    void createCells (std::vector<int> stages, int mode, int origin);
    /** Removes a created cell and routes around it; records no step. */
    void deleteCell (int stage);
    /** [edit lock] The created flag and the interface's cell mask together. */
    void setCellCreated (int stage, bool created);
    /** [edit lock] The created flags of a restored snapshot. */
    void applyCellMask (std::uint32_t mask);
    /** Makes cells for hidden stages the user edited, recording no step of their own. */
    void autoCreateEditedCells();
    /** The tick's test: fewer than two filled morph cells and an edited stage without a live cell. */
    bool hasPendingAutoCreate() const;
    /** Takes both layers' frame revisions as seen. */
    void markStageSeen (int stage);

    //==============================================================================
    // Bands, swaps and moves

    /** The band reconciliation: band rows become cells, rows that stop being bands are cleaned up. */
    void syncColumnBands();
    /** [tick] Serves the re-routes that band-count changes off the message thread asked for. */
    void serveRerouteRequests();
    /** [any thread] A user or host band-count change of a 0-based column: the next tick re-routes
        its input sends and syncColumnBands cleans up the rows that stopped being bands. Takes no
        lock and allocates nothing (the parameter listener calls it on any thread). */
    void noteBandCountChange (int column) noexcept;
    /** Band commands, each the step "Change bands" (column 0-3). */
    void addBand (int column, float frequency);
    void removeBand (int column, bool dropTop);
    /** Exchanges everything two stages hold as one whole-state step named name. */
    void swapStages (int a, int b, const juce::String& name);
    /** [any thread] Set while a stage swap or move rewrites stage parameters. */
    bool isSwapInProgress() const noexcept { return stageSwapInProgress.load(); }

    /** Per stage the frame revisions of layers A and B last taken into account. */
    std::array<std::array<std::int32_t, 2>, numStages> seenFrameRevisions{};
    /** [any thread] Bit per column: a band-count change off the message thread awaits its re-route. */
    std::atomic<std::uint32_t> rerouteRequests{ 0 };
    /** [any thread] Raised whenever a column's input sends are rewritten for its split state. */
    std::atomic<int> routingRevision{ 0 };
    /** [any thread] Raised by grid operations, the history's whole-state steps and the morph blend:
        bit i makes send i (its send index, which is also its routing-send snapshot position) jump;
        the audio engine's send ramps take it. */
    std::atomic<std::uint64_t> sendChangeMask{ 0 };
    /** [any thread] Raised by grid operations: bit s makes stage s's mix fade in from silence; the
        stage smoothing takes it. */
    std::atomic<std::uint32_t> mixSnapMask{ 0 };

private:
    // The routing half of a stage swap, captured before any send moves (columns 1-based).
    struct SwapRouting
    {
        std::array<int, 2> column{}, row{}, status{}, bandsAfter{};
        std::array<bool, 2> live{};
        std::array<std::array<float, 3>, 2> out{}, in{};
        std::array<bool, 3> outTaken{}, inTaken{};
        bool compatible = true, equalStatus = true, targetColumnWasEmpty = false;
        int moved = -1; // the position whose live content moves onto an empty one
        float incomingPeak = 0.0f, outgoingPeak = 0.0f;
    };

    void setSendPercent (juce::RangedAudioParameter* parameter, float value);
    void routeThroughEmptyColumn (int column, const std::array<float, 3>& levels);
    /** column 0-based. */
    void wireIntoEmptyColumn (int column, int row, float level);
    int nearestLiveColumn (int column, int step) const;
    /** Moves a column's input sends between its rows and its bus when it starts or stops splitting. */
    void rerouteForSplitChange (int column, int oldCount, int newCount);
    /** which 0 the band count, 1 and 2 the crossovers, as a snapped plain value. */
    void setColumnSplitParam (int column, int which, float value);
    /** Rows of one column (0-based), inside the caller's change-origin scope. */
    void resetBandRow (int column, int row);
    void moveBandRow (int column, int from, int to);
    void copyBandRow (int column, int to, int from);
    void moveBandListen (int column, int to, int from);
    /** The end of a band command before its step is pushed. */
    void finishBandCommand (int column);
    SwapRouting captureSwapRouting (int a, int b) const;
    void applySwapRouting (const SwapRouting& routing);
    void swapExistenceFixUps (const SwapRouting& routing);
    void restoreSwapLevels (const SwapRouting& routing, int i, bool incoming, bool outgoing);

    float read (const std::atomic<float>* address, float absent) const noexcept;

    GridServices& services;
    StageArea& stageArea;
    juce::AudioProcessorValueTreeState& parameters;
    const CachedParameters& cachedParameters;
    const FiniteParameterReader& parameterReader;
    const Telemetry& telemetry;
    const AudioEngine& audioEngine;
    History& history;
    StageModel& model;
    LinkManager& links;
    EqNodes& eqNodes;
    FrameGrid& frames;
    PadSystem& pads;
    MorphEngine& morph;
    CurveBridge& bridge;
    SlotPools& pools;
    EditorSide& editorSide;
    /** [any thread] Raised by a user or host band-count change of a column; taken by syncColumnBands. */
    std::array<std::atomic<bool>, numColumns> bandChangeFlags{};
    /** Non-zero while a band command runs; cell creation then records no step of its own. */
    int bandChangeNesting = 0;
    /** [any thread] Set while a stage swap or move rewrites stage parameters. */
    std::atomic<bool> stageSwapInProgress{ false };
};

} // namespace shaper
