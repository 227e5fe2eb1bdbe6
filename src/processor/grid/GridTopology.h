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

class ShaperAudioProcessor;

/** The grid's topology: which cells exist, the send levels read and written as effective levels
    (direct send plus bus send), cell creation and deletion, the re-routing of a column's input
    sends when it starts or stops splitting, the band reconciliation, the band commands, the stage
    swaps and moves with their undo steps, the routing matrix and the off-route test, the automatic
    creation of cells for edited hidden stages and the send setters by address.

    Owned by ShaperAudioProcessor, which makes it in its constructor and hands it out as grid().
    It reaches the rest of the processor (edit lock, whole-state undo steps, stage records,
    parameters, EQ banks, link moves, the pools, curve commits and publishing) through the
    processor it was made with. Every function runs on the message thread (the tick, the editor
    and the parts) unless marked otherwise: [any thread] ones only read atomics, never lock and
    never allocate, and the audio thread may call them. */
class GridTopology
{
public:
    explicit GridTopology (ShaperAudioProcessor& owner) noexcept
        : processor (owner)
    {
    }
    GridTopology (const GridTopology&) = delete;
    GridTopology& operator= (const GridTopology&) = delete;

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

    ShaperAudioProcessor& processor;
    /** [any thread] Raised by a user or host band-count change of a column; taken by syncColumnBands. */
    std::array<std::atomic<bool>, numColumns> bandChangeFlags{};
    /** Non-zero while a band command runs; cell creation then records no step of its own. */
    int bandChangeNesting = 0;
    /** [any thread] Set while a stage swap or move rewrites stage parameters. */
    std::atomic<bool> stageSwapInProgress{ false };
};

} // namespace shaper
