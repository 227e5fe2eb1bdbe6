/*
 * Renders one block of audio through the grid of stages. A render entry fixes the walk at compile
 * time; driveBlock then settles the block's settings, and sampleLoop takes the frames in order,
 * one at a time or in runs where planLoop finds that a run can stand for its single frames. Both
 * ways must give the same samples, so stageStep is the reference that the pair, span and
 * drive-only forms reproduce. The forms share the per-stage arrays of drive, mix, output gain,
 * over-slope and transparency, which have to be stepped before the frame that reads them.
 */
#include "engine/StageKernel.h"

#include "chain/CurvePlayer.h"
#include "engine/GridStereo.h"
#include "engine/NoGlideBit.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    // Counted in base-rate frames: sampleLoop multiplies it by the block's factor, so at factor 4
    // an EQ update comes after 128 frames of the loop.
    constexpr int subBlockBase = 32;
    constexpr int middleRow = 1;
    static_assert (GridWalk::chunkFrames <= StageDynamics::maxSpan, "a chunk's cells shape their frames in one span");
    static_assert (numRows <= StageDynamics::maxRuns, "a column's cells shape their frames together");
    // The middle-row stage of each 0-based column. middleStage looks the neighbours up here when
    // the matrices between columns are built.
    constexpr std::array<int, numColumns> middleStages{ c1r2, c2r2, c3r2, c4r2 };

    // The 0-based column of each stage (c2r1, c3r1, c3r2, c3r3, c4r1, c1r1, c1r2, c1r3, c2r2, c2r3,
    // c4r2, c4r3), read per stage call, so a table rather than the prefix.
    constexpr std::array<int, numStages> stageColumns{ 1, 2, 2, 2, 3, 0, 0, 0, 1, 1, 3, 3 };

    int columnOf (int stage) noexcept
    {
        return stageColumns[(size_t) stage];
    }

    // The stage of each 0-based cell (column x 3 + row), read per cell and sample by the general
    // walk, so a table rather than stageAt's search.
    constexpr std::array<int, numColumns * numRows> cellStages{ c1r1, c1r2, c1r3, c2r1, c2r2, c2r3,
                                                                c3r1, c3r2, c3r3, c4r1, c4r2, c4r3 };

    // Counts the doublings that fit into the factor: 1 gives 0, 4 gives 2 and 8 gives 3.
    // pushSidechainFrame shifts a loop frame right by this to find its base-rate frame.
    int log2Of (int factor) noexcept
    {
        int bits = 0;
        while ((1 << (bits + 1)) <= factor)
            ++bits;
        return bits;
    }
} // namespace

// driveBlock assigns to block although the parameter is const, so the kernel works on its own copy
// and does not see later changes to the caller's. The pointers inside the copy, such as
// glidesPrimed and the ring's write index, still reach the caller's data.
StageKernel::StageKernel (Host& hostToUse, std::array<Stage, numStages>& stagesToUse, const Block& blockToUse) noexcept
    : host (hostToUse)
    , stages (stagesToUse)
    , block (blockToUse)
    , preEqMaskNow (hostToUse.preEqMask())
{
}

// The walk is a template argument, so the choice of path costs nothing per frame. This one runs
// c2r2 alone between the two boundary matrices and never runs a pre-EQ, which is what renderPreEq
// adds.
void StageKernel::renderPlain() noexcept
{
    render<Walk::plain>();
}

void StageKernel::renderPreEq() noexcept
{
    render<Walk::preEq>();
}

void StageKernel::renderMetered() noexcept
{
    render<Walk::metered>();
}

// Without a split walk the block stays as it is: driveBlock does not run either, so the smoothers
// and glides keep their positions.
void StageKernel::renderSplit() noexcept
{
    if (split != nullptr)
        render<Walk::split>();
}

void StageKernel::renderSplitPreEq() noexcept
{
    if (split != nullptr)
        render<Walk::splitPreEq>();
}

// A probe without a feed has nowhere to put its frames, so the block takes the metered walk
// instead and is still rendered in full.
void StageKernel::renderMeteredProbe() noexcept
{
    if (probe != nullptr && probe->feed != nullptr)
        render<Walk::meteredProbe>();
    else
        render<Walk::metered>();
}

// The grid walk needs its send ramps. Where they are missing, the block goes through the middle
// row by the metered walk rather than being left unrendered.
void StageKernel::renderGeneral() noexcept
{
    if (grid != nullptr && grid->sendRamps != nullptr)
        render<Walk::general>();
    else
        render<Walk::metered>();
}

void StageKernel::renderBandTransition() noexcept
{
    if (grid != nullptr && grid->sendRamps != nullptr)
        render<Walk::transition>();
    else
        render<Walk::metered>();
}

// The grid decides which cells to visit and in what order, and calls back into visitCell for each.
// The grid pointer is not tested here, since renderGeneral and renderBandTransition have done so
// before the loop starts.
void StageKernel::generalSamplePath (float& left, float& right) noexcept
{
    grid->generalSamplePath (left, right,
                             [this] (int column, int row, float& l, float& r) { visitCell (column, row, l, r); });
}

void StageKernel::transitionSamplePath (float& left, float& right) noexcept
{
    grid->transitionSamplePath (left, right,
                                [this] (int column, int row, float& l, float& r) { visitCell (column, row, l, r); });
}

void StageKernel::advanceRouteGains() noexcept
{
    grid->advanceRouteGains();
}

// The cell index is column x 3 + row, so column 1 and row 1 give 4, which is c2r2. A probed stage
// leaves the usual route here and is run by the probe, which gets a ProbeCalls object to reach the
// kernel's steps.
void StageKernel::visitCell (int column, int row, float& left, float& right) noexcept
{
    if (column < 0 || column >= numColumns || row < 0 || row >= numRows)
        return;
    const int s = cellStages[(size_t) (column * numRows + row)];
    if (probe != nullptr && probe->feed != nullptr && s == probe->feed->probeStage)
    {
        ProbeCalls calls{ *this };
        probe->runStageProbed (column, row, left, right, calls);
        return;
    }
    runStageIfActive (s, left, right, stereo);
}

// driveBlock has to come first, because prepareGrid and prepareWalks hand on the settings,
// lookaheads and cell flags it fills. The meters are written last, once the loop has gathered the
// block's extremes.
template <StageKernel::Walk walk>
void StageKernel::render() noexcept
{
    driveBlock();
    if constexpr (walk == Walk::general || walk == Walk::transition)
        prepareGrid();
    if constexpr (walk == Walk::split || walk == Walk::splitPreEq || walk == Walk::meteredProbe ||
                  walk == Walk::general || walk == Walk::transition)
        prepareWalks();

    // While this holds and c2r2 is transparent, sampleLoop leaves whole sub-blocks unread.
    // Metering, the histogram and the sidechain ring need to see the frames, and a lookahead in
    // c2r2's column would shift them, so each of these rules it out.
    if constexpr (walk == Walk::plain)
        gridIdle = !glideRunning && !block.metering && !block.histogramOn && block.sidechain == nullptr &&
                   entryBoundary.identity && exitBoundary.identity && columnLookahead[1] == 0 &&
                   std::all_of (stages.begin(), stages.end(),
                                [] (const Stage& s) { return s.ramps == nullptr || s.ramps->atRest(); });
    else
        gridIdle = false;

    sampleLoop<walk>();

    // The walks keep their own input peaks; the meters take the larger.
    const std::array<float, 2>* walkPeak = nullptr;
    if constexpr (walk == Walk::split || walk == Walk::splitPreEq)
        walkPeak = &split->inputPeak;
    else if constexpr (walk == Walk::meteredProbe)
        walkPeak = &probe->inputPeak;
    else if constexpr (walk == Walk::general || walk == Walk::transition)
    {
        walkPeak = &grid->inputPeak;
        grid->releaseSilentPairs (block.numSamples, rate);
    }
    if (walkPeak != nullptr)
        for (int channel = 0; channel < 2; ++channel)
            meters.inputPeak[(size_t) channel] =
                std::max (meters.inputPeak[(size_t) channel], (*walkPeak)[(size_t) channel]);

    if (block.metering)
        writeMeters();
}

// The split walk gets pointers to the kernel's cell flags and stereo records and so sees a later
// refresh at once. The probe gets copies, so a change of passBy, the mask or the matrices during
// the block has to be written to it again, as updatePassBy and refreshStereoMatrices do.
void StageKernel::prepareWalks() noexcept
{
    if (split != nullptr)
    {
        split->stereo = stereo;
        split->metering = block.metering;
        split->cellCreated = &cellCreated;
        split->pathRecords = &splitPaths;
        split->entryRecords = &splitEntries;
        split->inputPeak = { 0.0f, 0.0f };
        split->prepareBandRows (columnLookahead.data());
    }
    if (probe != nullptr && probe->feed != nullptr)
    {
        probe->period = block.factor;
        probe->capacity = std::min (block.baseBlockLength, probe->feed != nullptr ? probe->feed->probeCapacity() : 0);
        probe->stereo = stereo;
        probe->passBy = passBy;
        probe->preEqMask = host.preEqMask();
        probe->inputPeak = { 0.0f, 0.0f };
        probe->columnLookahead = columnLookahead;
        for (int s = 0; s < numStages; ++s)
        {
            probe->stageLookahead[(size_t) s] = dynamics.settings[(size_t) s].lookahead;
            probe->cellCreated[(size_t) s] = stages[(size_t) s].cellExists;
        }
        probe->column1To2 = entryBoundary;
        probe->column2To3 = exitBoundary;
        if (grid != nullptr)
        {
            const int s = probe->feed->probeStage;
            if (s >= 0 && s < numStages)
                probe->feed->probeLatency =
                    StageProbe::probeLatency (columnOf (s), dynamics.settings[(size_t) s].lookahead,
                                              columnLookahead.data(), block.factor, probe->feed->probeLatencyBase);
        }
    }
}

// The cell flags are ordered by cell and not by stage number: c3r1 is stage 1 but lands at 2 x 3 +
// 0 = 6. The matrices are refreshed again at the end because driveBlock's refresh ran before the
// grid's prepareBlock.
void StageKernel::prepareGrid() noexcept
{
    grid->stereo = stereo;
    grid->metering = block.metering;
    std::array<bool, numColumns * numRows> neutralCells{};
    for (int s = 0; s < numStages; ++s)
        neutralCells[(size_t) (columnOf (s) * numRows + stageRowDigit (s) - 1)] = stages[(size_t) s].neutral;
    grid->prepareBlock (cellCreated, neutralCells, columnLookahead.data(), block.numSamples);
    if (stereo)
        refreshStereoMatrices();
}

//==================================================================================================
// Block driver

void StageKernel::driveBlock() noexcept
{
    // The channel count and the rate are settled ahead of the rest: snapshotStages needs the first
    // for the independent flag and the second for the envelope coefficients.
    stereo = block.numChannels >= 2;
    preEqMaskNow = host.preEqMask();
    // A factor of 0 would give a rate of 0 and sub-blocks without length, whose boundary would
    // never move ahead of the frame index.
    block.factor = std::max (1, block.factor);
    log2Factor = log2Of (block.factor);
    rate = block.baseRate * block.factor;
    updateCount = 0;

    meters.reset();
    dynamics.resetMeters();
    dynamics.legacySign = block.legacySign;
    dynamics.metering = block.metering;
    for (int s = 0; s < numStages; ++s)
        dynamics.envelopes[(size_t) s] = stages[(size_t) s].envelopes;

    // snapshotStages comes before findStereoPairs and findColumnLookaheads, which read the
    // settings it writes and the independent flag it narrows. moveGlides must precede the
    // matrices, which are built from the angles and separations it retargets.
    snapshotStages();
    findStereoPairs();
    moveGlides();
    findColumnLookaheads();

    // A mono block keeps these fresh values, since refreshStereoMatrices runs in stereo alone.
    // Without the reset it would hand the walks whatever matrices were there before.
    entryBoundary = exitBoundary = {};
    for (auto& basis : bases)
        basis = {};
    splitPaths.fill ({});
    splitEntries.fill ({});
    for (int s = 0; s < numStages; ++s)
        cellCreated[(size_t) (columnOf (s) * numRows + stageRowDigit (s) - 1)] = stages[(size_t) s].cellExists;
    if (probe != nullptr)
        probe->probeMatrix = { 1.0f, 0.0f, 0.0f, 1.0f };
    if (stereo)
        refreshStereoMatrices();

    // Drive, mix and gains start from the smoothers' present values; the loop steps them at once.
    for (int s = 0; s < numStages; ++s)
        if (auto* ramps = stages[(size_t) s].ramps)
        {
            // Drive and output gain are each a product of a fade and a smoothed value: a fade at
            // 0.5 on a drive of 4 gives 2. stepStageRamps must form the same products.
            drive[(size_t) s] = ramps->driveFade.current * ramps->drive.current;
            outputGain[(size_t) s] = ramps->outputFade.current * ramps->output.current;
            mix[(size_t) s] = ramps->mix.current;
            overSlope[(size_t) s] = ramps->overSlope.current;
        }
        else
        {
            // stepStageRamps passes over a stage without ramps, so these neutral values last for
            // the whole block.
            drive[(size_t) s] = outputGain[(size_t) s] = mix[(size_t) s] = 1.0f;
            overSlope[(size_t) s] = 0.0f;
        }
}

// Turns each stage's user-facing values into what StageDynamics reads per sample, in frames and
// factors at the oversampled rate. The snapshot holds for the block, which lets the loop and its
// runs treat the settings as constant.
void StageKernel::snapshotStages() noexcept
{
    for (int s = 0; s < numStages; ++s)
    {
        auto& stage = stages[(size_t) s];
        auto& snap = dynamics.settings[(size_t) s];
        // The flag is cleared in the stage itself on a mono block, and nothing here sets it back.
        // Clearing it keeps the second layer out of stageStep's way when there is no right
        // channel.
        stage.independent = stage.independent && stereo;

        snap = {};
        snap.enabled = stage.releaseMs > 0.0f || stage.attackMs > 0.0f;
        // Where the stage brings no coefficients both factors stay 0, and the follower then takes
        // the detector's new value at once instead of holding or easing towards it.
        if (snap.enabled && stage.coefficients != nullptr)
            stage.coefficients->coefficients (stage.releaseMs, stage.attackMs, rate, snap.releaseMul, snap.attackCoef);
        snap.attackOn = stage.attackMs > 0.0f;
        // Percent becomes a blend from 0 to 1: 35 gives 0.35, and 100 or more gives 1, where
        // shapeSample drops the symmetric reading altogether.
        snap.asymBlend = stage.asymmetryPercent > 0.0f ? std::min (1.0f, stage.asymmetryPercent * 0.01f) : 0.0f;
        snap.sidechain = block.sidechain != nullptr && block.sidechainRing.samples != nullptr && stage.sidechainSource;
        // The lookahead is scaled to loop frames, so 48 base frames at factor 4 are 192. The cap
        // at the line's capacity keeps a delayed read from wrapping round onto newer samples, and
        // a negative setting counts as 0.
        snap.lookahead = std::min (stage.lookahead.capacity(), block.factor * std::max (0, stage.baseLookahead));
    }
}

// Gives each stage's angle and separation their targets for the block. A glide needs an earlier
// block and two channels; otherwise the call tells the glide not to move gradually. A stage
// missing either object is skipped here and wherever the pair is read later.
void StageKernel::moveGlides() noexcept
{
    const int tenMs = std::max (1, (int) (0.01 * rate));
    const int hundredMs = (int) (0.1 * rate);
    const bool primed = block.glidesPrimed != nullptr && *block.glidesPrimed;
    const bool glide = primed && stereo;
    // The usual glide is never shorter than ten milliseconds: at 48000 frames a second and a
    // setting of 0.05 seconds it lasts 2400 frames, while a setting of 0 gives 480.
    const int usual = std::max (tenMs, (int) ((double) block.glideSeconds * rate));

    glideRunning = false;
    for (auto& stage : stages)
    {
        if (stage.angle == nullptr || stage.separation == nullptr)
            continue;
        // The no-glide bits shorten the move to ten milliseconds rather than removing it, and are
        // looked at just when the block says that some stage has one.
        const bool shortAngle = block.anyNoGlide && hasNoGlideBit (stage.noGlideBits, NoGlideBit::channelAngle);
        const bool shortSeparation =
            block.anyNoGlide && hasNoGlideBit (stage.noGlideBits, NoGlideBit::channelSeparation);
        stage.angle->retarget (stage.angleTarget, glide, shortAngle ? tenMs : usual, hundredMs,
                               StereoGlide::angleRules);
        stage.separation->retarget (stage.separationTarget, glide, shortSeparation ? tenMs : usual, hundredMs,
                                    StereoGlide::separationRules);
        stage.angle->passBlock (block.numSamples, hundredMs);
        stage.separation->passBlock (block.numSamples, hundredMs);
        glideRunning = glideRunning || stage.angle->isGliding() || stage.separation->isGliding();
    }
    // Set after mono blocks as well, so a stereo block that follows a mono one may glide. The flag
    // belongs to the caller and lasts beyond this block.
    if (block.glidesPrimed != nullptr)
        *block.glidesPrimed = true;
}

// Finds the delay that keeps a column's rows in step. With reached cells asking for 0, 96 and 48
// frames the column takes 96, and stageStep then delays the signal of each of them by 96 while its
// detector still leads by its own lookahead.
void StageKernel::findColumnLookaheads() noexcept
{
    columnLookahead.fill (0);
    for (int s = 0; s < numStages; ++s)
    {
        const int column = columnOf (s);
        const int cell = column * numRows + stageRowDigit (s) - 1;
        // A cell the block does not reach adds no delay, so an unused stage's lookahead cannot
        // hold back the ones in use.
        if (block.reached[(size_t) cell])
            columnLookahead[(size_t) column] =
                std::max (columnLookahead[(size_t) column], dynamics.settings[(size_t) s].lookahead);
    }
}

// An absent or neutral cell gives -1, which refreshStereoMatrices turns into a null basis, so the
// boundary is built as if that side had no stereo turn of its own.
int StageKernel::middleStage (int column) const noexcept
{
    if (column < 0 || column >= numColumns)
        return -1;
    const int s = middleStages[(size_t) column];
    const auto& stage = stages[(size_t) s];
    return stage.cellExists && !stage.neutral ? s : -1;
}

// Rebuilds the bases first and then whatever is derived from them, since the boundaries and the
// walks' matrices read the bases. It runs once or twice before the loop and then once per frame
// while a glide is running, so it must stay free of allocation.
void StageKernel::refreshStereoMatrices() noexcept
{
    for (int s = 0; s < numStages; ++s)
    {
        const auto& stage = stages[(size_t) s];
        if (stage.angle == nullptr || stage.separation == nullptr)
            continue;
        bases[(size_t) s].refresh (stage.angle->current, stage.separation->current, stage.angle->isGliding());
    }

    const auto basisOf = [this] (int column) -> const StageBasis*
    {
        const int s = middleStage (column);
        return s < 0 ? nullptr : &bases[(size_t) s];
    };
    // Entry leads from column index 0 into 1 and exit from 1 into 2, both along the middle row.
    // c2r2 therefore works in its own basis between the two.
    entryBoundary = StageBasis::boundary (basisOf (0), basisOf (1));
    exitBoundary = StageBasis::boundary (basisOf (1), basisOf (2));

    if (split == nullptr && probe == nullptr && grid == nullptr)
        return;
    std::array<float, numStages> angles{}, spreads{};
    bool absent[numStages]{};
    for (int s = 0; s < numStages; ++s)
    {
        angles[(size_t) s] = bases[(size_t) s].angle;
        spreads[(size_t) s] = bases[(size_t) s].spread;
        absent[s] = !stages[(size_t) s].cellExists || stages[(size_t) s].neutral;
    }
    // The view points into this call's local arrays, so it may be used within this function but
    // not kept by a walk.
    const GridStereo view{ bases.data(), angles.data(), spreads.data(), absent };
    if (grid != nullptr)
    {
        // The grid call writes a probe matrix whether or not there is a probe; this array takes it
        // when nobody is probing. With a grid present the split and probe branches below are not
        // needed for this refresh.
        std::array<float, 4> unused{ 1.0f, 0.0f, 0.0f, 1.0f };
        const bool probing = probe != nullptr && probe->feed != nullptr;
        view.refreshGridStereoMatrices (grid->plan, probing ? probe->feed->probeStage : -1,
                                        probing ? probe->probeMatrix : unused);
        grid->refreshTransitionMatrices (view);
        return;
    }
    if (split != nullptr)
        view.refreshSplitStereoMatrices (split->splitColumn, split->bands, splitPaths, splitEntries);
    if (probe != nullptr && probe->feed != nullptr)
    {
        view.refreshProbeMatrix (probe->feed->probeStage, probe->probeMatrix);
        probe->column1To2 = entryBoundary;
        probe->column2To3 = exitBoundary;
    }
}

//==================================================================================================
// Sample loop

void StageKernel::stepStageRamps (const StageList& which) noexcept
{
    // A stage's smoothers step together and the products are formed afterwards, so one frame never
    // mixes a new fade with an old drive. Each stage may be stepped once per frame at most, or its
    // ramps would run too fast.
    for (int j = 0; j < which.count; ++j)
    {
        const int s = which.stages[(size_t) j];
        auto* ramps = stages[(size_t) s].ramps;
        if (ramps == nullptr)
            continue;
        ramps->drive.advance();
        ramps->output.advance();
        ramps->overSlope.advance();
        ramps->driveFade.next();
        ramps->outputFade.next();
        ramps->mix.next();
        drive[(size_t) s] = ramps->driveFade.current * ramps->drive.current;
        mix[(size_t) s] = ramps->mix.current;
        outputGain[(size_t) s] = ramps->outputFade.current * ramps->output.current;
        overSlope[(size_t) s] = ramps->overSlope.current;
    }
}

// Decides which stages would hand their input through unchanged, so that the steps can leave
// early. The lists let it revisit just the stages whose smoothers move, which is enough between EQ
// updates because the other terms hold still.
void StageKernel::transparencyPass (const StageList& which, bool eqUpdated) noexcept
{
    // An EQ update is the only thing that changes the mask, and one is always followed by a pass
    // of every stage.
    if (eqUpdated)
        preEqMaskNow = host.preEqMask();
    const std::uint32_t mask = preEqMaskNow;
    for (int j = 0; j < which.count; ++j)
    {
        const int s = which.stages[(size_t) j];
        const auto& stage = stages[(size_t) s];
        // The gains are compared exactly, since a drive of 1.0001 already changes samples. The mix
        // is no part of the test: with no curve and no audio-rate step the shaped value equals the
        // signal, whatever the mix.
        transparent[(size_t) s] = !stage.curveActive && !stage.curveActiveSecond && drive[(size_t) s] == 1.0f &&
                                  outputGain[(size_t) s] == 1.0f && !stage.audioRateActive &&
                                  !mainEqActive[(size_t) s] && dynamics.settings[(size_t) s].lookahead == 0 &&
                                  ((mask >> s) & 1u) == 0;
    }
}

// Must follow transparencyPass, whose flags it reads. A transparent stage in a delaying column
// still has to run, because its line supplies the delay that keeps it level with the other rows.
void StageKernel::updatePassBy() noexcept
{
    // A stage that would change nothing is left out, unless metering or its column delays.
    for (int s = 0; s < numStages; ++s)
        passBy[(size_t) s] = transparent[(size_t) s] && !block.metering && columnLookahead[(size_t) columnOf (s)] == 0;
    if (probe != nullptr)
    {
        probe->passBy = passBy;
        probe->preEqMask = host.preEqMask();
    }
}

// Made once before the first frame, and relied on until the last. It reads the settings, stereo
// pairs and lookaheads of driveBlock, so anything that could change one of those inside the block
// would have to be added to the tests here.
template <StageKernel::Walk walk>
StageKernel::LoopPlan StageKernel::planLoop() const noexcept
{
    LoopPlan plan;
    plan.rampsAtRest = std::all_of (stages.begin(), stages.end(),
                                    [] (const Stage& s) { return s.ramps == nullptr || s.ramps->atRest(); });
    // Only the smoothers moving at the start move in the block (targets change between blocks),
    // and a smoother at rest steps to the values it has: after the first frame, only the moving
    // stages step, and between EQ updates only their transparency can change.
    for (int s = 0; s < numStages; ++s)
    {
        // The full list serves the first frame and the passes after EQ updates; the moving list
        // serves the frames between them. With one drive ramping, a frame steps one stage instead
        // of twelve.
        plan.everyStage.stages[(size_t) plan.everyStage.count++] = s;
        if (stages[(size_t) s].ramps != nullptr && !stages[(size_t) s].ramps->atRest())
            plan.moving.stages[(size_t) plan.moving.count++] = s;
    }

    // The general walk takes whole runs of frames column by column, and the plain walk its stage
    // over a run of frames, where nothing moves from frame to frame and every stage keeps to its
    // own state (see GridWalk::generalChunkPath and runStageSpan).
    if constexpr (walk == Walk::general)
        plan.chunked = spansHold (plan.rampsAtRest) && !grid->routesRamping && grid->chunkable() &&
                       (probe == nullptr || probe->feed == nullptr);
    else if constexpr (walk == Walk::plain)
        plan.chunked = spansHold (plan.rampsAtRest);
    // While c2r2's smoothers move, the plain walk still takes runs of frames, each frame with its
    // own drive, mix and output gain (see movingSpan).
    // Without dynamics c2r2's runs take its two channels one at a time (centreRunWithoutDynamics).
    if constexpr (walk == Walk::plain)
    {
        // Settled for the block, so a run does not repeat these tests. What may change at an EQ
        // update is tested again by centreRunWithoutDynamics on each call.
        plan.withoutDynamics = centreWithoutDynamics();
        // spansHold gets true because the moving smoothers are the very case meant here; its other
        // conditions still apply. Both delay lines are required when there is a delay: with one
        // missing, stereoPairSpans falls back to stereoPairStep, which reads the stage's single
        // drive and mix and not the values kept per frame.
        plan.movingChunks = !plan.rampsAtRest && spansHold (true) && stereo && stereoPair[c2r2] &&
                            (std::max (dynamics.settings[c2r2].lookahead, columnLookahead[1]) == 0 ||
                             (stages[c2r2].lookahead.line[0] != nullptr && stages[c2r2].lookahead.line[1] != nullptr));
    }
    return plan;
}

// Each call covers up to 32 base frames: a base block of 70 gives updates of 32, 32 and 6. Once
// baseLeft is used up the length is 0. A full log stops the record keeping but not the updates.
void StageKernel::updateEqsAt (int frame, int& baseLeft) noexcept
{
    const int k = std::max (0, std::min (baseLeft, subBlockBase));
    host.updateEqs (k, mainEqActive);
    if (updateCount < maxUpdatesLogged)
    {
        updateAt[(size_t) updateCount] = frame;
        updateLength[(size_t) updateCount] = k;
        ++updateCount;
    }
    baseLeft -= k;
}

// A stage lacking either glide is passed over, as in moveGlides. The matrices are rebuilt after
// both values have stepped, so the frame that follows reads an angle and a separation of the same
// instant.
void StageKernel::advanceGlidesOneFrame() noexcept
{
    for (auto& stage : stages)
        if (stage.angle != nullptr && stage.separation != nullptr)
        {
            stage.angle->advance();
            stage.separation->advance();
        }
    refreshStereoMatrices();
}

// Stores the frame before any stage runs, so a stage without lookahead can read the present
// sidechain value. At factor 4 the loop frames 8 to 11 all store base sample 2, which keeps the
// ring in step with the lookahead lines.
void StageKernel::pushSidechainFrame (int frame) noexcept
{
    auto& ring = block.sidechainRing;
    // The read base is taken before the write index moves on, so an offset of 0 means the frame
    // just stored.
    sidechainReadBase = *ring.write;
    ring.samples[*ring.write] = block.sidechain[frame >> log2Factor];
    *ring.write = (*ring.write + 1) & ring.mask;
}

// Returns the last frame it finished, not the next one, because the sample loop adds 1 when it
// continues. The caller caps end at the next EQ boundary, so no run carries old filter settings
// across an update.
template <StageKernel::Walk walk>
int StageKernel::chunkFrom (int i, int end, float* left, float* right, bool withoutDynamics) noexcept
{
    // Frames i + 1 onwards of the run would pass the sample loop's steps without a change.
    const int count = std::min (end, i + GridWalk::chunkFrames) - i;
    if constexpr (walk == Walk::general)
    {
        grid->generalChunkPath (left + i, right != nullptr ? right + i : nullptr, count,
                                [this] (int column, const std::array<bool, numRows>& live, GridWalk::Frame* frames,
                                        int k) { visitColumnSpan (column, live, frames, k); });
    }
    else
    {
        // This call is offered everything up to the boundary rather than one chunk, as it needs no
        // frame buffer. It may take fewer frames; the loop then comes back for the rest. The flag
        // implies stereo, so right is not null here.
        const int run = withoutDynamics ? centreRunWithoutDynamics (left + i, right + i, end - i, nullptr) : 0;
        if (run > 0)
            return i + run - 1;
        centreSpan (left + i, right != nullptr ? right + i : nullptr, count, nullptr);
    }
    return i + count - 1;
}

// Just the branch of the chosen walk is left in each instance, and forcing it inline keeps a call
// out of the frame loop. Both samples are changed in place; in mono the second is a 0 that the
// loop throws away.
template <StageKernel::Walk walk>
__attribute__ ((always_inline)) inline void StageKernel::walkFrame (float& l, float& r) noexcept
{
    if constexpr (walk == Walk::plain)
        centrePath (l, r);
    else if constexpr (walk == Walk::preEq)
        preEqCentrePath (l, r);
    else if constexpr (walk == Walk::split || walk == Walk::splitPreEq)
    {
        // The flag tells which route the split walk wants: with it the stage is tested against
        // passBy and may run its pre-EQ, without it the stage runs bare.
        split->walkFrame<walk == Walk::splitPreEq> (l, r,
                                                    [this] (int s, float& a, float& b, bool preEqTested)
                                                    {
                                                        if (preEqTested)
                                                            runStageIfActive (s, a, b, stereo);
                                                        else
                                                            runStage (s, a, b, stereo);
                                                    });
    }
    else if constexpr (walk == Walk::meteredProbe)
    {
        // Read afresh for each frame, since an EQ update in the loop can change the mask after
        // prepareWalks copied it.
        probe->preEqMask = host.preEqMask();
        ProbeCalls calls{ *this };
        probe->meteredProbeSamplePath (l, r, calls);
    }
    else if constexpr (walk == Walk::general)
        generalSamplePath (l, r);
    else if constexpr (walk == Walk::transition)
        transitionSamplePath (l, r);
    else
        meteredSamplePath (l, r);
}

// The steps of a frame have a fixed order: EQ update, route gains, smoothers, transparency,
// glides, sidechain, then the walk. Each reads what the ones before it settled, and a run may
// replace single frames just because planLoop has shown those steps to be idle or has let the run
// do them itself.
template <StageKernel::Walk walk>
void StageKernel::sampleLoop() noexcept
{
    const int n = block.numSamples;
    const int subBlock = subBlockBase * block.factor;
    int nextBoundary = 0;
    int baseLeft = block.baseBlockLength;
    bool newSubBlock = true;
    const LoopPlan plan = planLoop<walk>();

    float* left = block.channels[0];
    float* right = stereo ? block.channels[1] : nullptr;

    for (int i = 0; i < n; ++i)
    {
        bool eqUpdated = false;
        // Frame 0 always comes here, as the first boundary is 0, so the EQs are up to date before
        // the first sample. Runs end at the boundary, so later updates fall on their exact frame
        // too.
        if (i >= nextBoundary)
        {
            eqUpdated = true;
            updateEqsAt (i, baseLeft);
            nextBoundary += subBlock;
            newSubBlock = true;
        }

        if constexpr (walk == Walk::general || walk == Walk::transition)
        {
            if (i % GridWalk::cutoffCheckInterval == 0)
                grid->updateBusCutoffs();
            // Frame 0 steps the gains even when no route is ramping; after that they move just
            // while one is.
            if (i == 0 || grid->routesRamping)
                grid->advanceRouteGains();
        }

        // The first frame steps the whole list, since driveBlock loaded values that had not moved
        // yet. Asking for a new transparency pass matters too, because a drive can arrive at or
        // leave exactly 1 on this step.
        if (!plan.rampsAtRest || i == 0)
        {
            stepStageRamps (i == 0 ? plan.everyStage : plan.moving);
            newSubBlock = true;
        }

        if (newSubBlock)
        {
            transparencyPass (i == 0 || eqUpdated ? plan.everyStage : plan.moving, i == 0 || eqUpdated);
            newSubBlock = false;
            if constexpr (walk == Walk::general || walk == Walk::transition)
                updatePassBy();
            if constexpr (walk == Walk::plain)
                if (gridIdle && transparent[c2r2])
                {
                    // Nothing moves and c2r2 changes nothing: leave the samples up to the next
                    // boundary as they are.
                    i = std::min (nextBoundary, n) - 1;
                    continue;
                }
        }

        // moveGlides decided this for the whole block, so the matrices are refreshed to its end
        // even if a glide arrives earlier.
        if (glideRunning)
            advanceGlidesOneFrame();

        if (block.sidechain != nullptr && block.sidechainRing.samples != nullptr)
            pushSidechainFrame (i);

        if constexpr (walk == Walk::general || walk == Walk::plain)
            if (plan.chunked)
            {
                // The index comes back as the last finished frame. With a run over frames 64 to 95
                // it is 95, and the loop goes on at 96.
                i = chunkFrom<walk> (i, std::min (n, nextBoundary), left, right, plan.withoutDynamics);
                continue;
            }

        if constexpr (walk == Walk::plain)
            if (plan.movingChunks)
            {
                i = movingSpan (i, std::min (n, nextBoundary), left, right, plan.moving, plan.withoutDynamics);
                continue;
            }

        float l = left[i];
        float r = right != nullptr ? right[i] : 0.0f;
        walkFrame<walk> (l, r);
        left[i] = l;
        if (right != nullptr)
            right[i] = r;
    }
}

// Carries up to one chunk through the entry matrix, c2r2 and the exit matrix, as centrePath does
// for a frame. The stack buffer sets the limit: a larger count would write past it. Doing the
// matrices in separate loops is allowed because they hold still during a run.
void StageKernel::centreSpan (float* left, float* right, int count, const SpanRamps* values) noexcept
{
    GridWalk::Frame frames[GridWalk::chunkFrames];
    for (int k = 0; k < count; ++k)
    {
        frames[k] = { left[k], right != nullptr ? right[k] : 0.0f };
        if (stereo)
            entryBoundary.apply (frames[k][0], frames[k][1]);
    }
    // Values per frame go straight to the pair form, the one that can read them. The callers give
    // such values for a stereo pair alone, as planned in planLoop; settled values may take any
    // form of the stage.
    if (values == nullptr)
        runStageSpan (c2r2, frames, count);
    else
    {
        GridWalk::Frame* first = frames;
        const int stage = c2r2;
        stereoPairSpans (&stage, &first, 1, count, values);
    }
    for (int k = 0; k < count; ++k)
    {
        if (stereo)
            exitBoundary.apply (frames[k][0], frames[k][1]);
        left[k] = frames[k][0];
        if (right != nullptr)
            right[k] = frames[k][1];
    }
}

int StageKernel::movingSpan (int i, int end, float* left, float* right, const StageList& moving,
                             bool withoutDynamics) noexcept
{
    // Frame i's smoothers have stepped; each further frame steps them as the sample loop would,
    // keeping its values, until c2r2's transparency or over-slope changes (the run ends before that
    // frame, which then takes the frame path with its smoothers stepped) or the run is full.
    SpanRamps values;
    // Transparency and over-slope are kept once for the run and not per frame, which is why a
    // change of either has to end it.
    values.transparent = transparent[c2r2];
    values.overSlope = overSlope[c2r2];
    const int most = std::min (end - i, (int) GridWalk::chunkFrames);
    int count = 0;
    bool cut = false;
    auto* ramps = stages[c2r2].ramps;
    // With another stage in the moving list, that one's smoothers would have to step along, so the
    // short form needs c2r2 to be the sole entry and its drive the sole smoother in motion.
    const bool driveOnly = moving.count == 1 && moving.stages[0] == c2r2 && ramps != nullptr &&
                           !ramps->output.isMoving() && !ramps->overSlope.isMoving() && !ramps->driveFade.isRamping() &&
                           !ramps->outputFade.isRamping() && !ramps->mix.isRamping();
    if (driveOnly && withoutDynamics && !(mainEqActive[c2r2] && stages[c2r2].mainEq != nullptr) &&
        overSlope[c2r2] == 0.0f)
        return drivenRun (i, end, left, right);
    if (driveOnly)
    {
        // Only c2r2's drive moves (an automated drive): the other smoothers would hand out the
        // values they hold, and of the transparency test only the drive's term can change, so the
        // drive steps alone, kept in registers, with the same values frame by frame.
        auto& smoother = ramps->drive;
        const float fade = ramps->driveFade.current;
        const float mixHeld = mix[c2r2], outputHeld = outputGain[c2r2];
        const auto& stage = stages[c2r2];
        const bool transparentAtUnity = !stage.curveActive && !stage.curveActiveSecond && outputHeld == 1.0f &&
                                        !stage.audioRateActive && !mainEqActive[c2r2] &&
                                        dynamics.settings[c2r2].lookahead == 0 && ((preEqMaskNow >> c2r2) & 1u) == 0;
        float driveNow = drive[c2r2];
        for (;;)
        {
            values.drive[(size_t) count] = driveNow;
            values.mix[(size_t) count] = mixHeld;
            values.outputGain[(size_t) count] = outputHeld;
            // A full run stops before stepping. The frame after it belongs to the sample loop,
            // which steps the smoothers at the top of its next turn; a step here as well would
            // count that frame twice.
            if (++count == most)
                break;
            smoother.advance();
            driveNow = fade * smoother.current;
            if ((transparentAtUnity && driveNow == 1.0f) != values.transparent)
            {
                cut = true;
                break;
            }
        }
        // The loop kept the drive in a local, so the shared arrays are brought up to date here for
        // the frame after the run and for the next call.
        drive[c2r2] = driveNow;
        transparent[c2r2] = transparentAtUnity && driveNow == 1.0f;
    }
    else
        for (;;)
        {
            values.drive[(size_t) count] = drive[c2r2];
            values.mix[(size_t) count] = mix[c2r2];
            values.outputGain[(size_t) count] = outputGain[c2r2];
            if (++count == most)
                break;
            stepStageRamps (moving);
            transparencyPass (moving, false);
            if (transparent[c2r2] != values.transparent || overSlope[c2r2] != values.overSlope)
            {
                cut = true;
                break;
            }
        }

    // The channel-wise form may finish part of the run, for example up to the end of a crossfade.
    // The smoothers have already stepped for the whole run, so the remaining frames must use the
    // values kept above.
    const int done = withoutDynamics ? centreRunWithoutDynamics (left + i, right + i, count, &values) : 0;
    if (done < count)
    {
        // centreSpan reads its values from index 0, so the unused ones move to the front: with 20
        // of 32 frames done, value 20 becomes value 0 and 12 frames remain.
        SpanRamps rest = values;
        for (int k = done; k < count; ++k)
        {
            rest.drive[(size_t) (k - done)] = values.drive[(size_t) k];
            rest.mix[(size_t) (k - done)] = values.mix[(size_t) k];
            rest.outputGain[(size_t) (k - done)] = values.outputGain[(size_t) k];
        }
        centreSpan (left + i + done, right + i + done, count - done, &rest);
    }
    // On a cut the smoothers already stand at this frame, so it has to be rendered here: returning
    // earlier would make the sample loop step them again. With i = 100 and 10 frames in the run,
    // frames 100 to 109 took the span, 110 takes centrePath, and 110 is returned.
    const int last = i + count;
    if (!cut)
        return last - 1;
    float l = left[last], r = right[last];
    centrePath (l, r);
    left[last] = l;
    right[last] = r;
    return last;
}

// Splits its work in two: first the drive of each frame is laid down in an array, then the audio
// is shaped against it. It relies on movingSpan's tests, among them stereo, no over-slope and no
// main EQ, and returns the last finished frame in the same way.
int StageKernel::drivenRun (int i, int end, float* left, float* right) noexcept
{
    // As movingSpan's drive-only steps, over a longer run: nothing else the run reads changes from
    // frame to frame, so the run's length changes no sample, only how often the sample loop, the
    // transparency pass and the read's set-up come round. The smoother is stepped in a copy kept in
    // registers and stored back once.
    auto& ramps = *stages[c2r2].ramps;
    const float fade = ramps.driveFade.current;
    const float mixHeld = mix[c2r2], outputHeld = outputGain[c2r2];
    const auto& stage = stages[c2r2];
    const bool transparentAtUnity = !stage.curveActive && !stage.curveActiveSecond && outputHeld == 1.0f &&
                                    !stage.audioRateActive && !mainEqActive[c2r2] &&
                                    dynamics.settings[c2r2].lookahead == 0 && ((preEqMaskNow >> c2r2) & 1u) == 0;
    const bool transparentAtStart = transparent[c2r2];
    const int most = std::min (end - i, maxDrivenRun);
    alignas (32) std::array<float, maxDrivenRun> drives;
    TwoPoleSmoother smoother = ramps.drive;
    float driveNow = drive[c2r2];
    int count = 0;
    bool cut = false;
    // The first drive is the one already stepped for frame i, so a run of 64 frames needs 63
    // further steps. That is the count the loop below reaches when nothing cuts it.
    if (!transparentAtUnity)
    {
        // Not transparent at any drive: nothing cuts the run short.
        drives[0] = driveNow;
        count = most;
        smoother.advanceInto (drives.data() + 1, most - 1, fade);
        driveNow = drives[(size_t) (most - 1)];
    }
    else
        for (;;)
        {
            drives[(size_t) count] = driveNow;
            if (++count == most)
                break;
            smoother.advance();
            driveNow = fade * smoother.current;
            if ((driveNow == 1.0f) != transparentAtStart)
            {
                cut = true;
                break;
            }
        }
    // The copy goes back before any audio is shaped, so the stage's smoother, the drive array and
    // the transparency flag agree whichever route the frames take below.
    ramps.drive = smoother;
    drive[c2r2] = driveNow;
    transparent[c2r2] = transparentAtUnity && driveNow == 1.0f;

    StageDynamics::RunValues run;
    run.mixConstant = mixHeld;
    run.outputConstant = outputHeld;
    // The loop always gets ahead: where the direct call takes no frame, the span below takes at
    // least one.
    for (int k = 0; k < count;)
    {
        // The drives are offset together with the audio, so drive k stays with frame i + k after a
        // partial run.
        run.drive = drives.data() + k;
        k += dynamics.shapeChannelsWithoutDynamics (*stage.players[0], left + i + k, right + i + k, count - k, c2r2,
                                                    run);
        if (k == count)
            break;
        // A run the call cannot take (or the rest after a crossfade's end): one span of frames the
        // long way, then the call again.
        SpanRamps piece;
        piece.transparent = transparentAtStart;
        const int n = std::min (count - k, (int) GridWalk::chunkFrames);
        for (int f = 0; f < n; ++f)
        {
            piece.drive[(size_t) f] = drives[(size_t) (k + f)];
            piece.mix[(size_t) f] = mixHeld;
            piece.outputGain[(size_t) f] = outputHeld;
        }
        centreSpan (left + i + k, right + i + k, n, &piece);
        k += n;
    }

    const int last = i + count;
    if (!cut)
        return last - 1;
    // The cutting frame has its drive stepped already but lies outside the array, so it is
    // finished alone with the shared values set above.
    float l = left[last], r = right[last];
    centrePath (l, r);
    left[last] = l;
    right[last] = r;
    return last;
}

// The direct form shapes each channel in place and by itself, so it has no room for matrices that
// mix the two, for a delay line or for meters. The boundaries are safe to test once, since the
// plans that use the result rule out a running glide.
bool StageKernel::centreWithoutDynamics() const noexcept
{
    const auto& stage = stages[c2r2];
    return stereo && stereoPair[c2r2] && stage.players[0] != nullptr && !block.metering &&
           !dynamics.settings[c2r2].enabled && entryBoundary.identity && exitBoundary.identity &&
           std::max (dynamics.settings[c2r2].lookahead, columnLookahead[1]) == 0;
}

// Returns the number of frames done, possibly fewer than asked, and 0 tells the caller to take
// centreSpan. It works from the frames' kept values when given, else from the stage's settled ones
// as constants.
int StageKernel::centreRunWithoutDynamics (float* left, float* right, int count, const SpanRamps* values) noexcept
{
    // The main EQ comes and goes with the EQ updates, the over-slope would need the frame path.
    if ((mainEqActive[c2r2] && stages[c2r2].mainEq != nullptr) ||
        (values != nullptr ? values->overSlope : overSlope[c2r2]) != 0.0f)
        return 0;
    StageDynamics::RunValues run;
    if (values != nullptr)
    {
        run.drive = values->drive.data();
        run.mix = values->mix.data();
        run.outputGain = values->outputGain.data();
    }
    else
    {
        run.driveConstant = drive[c2r2];
        run.mixConstant = mix[c2r2];
        run.outputConstant = outputGain[c2r2];
    }
    return dynamics.shapeChannelsWithoutDynamics (*stages[c2r2].players[0], left, right, count, c2r2, run);
}

//==================================================================================================
// Walks and steps

float StageKernel::stageStep (int s, float x, int channel, bool layerB, int lookaheadOfColumn) noexcept
{
    // One channel of one stage for one frame: drive, delay, shaping and mix, in that order. The
    // main EQ and the output gain are left to runStage, because the EQ takes both channels of a
    // frame at once.
    if (s < 0 || s >= numStages)
        return x;

    auto& stage = stages[(size_t) s];
    const float gain = drive[(size_t) s];
    const float driven = x * gain;
    if (block.metering)
        meters.noteStage (s, x, gain);

    const auto& snap = dynamics.settings[(size_t) s];
    const int g = snap.lookahead;
    // The signal waits for the whole column's delay, while the detector reads later samples by the
    // stage's own lookahead. A stage with no lookahead in a delaying column therefore gets both
    // from the same place.
    const int m = std::max (g, lookaheadOfColumn);
    float detector = driven, signal = driven;
    auto& lines = stage.lookahead;
    if (m > 0 && lines.line[(size_t) channel] != nullptr)
    {
        float* line = lines.line[(size_t) channel];
        int& p = (*lines.write)[(size_t) channel];
        line[p] = driven;
        // The new sample is written first, so a detector distance of 0 reads the present one. With
        // a mask of 255, a position of 10, a delay of 96 and a lookahead of 32, the detector reads
        // (10 - 64) & 255 = 202 and the signal 170, which is 32 frames older.
        detector = line[(p - m + g) & lines.mask];
        signal = line[(p - m) & lines.mask];
        p = (p + 1) & lines.mask;
    }

    if (snap.sidechain)
    {
        const auto& ring = block.sidechainRing;
        // The sidechain replaces the stage's own detector at the same distance in time, and is
        // scaled by the drive so that it meets the level curve as the driven signal would. Both
        // channels read the one ring.
        detector = ring.samples[(sidechainReadBase - m + g) & ring.mask] * gain;
    }

    // Comes after the delay line on purpose: a transparent stage still has to write its line and
    // give out the delayed sample to stay level with its column. The histogram is fed here because
    // shapeSample, which feeds it otherwise, is not reached.
    if (transparent[(size_t) s])
    {
        if (block.histogramOn && dynamics.record != nullptr)
            dynamics.record (dynamics.recordOwner, s, signal);
        return m > 0 ? signal : x;
    }

    CurvePlayer* player = stage.players[layerB ? 1 : 0];
    const bool active = layerB ? stage.curveActiveSecond : stage.curveActive;
    // The channels on the first layer share a player, which may step once per frame: the left
    // channel moves it and the right one reads it afterwards, so left must run first. The second
    // layer has its own player and steps it itself.
    const bool advance = layerB || channel == 0;
    float w = signal;
    // Without a player the shaped value stays the signal, and the mix below then has no effect on
    // a finite sample.
    if (player != nullptr)
        w = dynamics.shapeSample (*player, active, detector, signal, advance, s, channel, overSlope[(size_t) s]);

    // The callback sees the signal both before and after the curve, and what it returns takes the
    // curve's place in the mix. Its last argument is true when the stage has no dynamics.
    if (stage.audioRateActive && audioRate != nullptr)
        w = audioRate (audioRateOwner, s, channel, layerB, signal, w, !snap.enabled);

    // A mix of 0.25 between a signal of 0.8 and a shaped 0.4 gives 0.7. The dry side is the driven
    // and delayed signal, not the stage's raw input. The other forms keep this exact expression so
    // that rounding agrees.
    return signal + (w - signal) * mix[(size_t) s];
}

void StageKernel::findStereoPairs() noexcept
{
    // Everything that would send one channel down a different branch of stageStep than the other,
    // or make the order of calls between the channels observable, keeps the stage on stageStep.
    for (int s = 0; s < numStages; ++s)
    {
        const auto& stage = stages[(size_t) s];
        const auto& snap = dynamics.settings[(size_t) s];
        // A new feature in stageStep that treats the channels differently needs a term here, or
        // stereo stages would take the pair forms and miss it. The settings must already be those
        // of this block.
        stereoPair[(size_t) s] = stereo && stage.players[0] != nullptr && stage.curveActive && !stage.independent &&
                                 !(stage.audioRateActive && audioRate != nullptr) && dynamics.record == nullptr &&
                                 !snap.sidechain && snap.asymBlend <= 0.0f;
    }
}

// The two-channel form of stageStep for the first layer, entered for stages that findStereoPairs
// has marked. It steps the player once through shapePair and, like stageStep, leaves the main EQ
// and output gain to its caller.
void StageKernel::stereoPairStep (int s, float& left, float& right, int lookaheadOfColumn) noexcept
{
    auto& stage = stages[(size_t) s];
    const float gain = drive[(size_t) s];
    const StereoPair x{ left, right };
    StereoPair signal{ left * gain, right * gain };
    if (block.metering)
    {
        meters.noteStage (s, x.l, gain);
        meters.noteStage (s, x.r, gain);
    }

    const auto& snap = dynamics.settings[(size_t) s];
    const int g = snap.lookahead;
    const int m = std::max (g, lookaheadOfColumn);
    StereoPair detector = signal;
    auto& lines = stage.lookahead;
    if (m > 0 && lines.line[0] != nullptr && lines.line[1] != nullptr)
    {
        // Each channel has its own line and write index, so the two may stand at different
        // positions. The driven sample goes into the line before the signal is replaced by the
        // delayed one.
        for (size_t channel = 0; channel < 2; ++channel)
        {
            float* line = lines.line[channel];
            int& p = (*lines.write)[channel];
            line[p] = signal[channel];
            detector[channel] = line[(p - m + g) & lines.mask];
            signal[channel] = line[(p - m) & lines.mask];
            p = (p + 1) & lines.mask;
        }
    }
    else if (m > 0)
    {
        // One line missing: only the channels that have one delay, as stageStep does.
        left = stageStep (s, left, 0, false, lookaheadOfColumn);
        right = stageStep (s, right, 1, false, lookaheadOfColumn);
        return;
    }

    if (transparent[(size_t) s])
    {
        // Undelayed, the raw input is handed back, since a transparent stage's drive is exactly 1.
        left = m > 0 ? signal.l : x.l;
        right = m > 0 ? signal.r : x.r;
        return;
    }

    const StereoPair w = dynamics.shapePair (*stage.players[0], detector, signal, s, overSlope[(size_t) s]);
    const float amount = mix[(size_t) s];
    left = signal.l + (w.l - signal.l) * amount;
    right = signal.r + (w.r - signal.r) * amount;
}

// Runs a whole stage on a frame: shaping and mix by pair or by channel, then main EQ, then output
// gain. When asked, it leaves the mixed values from before the EQ and gain in shaped, which must
// hold two floats.
void StageKernel::runStage (int s, float& left, float& right, bool isStereo, float* shaped) noexcept
{
    const int column = columnLookahead[(size_t) columnOf (s)];
    if (isStereo && stereoPair[(size_t) s])
        stereoPairStep (s, left, right, column);
    else
    {
        left = stageStep (s, left, 0, false, column);
        // An independent right channel is shaped by the second layer with a player of its own. In
        // mono the right sample is left alone.
        if (isStereo)
            right = stageStep (s, right, 1, stages[(size_t) s].independent, column);
    }
    if (shaped != nullptr)
    {
        shaped[0] = left;
        shaped[1] = right;
    }

    // Transparency already includes an inactive main EQ and an output gain of 1, so leaving here
    // skips nothing that would alter the samples.
    if (transparent[(size_t) s])
        return;
    if (mainEqActive[(size_t) s] && stages[(size_t) s].mainEq != nullptr)
        processEqFrame (*stages[(size_t) s].mainEq, left, right, isStereo);
    const float out = outputGain[(size_t) s];
    left *= out;
    if (isStereo)
        right *= out;
}

// Names what would have to happen between the frames of a run: glide steps, sidechain writes,
// histogram entries in frame order, and audio-rate callbacks. Just the smoothers are left to the
// caller, who may pass true when it handles their movement itself.
bool StageKernel::spansHold (bool rampsAtRest) const noexcept
{
    return rampsAtRest && !glideRunning && block.sidechain == nullptr && dynamics.record == nullptr &&
           (audioRate == nullptr ||
            std::none_of (stages.begin(), stages.end(), [] (const Stage& s) { return s.audioRateActive; }));
}

// Works in three phases: drive and delay each stage's frames, shape the runs of all stages in one
// call, then mix and finish each. The stages must differ and own their frames, since their state
// is advanced a whole span at a time and not frame by frame across stages.
void StageKernel::stereoPairSpans (const int* stageList, GridWalk::Frame* const* firstFrames, int stageCount, int count,
                                   const SpanRamps* values) noexcept
{
    // Interleaved left and right of each frame: the input, the driven (and delayed) signal and
    // the detector, per stage.
    constexpr int most = StageDynamics::maxSpan;
    constexpr int mostRuns = StageDynamics::maxRuns;
    // The stack buffers have room for these limits alone. Callers with more frames split them
    // beforehand; anything above the limit would be left unprocessed.
    stageCount = std::clamp (stageCount, 0, mostRuns);
    count = std::min (count, most);
    if (count <= 0)
        return;
    // Only the first runCount entries of these are ever written and read.
    float signal[mostRuns][2 * most], detector[mostRuns][2 * most], shaped[mostRuns][2 * most];
    int runStages[mostRuns];
    GridWalk::Frame* runFrames[mostRuns];
    int runCount = 0;

    for (int i = 0; i < stageCount; ++i)
    {
        const int s = stageList[i];
        GridWalk::Frame* frames = firstFrames[i];
        auto& stage = stages[(size_t) s];
        const auto& snap = dynamics.settings[(size_t) s];
        const int g = snap.lookahead;
        const int m = std::max (g, columnLookahead[(size_t) columnOf (s)]);
        auto& lines = stage.lookahead;
        // With a line missing just one channel delays, which the interleaved buffers do not cover.
        // Such a stage goes frame by frame at its settled drive and mix, is finished at once, and
        // takes no slot in the runs.
        if (m > 0 && (lines.line[0] == nullptr || lines.line[1] == nullptr))
        {
            for (int k = 0; k < count; ++k)
                stereoPairStep (s, frames[k][0], frames[k][1], columnLookahead[(size_t) columnOf (s)]);
            finishStageSpan (s, frames, count);
            continue;
        }

        // The slot is claimed at the end of the loop body, once the stage is known to need
        // shaping. When the first stage is transparent and the second is not, the second
        // overwrites slot 0 and there is one run.
        const int r = runCount;
        // The gain source is a template parameter of the lambda, so the settled and the per-frame
        // case each get their own loop without a test per frame.
        const auto driveFrames = [&] (auto gainOf) noexcept
        {
            for (int k = 0; k < count; ++k)
            {
                const auto& f = frames[k];
                const float gain = gainOf (k);
                if (block.metering)
                {
                    meters.noteStage (s, f[0], gain);
                    meters.noteStage (s, f[1], gain);
                }
                signal[r][2 * k] = f[0] * gain;
                signal[r][2 * k + 1] = f[1] * gain;
            }
        };
        if (values != nullptr)
            driveFrames ([values] (int k) noexcept { return values->drive[(size_t) k]; });
        else
            driveFrames ([gain = drive[(size_t) s]] (int) noexcept { return gain; });

        // Without a delay the detector is the signal itself, so no second buffer is filled.
        const float* detectorOf = signal[r];
        if (m > 0)
        {
            // One channel at a time gives the same result as frame by frame, because a channel
            // touches its own line and index alone. The undelayed sample must reach the line
            // before its place in the buffer takes the delayed one.
            for (int channel = 0; channel < 2; ++channel)
            {
                float* line = lines.line[(size_t) channel];
                int& p = (*lines.write)[(size_t) channel];
                for (int k = 0; k < count; ++k)
                {
                    const int j = 2 * k + channel;
                    line[p] = signal[r][j];
                    detector[r][j] = line[(p - m + g) & lines.mask];
                    signal[r][j] = line[(p - m) & lines.mask];
                    p = (p + 1) & lines.mask;
                }
            }
            detectorOf = detector[r];
        }

        if (values != nullptr ? values->transparent : transparent[(size_t) s])
        {
            // Neither curve nor main EQ nor output gain: the delayed signal, or the input as it is.
            if (m > 0)
                for (int k = 0; k < count; ++k)
                    frames[k] = { signal[r][2 * k], signal[r][2 * k + 1] };
            continue;
        }

        // The shaped samples go to a separate buffer because the mix still needs the signal they
        // came from.
        pairRuns[(size_t) r] = {
            stage.players[0], detectorOf, signal[r],
            shaped[r],        s,          values != nullptr ? values->overSlope : overSlope[(size_t) s]
        };
        runStages[r] = s;
        runFrames[r] = frames;
        ++runCount;
    }

    // One call for all runs lets the dynamics step the stages' envelopes side by side where they
    // allow it.
    dynamics.shapePairSpans (pairRuns.data(), runCount, count);

    for (int r = 0; r < runCount; ++r)
    {
        const int s = runStages[r];
        GridWalk::Frame* frames = runFrames[r];
        const bool eq = mainEqActive[(size_t) s] && stages[(size_t) s].mainEq != nullptr;
        const auto mixFrames = [&] (auto amountOf, auto outOf) noexcept
        {
            if (eq)
            {
                for (int k = 0; k < count; ++k)
                {
                    auto& f = frames[k];
                    const float amount = amountOf (k);
                    f[0] = signal[r][2 * k] + (shaped[r][2 * k] - signal[r][2 * k]) * amount;
                    f[1] = signal[r][2 * k + 1] + (shaped[r][2 * k + 1] - signal[r][2 * k + 1]) * amount;
                }
                // The main EQ stands between mix and output gain, so the two cannot share a loop
                // here; the mixed frames are stored first and finishStageSpan applies both.
                finishStageSpan (s, frames, count, values);
                return;
            }
            // Without a main EQ the output gain follows the mix at once, in the same loop.
            for (int k = 0; k < count; ++k)
            {
                auto& f = frames[k];
                const float amount = amountOf (k), out = outOf (k);
                f[0] = (signal[r][2 * k] + (shaped[r][2 * k] - signal[r][2 * k]) * amount) * out;
                f[1] = (signal[r][2 * k + 1] + (shaped[r][2 * k + 1] - signal[r][2 * k + 1]) * amount) * out;
            }
        };
        if (values != nullptr)
            mixFrames ([values] (int k) noexcept { return values->mix[(size_t) k]; },
                       [values] (int k) noexcept { return values->outputGain[(size_t) k]; });
        else
            mixFrames ([amount = mix[(size_t) s]] (int) noexcept { return amount; },
                       [out = outputGain[(size_t) s]] (int) noexcept { return out; });
    }
}

// The span's version of the end of runStage. The EQ carries state from frame to frame, so it must
// see the frames in order; the gain can follow in a loop of its own because it depends on nothing
// but its frame.
void StageKernel::finishStageSpan (int s, GridWalk::Frame* frames, int count, const SpanRamps* values) noexcept
{
    if (values != nullptr ? values->transparent : transparent[(size_t) s])
        return;
    if (mainEqActive[(size_t) s] && stages[(size_t) s].mainEq != nullptr)
    {
        auto& eq = *stages[(size_t) s].mainEq;
        for (int k = 0; k < count; ++k)
            processEqFrame (eq, frames[k][0], frames[k][1], stereo);
    }
    for (int k = 0; k < count; ++k)
    {
        const float out = values != nullptr ? values->outputGain[(size_t) k] : outputGain[(size_t) s];
        frames[k][0] *= out;
        if (stereo)
            frames[k][1] *= out;
    }
}

// Picks the cheapest form that gives stageStep's samples: the pair spans, the drive-only loop, or
// the steps themselves. Pre-EQ and passBy are not looked at here; the callers deal with them
// first.
void StageKernel::runStageSpan (int s, GridWalk::Frame* frames, int count) noexcept
{
    if (s < 0 || s >= numStages || count <= 0)
        return;
    if (stereo && stereoPair[(size_t) s])
    {
        // Cuts long runs to the size the pair buffers hold: 70 frames become 32, 32 and 6. State
        // carries over from piece to piece, so the cuts leave no trace in the samples.
        for (int first = 0; first < count; first += StageDynamics::maxSpan)
        {
            GridWalk::Frame* firstFrame = frames + first;
            stereoPairSpans (&s, &firstFrame, 1, std::min (StageDynamics::maxSpan, count - first));
        }
        return;
    }

    const int column = columnLookahead[(size_t) columnOf (s)];
    if (drivesOnly (s, column))
    {
        // Neither layer shapes: each step is the driven sample mixed with itself, stageStep's
        // arithmetic (which keeps the NaN of an infinite driven sample), in one loop.
        const float gain = drive[(size_t) s], amount = mix[(size_t) s];
        const int channels = stereo ? 2 : 1;
        for (int k = 0; k < count; ++k)
            for (int c = 0; c < channels; ++c)
            {
                const float signal = frames[k][(size_t) c] * gain;
                frames[k][(size_t) c] = signal + (signal - signal) * amount;
            }
        finishStageSpan (s, frames, count);
        return;
    }

    // Left before right within each frame, since the left step may move the player that the right
    // one reads. Two loops, one per channel, would break that.
    for (int k = 0; k < count; ++k)
    {
        auto& f = frames[k];
        f[0] = stageStep (s, f[0], 0, false, column);
        if (stereo)
            f[1] = stageStep (s, f[1], 1, stages[(size_t) s].independent, column);
    }
    finishStageSpan (s, frames, count);
}

// True when stageStep would come down to its gain and mix arithmetic. Meters, histogram,
// audio-rate callback and delay line each have an effect besides the returned sample, so each of
// them excludes the shortcut.
bool StageKernel::drivesOnly (int s, int lookaheadOfColumn) const noexcept
{
    const auto& stage = stages[(size_t) s];
    return !stage.curveActive && !stage.curveActiveSecond && !transparent[(size_t) s] && !block.metering &&
           dynamics.record == nullptr && !(stage.audioRateActive && audioRate != nullptr) &&
           std::max (dynamics.settings[(size_t) s].lookahead, lookaheadOfColumn) == 0;
}

// Runs the live cells of one column over a span. Each row's frames start at row x chunkFrames in
// the shared buffer, so row 2 begins two full chunks in, however few frames are used.
void StageKernel::visitColumnSpan (int column, const std::array<bool, numRows>& live, GridWalk::Frame* frames,
                                   int count) noexcept
{
    if (column < 0 || column >= numColumns)
        return;
    count = std::min (count, StageDynamics::maxSpan);
    int together[numRows]{};
    GridWalk::Frame* togetherFrames[numRows]{};
    int togetherCount = 0;
    for (int row = 0; row < numRows; ++row)
    {
        if (!live[(size_t) row])
            continue;
        const int s = cellStages[(size_t) (column * numRows + row)];
        GridWalk::Frame* first = frames + row * GridWalk::chunkFrames;
        if (probe != nullptr && probe->feed != nullptr && s == probe->feed->probeStage)
        {
            for (int k = 0; k < count; ++k)
                visitCell (column, row, first[k][0], first[k][1]);
            continue;
        }
        if (passBy[(size_t) s])
            continue;
        // The whole span passes the pre-EQ before the stage sees any of it. That equals
        // alternating per frame, because neither reads the other's state.
        if (((preEqMaskNow >> s) & 1u) != 0)
            for (int k = 0; k < count; ++k)
                runPreEq (s, first[k][0], first[k][1], stereo);
        // The cells of a column share nothing: the ones whose channels step as a pair shape
        // their frames together, the others run on their own.
        if (stereo && stereoPair[(size_t) s])
        {
            together[togetherCount] = s;
            togetherFrames[togetherCount] = first;
            ++togetherCount;
        }
        else
            runStageSpan (s, first, count);
    }
    if (togetherCount > 0)
        stereoPairSpans (together, togetherFrames, togetherCount, count);
}

// A stage marked in the mask but without an engine passes its samples on unchanged.
void StageKernel::runPreEq (int s, float& left, float& right, bool isStereo) noexcept
{
    if (stages[(size_t) s].preEq != nullptr)
        processEqFrame (*stages[(size_t) s].preEq, left, right, isStereo);
}

// Tests the kernel's kept mask, which transparencyPass renews after each EQ update, and so avoids
// asking the host on each frame.
void StageKernel::runStageWithPreEq (int s, float& left, float& right, bool isStereo) noexcept
{
    if (((preEqMaskNow >> s) & 1u) != 0)
        runPreEq (s, left, right, isStereo);
    runStage (s, left, right, isStereo);
}

// The mask needs no test before leaving: a stage with a pre-EQ is not counted as transparent, so
// updatePassBy does not mark it for skipping.
void StageKernel::runStageIfActive (int s, float& left, float& right, bool isStereo) noexcept
{
    if (passBy[(size_t) s])
        return;
    runStageWithPreEq (s, left, right, isStereo);
}

// The single-frame counterpart of centreSpan, and the path for a frame that ends a run early. The
// matrices are left out in mono, where there is no second channel to turn against.
void StageKernel::centrePath (float& left, float& right) noexcept
{
    if (stereo)
        entryBoundary.apply (left, right);
    runStage (c2r2, left, right, stereo);
    if (stereo)
        exitBoundary.apply (left, right);
}

// The pre-EQ sits after the entry matrix, so it filters the channels as c2r2 sees them and not as
// they arrive.
void StageKernel::preEqCentrePath (float& left, float& right) noexcept
{
    if (stereo)
        entryBoundary.apply (left, right);
    runStageWithPreEq (c2r2, left, right, stereo);
    if (stereo)
        exitBoundary.apply (left, right);
}

// Notes the input before any stage has touched it, then goes along the middle row. c2r2 is run
// without asking whether its cell exists, unlike its neighbours, and the matrices stand on both
// sides of it.
void StageKernel::meteredSamplePath (float& left, float& right) noexcept
{
    meters.noteInput (0, left);
    if (stereo)
        meters.noteInput (1, right);

    if (stages[c1r2].cellExists)
        runStageIfActive (c1r2, left, right, stereo);
    if (stereo)
        entryBoundary.apply (left, right);
    runStageIfActive (c2r2, left, right, stereo);
    if (stereo)
        exitBoundary.apply (left, right);
    // No matrix is applied between these two columns or after the last one on this path.
    for (const int s : { (int) c3r2, (int) c4r2 })
        if (stages[(size_t) s].cellExists && !passBy[(size_t) s])
            runStageWithPreEq (s, left, right, stereo);
}

// StageDynamics keeps the block's highest level and lowest gain at 2 x stage + channel, so c2r2,
// stage 8, fills 16 and 17. They are copied after the loop, since a value read earlier could still
// change.
void StageKernel::writeMeters() noexcept
{
    for (int s = 0; s < numStages; ++s)
        for (int channel = 0; channel < 2; ++channel)
        {
            meters.noteDetector (s, channel, dynamics.levelMeters[(size_t) (2 * s + channel)]);
            meters.noteDynamicGain (s, channel, dynamics.gainMeters[(size_t) (2 * s + channel)]);
        }
}

} // namespace shaper
