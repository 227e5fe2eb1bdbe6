/*
 * Checks the chain that holds a scope picture still. An edge trigger finds rising crossings, a
 * cycle capture reduces a stretch of stereo history to minimum and maximum columns around a start
 * frame, and the column engine runs both, with a period detector, on samples taken from a fifo.
 * Trigger and capture are first tested alone on signals whose edges or values reveal the frame
 * number. The engine tests then write a tone to the fifo, call step with a hand-set time and
 * inspect the lock and the capture. Frame numbers count from the start of the stream, not from a
 * block or from the oldest frame held.
 */
#include "scope/EdgeTrigger.h"
#include "scope/ScopeColumnEngine.h"
#include "scope/ScopeCycleCapture.h"
#include "scope/StereoHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using scope::kit::EdgeTrigger;
using scope::kit::ScopeColumnEngine;
using scope::kit::StereoHistory;
using scope::render::ScopeCycleCapture;

constexpr double pi = 3.14159265358979323846;

std::vector<std::int64_t> triggersOf (EdgeTrigger& trigger, const std::vector<float>& samples)
{
    std::vector<std::int64_t> frames;
    // Works on the caller's trigger, so its envelope, hold-off and frame count carry on from one
    // call to the next.
    trigger.process (samples.data(), (int) samples.size(), [&] (std::int64_t frame) { frames.push_back (frame); });
    return frames;
}

// -1 for 50 frames, then +1 for 50: rising edges at 50, 150, 250 ...
std::vector<float> square (int frames)
{
    std::vector<float> s ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        s[(size_t) i] = (i % 100) < 50 ? -1.0f : 1.0f;
    return s;
}

TEST (EdgeTrigger, ParamsFollowTheRate)
{
    struct Case
    {
        double rate;
        float decay;
        int holdoff;
    };
    // The decay is raised to 48000 / rate so that the envelope falls equally fast in real time: at
    // 96000 two frames together decay as much as one at 48000. The hold-off is 10 ms, rate / 100
    // frames. A rate of 0 keeps the base decay and has no hold-off. The base is widened from float
    // because the comparison is exact.
    const Case cases[] = {
        { 48000.0, 0.99995f, 480 },
        { 44100.0, (float) std::pow ((double) 0.99995f, 48000.0 / 44100.0), 441 },
        { 96000.0, (float) std::pow ((double) 0.99995f, 0.5), 960 },
        { 0.0, 0.99995f, 0 },
    };
    for (const auto& c : cases)
    {
        const EdgeTrigger::Params p (c.rate);
        EXPECT_EQ (p.envelopeDecay, c.decay) << c.rate;
        EXPECT_EQ (p.defaultHoldoff, c.holdoff) << c.rate;
        EXPECT_EQ (p.thresholdRatio, 0.08f);
        EXPECT_EQ (p.holdFactor, 0.7f);
        EXPECT_EQ (p.minThreshold, 0.001f);
        EXPECT_EQ (p.rearmJump, 1.5f);
    }
    const EdgeTrigger fresh;
    EXPECT_EQ (fresh.getParams().defaultHoldoff, 441);
    EXPECT_EQ (fresh.getParams().envelopeDecay, cases[1].decay);
    // -1 stands for no trigger yet, as 0 is a valid frame.
    EXPECT_EQ (fresh.getLastTrigger(), -1);
}

TEST (EdgeTrigger, TheHoldOffIsLearnedFromTheShortestIntervalAndLimitedBelow)
{
    struct Case
    {
        int minHoldoff;
        std::vector<std::int64_t> triggers;
        int holdoffAfterSecond;
    };
    // 0.7f times 100 in double precision lies just below 70, so the learned hold-off is 69 (and 139
    // for 200).
    const Case cases[] = { { 0, { 50, 150, 250, 350, 450 }, 69 },
                           { 75, { 50, 150, 250, 350, 450 }, 75 },
                           { 120, { 50, 250, 450 }, 139 } };
    for (const auto& c : cases)
    {
        EdgeTrigger trigger;
        trigger.setParams (EdgeTrigger::Params (0.0)); // no default hold-off
        // Has to follow setParams, which sets the minimum back to 0.
        trigger.minHoldoff = c.minHoldoff;
        EXPECT_EQ (triggersOf (trigger, square (500)), c.triggers) << c.minHoldoff;

        EdgeTrigger again;
        again.setParams (EdgeTrigger::Params (0.0));
        again.minHoldoff = c.minHoldoff;
        // Ends on the frame of the second trigger itself, so the hold-off is read before it has
        // begun to count down.
        const auto upToSecond = square ((int) c.triggers[1] + 1);
        triggersOf (again, upToSecond);
        EXPECT_EQ (again.getHoldoffLeft(), c.holdoffAfterSecond) << c.minHoldoff;
    }
}

TEST (EdgeTrigger, ASignalThatNeverFallsBelowTheBandNeverArms)
{
    EdgeTrigger trigger;
    std::vector<float> rectified (4000);
    // The rectified sine comes down to about 0 but never below it, and that is not enough to arm
    // the trigger.
    for (size_t i = 0; i < rectified.size(); ++i)
        rectified[i] = (float) std::abs (std::sin (2.0 * pi * 440.0 * (double) i / 44100.0));
    EXPECT_TRUE (triggersOf (trigger, rectified).empty());
    EXPECT_FALSE (trigger.isArmed());

    // Non-finite samples count as 0 and never trigger either.
    std::vector<float> poison (100, std::numeric_limits<float>::quiet_NaN());
    EdgeTrigger other;
    EXPECT_TRUE (triggersOf (other, poison).empty());
    EXPECT_EQ (other.getEnvelope(), 0.0f);
    // Unusable samples still count as frames; otherwise later trigger positions would slip against
    // the stream.
    EXPECT_EQ (other.getFramesSeen(), 100);
}

TEST (EdgeTrigger, AJumpWellAboveTheEnvelopeEndsTheHoldOff)
{
    struct Case
    {
        float jump;
        std::vector<std::int64_t> triggers;
    };
    // After a trigger at frame 10 the hold-off of 441 frames would hide frame 21.
    const Case cases[] = { { 1.0f, { 10, 21 } }, { 0.14f, { 10 } } };
    for (const auto& c : cases)
    {
        EdgeTrigger trigger;
        std::vector<float> s (30, 0.1f);
        for (int i = 0; i < 10; ++i)
            s[(size_t) i] = -0.1f;
        // The dip arms the trigger again and the next frame crosses upwards. With an envelope near
        // 0.1 and a rearmJump of 1.5, the jump has to exceed about 0.15: 1.0 does and 0.14 does
        // not.
        s[20] = -c.jump;
        s[21] = c.jump;
        EXPECT_EQ (triggersOf (trigger, s), c.triggers) << c.jump;
    }
}

TEST (EdgeTrigger, FramesCountOnAcrossBlocksUntilReset)
{
    EdgeTrigger trigger;
    trigger.setParams (EdgeTrigger::Params (0.0));
    const auto wave = square (100);
    // Cut before the edge at frame 50, so the second block must report 50 and not its own index
    // 20.
    const std::vector<float> first (wave.begin(), wave.begin() + 30);
    const std::vector<float> second (wave.begin() + 30, wave.end());
    EXPECT_TRUE (triggersOf (trigger, first).empty());
    EXPECT_EQ (triggersOf (trigger, second), std::vector<std::int64_t>{ 50 });
    // Shows the difference between the two calls: reset keeps this minimum and restarts the frame
    // count, while setParams clears both.
    trigger.minHoldoff = 7;
    trigger.reset();
    EXPECT_EQ (trigger.getFramesSeen(), 0);
    EXPECT_EQ (trigger.getLastTrigger(), -1);
    EXPECT_EQ (trigger.minHoldoff, 7);
    EXPECT_EQ (triggersOf (trigger, wave), std::vector<std::int64_t>{ 50 });
    trigger.setParams (EdgeTrigger::Params (48000.0));
    EXPECT_EQ (trigger.minHoldoff, 0);
    EXPECT_EQ (trigger.getFramesSeen(), 0);
}

// A history holding frames 0 .. frames - 1 with left = frame / 1000 and right = -left.
StereoHistory rampHistory (int capacity, int frames)
{
    StereoHistory history;
    history.setCapacity (capacity);
    std::vector<float> interleaved ((size_t) frames * 2);
    // Each sample spells out its frame number, so a column's minimum and maximum tell which frames
    // went into it.
    for (int i = 0; i < frames; ++i)
    {
        interleaved[(size_t) i * 2] = (float) i / 1000.0f;
        interleaved[(size_t) i * 2 + 1] = (float) -i / 1000.0f;
    }
    // Frames beyond the capacity push out the oldest: 1500 frames in a history of 1000 leave 500
    // to 1499.
    history.push (interleaved.data(), frames);
    return history;
}

float leftOnly (float left, float)
{
    return left;
}
float rightOnly (float, float right)
{
    return right;
}

TEST (ScopeCycleCapture, StatusTellsWhyNothingWasCaptured)
{
    const auto history = rampHistory (1000, 1500); // frames 500 .. 1499
    struct Case
    {
        int columns;
        bool primary;
        std::int64_t start;
        int length;
        int status;
    };
    // Half of the length lies before the start frame. From 1480 the capture needs frames up to
    // 1529, which have not arrived yet, so it is incomplete. From 520 it needs frames from 470 on,
    // which the history has already dropped, so it is lost.
    const Case cases[] = {
        { 0, true, 1000, 100, ScopeCycleCapture::unusable }, { 10, false, 1000, 100, ScopeCycleCapture::unusable },
        { 10, true, 1000, 0, ScopeCycleCapture::unusable },  { 10, true, 1480, 100, ScopeCycleCapture::incomplete },
        { 10, true, 520, 100, ScopeCycleCapture::lost },     { 10, true, 1000, 100, ScopeCycleCapture::captured },
    };
    for (const auto& c : cases)
    {
        ScopeCycleCapture capture;
        // A count of 0 is tested by never setting one, because setColumns raises anything lower to
        // 1.
        if (c.columns > 0)
            capture.setColumns (c.columns);
        capture.setTraces (c.primary ? leftOnly : nullptr, nullptr);
        EXPECT_EQ (capture.capture (c.start, c.length, history), c.status == ScopeCycleCapture::captured);
        EXPECT_EQ (capture.status(), c.status) << c.start << " " << c.length;
        EXPECT_EQ (capture.isValid(), c.status == ScopeCycleCapture::captured);
    }
}

TEST (ScopeCycleCapture, TheTriggerFrameStartsTheMiddleColumn)
{
    const auto history = rampHistory (2000, 2000);
    ScopeCycleCapture capture;
    capture.setColumns (10);
    capture.setTraces (leftOnly, rightOnly);
    ASSERT_TRUE (capture.capture (1000, 100, history));
    EXPECT_EQ (capture.columnCount(), 10);
    EXPECT_EQ (capture.lengthSamples(), 100);
    EXPECT_EQ (capture.getStartFrame(), 1000);
    EXPECT_EQ (capture.generation(), 1u);
    EXPECT_TRUE (capture.hasSecondary());
    // 100 frames over 10 columns make 10 frames each. Column 0 holds 950 to 959, and column 5, the
    // middle one, starts at the trigger frame 1000.
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_FLOAT_EQ (capture.primaryAt (i).minimum, (950 + 10 * i) / 1000.0f);
        EXPECT_FLOAT_EQ (capture.primaryAt (i).maximum, (959 + 10 * i) / 1000.0f);
        // The right channel falls as the frame number rises, so its maximum comes from the
        // column's first frame.
        EXPECT_FLOAT_EQ (capture.secondaryAt (i).maximum, -(950 + 10 * i) / 1000.0f);
    }
    EXPECT_FLOAT_EQ (capture.primaryAt (-4).minimum, 0.95f);  // clamped
    EXPECT_FLOAT_EQ (capture.primaryAt (40).maximum, 1.049f); // clamped

    // One column puts the trigger frame first; a pre-fraction above one keeps one column after it.
    capture.setColumns (1);
    ASSERT_TRUE (capture.capture (1000, 100, history));
    EXPECT_FLOAT_EQ (capture.primaryAt (0).minimum, 1.0f);
    ScopeCycleCapture late (3.0f);
    late.setColumns (4);
    late.setTraces (leftOnly, nullptr);
    ASSERT_TRUE (late.capture (1000, 100, history));
    // Four columns hold 25 frames each. At most three of them may precede the trigger frame, so it
    // opens column 3.
    EXPECT_FLOAT_EQ (late.primaryAt (3).minimum, 1.0f);
    EXPECT_FALSE (late.hasSecondary());
    // Without a second trace, reads give zeros instead of failing.
    EXPECT_EQ (late.secondaryAt (1).maximum, 0.0f);
}

TEST (ScopeCycleCapture, InvalidatingKeepsTheGenerationAndReadsGiveZeros)
{
    const auto history = rampHistory (2000, 2000);
    ScopeCycleCapture capture;
    capture.setColumns (10);
    capture.setTraces (leftOnly, rightOnly);
    ASSERT_TRUE (capture.capture (1000, 100, history));
    ASSERT_TRUE (capture.capture (1100, 100, history));
    capture.invalidate();
    // The generation counts successful captures, two so far. Invalidating clears the contents but
    // leaves the count, so a reader has to ask isValid as well.
    EXPECT_EQ (capture.generation(), 2u);
    EXPECT_EQ (capture.columnCount(), 0);
    EXPECT_EQ (capture.lengthSamples(), 0);
    EXPECT_EQ (capture.getStartFrame(), -1);
    EXPECT_FALSE (capture.hasSecondary());
    EXPECT_EQ (capture.primaryAt (3).maximum, 0.0f);
    EXPECT_EQ (capture.secondaryAt (3).minimum, 0.0f);

    ASSERT_TRUE (capture.capture (1000, 100, history));
    capture.setColumns (10); // unchanged: still held
    EXPECT_TRUE (capture.isValid());
    // Columns made for another count cannot be reused, so a real change drops the capture.
    capture.setColumns (11);
    EXPECT_FALSE (capture.isValid());
    capture.setColumns (-2);
    EXPECT_EQ (capture.getColumns(), 1);
}

TEST (ScopeCycleCapture, FewerFramesThanColumnsAreInterpolated)
{
    const auto history = rampHistory (2000, 2000);
    ScopeCycleCapture capture;
    capture.setColumns (200);
    capture.setTraces (leftOnly, rightOnly);
    capture.setInterpolation (1);
    ASSERT_TRUE (capture.capture (1000, 50, history));
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (capture.primaryAt (i).minimum, capture.primaryAt (i).maximum);
    // 50 frames over 200 columns, the trigger frame at column 100.
    EXPECT_NEAR (capture.primaryAt (100).minimum, 1.0f, 1e-6f);
    // 50 frames over 200 columns is a quarter of a frame per column, so column 101 reads frame
    // 1000.25, which the ramp turns into 1.00025.
    EXPECT_NEAR (capture.primaryAt (101).minimum, 1.00025f, 1e-6f);
    EXPECT_NEAR (capture.secondaryAt (101).minimum, -1.00025f, 1e-6f);
}

// An engine fed frames of a tone by hand, stepped on a hand-made clock.
struct LockFixture : ::testing::Test
{
    LockFixture()
    {
        fifo.setSize (524288);
        request.sampleRate = 48000.0;
        request.columns = 200;
        request.signalPresent = true;
        request.nowMs = 1000.0;
    }

    void feedTone (double hz, int frames, double rightGain = 1.0)
    {
        std::vector<float> interleaved ((size_t) frames * 2);
        for (int i = 0; i < frames; ++i)
        {
            // The running count keeps the phase continuous over several calls.
            const auto v = (float) (0.8 * std::sin (2.0 * pi * hz * (double) (fed + i) / request.sampleRate));
            interleaved[(size_t) i * 2] = v;
            interleaved[(size_t) i * 2 + 1] = (float) (v * rightGain);
        }
        fed += frames;
        // The fifo counts single samples, two for each frame. A failed check here leaves only this
        // helper, not the test that called it.
        ASSERT_EQ (fifo.write (interleaved.data(), frames * 2), frames * 2);
    }

    ScopeColumnEngine::StepResult stepAt (double nowMs)
    {
        request.nowMs = nowMs;
        return engine.step (request);
    }

    scope::kit::SampleFifo fifo;
    // Built from the fifo, so it must be declared after it.
    ScopeColumnEngine engine{ fifo };
    ScopeColumnEngine::Request request;
    int fed = 0;
};

TEST_F (LockFixture, TheAnalysisLengthFollowsTheRate)
{
    request.syncMode = 2;
    // Both lengths are about 73.35 ms of sound: 3521 frames at 48000 and 3235 at 44100.
    for (const auto& [rate, frames] : { std::pair{ 48000.0, 3521 }, std::pair{ 44100.0, 3235 } })
    {
        request.sampleRate = rate;
        // Moves on by 100 ms from the last step, longer than the 83.3 ms that cycle mode leaves
        // between analyses, so the second rate is not skipped.
        stepAt (request.nowMs + 100.0);
        EXPECT_EQ (engine.getDetector().getMaxLag(), frames) << rate;
        EXPECT_EQ (engine.getTrigger().getParams().defaultHoldoff, (int) std::lround (rate / 100.0));
    }
}

TEST_F (LockFixture, CycleModeCapturesWholePeriodsWithARisingZeroCrossingInTheMiddle)
{
    struct Case
    {
        float windowMs;
        int periods;
    };
    // At 440 Hz a period is about 109.09 frames. A window of 2 ms, 96 frames, is shorter than that
    // and still shows one whole period; 50 ms is 2400 frames, which is 22 periods.
    const Case cases[] = { { 2.0f, 1 }, { 50.0f, 22 } };
    for (const auto& c : cases)
    {
        // Each case has its own fifo and engine, so no history or lock is left over from the other
        // window.
        scope::kit::SampleFifo own;
        own.setSize (524288);
        ScopeColumnEngine fresh (own);
        std::vector<float> interleaved (9600 * 2);
        for (int i = 0; i < 9600; ++i)
            interleaved[(size_t) i * 2] = interleaved[(size_t) i * 2 + 1] =
                (float) (0.8 * std::sin (2.0 * pi * 440.0 * i / 48000.0));
        own.write (interleaved.data(), (int) interleaved.size());
        request.syncMode = 2;
        request.windowMs = c.windowMs;
        const auto result = fresh.step (request);
        ASSERT_TRUE (result.locked) << c.windowMs;
        EXPECT_TRUE (fresh.hasPeriod());
        EXPECT_NEAR (fresh.periodSamples(), 48000.0 / 440.0, 0.05);
        EXPECT_NEAR (fresh.frequencyHz(), 440.0, 0.2);
        const auto& capture = fresh.getCapture();
        EXPECT_EQ (capture.lengthSamples(), (int) std::llround (c.periods * fresh.periodSamples())) << c.windowMs;
        EXPECT_EQ (capture.columnCount(), 200);
        // The columns on either side of the middle show the crossing: the last one before it is
        // wholly below 0, and the next starts at or above 0.
        EXPECT_LT (capture.primaryAt (99).maximum, 0.0f) << c.windowMs;
        EXPECT_GE (capture.primaryAt (100).minimum, 0.0f) << c.windowMs;
    }
}

TEST_F (LockFixture, TonesOutsideTheRangeGiveNoPeriod)
{
    for (double hz : { 25.0, 1100.0 })
    {
        scope::kit::SampleFifo own;
        own.setSize (524288);
        ScopeColumnEngine fresh (own);
        std::vector<float> interleaved (9600 * 2);
        for (int i = 0; i < 9600; ++i)
            interleaved[(size_t) i * 2] = interleaved[(size_t) i * 2 + 1] =
                (float) (0.8 * std::sin (2.0 * pi * hz * i / 48000.0));
        own.write (interleaved.data(), (int) interleaved.size());
        request.syncMode = 2;
        const auto result = fresh.step (request);
        EXPECT_FALSE (fresh.hasPeriod()) << hz;
        // The frequency is still reported for these tones, within 2 percent. A frequency alone is
        // therefore no sign of a usable period; hasPeriod decides that.
        EXPECT_NEAR (fresh.frequencyHz(), hz, hz * 0.02) << hz;
        EXPECT_FALSE (result.locked) << hz;
        EXPECT_FALSE (fresh.getCapture().isValid()) << hz;
    }
}

TEST_F (LockFixture, AfterTheGateClosesTheFrameStaysLockedForHalfASecondPlusTheTriggerExtra)
{
    struct Case
    {
        int syncMode;
        double lastLockedMs; // after the capture at 1000 ms
    };
    const Case cases[] = { { 2, 500.0 }, { 1, 507.5 } }; // trigger mode adds 0.75 x the 10 ms window
    for (const auto& c : cases)
    {
        scope::kit::SampleFifo own;
        own.setSize (524288);
        ScopeColumnEngine fresh (own);
        std::vector<float> interleaved (4800 * 2);
        for (int i = 0; i < 4800; ++i)
            interleaved[(size_t) i * 2] = interleaved[(size_t) i * 2 + 1] =
                (float) (0.8 * std::sin (2.0 * pi * 440.0 * i / 48000.0));
        request.syncMode = c.syncMode;
        request.windowMs = 10.0f;
        request.signalPresent = true;
        request.nowMs = 900.0; // cycle mode analyses at most every 83.3 ms
        fresh.step (request);  // the trigger scans only what arrives after the mode is set
        own.write (interleaved.data(), (int) interleaved.size());
        request.nowMs = 1000.0;
        ASSERT_TRUE (fresh.step (request).locked) << c.syncMode;

        // From here no samples arrive and the gate is shut, so only the clock moves.
        request.signalPresent = false;
        for (double after : { 100.0, 400.0, c.lastLockedMs })
        {
            request.nowMs = 1000.0 + after;
            EXPECT_TRUE (fresh.step (request).locked) << c.syncMode << " " << after;
        }
        // The limit itself still counts as locked. Half a millisecond later the lock ends and the
        // captured frame goes with it.
        request.nowMs = 1000.0 + c.lastLockedMs + 0.5;
        EXPECT_FALSE (fresh.step (request).locked) << c.syncMode;
        EXPECT_FALSE (fresh.getCapture().isValid()) << c.syncMode;
    }
}

TEST_F (LockFixture, TriggerModeRenewsTheFrameAtOnceWhenTheChannelModeChanges)
{
    request.syncMode = 1;
    request.windowMs = 10.0f;
    stepAt (990.0); // the trigger scans only what arrives after the mode is set
    feedTone (440.0, 4800, 0.5);
    ASSERT_TRUE (stepAt (1000.0).locked);
    auto& capture = engine.getCapture();
    // Copied now, because the reference to the capture shows the renewed state after later steps.
    const auto start = capture.getStartFrame();
    const auto generation = capture.generation();
    EXPECT_FALSE (capture.hasSecondary());

    // This mode needs a second trace that the held frame lacks. No samples have arrived since, so
    // the engine must capture the same start frame again from its history.
    request.channelMode = 1;
    EXPECT_TRUE (stepAt (1016.0).locked);
    EXPECT_EQ (capture.generation(), generation + 1);
    EXPECT_EQ (capture.getStartFrame(), start);
    EXPECT_TRUE (capture.hasSecondary());
    EXPECT_EQ (capture.lengthSamples(), 480);

    // Nothing changed and nothing arrived: the frame is left alone.
    EXPECT_TRUE (stepAt (1032.0).locked);
    EXPECT_EQ (capture.generation(), generation + 1);

    // A new window length renews it too.
    request.windowMs = 5.0f;
    stepAt (1048.0);
    EXPECT_EQ (capture.generation(), generation + 2);
    // 5 ms at 48000 is 240 frames, half of the earlier 480.
    EXPECT_EQ (capture.lengthSamples(), 240);
}

TEST_F (LockFixture, TheTriggerListensToTheMidOrToTheLeftChannel)
{
    // Right is the inverted left, so the mid is silent.
    struct Case
    {
        int source;
        bool locked;
    };
    const Case cases[] = { { 0, false }, { 1, true } };
    for (const auto& c : cases)
    {
        scope::kit::SampleFifo own;
        own.setSize (524288);
        ScopeColumnEngine fresh (own);
        std::vector<float> interleaved (4800 * 2);
        for (int i = 0; i < 4800; ++i)
        {
            const auto v = (float) (0.8 * std::sin (2.0 * pi * 440.0 * i / 48000.0));
            interleaved[(size_t) i * 2] = v;
            interleaved[(size_t) i * 2 + 1] = -v;
        }
        request.syncMode = 1;
        request.channelMode = 1;
        request.windowMs = 10.0f;
        request.triggerSource = c.source;
        // The empty fifo makes this step set the mode only. The step after the write uses the same
        // time and may still lock, as trigger mode does not wait for the clock here.
        fresh.step (request);
        own.write (interleaved.data(), (int) interleaved.size());
        EXPECT_EQ (fresh.step (request).locked, c.locked) << c.source;
    }
}

TEST_F (LockFixture, FreeModeNeverLocksAndAModeChangeDropsTheFrame)
{
    request.syncMode = 1;
    request.windowMs = 10.0f;
    stepAt (990.0);
    feedTone (440.0, 4800);
    ASSERT_TRUE (stepAt (1000.0).locked);
    request.syncMode = 0;
    // Only 16 ms have passed and the signal is still marked present, so it is the change of mode
    // that drops the frame.
    EXPECT_FALSE (stepAt (1016.0).locked);
    EXPECT_FALSE (engine.getCapture().isValid());
    EXPECT_FALSE (engine.isLocked());
}

TEST_F (LockFixture, FramesLostToTheHistoryKeepTriggerPositionsAbsolute)
{
    // At 1 kHz the history holds 6250 frames; 10000 arrive at once, so the scan starts at frame 3750.
    request.sampleRate = 1000.0;
    request.syncMode = 1;
    request.windowMs = 100.0f;
    request.columns = 50;
    // Lets the engine take up the rate and mode before the samples arrive.
    stepAt (900.0);
    // The same tone as feedTone writes, as a function of the absolute frame, so that any reported
    // start can be checked against it.
    const auto tone = [] (std::int64_t frame) { return 0.8 * std::sin (2.0 * pi * 10.0 * (double) frame / 1000.0); };
    feedTone (10.0, 10000);
    ASSERT_TRUE (stepAt (1000.0).locked);
    EXPECT_EQ (engine.getHistory().oldest(), 3750);

    // The held frame starts where the tone rises through the trigger level (8 % of its envelope).
    const auto start = engine.getCapture().getStartFrame();
    ASSERT_GE (start, 3750);
    const double level = 0.08 * engine.getTrigger().getEnvelope();
    // The tone's period is 100 frames. A start counted from the scan instead of the stream would
    // be 3750 frames off, or 37.5 periods, and would land on the falling side.
    EXPECT_LT (tone (start - 1), level);
    EXPECT_GE (tone (start), level);
}

TEST_F (LockFixture, TheTriggerHoldOffHasTheWindowAsItsFloor)
{
    request.syncMode = 1;
    request.windowMs = 10.0f;
    feedTone (440.0, 4800);
    stepAt (1000.0);
    // At 440 Hz the edges are about 109 frames apart, and 0.7 of that is only about 76, so this
    // floor is what keeps triggers apart.
    EXPECT_EQ (engine.getTrigger().minHoldoff, 360); // 0.75 x 480 frames
}

} // namespace
