/*
 * Moves queued samples into the history, then derives two pictures from it: the running columns in
 * the rings and, in trigger or cycle mode, a still frame. A step runs in a fixed order: rings,
 * intake, columns, sync; the later parts address samples by absolute frame number in the history.
 * The rings are extended by the new frames when nothing about the request changed, and otherwise
 * rebuilt from the history. The sync part searches for a position, keeps it as pending until it
 * can be captured, and drops a still frame that has grown old.
 */
#include "scope/ScopeColumnEngine.h"

#include <algorithm>
#include <cmath>

namespace scope::kit
{
namespace
{
    // Grows but does not shrink, so the buffers stop allocating once the largest size was seen.
    // Elements past the part in use hold old values.
    template <typename Vector>
    void growTo (Vector& v, size_t size)
    {
        if (v.size() < size)
            v.resize (size);
    }

    // These four share one signature so that captureAt can hand them to the capture as trace
    // functions. The running columns use the same mid and side formulas, which keeps both pictures
    // alike.
    float leftOf (float left, float)
    {
        return left;
    }
    float rightOf (float, float right)
    {
        return right;
    }
    float midOf (float left, float right)
    {
        return (left + right) * 0.5f;
    }
    float sideOf (float left, float right)
    {
        return (left - right) * 0.5f;
    }

    // The window in frames; at least one (also for a window that is not a number).
    std::int64_t windowFrames (const ScopeColumnEngine::Request& request)
    {
        // 50 ms at 44100 Hz give 2205 frames.
        const double frames = request.windowMs / 1000.0 * request.sampleRate;
        if (!std::isfinite (frames))
            return 1;
        return std::max ((std::int64_t) 1, (std::int64_t) std::llround (frames));
    }
} // namespace

ScopeColumnEngine::ScopeColumnEngine (SampleFifo& source)
    : fifo (source)
    , ringA (std::make_unique<render::ScopeColumnRing> (initialRingCapacity))
    , ringB (std::make_unique<render::ScopeColumnRing> (initialRingCapacity))
    , intake (std::make_unique<Block>())
    , leftBlock (std::make_unique<Block>())
    , rightBlock (std::make_unique<Block>())
    , primaryBlock (std::make_unique<Block>())
    , secondaryBlock (std::make_unique<Block>())
    , scanLeft (std::make_unique<Block>())
    , scanRight (std::make_unique<Block>())
    , scanSignal (std::make_unique<Block>())
{
}

ScopeColumnEngine::~ScopeColumnEngine() = default;

ScopeColumnEngine::StepResult ScopeColumnEngine::step (const Request& request)
{
    StepResult result;
    const int columns = std::max (1, request.columns);
    result.ringsReplaced = ensureRings (columns);

    const std::int64_t window = windowFrames (request);
    // 6.25 s at 44100 Hz are 275625 frames. The comparison leaves the history alone until the
    // sample rate changes.
    const int historyCapacity = std::max (1, (int) std::trunc (request.sampleRate * historySeconds));
    if (historyCapacity != history.capacity())
        history.setCapacity (historyCapacity);

    // Intake of interleaved pairs; an odd float waits for its partner in the next read.
    for (;;)
    {
        // Reads behind the carried float, which sits in slot 0, and asks for one float less so
        // that the block cannot overflow.
        const int n = fifo.read (intake->samples + carry, blockSize - carry);
        if (n < 1)
            break;
        const int t = carry + n;
        // With a carried float and 4 new ones t is 5: two frames are pushed and the fifth float
        // moves to slot 0 for the next read.
        history.push (intake->samples, t / 2);
        if (t % 2 != 0)
        {
            intake->samples[0] = intake->samples[t - 1];
            carry = 1;
        }
        else
        {
            carry = 0;
        }
    }

    const bool channelChanged = request.channelMode != lastChannelMode;
    // A window that is not a number equals nothing, itself included, so it counts as changed on
    // every step.
    const bool windowChanged = !(request.windowMs == lastWindowMs);
    const bool interpolationChanged = request.interpolation != lastInterpolation;
    lastChannelMode = request.channelMode;
    lastWindowMs = request.windowMs;
    lastInterpolation = request.interpolation;
    // Interpolated columns span the whole window at once and cannot be extended by a few new
    // frames, so the rings are rebuilt on each such step. With 800 columns this starts below 799.2
    // frames.
    const bool interpolatedNow = request.interpolation != 0 && columns * 0.999 > (double) window;

    // buildColumns and combine take their settings from these fields, so they must be set before
    // either runs.
    buildChannelMode = request.channelMode;
    buildWindow = window;
    buildColumnsWanted = columns;
    buildInterpolation = request.interpolation;

    const std::int64_t newest = history.newest();
    {
        // Held across clearing and refilling, so that a reader does not meet an empty or
        // half-built ring.
        const std::lock_guard<std::mutex> lock (mutex);
        if (!channelChanged && !windowChanged && !interpolationChanged && !result.ringsReplaced && !interpolatedNow)
        {
            // Continues where the last step stopped, or at the oldest frame still held if the
            // history has moved past that point.
            const std::int64_t start = std::max (lastProcessed, history.oldest());
            buildColumns (start, newest - start);
        }
        else
        {
            ringA->clear();
            ringB->clear();
            const std::int64_t start = std::max (history.oldest(), newest - window);
            buildColumns (start, newest - start);
        }
        lastProcessed = newest;
        result.silent = ringA->isSilent();
    }

    // Must run after the lock above is released: the sync code takes the same mutex, which is not
    // recursive, and would deadlock.
    syncStep (request, columns);
    result.locked = locked;
    return result;
}

void ScopeColumnEngine::reset()
{
    while (fifo.read (intake->samples, blockSize) > 0)
    {
    }
    // The history is emptied before its newest position is read, here and in resetSync, so that
    // the next step starts from the cleared state.
    history.clear();
    lastProcessed = history.newest();
    carry = 0;
    resetSync();
    clearRings();
}

void ScopeColumnEngine::clearRings()
{
    const std::lock_guard<std::mutex> lock (mutex);
    ringA->clear();
    ringB->clear();
}

// New rings start empty, so step answers a true result with a full rebuild from the history.
bool ScopeColumnEngine::ensureRings (int columns)
{
    if (ringA != nullptr && ringB != nullptr && ringA->capacity() == columns && ringB->capacity() == columns)
        return false;
    auto newA = std::make_unique<render::ScopeColumnRing> (columns);
    auto newB = std::make_unique<render::ScopeColumnRing> (columns);
    // The reader is told first, while the old rings still exist. After the swap newA and newB own
    // the old rings and free them on return, outside the lock.
    if (ringsReplaced)
        ringsReplaced (newA.get(), newB.get(), &mutex);
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::swap (ringA, newA);
        std::swap (ringB, newB);
    }
    return true;
}

// Mono leaves secondary untouched, so callers must not use it in that mode. In mid/side mode left
// 0.8 and right 0.2 give 0.5 and 0.3.
void ScopeColumnEngine::combine (const float* left, const float* right, int n, float* primary,
                                 float* secondary) const noexcept
{
    switch (buildChannelMode)
    {
    case 1:
        std::copy_n (left, n, primary);
        std::copy_n (right, n, secondary);
        break;
    case 2:
        for (int i = 0; i < n; ++i)
        {
            primary[i] = midOf (left[i], right[i]);
            secondary[i] = sideOf (left[i], right[i]);
        }
        break;
    default:
        for (int i = 0; i < n; ++i)
            primary[i] = midOf (left[i], right[i]);
        break;
    }
}

// Scanning, level measuring and period detection all use this signal, so they judge the same
// thing. The source is the one syncStep stored last.
void ScopeColumnEngine::triggerSignal (const float* left, const float* right, int n, float* out) const noexcept
{
    if (triggerSource == 1)
    {
        std::copy_n (left, n, out);
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = midOf (left[i], right[i]);
}

// The caller holds the mutex. Interpolation needs a full window of frames; with fewer, or when it
// fails, the samples are pushed as they are, block by block.
void ScopeColumnEngine::buildColumns (std::int64_t start, std::int64_t count)
{
    if (buildInterpolation != 0 && buildColumnsWanted * 0.999 > (double) buildWindow && count >= buildWindow &&
        buildInterpolatedColumns (start, count))
        return;

    while (count > 0)
    {
        const int n = history.read (leftBlock->samples, rightBlock->samples, start,
                                    (int) std::min ((std::int64_t) blockSize, count));
        if (n <= 0)
            break;
        combine (leftBlock->samples, rightBlock->samples, n, primaryBlock->samples, secondaryBlock->samples);
        ringA->pushSamples (primaryBlock->samples, n, buildWindow, buildColumnsWanted);
        if (buildChannelMode != 0)
            ringB->pushSamples (secondaryBlock->samples, n, buildWindow, buildColumnsWanted);
        start += n;
        count -= n;
    }
}

bool ScopeColumnEngine::buildInterpolatedColumns (std::int64_t start, std::int64_t count)
{
    // Takes up to three more frames on each side as neighbours for the interpolation, as far as
    // the history has them. At the newest end there are none to add.
    const std::int64_t readFrom = std::max (history.oldest(), start - 3);
    const std::int64_t readEnd = std::min (history.newest(), start + count + 3);
    const std::int64_t m = std::max ((std::int64_t) 0, readEnd - readFrom);
    const int columns = buildColumnsWanted;
    if (m <= 0 || columns <= 0)
        return false;
    // Where the window begins within the frames read: 3 normally, less when the history starts
    // closer to it, and 0 when it starts right there.
    const double offset = (double) (start - readFrom);

    const bool withSecondary = buildChannelMode != 0;
    growTo (primarySamples, (size_t) m);
    growTo (primaryPoints, (size_t) columns);
    if (withSecondary)
    {
        growTo (secondarySamples, (size_t) m);
        growTo (secondaryPoints, (size_t) columns);
    }

    std::int64_t done = 0;
    while (done < m)
    {
        const int n = history.read (leftBlock->samples, rightBlock->samples, readFrom + done,
                                    (int) std::min ((std::int64_t) blockSize, m - done));
        if (n <= 0)
            break;
        // In mono the spare block merely fills the parameter.
        combine (leftBlock->samples, rightBlock->samples, n, primarySamples.data() + done,
                 withSecondary ? secondarySamples.data() + done : secondaryBlock->samples);
        done += n;
    }
    if (done <= 0)
        return false;

    // Frames per column, below one here: 441 frames over 800 columns give 0.55125.
    const double step = (double) buildWindow / columns;
    resampleColumns (primarySamples.data(), (int) done, offset, step, buildInterpolation, primaryPoints.data(),
                     columns);
    ringA->pushPoints (primaryPoints.data(), columns);
    if (withSecondary)
    {
        resampleColumns (secondarySamples.data(), (int) done, offset, step, buildInterpolation, secondaryPoints.data(),
                         columns);
        ringB->pushPoints (secondaryPoints.data(), columns);
    }
    return true;
}

void ScopeColumnEngine::syncStep (const Request& request, int columns)
{
    const std::int64_t window = windowFrames (request);
    triggerSource = request.triggerSource;

    // Positions and levels found in one mode mean nothing in another, so a change starts over and
    // drops the still frame.
    if (request.syncMode != lastSyncMode)
    {
        lastSyncMode = request.syncMode;
        resetSync();
    }
    if (request.syncMode != 1 && request.syncMode != 2)
    {
        locked = false;
        return;
    }

    // Also true on the first synced step, since the stored rate starts at 0; that is where the
    // analysis buffers get their size.
    if (!(request.sampleRate == lastSampleRate))
    {
        lastSampleRate = request.sampleRate;
        // 2.2 periods of the detector's lowest frequency, plus one frame.
        const auto analysisFrames = (size_t) (1 - (std::int64_t) std::trunc (request.sampleRate * -2.2 / 30.0));
        // At 44100 Hz this is 3235 frames.
        analysisLeft.assign (analysisFrames, 0.0f);
        analysisRight.assign (analysisFrames, 0.0f);
        analysisSignal.assign (analysisFrames, 0.0f);
        detector.setMaxLag ((int) analysisFrames);
        trigger.setParams (EdgeTrigger::Params (request.sampleRate));
        resetSync();
    }

    if (capture.getColumns() != columns)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        capture.setColumns (columns);
    }

    if (request.syncMode == 1)
        syncTrigger (request, columns, window);
    else
        syncCycle (request, columns, window);
}

// Scans the new frames for triggers, keeps one as pending, tests its loudness once 15 ms have
// followed it, and captures around it. A position outlives the step when the capture reports
// neither success nor loss.
void ScopeColumnEngine::syncTrigger (const Request& request, int columns, std::int64_t window)
{
    // At 48000 Hz these are 720 frames before and after, and a gap of 960.
    const std::int64_t post15 = std::max ((std::int64_t) 1, (std::int64_t) std::llround (request.sampleRate * 0.015));
    const std::int64_t pre15 = post15;
    const std::int64_t gap20 = std::max ((std::int64_t) 1, (std::int64_t) std::llround (request.sampleRate * 0.02));
    const std::int64_t newest = history.newest();

    if (!request.signalPresent)
    {
        // The trigger counts frames from its last reset and scanBase is the absolute frame of that
        // reset, so the two must change together.
        scannedUpTo = scanBase = newest;
        trigger.reset();
        pending = -1;
    }
    else
    {
        std::int64_t from = std::max (history.oldest(), scannedUpTo);
        if (from != scannedUpTo)
        {
            // Frames were lost: the trigger starts again where the history now begins.
            trigger.reset();
            scanBase = from;
        }
        trigger.minHoldoff =
            (int) std::clamp (std::llround ((double) window * 0.75), 0LL, (long long) EdgeTrigger::maxHoldoff);

        // Puts the trigger in the middle of the picture; a single column has nothing before it.
        const std::int64_t preColumns = std::min ((int) std::trunc (columns * 0.5), columns - 1);
        // The frames needed after the trigger. With 900 columns a window of 2400 frames needs
        // 1200; one of 480 needs 240, and then the 15 ms of the level test decide.
        const std::int64_t post = window - window * preColumns / columns;
        const std::int64_t neededAfter = std::max (post, post15);
        std::int64_t latest = -1;
        std::int64_t latestComplete = -1;
        while (from < newest)
        {
            const int n = history.read (scanLeft->samples, scanRight->samples, from,
                                        (int) std::min ((std::int64_t) blockSize, newest - from));
            if (n < 1)
                break;
            triggerSignal (scanLeft->samples, scanRight->samples, n, scanSignal->samples);
            trigger.process (scanSignal->samples, n,
                             [&] (std::int64_t t)
                             {
                                 const std::int64_t p = scanBase + t;
                                 latest = p;
                                 if (p + neededAfter <= newest)
                                     latestComplete = p;
                             });
            from += n;
        }
        // Prefers the latest trigger that already has all its frames. With newest at 10000 and
        // 1200 needed, 8000 wins over 9500. Without one, an older pending trigger stays, so that a
        // stream of new ones cannot keep postponing the capture.
        if (latestComplete >= 0)
            pending = latestComplete;
        else if (pending < 0)
            pending = latest;
        scannedUpTo = newest;
    }

    // A waiting trigger becomes a candidate once its onset is clear, or once it is about as loud as
    // the last accepted one.
    std::int64_t candidate = -1;
    if (pending >= 0 && pending + post15 <= newest)
    {
        const double after = peakLevel (pending, post15);
        // The earlier level is taken from 15 ms that end 20 ms before the trigger, which keeps the
        // start of the onset out of it.
        const double before = peakLevel (pending - gap20 - pre15, pre15);
        const double envelope = trigger.getEnvelope();
        // No trigger was accepted yet while referenceLevel is negative; then the envelope alone
        // counts. Otherwise the smaller of the two does, so a quieter passage can still pass.
        const double reference = referenceLevel > 0.0 ? std::min (referenceLevel, envelope) : envelope;
        // A peak of 0.3 after 0.1 passes as an onset, as it reaches 0.15. After 0.28 it would need
        // 0.42, but still passes against a reference of 0.4, which asks for 0.26.
        if (after >= std::max (0.001, before) * 1.5 || after >= 0.65 * reference)
        {
            candidateLevel = after;
            candidate = pending;
        }
        else
        {
            pending = -1;
        }
    }

    std::int64_t position = candidate;
    // Without a new candidate, the last good position is captured again when the still frame no
    // longer fits the window, channel mode or interpolation, so a changed setting shows without
    // waiting for a trigger.
    if (candidate < 0 && lastGood >= 0 &&
        (!capture.isValid() || capture.lengthSamples() != window || lastCaptureChannelMode != request.channelMode ||
         lastCaptureInterpolation != request.interpolation))
        position = lastGood;

    if (position >= 0)
    {
        const int status = captureAt (position, (int) window, request.channelMode, request.interpolation);
        if (status == render::ScopeCycleCapture::captured)
        {
            lastGood = position;
            lastCaptureChannelMode = request.channelMode;
            lastCaptureMs = request.nowMs;
            // A repeated capture leaves the reference level as it is, since no new trigger was
            // measured.
            if (candidate >= 0)
            {
                pending = -1;
                referenceLevel = candidateLevel;
            }
        }
        else if (status == render::ScopeCycleCapture::lost)
        {
            // A lost candidate costs just itself and the held frame stays. A lost old position
            // cannot be drawn with the new settings, so the frame goes too.
            if (candidate >= 0)
            {
                pending = -1;
            }
            else
            {
                lastGood = -1;
                invalidateCapture();
            }
        }
    }

    // Triggers may lie three quarters of a window apart because of the hold-off, so the frame may
    // age that much longer: 2000 ms in all for a 2000 ms window.
    freshnessTest (request.nowMs, 0.75 * request.windowMs);
}

// Measures the period about 12 times a second and captures a whole number of periods at a rising
// zero crossing, which lets a steady tone stand still. Steps in between merely check the age of
// the frame.
void ScopeColumnEngine::syncCycle (const Request& request, int columns, std::int64_t window)
{
    constexpr double analysisPeriodMs = 1000.0 / 12.0;
    if (!request.signalPresent)
    {
        scannedUpTo = scanBase = history.newest();
        trigger.reset();
        pending = -1;
        freshnessTest (request.nowMs, 0.0);
        return;
    }
    if (request.nowMs - lastAnalysisMs < analysisPeriodMs)
    {
        freshnessTest (request.nowMs, 0.0);
        return;
    }
    lastAnalysisMs = request.nowMs;

    const double sampleRate = request.sampleRate;
    const auto analysisFrames = (std::int64_t) analysisSignal.size();
    const std::int64_t newest = history.newest();
    const std::int64_t oldest = history.oldest();
    const int read = history.read (analysisLeft.data(), analysisRight.data(),
                                   std::max (oldest, newest - analysisFrames), (int) analysisFrames);
    triggerSignal (analysisLeft.data(), analysisRight.data(), read, analysisSignal.data());
    const auto result = detector.detect (analysisSignal.data(), read, sampleRate);
    periodFound = result.valid;
    periodLength = result.periodSamples;
    periodFrequency = result.frequencyHz;

    if (result.valid && result.periodSamples > 0.0)
    {
        const double period = result.periodSamples;
        // A whole number of periods that fills the window about as well as possible and stays in the history.
        std::int64_t k = std::max ((std::int64_t) 1, (std::int64_t) std::llround ((double) window / period));
        // Leaves 0.1 s of the history unused, so that the oldest frames of the span are not at
        // once overwritten by new ones.
        const std::int64_t limit = history.capacity() - (std::int64_t) std::llround (sampleRate * 0.1);
        while (k > 1 && (std::int64_t) std::llround ((double) k * period) > limit)
            --k;
        // A window of 2205 frames and a period of 100.3 give 22 periods, so 2207 frames.
        std::int64_t span = std::llround ((double) k * period);
        // Takes effect when even a single period exceeds the limit, or when the limit itself is
        // below one.
        span = span < 1 ? 1 : std::min (span, std::max ((std::int64_t) 1, limit));

        const std::int64_t pre = span * std::min ((int) std::trunc (columns * 0.5), columns - 1) / columns;
        // The crossing must have span - pre frames after it and pre frames before it. For 2207
        // frames and 900 columns that is 1104 and 1103.
        const std::int64_t latestPos = newest - span + pre;
        const std::int64_t earliestPos = oldest + pre;
        if (latestPos > earliestPos)
        {
            // The latest rising zero crossing that leaves room for the whole span after it.
            const std::int64_t back = std::min (
                { (std::int64_t) std::llround (2.0 * period) + 2, analysisFrames - 1, latestPos - earliestPos });
            // Looks back two periods and 2 frames at most. The analysis buffers are used again
            // here, which is why the distance is also held one below their size.
            const std::int64_t start = latestPos - back;
            const int got = history.read (analysisLeft.data(), analysisRight.data(), start, (int) back + 1);
            triggerSignal (analysisLeft.data(), analysisRight.data(), got, analysisSignal.data());
            // Runs backwards so that the first hit is the latest crossing. A step from -0.1 to 0
            // counts, one from 0 to 0.2 does not.
            for (int i = got - 1; i >= 1; --i)
            {
                if (analysisSignal[(size_t) i - 1] < 0.0f && analysisSignal[(size_t) i] >= 0.0f)
                {
                    pending = start + i;
                    break;
                }
            }
        }

        // This may be a position left from an earlier analysis, if that capture was neither done
        // nor lost and no newer crossing turned up.
        if (pending >= 0)
        {
            const int status = captureAt (pending, (int) span, request.channelMode, request.interpolation);
            if (status == render::ScopeCycleCapture::captured)
            {
                lastGood = pending;
                lastCaptureChannelMode = request.channelMode;
                lastCaptureMs = request.nowMs;
                pending = -1;
            }
            else if (status == render::ScopeCycleCapture::lost)
            {
                pending = -1;
            }
        }
    }

    freshnessTest (request.nowMs, 0.0);
}

// Locked means that a valid frame is at most 500 ms plus extraMs old. An older one is dropped
// together with lastGood, so that trigger mode does not capture the old position again.
void ScopeColumnEngine::freshnessTest (double nowMs, double extraMs)
{
    constexpr double freshMs = 500.0;
    locked = capture.isValid() && nowMs - lastCaptureMs <= extraMs + freshMs;
    if (capture.isValid() && !locked)
    {
        lastGood = -1;
        invalidateCapture();
    }
}

// Takes the mutex itself, so it must not be called with the lock held.
void ScopeColumnEngine::invalidateCapture()
{
    const std::lock_guard<std::mutex> lock (mutex);
    capture.invalidate();
}

// Sets positions to -1 for none and times far into the past, so that the next cycle step analyses
// at once. Scanning resumes at the newest frame, which leaves earlier samples out.
void ScopeColumnEngine::resetSync()
{
    trigger.reset();
    scanBase = scannedUpTo = history.newest();
    referenceLevel = -1.0;
    lastCaptureMs = lastAnalysisMs = -1.0e12;
    pending = lastGood = -1;
    candidateLevel = 0.0;
    periodFound = false;
    periodLength = periodFrequency = 0.0;
    locked = false;
    invalidateCapture();
}

int ScopeColumnEngine::captureAt (std::int64_t start, int length, int channelMode, int interpolation)
{
    render::ScopeCycleCapture::TraceFunction primary = midOf;
    render::ScopeCycleCapture::TraceFunction secondary = nullptr;
    if (channelMode == 1)
    {
        primary = leftOf;
        secondary = rightOf;
    }
    else if (channelMode == 2)
    {
        secondary = sideOf;
    }

    // One lock covers settings and capture, so that a reader cannot see the new traces with the
    // old frame.
    const std::lock_guard<std::mutex> lock (mutex);
    capture.setTraces (primary, secondary);
    capture.setInterpolation (interpolation);
    capture.capture (start, length, history);
    const int status = capture.status();
    // Recorded on success alone, so that syncTrigger compares against what the still frame really
    // holds.
    if (status == render::ScopeCycleCapture::captured)
        lastCaptureInterpolation = interpolation;
    return status;
}

// Overwrites the scan blocks, so it must not be called while a scan still needs them. It stops
// where the history yields nothing more and returns the peak so far, 0 if nothing was read.
double ScopeColumnEngine::peakLevel (std::int64_t from, std::int64_t count)
{
    if (count <= 0)
        return 0.0;
    double peak = 0.0;
    while (count > 0)
    {
        const int n = history.read (scanLeft->samples, scanRight->samples, from,
                                    (int) std::min ((std::int64_t) blockSize, count));
        if (n < 1)
            break;
        triggerSignal (scanLeft->samples, scanRight->samples, n, scanSignal->samples);
        for (int i = 0; i < n; ++i)
            peak = std::max (peak, (double) std::abs (scanSignal->samples[i]));
        from += n;
        count -= n;
    }
    return peak;
}

} // namespace scope::kit
