/*
 * Plays a shaping curve sample by sample while other code publishes replacement curves into
 * staging slots. A publisher claims a slot, fills its table, frames and breakpoints, and publishes
 * it; takeOver then installs the newest publication and fades from the old source to the new one.
 * A source is a single table, a grid of frames mixed by position, or a live evaluator that is
 * later baked into a table. Atomic held, busy and pending marks decide who may write a slot, while
 * the fade, grid and evaluator state belongs to the playing side. step advances that state by one
 * sample, and evaluate reads the same moment again without changing it.
 */
#include "chain/CurvePlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shaper
{

namespace
{

    // A curve glide fades its evaluator in over 5 ms; the constant is the float value widened to
    // double, so the fade is 239 samples at 48 kHz and 220 at 44.1 kHz.
    constexpr float liveFadeSeconds = 0.005f;

    // The shortest frame-position glide, 5 ms.
    constexpr double minGlideSeconds = 0.005;

    // Largest coordinate on either axis; positions run from 0 to this value, both ends included.
    constexpr float maxGridPosition = float (frameGridSide - 1);
    constexpr int maxGridCell = frameGridSide - 2; // the last cell starts at column / row 2

    // NaN is tested first because it would otherwise reach the float-to-int conversion in
    // updateGridWeights. Infinities need no test of their own, since the clamp sends them to the
    // ends of the range.
    inline float sanitiseGridPosition (float v) noexcept
    {
        if (std::isnan (v))
            return 0.0f;
        return std::min (std::max (v, 0.0f), maxGridPosition);
    }

    // Fade progress. Callers divide before they advance the position, so a fade of 239 samples
    // runs from 0/239 to 238/239: it opens on the outgoing source alone and reaches 1 only by
    // ending.
    inline float ratioOf (int position, int length) noexcept
    {
        return float (position) / float (length);
    }

} // namespace

CurvePlayer::CurvePlayer (FrameSets frameSets)
{
    for (auto& table : staging)
        CurveTable::makeBlankIdentity (table);

    for (auto& table : bakeTables)
        CurveTable::makeBlankIdentity (table);

    // Everything the audio side may ever read or write is allocated off the audio thread and never
    // replaced: the audio side neither allocates nor races a replacement. The frame sets may wait
    // for allocateFrameSets; until then ensureTables says no, and no frames can be published.
    if (frameSets == FrameSets::upFront)
        allocateFrameSets();

    // No slot is claimed or holds a publication yet. A fade time of -1 makes startFade use the
    // default length, as does every value that is not above zero.
    for (int i = 0; i < stagingSlotCount; ++i)
    {
        held[i].store (false, std::memory_order_relaxed);
        busy[i].store (false, std::memory_order_relaxed);
        pendingHasFrames[i].store (false, std::memory_order_relaxed);
        pendingFadeSeconds[i].store (-1.0f, std::memory_order_relaxed);
    }

    // Slot 0 is the first installed table, so there is something to play before the first
    // publication. It is marked held, which keeps acquireStagingTable from handing it out as a
    // place to write.
    current = &staging[0];
    held[0].store (true, std::memory_order_release);
    classifyCurrent();
    updateDirectFlag();
}

CurvePlayer::~CurvePlayer() = default;

// Keeps the pointer, not the value, and reads it at each claim and publish, so the record must
// outlive its use here. While it is null, or holds noThread, calls from all threads are accepted.
void CurvePlayer::setAudioThreadId (const std::atomic<ThreadIdentity>* audioThreadRecord) noexcept
{
    audioThreadId = audioThreadRecord;
}

void CurvePlayer::allocateFrameSets()
{
    // A repeat call returns here. Building the sets again would free memory that frames or
    // previousFrames may still point into.
    if (frameSetsReady.load (std::memory_order_acquire))
        return;

    // The sets are left uninitialised by the allocation, since the reset writes every byte of them.
    const auto makeFrameSet = [] (std::unique_ptr<FrameSet>& frameSet)
    {
        frameSet.reset (new FrameSet);
        resetFrameTables (*frameSet);
    };
    for (auto& frameSet : stagingFrames)
        makeFrameSet (frameSet);
    for (auto& frameSet : workFrames)
        makeFrameSet (frameSet);
    // Only a blend of frames reads the composite, so it comes with the frame sets.
    composite = std::make_unique<CurveTable>();
    CurveTable::makeBlank (*composite);

    // Released last: a reader that sees the flag sees every set filled.
    frameSetsReady.store (true, std::memory_order_release);
}

// Only asks; it allocates nothing. The acquire load pairs with the release store at the end of
// allocateFrameSets, so a true result means the contents of the sets are visible to the caller as
// well.
bool CurvePlayer::ensureTables() const noexcept
{
    return frameSetsReady.load (std::memory_order_acquire) && composite != nullptr;
}

//==================================================================================================

bool CurvePlayer::refuseForeignThread() noexcept
{
    // True tells the caller to give up. Once a thread is recorded, a call from a different one is
    // counted and refused, which makes acquireStagingTable return null and publish return false.
    if (audioThreadId == nullptr)
        return false;

    const auto recorded = audioThreadId->load (std::memory_order_acquire);
    if (recorded == noThread || recorded == currentThreadIdentity())
        return false;

    // A slot the audio side may be about to install must never be written from here.
    unexpectedThreadCount.fetch_add (1, std::memory_order_relaxed);
    return true;
}

// Hands out a slot that nobody plays, waits on or writes, and marks it busy until publish clears
// the mark. Null is a normal result when the slots are taken, so callers must check for it and try
// again later.
CurveTable* CurvePlayer::acquireStagingTable() noexcept
{
    if (refuseForeignThread())
        return nullptr;

    // pending is read before the held marks, the reverse of the order in takePending, which sets
    // held and then clears pending. A slot that has just stopped being pending is therefore seen
    // as held.
    const int pendingSlot = pending.load (std::memory_order_acquire);
    const int publishedSlot = lastPublished.load (std::memory_order_acquire);

    for (int i = 0; i < stagingSlotCount; ++i)
    {
        if (i == pendingSlot || i == publishedSlot || held[i].load (std::memory_order_acquire))
            continue;

        if (busy[i].exchange (true, std::memory_order_acq_rel))
        {
            // Another publisher is writing this slot; leave it to them.
            contentionCount.fetch_add (1, std::memory_order_relaxed);
            return nullptr;
        }

        // The return value is only a pointer, while publish and the staging getters take an index,
        // so the index is kept here. The breakpoint count is cleared because a list left from the
        // slot's last use could otherwise start a warped fade for a curve it does not describe.
        lastClaimed = i;
        stagingBreakpoints[i].count = 0;
        return &staging[i];
    }

    return nullptr;
}

// The frame set does not exist until allocateFrameSets has run, so check ensureTables before
// calling. An index out of range is clamped, not refused: -1 reaches slot 0.
FrameSet& CurvePlayer::getStagingFrames (int slot) noexcept
{
    return *stagingFrames[std::min (std::max (slot, 0), stagingSlotCount - 1)];
}

BreakpointList& CurvePlayer::getStagingBreakpoints (int slot) noexcept
{
    return stagingBreakpoints[std::min (std::max (slot, 0), stagingSlotCount - 1)];
}

// Accepts only a slot that is claimed at this moment, so publishing the same claim twice fails the
// second time. Only the newest publication waits: if slot 1 and then slot 2 are published before a
// take, the exchange returns 1, supersededCount goes up by one and the take installs slot 2.
bool CurvePlayer::publish (int slot, bool hasFrames, float fadeSeconds) noexcept
{
    if (slot < 0 || slot >= stagingSlotCount || !busy[slot].load (std::memory_order_acquire))
        return false;

    if (refuseForeignThread())
        return false;

    pendingHasFrames[slot].store (hasFrames, std::memory_order_relaxed);
    pendingFadeSeconds[slot].store (fadeSeconds, std::memory_order_relaxed);
    busy[slot].store (false, std::memory_order_release);
    lastPublished.store (slot, std::memory_order_relaxed);
    // Last, as an exchange: it releases everything written above to the taker, and it reads the
    // taker's latest take, so the next claim sees every slot that take holds.
    const int replaced = pending.exchange (slot, std::memory_order_acq_rel);
    if (replaced >= 0)
        supersededCount.fetch_add (1, std::memory_order_relaxed);
    return true;
}

bool CurvePlayer::isSlotHeld (int slot) const noexcept
{
    return slot >= 0 && slot < stagingSlotCount && held[slot].load (std::memory_order_acquire);
}

bool CurvePlayer::isSlotBusy (int slot) const noexcept
{
    return slot >= 0 && slot < stagingSlotCount && busy[slot].load (std::memory_order_acquire);
}

//==================================================================================================

bool CurvePlayer::crossfadeRunning() const noexcept
{
    // Looks only at an outgoing table or frame set. While a baked evaluator fades out, both
    // pointers are null and the snapshot is the source, so this returns false although fadePos is
    // still below fadeLength.
    return (previous != nullptr || previousFrames != nullptr) && fadePos < fadeLength;
}

void CurvePlayer::releaseSlot (int slot) noexcept
{
    if (slot >= 0 && slot < stagingSlotCount)
        held[slot].store (false, std::memory_order_release);
}

// installLiveEvaluator can leave the outgoing and the current source on the same slot. Freeing it
// then would let a publisher overwrite the table being played, hence the comparison. The previous
// pointers stay set, so callers must clear or replace them.
void CurvePlayer::releasePreviousSlot() noexcept
{
    if (previousIndex >= 0 && previousIndex != currentIndex)
        releaseSlot (previousIndex);
}

// Swaps the current source without touching the fade. current and frames are set before
// classifyCurrent, which reads both. held is stored again although takePending has set it, so that
// the slot ends up held whatever the caller released before.
void CurvePlayer::installSlot (int slot, bool hasFrames) noexcept
{
    currentIndex = slot;
    current = &staging[slot];
    frames = hasFrames ? stagingFrames[slot].get() : nullptr;
    classifyCurrent();
    compositeReady = false;
    compositeDirty = true;
    held[slot].store (true, std::memory_order_release);
}

// max(1, trunc(seconds x rate)), kept within the int range so that no conversion overflows.
int CurvePlayer::samplesFor (double seconds) const noexcept
{
    // A NaN product fails the test below and gives 1, so the result is at least 1 and ratioOf
    // cannot divide by zero.
    const double samples = seconds * sampleRate;
    constexpr double longest = double (std::numeric_limits<std::int32_t>::max());

    if (!(samples >= 1.0))
        return 1;
    if (samples >= longest)
        return std::numeric_limits<std::int32_t>::max();
    return std::max (1, int (samples));
}

// The opening ratio is 0, so the first sample is still purely the outgoing source. Callers refresh
// the direct and warp flags afterwards, since those depend on fadePos.
void CurvePlayer::startFade (float seconds) noexcept
{
    fadeLength = seconds > 0.0f ? samplesFor (double (seconds)) : defaultFadeSamples;
    fadePos = 0;
}

// Finds the breakpoint list that belongs to a bake table by comparing addresses. A table that is
// not a bake table gives null, which updateWarpFade takes as a reason to fade without warping.
const BreakpointList* CurvePlayer::bakeListOf (const CurveTable* table) const noexcept
{
    for (int b = 0; b < bakeTableCount; ++b)
        if (table == &bakeTables[b])
            return &bakeBreakpoints[b];
    return nullptr;
}

const BreakpointList* CurvePlayer::previousList() const noexcept
{
    if (previousIndex >= 0 && previousIndex < stagingSlotCount)
        return &stagingBreakpoints[previousIndex];
    return bakeListOf (previous);
}

//==================================================================================================

int CurvePlayer::takePending() noexcept
{
    // The slot comes back already marked held, so the caller must install it or release it. noSlot
    // means nothing was waiting.
    int slot = pending.load (std::memory_order_acquire);

    while (slot >= 0 && slot < stagingSlotCount)
    {
        // Hold the slot before it stops being pending: a publisher that no longer finds it pending
        // or last published must find it held, or it could claim the slot and overwrite it while it
        // is installed here.
        const int reserved = slot;
        const bool wasHeld = held[reserved].exchange (true, std::memory_order_acq_rel);

        if (pending.compare_exchange_strong (slot, noSlot, std::memory_order_acq_rel, std::memory_order_acquire))
            return reserved;

        // A newer publication replaced it meanwhile (slot now names that one): give it back.
        if (!wasHeld)
            held[reserved].store (false, std::memory_order_release);
    }

    return noSlot;
}

void CurvePlayer::takeOver() noexcept
{
    const int slot = takePending();
    // Nothing new was published, so the fade and the sources go on unchanged.
    if (slot < 0)
        return;

    const bool hasFrames = pendingHasFrames[slot].load (std::memory_order_relaxed);

    if (live == nullptr && fadingLive == nullptr)
    {
        // A fade cut short cannot simply start over from the current table, as that would jump.
        // What is heard now is frozen into one outgoing source, after which neither of the two old
        // slots is needed.
        if (crossfadeRunning())
        {
            freezeFade (hasFrames);
            if (currentIndex != slot)
                releaseSlot (currentIndex);
        }
        else
        {
            // The old outgoing slot is freed first, because previousIndex is overwritten just
            // below. The current slot moves to the outgoing side and stays held until its fade
            // ends.
            releasePreviousSlot();
            previous = current;
            previousFrames = frames;
            previousIndex = currentIndex;
        }

        installSlot (slot, hasFrames);
        updateGrid();
        startFade (pendingFadeSeconds[slot].load (std::memory_order_relaxed));
        // updateGrid has already set the flags, but from the fade position before startFade.
        // Without this second call a warped fade would not be recognised.
        updateDirectFlag();
        return;
    }

    // A glide is playing: the new table replaces the current source under the live crossfade.
    if (currentIndex != slot && currentIndex >= 0 && currentIndex != previousIndex)
        releaseSlot (currentIndex);

    // The requested fade is dropped: the live evaluator's own crossfade keeps running.
    installSlot (slot, hasFrames);
    updateGrid();
}

// Jumps to the newest publication with no fade. takeOver may have begun a crossfade or changed the
// source beneath an evaluator, so the requests, evaluators and outgoing sources it left are
// dropped afterwards.
void CurvePlayer::takeOverReset() noexcept
{
    takeOver();

    cancelUnstartedRequest();
    live = nullptr;
    fadingLive = nullptr;

    if (previous != nullptr || previousFrames != nullptr)
    {
        releasePreviousSlot();
        previous = nullptr;
        previousFrames = nullptr;
        previousIndex = noSlot;
    }

    fadePos = fadeLength;
    fadeRatio = 1.0f;

    if (frames != nullptr)
    {
        // The grid is off if an evaluator was playing, so the weights must be computed before the
        // frames are read. A position glide in progress is kept and goes on from where it stands.
        if (!gridActive)
        {
            if (glideRemaining == 0)
            {
                gridX = targetX;
                gridY = targetY;
            }
            updateGridWeights();
        }
        gridActive = true;
        direct = false;
        directEdges = false;
    }
    else
    {
        gridActive = false;
        direct = (currentKind == kindPlain);
        directEdges = (currentKind == kindEdgeAware);
    }

    warpFade = false;
}

// Turns a running fade into a single outgoing source, so that a new fade can start from what is
// heard. With 60 of 240 samples done, r is 0.25 and both sources are mixed at that ratio.
// hasFrames says whether the incoming source has frames. The slots are released only after they
// have been read.
void CurvePlayer::freezeFade (bool hasFrames) noexcept
{
    const float r = ratioOf (fadePos, fadeLength);

    // A warped freeze reads the outgoing table at shifted positions while it writes the result, so
    // it cannot work in place. If the spare table is the outgoing one, the plain blend is used
    // instead. The same test keeps warpFrom from being the list written further down.
    if (!warpFade || hasFrames || previous == &bakeTables[spareBake])
    {
        if (frames != nullptr || previousFrames != nullptr || hasFrames)
        {
            FrameSet& work = *workFrames[spareBake];
            spareBake ^= 1;

            // A single table on either side stands in for every frame of its set, so a table can
            // fade to frames and back. The result is a whole frame set that keeps following the
            // grid position.
            for (int k = 0; k < framesPerSet; ++k)
            {
                const CurveTable& to = frames != nullptr ? (*frames)[size_t (k)] : *current;
                const CurveTable* from = previousFrames != nullptr ? &(*previousFrames)[size_t (k)] : previous;
                blendTables (work[size_t (k)], from != nullptr ? *from : to, to, r);
            }

            releasePreviousSlot();
            previousIndex = noSlot;
            previous = nullptr;
            previousFrames = &work;
            return;
        }

        const int e = spareBake;
        spareBake ^= 1;

        // The frozen blend carries the breakpoints of whichever source dominates it.
        const BreakpointList* carried = r >= 0.5f ? &stagingBreakpoints[currentIndex] : previousList();
        if (carried == nullptr || carried == &bakeBreakpoints[e])
            bakeBreakpoints[e].count = 0;
        else
            bakeBreakpoints[e] = *carried;

        blendTables (bakeTables[e], previous != nullptr ? *previous : *current, *current, r);
        releasePreviousSlot();
        // The outgoing source now lives in a bake table, which belongs to no slot. A stale index
        // here would make previousList return the wrong breakpoints and could free a slot twice.
        previousIndex = noSlot;
        previous = &bakeTables[e];
        previousFrames = nullptr;
        return;
    }

    // A warped crossfade between single tables: freeze the warped blend itself.
    const int c = spareBake;
    spareBake ^= 1;
    CurveTable& frozen = bakeTables[c];

    for (int i = 0; i < CurveTable::totalPointCount; ++i)
        frozen.point (i) = warpFadeValue (CurveTable::pointInput (i), r);

    writeSnapshotGuards (frozen);

    auto& list = bakeBreakpoints[c];
    // The breakpoints are frozen partway as well: one moving from 0.2 to 0.6 with r at 0.25 is
    // stored at 0.3. Keeping the key of the newer list lets the next fade warp from here if its
    // list has the same key and count.
    const int count = std::min (warpFrom->usableCount(), warpTo->usableCount());
    list.count = count;
    list.key = warpTo->key;
    for (int j = 0; j < count; ++j)
        list.x[j] = warpFrom->x[j] + (warpTo->x[j] - warpFrom->x[j]) * r;

    releasePreviousSlot();
    previousIndex = noSlot;
    previous = &frozen;
    previousFrames = nullptr;
}

// Finishes a table whose points have just been written one by one, so it must run after them. The
// fine points at both ends of the fine range take the coarse values there, so that the two grids
// meet. The identity mark is dropped because frameBlend returns x unchanged for a table that
// carries it.
void CurvePlayer::writeSnapshotGuards (CurveTable& table) noexcept
{
    table.fine[CurveTable::finePointAtFineStart] = table.coarse[CurveTable::coarsePointAtFineStart];
    table.fine[CurveTable::finePointAtFineEnd] = table.coarse[CurveTable::coarsePointAtFineEnd];
    table.setFlagWord (CurveTable::flagFineValid);
    table.identity = false;
}

// Makes the evaluator the source and fades it in. An evaluator that is still fading out is resumed
// only if the caller asks for it and its snapshot is still fading to a single table; otherwise the
// call leaves everything unchanged.
void CurvePlayer::installLiveEvaluator (const LiveEvaluator* evaluator, bool resumesSameGlide) noexcept
{
    if (evaluator == nullptr || live == evaluator)
        return;

    const int liveFade = samplesFor (double (liveFadeSeconds));

    if (evaluator == fadingLive)
    {
        if (resumesSameGlide && liveSnapshot != nullptr && frames == nullptr && fadePos < fadeLength)
        {
            // The spare table is not the snapshot, because bakeLiveCurve switched the spare after
            // choosing it. The blend must use the old fadePos, so it comes before the reset to 0.
            CurveTable& frozen = bakeTables[spareBake];
            blendTables (frozen, *liveSnapshot, *current, ratioOf (fadePos, fadeLength));
            spareBake ^= 1;
            previous = &frozen;
            previousFrames = nullptr;
            previousIndex = noSlot;
            fadingLive = nullptr;
            liveSnapshot = nullptr;
            fadePos = 0;
            live = evaluator;
            fadeLength = liveFade;
        }
        return;
    }

    if (crossfadeRunning())
    {
        freezeFade (false);
    }
    else
    {
        releasePreviousSlot();
        // The outgoing side takes over the current table and its slot index, while the current
        // side keeps both as the source to return to once the evaluator is baked.
        previous = current;
        previousFrames = frames;
        previousIndex = currentIndex;
    }

    fadePos = 0;
    live = evaluator;
    fadeLength = liveFade;
    updateGrid();
}

// Ends a live evaluation: its curve is sampled into a table, and that snapshot fades out to the
// current source. Without a live evaluator nothing happens. fadingLive keeps the evaluator known,
// so that a new request for it can resume.
void CurvePlayer::bakeLiveCurve (float seconds) noexcept
{
    if (live == nullptr)
        return;

    const int fadeSamples = samplesFor (double (seconds));

    const int c = spareBake;
    spareBake ^= 1;
    bakeBreakpoints[c].count = 0;
    CurveTable& snapshot = bakeTables[c];

    if (live->bakeInto != nullptr)
    {
        // The points pass through the stack (16 kB, on the audio thread), not through storage of
        // the player's own: 24 players would otherwise each hold a buffer that only this call uses.
        float points[CurveTable::totalPointCount]{};
        live->bakeInto (live->userData, points);
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            snapshot.point (i) = points[i];
    }
    else
    {
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            snapshot.point (i) = live->value (live->userData, CurveTable::pointInput (i));
    }

    writeSnapshotGuards (snapshot);

    const bool fading = crossfadeRunning();
    // True when the evaluator was still fading in from a frozen table. The spare table chosen
    // above may itself be the outgoing one; it has then been overwritten, so that case is left
    // out.
    const bool single = fading && previousIndex < 0 && previous != nullptr && previous != &snapshot &&
                        previousFrames == nullptr && frames == nullptr;

    liveSnapshot = &snapshot;

    if (live->bakeInto != nullptr && live->afterBake != nullptr && !single)
    {
        live->afterBake (live->userData, snapshot);
    }
    else if (single)
    {
        // The glide was still fading in from a frozen table: the snapshot becomes what is heard.
        blendTables (snapshot, *previous, snapshot, ratioOf (fadePos, fadeLength));
        previous = nullptr;
        previousIndex = noSlot;
        fadingLive = live;
        live = nullptr;
        fadeLength = fadeSamples;
        fadePos = 0;
        updateGrid();
        return;
    }

    releasePreviousSlot();
    previous = nullptr;
    previousFrames = nullptr;
    previousIndex = noSlot;
    fadingLive = live;
    live = nullptr;

    if (fading)
    {
        // The live fade-in had not finished: run back from where it stood.
        fadePos = std::min (std::max (fadeLength - fadePos, 0), fadeLength);
    }
    else
    {
        fadeLength = fadeSamples;
        fadePos = 0;
    }

    updateGrid();
    direct = false;
    directEdges = false;
    warpFade = false;
}

//==================================================================================================
// Live-bake requests

CurvePlayer::RequestOutcome CurvePlayer::requestLiveBake (const LiveEvaluator* evaluator, float finishSeconds) noexcept
{
    if (evaluator == nullptr)
        return RequestOutcome::held;

    // Only one request is kept, and it begins at the next step. The outcome tells the caller
    // whether it simply waits, took the place of an older one, or first had to end a running
    // evaluation.
    if (requested != nullptr)
    {
        // Not begun yet: the newer request takes its place, so requests never queue up.
        requested = evaluator;
        ++replacedRequests;
        return RequestOutcome::replaced;
    }

    requested = evaluator;
    if (live == nullptr)
        return RequestOutcome::held;

    // A live evaluation is running: it is baked and faded out before the new one begins.
    bakeLiveCurve (finishSeconds);
    return RequestOutcome::finishedFirst;
}

bool CurvePlayer::cancelUnstartedRequest() noexcept
{
    if (requested == nullptr)
        return false;
    requested = nullptr;
    ++cancelledRequests;
    return true;
}

void CurvePlayer::startRequest() noexcept
{
    const LiveEvaluator* evaluator = requested;
    requested = nullptr;

    // One evaluator serves a layer's every request: while its last snapshot still fades out, the
    // new request resumes from that fade's blend; once the fade is over it begins afresh.
    if (evaluator == fadingLive && !(liveSnapshot != nullptr && frames == nullptr && fadePos < fadeLength))
    {
        // installLiveEvaluator returns without effect for an evaluator that equals fadingLive and
        // cannot be resumed. Forgetting the finished fade first lets the request take the normal
        // path.
        fadingLive = nullptr;
        liveSnapshot = nullptr;
        updateGrid();
    }
    installLiveEvaluator (evaluator, true);
}

// Zero, negative, NaN and infinite rates are ignored and the old rate stays. Lengths counted in
// samples lose their meaning at a new rate, so a running fade is marked as finished and the frame
// position jumps to its target. The next step releases what was fading out.
void CurvePlayer::setSampleRate (double rate) noexcept
{
    if (!(rate > 0.0) || !std::isfinite (rate))
        return;

    sampleRate = rate;
    defaultFadeSamples = samplesFor (double (defaultFadeSeconds));
    fadeLength = defaultFadeSamples;
    fadePos = defaultFadeSamples;
    minGlide = samplesFor (minGlideSeconds);
    glideRemaining = 0;
    gridX = targetX;
    gridY = targetY;

    if (gridActive)
        updateGridWeights();

    updateDirectFlag();
}

// A mode out of range is clamped. The composite is marked for rebuilding because rebuildComposite
// refuses monotone mode, so one built for a linear mode must not be kept across the change.
void CurvePlayer::setInterpolationMode (int mode) noexcept
{
    mode = std::min (std::max (mode, int (CurveTable::linear)), int (CurveTable::monotone));
    if (mode == interp)
        return;

    interp = mode;
    compositeReady = false;
    compositeDirty = true;
}

void CurvePlayer::setFramePosition (float x, float y, int glideSamples) noexcept
{
    x = sanitiseGridPosition (x);
    y = sanitiseGridPosition (y);

    // Repeating the same target neither restarts nor shortens a glide in progress. gridPositioned
    // lets the first call through even if it names the starting target.
    if (gridPositioned && x == targetX && y == targetY)
        return;

    gridPositioned = true;
    targetX = x;
    targetY = y;

    if (glideSamples <= 0)
    {
        gridX = x;
        gridY = y;
        stepX = stepY = 0.0f;
        glideRemaining = 0;
        if (gridActive)
            updateGridWeights();
        return;
    }

    // The step is measured from the present position, so a new target in mid-glide causes no jump.
    // Going from 1 to 2 in 100 samples gives steps of 0.01. The glide advances only in step, and
    // only while the grid is active.
    stepX = (targetX - gridX) / float (glideSamples);
    stepY = (targetY - gridY) / float (glideSamples);
    glideRemaining = glideSamples;
}

//==================================================================================================

void CurvePlayer::classifyCurrent() noexcept
{
    // Sorts the table once per installation, so that the per-sample code can pick the cheapest
    // read. Flag words 0 and 1 count as plain, larger ones need the edge-aware lookup.
    if (current->identity)
        currentKind = kindIdentity;
    else
        currentKind = current->flagWord() < 2 ? kindPlain : kindEdgeAware;

    framesHaveEdges = false;
    if (frames != nullptr)
        for (const auto& table : *frames)
            if (table.flagWord() > 1)
                framesHaveEdges = true;
}

void CurvePlayer::updateGrid() noexcept
{
    // An evaluator takes no position, so the grid is off while one plays: the weights keep their
    // last values for outgoing frames, and a glide stands still. When the grid comes back without
    // a glide, it starts at the newest target.
    if ((frames == nullptr && previousFrames == nullptr) || live != nullptr)
    {
        gridActive = false;
    }
    else if (!gridActive)
    {
        if (glideRemaining == 0)
        {
            gridX = targetX;
            gridY = targetY;
        }
        updateGridWeights();
        gridActive = true;
    }

    updateDirectFlag();
}

void CurvePlayer::updateDirectFlag() noexcept
{
    // True only if one table is all that can be heard, which lets step answer with a single
    // lookup. Whatever changes a source, an evaluator or the fade must bring these flags up to
    // date, or step would go on playing the table alone.
    const bool tableAlone = !gridActive && live == nullptr && fadingLive == nullptr && fadePos >= fadeLength &&
                            previous == nullptr && previousFrames == nullptr && frames == nullptr;
    direct = tableAlone && currentKind == kindPlain;
    directEdges = tableAlone && currentKind == kindEdgeAware;
    updateWarpFade();
}

// Decides whether a fade can move breakpoints across instead of overlaying two curves. Both sides
// must be single tables whose lists share the key and a count of at least 2. If no breakpoint
// differs, the ordinary crossfade is enough.
void CurvePlayer::updateWarpFade() noexcept
{
    warpFade = false;

    if (previous == nullptr || previousFrames != nullptr || frames != nullptr || live != nullptr ||
        fadingLive != nullptr || fadePos >= fadeLength || currentIndex < 0 || currentIndex >= stagingSlotCount)
        return;

    const BreakpointList* from = previousList();
    const BreakpointList* to = &stagingBreakpoints[currentIndex];

    if (from == nullptr || from->count < 2 || from->count > BreakpointList::maxPositions)
        return;
    if (to->count != from->count || to->key != from->key)
        return;

    bool moved = false;
    for (int j = 0; j < from->count && !moved; ++j)
        moved = !(from->x[j] == to->x[j]); // a NaN counts as moved

    if (!moved)
        return;

    warpFrom = from;
    warpTo = to;
    warpFade = true;
}

// Bilinear weights of the four frames around the position. At x 1.25 and y 2 the cell is column 1,
// row 2, so base is 9, and frames 9 and 10 get 0.75 and 0.25; the two zero weights are dropped. At
// x 3 the column stays 2 with fx 1, so no frame outside the grid is named.
void CurvePlayer::updateGridWeights() noexcept
{
    const int column = std::min (std::max (int (gridX), 0), maxGridCell);
    const int row = std::min (std::max (int (gridY), 0), maxGridCell);
    const float fx = gridX - float (column);
    const float fy = gridY - float (row);
    const int base = row * frameGridSide + column;

    const int candidateFrames[maxWeights] = { base, base + 1, base + frameGridSide, base + frameGridSide + 1 };
    const float candidateWeights[maxWeights] = { (1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), (1.0f - fx) * fy,
                                                 fx * fy };

    weightCount = 0;
    for (int k = 0; k < maxWeights; ++k)
    {
        if (candidateWeights[k] == 0.0f)
            continue; // a NaN weight is kept

        weightFrames[weightCount] = candidateFrames[k];
        weights[weightCount] = candidateWeights[k];
        ++weightCount;
    }

    // Guarantees at least one entry, because frameBlend would otherwise return silence instead of
    // a frame.
    if (weightCount == 0)
    {
        weightFrames[0] = base;
        weights[0] = 1.0f;
        weightCount = 1;
    }

    compositeReady = false;
    compositeDirty = true;
}

// Sums the weighted frames into one table while the position rests, so that a sample costs one
// lookup instead of up to four. The dirty mark is cleared even if no table is built, which saves a
// new attempt at each sample.
void CurvePlayer::rebuildComposite() noexcept
{
    if (glideRemaining > 0)
        return; // gliding positions are blended per sample

    compositeReady = false;
    compositeDirty = false;

    // Monotone interpolation of a sum is not the sum of monotone interpolations.
    // Frames come only from frame sets, whose publication follows the composite's allocation.
    if (!compositeEnabled || frames == nullptr || composite == nullptr || weightCount < 2 ||
        interp == CurveTable::monotone)
        return;

    CurveTable& sum = *composite;
    identityWeight = 0.0f;
    bool fineOk = true;
    bool first = true;

    for (int k = 0; k < weightCount; ++k)
    {
        const float w = weights[k];
        const CurveTable& table = (*frames)[size_t (weightFrames[k])];

        // An identity frame adds exactly w times x, so only its weight is collected. With 0.75 on
        // an identity frame and 0.25 on a curve, the table holds a quarter of the curve and
        // staticValue adds 0.75 times x.
        if (table.identity)
        {
            identityWeight += w;
            continue;
        }

        // One frame without valid fine points makes the whole fine sum unusable. The result stays
        // false from then on, and the flag word set after the loop records it.
        fineOk = fineOk && (table.fineValid & 1u) != 0;

        if (first)
        {
            for (int i = 0; i < CurveTable::coarsePointCount; ++i)
                sum.coarse[i] = w * table.coarse[i];
            if (fineOk)
                for (int j = 0; j < CurveTable::finePointCount; ++j)
                    sum.fine[j] = w * table.fine[j];
        }
        else
        {
            for (int i = 0; i < CurveTable::coarsePointCount; ++i)
                sum.coarse[i] += w * table.coarse[i];
            if (fineOk)
                for (int j = 0; j < CurveTable::finePointCount; ++j)
                    sum.fine[j] += w * table.fine[j];
        }

        first = false;
    }

    sum.setFlagWord (fineOk ? CurveTable::flagFineValid : CurveTable::flagNothingValid);

    if (first)
        return; // all identity frames: blending them per sample is cheap

    sum.identity = false;
    compositeReady = true;
}

// step calls this on every sample after a fade, so it returns at once when nothing is left.
// Otherwise it frees the outgoing slot for publishers, and updateGrid may then open the direct
// path for the next sample.
void CurvePlayer::finishCrossfade() noexcept
{
    if (previous == nullptr && previousFrames == nullptr)
        return;

    releasePreviousSlot();
    previous = nullptr;
    previousFrames = nullptr;
    previousIndex = noSlot;
    updateGrid();
}

//==================================================================================================

float CurvePlayer::tableValue (float x) const noexcept
{
    switch (currentKind)
    {
    case kindIdentity:
        return x;
    case kindPlain:
        return CurveTable::lookup (*current, x, interp);
    default:
        return CurveTable::lookupEdgeAware (*current, x, interp);
    }
}

float CurvePlayer::currentValue (float x) const noexcept
{
    return frames != nullptr ? frameBlend (*frames, x) : tableValue (x);
}

float CurvePlayer::frameBlend (const FrameSet& frameSet, float x) const noexcept
{
    // framesHaveEdges describes the current set only, so an outgoing set goes through the general
    // read. Both sets share the same weights, which means that outgoing frames follow position
    // changes too.
    const bool plainOnly = (&frameSet == frames) && !framesHaveEdges;

    const auto frameValue = [&] (int k)
    {
        const CurveTable& table = frameSet[size_t (k)];
        if (table.identity)
            return x;
        return plainOnly ? CurveTable::lookup (table, x, interp) : CurveTable::read (table, x, interp);
    };

    if (weightCount == 1)
        return frameValue (weightFrames[0]);

    float sum = 0.0f;
    for (int k = 0; k < weightCount; ++k)
        sum += weights[k] * frameValue (weightFrames[k]);
    return sum;
}

// Fades while moving the breakpoints. With lists -1, 0, 1 and -1, 0.5, 1 and r at 0.5, the middle
// point stands at 0.25. An input of 0.25 then reads the old curve at 0 and the new one at 0.5, so
// both give the value at their own breakpoint. Inputs at or beyond -1 and 1, or NaN, are not
// shifted.
float CurvePlayer::warpFadeValue (float x, float r) const noexcept
{
    float xFrom = x;
    float xTo = x;

    const int n =
        (warpFrom != nullptr && warpTo != nullptr) ? std::min (warpFrom->usableCount(), warpTo->usableCount()) : 0;

    if (x > -1.0f && x < 1.0f && n >= 2)
    {
        const auto moving = [&] (int j) { return warpFrom->x[j] + (warpTo->x[j] - warpFrom->x[j]) * r; };

        int k = 0;
        // Stopping at n - 2 keeps k + 1 inside the list, even for inputs past the last inner
        // breakpoint. Segments of zero width are caught by the comparison of a1 and a0 below,
        // which avoids a division by zero.
        for (int j = 1; j <= n - 2; ++j)
            if (x >= moving (j))
                ++k;

        const float a0 = moving (k);
        const float a1 = moving (k + 1);
        const float u = a1 > a0 ? (x - a0) / (a1 - a0) : 0.0f;
        xFrom = warpFrom->x[k] + (warpFrom->x[k + 1] - warpFrom->x[k]) * u;
        xTo = warpTo->x[k] + (warpTo->x[k + 1] - warpTo->x[k]) * u;
    }

    const float to = tableValue (xTo);
    const float from = previous != nullptr ? CurveTable::read (*previous, xFrom, interp) : to;
    return from + (to - from) * r;
}

// The value with no fade involved. The composite lacks the share of the identity frames, so that
// part is added back here.
float CurvePlayer::staticValue (float x) const noexcept
{
    if (frames == nullptr)
        return tableValue (x);

    if (compositeReady)
    {
        const float value = CurveTable::lookup (*composite, x, interp);
        return identityWeight != 0.0f ? value + identityWeight * x : value;
    }

    return frameBlend (*frames, x);
}

// While an evaluator plays, r leads from the outgoing source to it; after baking, r leads from the
// snapshot to the current source. A side that is absent takes the other's value, which makes the
// result independent of r.
float CurvePlayer::liveFadeValue (float x, float r) const noexcept
{
    float from;
    float to;

    if (live != nullptr)
    {
        to = live->value (live->userData, x);
        if (previousFrames != nullptr)
            from = frameBlend (*previousFrames, x);
        else
            from = previous != nullptr ? CurveTable::read (*previous, x, interp) : to;
    }
    else
    {
        to = currentValue (x);
        from = liveSnapshot != nullptr ? CurveTable::read (*liveSnapshot, x, interp) : to;
    }

    return from + (to - from) * r;
}

// Requires live or fadingLive to be set. The evaluator advances once per sample before it is read,
// and goes on advancing while its snapshot fades out, so that a resumed request finds it up to
// date.
float CurvePlayer::stepLive (float x) noexcept
{
    const LiveEvaluator* evaluator = live != nullptr ? live : fadingLive;
    if (evaluator->advance != nullptr)
        evaluator->advance (evaluator->userData, x);

    if (fadePos < fadeLength)
    {
        const float r = ratioOf (fadePos, fadeLength);
        ++fadePos;
        fadeRatio = r;
        return liveFadeValue (x, r);
    }

    fadeRatio = 1.0f;

    if (live != nullptr)
    {
        finishCrossfade();
        return live->value (live->userData, x);
    }

    // The snapshot has faded out completely. Clearing the pointer before updateGrid lets the
    // direct path open for the next sample.
    fadingLive = nullptr;
    updateGrid();

    if (frames != nullptr && compositeDirty)
        rebuildComposite();

    return staticValue (x);
}

// Must be called once per sample, since it moves the glide, the fade and the evaluator. A waiting
// request starts first, because starting it clears the direct flag that is tested next.
float CurvePlayer::step (float x) noexcept
{
    if (requested != nullptr)
        startRequest();

    if (direct)
    {
        fadeRatio = 1.0f;
        return CurveTable::lookup (*current, x, interp);
    }

    if (gridActive && glideRemaining > 0)
    {
        // The last step lands on the target itself, so rounding errors from the repeated additions
        // do not remain.
        if (glideRemaining == 1)
        {
            gridX = targetX;
            gridY = targetY;
        }
        else
        {
            gridX += stepX;
            gridY += stepY;
        }
        --glideRemaining;
        updateGridWeights();
    }

    if (live != nullptr || fadingLive != nullptr)
        return stepLive (x);

    if (fadePos < fadeLength)
    {
        const float r = ratioOf (fadePos, fadeLength);
        ++fadePos;
        fadeRatio = r;

        return crossfadeValue (x, r);
    }

    finishCrossfade();
    fadeRatio = 1.0f;

    if (frames != nullptr && compositeDirty)
        rebuildComposite();

    return staticValue (x);
}

/** The outgoing table or frames blended into the current one by r, or the warp fade. */
float CurvePlayer::crossfadeValue (float x, float r) const noexcept
{
    if (warpFade)
        return warpFadeValue (x, r);

    const float to = currentValue (x);
    float from = to;
    if (previousFrames != nullptr)
        from = frameBlend (*previousFrames, x);
    else if (previous != nullptr)
        from = CurveTable::read (*previous, x, interp);

    return from + (to - from) * r;
}

// Gives the output for another input at the moment of the last step, and can be repeated freely.
// It uses the stored fadeRatio because step has already moved fadePos on by one.
float CurvePlayer::evaluate (float x) const noexcept
{
    if (direct)
        return CurveTable::lookup (*current, x, interp);

    if (live != nullptr || fadingLive != nullptr)
    {
        if (fadeRatio < 1.0f)
            return liveFadeValue (x, fadeRatio);

        if (live != nullptr)
            return live->value (live->userData, x);

        return staticValue (x);
    }

    if ((previous != nullptr || previousFrames != nullptr) && fadeRatio < 1.0f)
    {
        return crossfadeValue (x, fadeRatio);
    }

    return staticValue (x);
}

// True means that the output equals the input and stays so at the next step, which is why a
// waiting request counts against it. A table that is published but not yet taken over is not
// considered.
bool CurvePlayer::isStaticIdentity() const noexcept
{
    return !crossfadeRunning() && frames == nullptr && currentKind == kindIdentity && live == nullptr &&
           fadingLive == nullptr && requested == nullptr;
}

} // namespace shaper
