// The curve bridge's audio-side rebakes: a changed audio-side curve is baked into a timed frame
// stamped with the engine step's due time, and the dispatcher hands due frames to the curve players
// in time order, with crossfades aligned to the step grid. Audio thread only; nothing here
// allocates: frames are preallocated, bakes use the bridge's bake scratch.

#include "processor/CurveLayers.h"
#include "processor/bridge/CurveBridge.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    // Largest sum a mirrored pair of coarse points may have and still pass as symmetric: 0.700 and
    // -0.697 add up to 0.003 and pass, 0.700 and -0.690 add up to 0.010 and do not.
    constexpr float asymmetryTolerance = 0.005f;

    void copyBreakpoints (BreakpointList& target, const model::Breakpoints& source) noexcept
    {
        target.count = source.count;
        target.key = source.key;
        std::copy (source.points, source.points + model::Breakpoints::capacity, target.x);
    }
} // namespace

// An odd-symmetric curve has opposite values at mirrored points, so each point of the lower half
// is added to its mirror from the end and the sum should be near zero. The first pair beyond the
// tolerance settles it, and only the coarse section is read.
bool CurveBridge::isAsymmetric (const CurveTable& table) noexcept
{
    for (int i = 0; i <= CurveTable::coarseCentrePoint; ++i)
        if (std::abs (table.coarse[i] + table.coarse[CurveTable::coarseLastPoint - i]) > asymmetryTolerance)
            return true;
    return false;
}

// Recomputed over all stages rather than adjusted, since clearing one layer's flag says nothing
// about the others. It has to run after a change to audioAsymmetric.
void CurveBridge::updateAnyStageAsymmetric() noexcept
{
    bool any = false;
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& flags = stageArea.stage (stage).audio.audioAsymmetric;
        any = any || flags[0] != 0 || flags[1] != 0;
    }
    anyStageAsymmetric.store (any);
}

// The frame handed out is not waiting, so the dispatcher ignores it until finishTimedFrame marks
// it; the caller must fill the table and breakpoints by then. With a full queue this call may
// itself publish to the layer's player.
TimedFrame& CurveBridge::claimTimedFrame (int stage, int layer) noexcept
{
    auto* first = &(*timedFrames)[(size_t) TimedFrame::indexOf (stage, layer, 0)];
    for (int k = 0; k < TimedFrame::perLayer; ++k)
        if (first[k].waiting == 0)
            return first[k];

    // All three wait: the earliest goes to the player now when it can, else it is overwritten unheard.
    TimedFrame* earliest = first;
    for (int k = 1; k < TimedFrame::perLayer; ++k)
        if (first[k].isBefore (*earliest))
            earliest = &first[k];

    auto& player = stageArea.stage (stage).players[(size_t) layer];
    if (CurveTable* staging = player.acquireStagingTable())
    {
        const int slot = player.getLastClaimedSlot();
        *staging = earliest->bakedTable;
        copyBreakpoints (player.getStagingBreakpoints (slot), earliest->breakpoints);
        player.publish (slot, false, earliest->fadeSeconds);
        stageArea.stage (stage).audio.audioAsymmetric[(size_t) layer] = earliest->asymmetric;
        updateAnyStageAsymmetric();
    }
    earliest->waiting = 0;
    return *earliest;
}

void CurveBridge::finishTimedFrame (TimedFrame& frame, double dueTime, float glideSeconds, bool asymmetric) noexcept
{
    frame.dueTime = dueTime;
    frame.fadeSeconds = glideSeconds;
    frame.asymmetric = asymmetric ? 1 : 0;
    frame.frameSequence = ++frameCounter;
    frame.waiting = 1;
}

// Drops the layer's queued frames unheard. rebuildPlayerTables needs this before it publishes a
// newer table, or an older frame coming due would replace it.
void CurveBridge::cancelTimedFrames (int stage, int layer) noexcept
{
    auto* first = &(*timedFrames)[(size_t) TimedFrame::indexOf (stage, layer, 0)];
    for (int k = 0; k < TimedFrame::perLayer; ++k)
        first[k].waiting = 0;
}

// Both bakes go through mixTables, which all stages share, so their content lasts only until the
// next mix.
void CurveBridge::bakeMixed (int stage, float w, CurveTable& target) noexcept
{
    auto& models = stageArea.stage (stage).audio.audioModels;
    auto& a = (*mixTables)[0];
    auto& b = (*mixTables)[1];
    models[0].bake (a, audioBakeScratch.get());
    models[1].bake (b, audioBakeScratch.get());
    blendTables (a, b, w, target);
}

// Linear mix point by point: at w 0.25, a value of 0.8 in a and 0.4 in b gives 0.6 + 0.1 = 0.7.
void CurveBridge::blendTables (const CurveTable& a, const CurveTable& b, float w, CurveTable& target) noexcept
{
    for (int i = 0; i < CurveTable::coarsePointCount; ++i)
        target.coarse[i] = (1.0f - w) * a.coarse[i] + w * b.coarse[i];
    for (int i = 0; i < CurveTable::finePointCount; ++i)
        target.fine[i] = (1.0f - w) * a.fine[i] + w * b.fine[i];
    // The blend keeps no jump records; its fine section is valid only when both inputs' are.
    const bool valid = (a.fineValid & CurveTable::flagFineValid) != 0 && (b.fineValid & CurveTable::flagFineValid) != 0;
    target.setFlagWord (valid ? CurveTable::flagFineValid : CurveTable::flagNothingValid);
    // Targets are reused, so an identity mark left by an earlier bake has to be cleared.
    target.identity = false;
}

// Turns a stage's pending marks into frames due at sync->stepTime. Layer A goes first because
// layer B's table depends on the weight rebakeChanInd: A's curve at 0 or below, a mix in between,
// B's own model at 1 and above.
void CurveBridge::rebakeStage (int stage) noexcept
{
    auto& audio = stageArea.stage (stage).audio;
    auto& models = audio.audioModels;
    const double due = sync->stepTime;
    const bool pendingA = audio.rebakePending[layerA] != 0;
    const bool pendingB = audio.rebakePending[layerB] != 0;
    // Cleared up front; a layer whose model cannot be baked here raises rebakeRequested instead
    // and waits for scheduleStageRebake to make it pending again. While gridActive is set, A's
    // mark lapses without a frame.
    audio.rebakePending = { 0, 0 };

    const auto bakeLayer = [&] (model::CurveModel& source, TimedFrame& frame)
    {
        source.bake (frame.bakedTable, audioBakeScratch.get());
        frame.breakpoints = {};
        if (slideRead)
            source.collectBreakpoints (frame.breakpoints);
    };

    TimedFrame* frameA = nullptr;
    if (pendingA && audio.gridActive == 0)
    {
        if (models[layerA].needsPreallocation())
            audio.rebakeRequested[layerA] = 1;
        else
        {
            frameA = &claimTimedFrame (stage, layerA);
            bakeLayer (models[layerA], *frameA);
            finishTimedFrame (*frameA, due, audio.rebakeGlide[layerA], isAsymmetric (frameA->bakedTable));
        }
    }

    if (!pendingB)
        return;

    const float w = audio.rebakeChanInd;
    if (w <= 0.0f && frameA != nullptr)
    {
        // Claiming for layer B touches only B's frames, so frameA still holds the fresh table and
        // a second bake is saved.
        auto& frame = claimTimedFrame (stage, layerB);
        frame.bakedTable = frameA->bakedTable;
        frame.breakpoints = frameA->breakpoints;
        finishTimedFrame (frame, due, audio.rebakeGlide[layerB], frameA->asymmetric != 0);
    }
    else if (w > 0.0f && w < 1.0f)
    {
        if (models[layerA].needsPreallocation() || models[layerB].needsPreallocation())
        {
            audio.rebakeRequested[layerB] = 1;
            return;
        }
        auto& frame = claimTimedFrame (stage, layerB);
        bakeMixed (stage, w, frame.bakedTable);
        frame.breakpoints = {};
        finishTimedFrame (frame, due, audio.rebakeGlide[layerB], isAsymmetric (frame.bakedTable));
    }
    else
    {
        // Weight 0 gets here when A was not baked in this call, for example because only B was
        // pending.
        auto& source = models[w <= 0.0f ? layerA : layerB];
        if (source.needsPreallocation())
        {
            audio.rebakeRequested[layerB] = 1;
            return;
        }
        auto& frame = claimTimedFrame (stage, layerB);
        bakeLayer (source, frame);
        finishTimedFrame (frame, due, audio.rebakeGlide[layerB], isAsymmetric (frame.bakedTable));
    }
}

void CurveBridge::rebakePendingStages() noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        if (stageArea.stage (stage).audio.hasPendingRebake())
            rebakeStage (stage);
}

// Bakes a share of the pending stages per block, in stage order. With 6 stages pending, 128
// samples per block and the step 512 samples ahead, 6 * 128 / 512 = 1.5 rounds up to 2 bakes now.
// Once the step is no further off than this block, all remaining stages are baked.
void CurveBridge::rebakeWithinBudget (int numSamples) noexcept
{
    int count = 0;
    for (int stage = 0; stage < numStages; ++stage)
        count += stageArea.stage (stage).audio.hasPendingRebake() ? 1 : 0;
    if (count == 0)
        return;

    // Spread the bakes over the blocks that lie before their frames are due.
    const double n = std::max (0, numSamples);
    const double ahead = sync->stepTime - clockTotal;
    int budget = count;
    if (ahead > n)
        budget = std::clamp ((int) std::ceil ((double) count * n / ahead), 1, count);

    for (int stage = 0; stage < numStages && budget > 0; ++stage)
    {
        if (!stageArea.stage (stage).audio.hasPendingRebake())
            continue;
        rebakeStage (stage);
        --budget;
    }
}

// Publishes due frames one at a time, each pass scanning all stages and layers for the earliest. A
// flush ignores the due times but keeps that order. A pass either clears one waiting mark or
// leaves the loop, so it ends.
void CurveBridge::dispatchTimedFrames (double clockTime, bool flush) noexcept
{
    bool dispatched = false;
    for (;;)
    {
        TimedFrame* next = nullptr;
        int nextIndex = -1;
        for (int i = 0; i < TimedFrame::total; ++i)
        {
            auto& frame = (*timedFrames)[(size_t) i];
            if (frame.waiting == 0 || !(flush || clockTime >= frame.dueTime))
                continue;
            if (next == nullptr || frame.isBefore (*next))
            {
                next = &frame;
                nextIndex = i;
            }
        }
        if (next == nullptr)
            break;

        // Reverses indexOf: with three frames per layer, index 10 gives stage 10 / 6 = 1 and layer
        // (10 / 3) % 2 = 1.
        const int stage = nextIndex / (2 * TimedFrame::perLayer);
        const int layer = (nextIndex / TimedFrame::perLayer) % 2;
        auto& player = stageArea.stage (stage).players[(size_t) layer];
        CurveTable* staging = player.acquireStagingTable();
        if (staging == nullptr)
            break; // the frame stays pending for the next block

        const int slot = player.getLastClaimedSlot();
        *staging = next->bakedTable;
        copyBreakpoints (player.getStagingBreakpoints (slot), next->breakpoints);

        // A one-step glide ends one step after the frame's due time, on the step grid.
        float glide = next->fadeSeconds;
        if (services.tickGridOn() && !flush && glide > 0.0f && glide == stepSeconds && stepLength > 0.0)
        {
            // With a 6000-sample step, a frame due at 48000 and the clock at 48010.4, 5989.6
            // rounds to 5990 samples, so a late start shortens the fade. The added 0.01 leaves the
            // seconds a hair above a whole sample count, and the fade lasts at least one sample.
            const double samples = std::max (1.0, std::round (stepLength + next->dueTime - clockTotal));
            glide = (float) ((samples + 0.01) / clockRate.load());
        }
        player.publish (slot, false, glide);

        // The flag changes at publication, not at the bake, so it describes the table the player
        // has been given.
        stageArea.stage (stage).audio.audioAsymmetric[(size_t) layer] = next->asymmetric;
        next->waiting = 0;
        dispatched = true;
    }

    if (dispatched)
        updateAnyStageAsymmetric();
}

// Moves requests to pending marks, which rebakeStage later turns into frames; scheduling again
// before that bake replaces the glide.
void CurveBridge::scheduleStageRebake (int stage, float glideA, float glideB) noexcept
{
    auto& audio = stageArea.stage (stage).audio;
    // Layer B's table can be a copy of A or a mix with it, so a change of A remakes B as well.
    if (audio.rebakeRequested[layerA] != 0)
        audio.rebakeRequested[layerB] = 1;

    bool scheduled = false;
    const float glides[2] = { glideA, glideB };
    for (int layer = 0; layer < 2; ++layer)
    {
        if (audio.rebakeRequested[(size_t) layer] == 0)
            continue;
        audio.rebakePending[(size_t) layer] = 1;
        audio.rebakeGlide[(size_t) layer] = glides[layer];
        audio.rebakeRequested[(size_t) layer] = 0;
        scheduled = true;
    }
    // The weight is fixed here, so B's bake uses the value of this moment even if it runs some
    // blocks later.
    if (scheduled)
        audio.rebakeChanInd = services.stageChanInd (stage);
}

void CurveBridge::scheduleAllRebakes (float glideSeconds) noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        scheduleStageRebake (stage, glideSeconds, glideSeconds);
}

void CurveBridge::takeOverPlayerTables() noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& players = stageArea.stage (stage).players;
        players[layerA].takeOver();
        if (services.layerBInUse (stage))
            players[layerB].takeOver();
        else
            players[layerB].takeOverReset();
    }
}

} // namespace shaper
