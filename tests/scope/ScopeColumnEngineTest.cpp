/*
 * Drives a ScopeColumnEngine step by step and checks what each step leaves in its two column rings
 * and its stereo history. Samples enter the fifo as left and right pairs, a step moves them into
 * the history, and the columns are made from there, so a test feeds first, steps next and reads
 * last. The running written() count of a ring tells the two kinds of step apart: an unchanged
 * request adds just the columns of the new frames, while a changed one adds a whole window of
 * columns again.
 */
#include "scope/ScopeColumnEngine.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using scope::kit::SampleFifo;
using scope::kit::ScopeColumnEngine;

// An engine on its own sized fifo, fed interleaved frames by hand.
struct EngineFixture : ::testing::Test
{
    // The size is in floats, not frames: 524288 floats are 262144 stereo frames, over five seconds
    // at 48 kHz and far more than a test queues between two steps.
    EngineFixture() { fifo.setSize (524288); }

    // The right vector must be at least as long as the left, whose length sets the frame count.
    // Checking the written count makes an overfull fifo fail here rather than show up later as
    // missing columns.
    void feed (const std::vector<float>& left, const std::vector<float>& right)
    {
        std::vector<float> interleaved (left.size() * 2);
        for (size_t i = 0; i < left.size(); ++i)
        {
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
        ASSERT_EQ (fifo.write (interleaved.data(), (int) interleaved.size()), (int) interleaved.size());
    }

    // The ramp goes on from the frames fed before, so a sample's value divided by stepValue is its
    // absolute frame number. Both channels are equal, which makes the mid the same ramp.
    void feedRamp (int frames, float stepValue = 0.01f)
    {
        std::vector<float> ramp ((size_t) frames);
        for (int i = 0; i < frames; ++i)
            ramp[(size_t) i] = (float) (fed + i) * stepValue;
        fed += frames;
        feed (ramp, ramp);
    }

    ScopeColumnEngine::StepResult step()
    {
        // Time has to move on between steps, as it would between drawn frames.
        request.nowMs += 16.0;
        return engine.step (request);
    }

    SampleFifo fifo;
    // Declared after the fifo because its initialiser takes the fifo, and members are built in
    // order of declaration.
    ScopeColumnEngine engine{ fifo };
    ScopeColumnEngine::Request request;
    int fed = 0;
};

TEST_F (EngineFixture, StartsWithRingsOf900AndAColumnCountBelowOneCountsAsOne)
{
    EXPECT_EQ (engine.getRingA()->capacity(), 900);
    EXPECT_EQ (engine.getRingB()->capacity(), 900);
    // The second pass finds rings of one column already in place, so -7 has to be read as 1 just
    // like 0.
    for (int columns : { 0, -7 })
    {
        request.columns = columns;
        step();
        EXPECT_EQ (engine.getRingA()->capacity(), 1);
        EXPECT_EQ (engine.getRingB()->capacity(), 1);
    }
}

TEST_F (EngineFixture, NewRingsAreAnnouncedBeforeTheSwapWithoutTheLock)
{
    int calls = 0;
    engine.ringsReplaced = [&] (scope::render::ScopeColumnRing* a, scope::render::ScopeColumnRing* b, std::mutex* m)
    {
        ++calls;
        EXPECT_EQ (m, &engine.getMutex());
        // The engine still hands out its old rings during the call, so a listener can move to the
        // new ones before the old ones go.
        EXPECT_NE (a, engine.getRingA());
        EXPECT_NE (b, engine.getRingB());
        EXPECT_EQ (a->capacity(), 300);
        // Taking the lock here proves that the engine does not hold it during the call, so a
        // listener may lock it to change its pointers. It must be released again before the step
        // goes on.
        ASSERT_TRUE (m->try_lock());
        m->unlock();
    };
    request.columns = 300;
    EXPECT_TRUE (step().ringsReplaced);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (engine.getRingA()->capacity(), 300);
    EXPECT_FALSE (step().ringsReplaced);
    EXPECT_FALSE (engine.ensureRings (300));
    EXPECT_EQ (calls, 1);
}

TEST_F (EngineFixture, UnchangedStepsOnlyAddTheNewFrames)
{
    request.sampleRate = 48000.0;
    request.windowMs = 10.0f; // 480 frames
    request.columns = 120;
    feedRamp (480);
    step();
    // The pointer may be kept across the steps because the column count stays the same, so the
    // rings are not replaced.
    const auto* ring = engine.getRingA();
    EXPECT_EQ (ring->filled(), 120);
    EXPECT_EQ (ring->written(), 120u);
    feedRamp (40); // ten more columns
    step();
    // 480 frames over 120 columns make 4 frames a column, so 40 frames add 10. The ring is already
    // full, which is why filled() stays at 120 while written() grows.
    EXPECT_EQ (ring->written(), 130u);
    EXPECT_EQ (ring->filled(), 120);
    step(); // nothing new
    EXPECT_EQ (ring->written(), 130u);
    EXPECT_NEAR (ring->columnAt (119).maximum, 519 * 0.01f, 1e-4f);
}

TEST_F (EngineFixture, AnyWindowChangeRebuildsFromHistory)
{
    request.sampleRate = 48000.0;
    request.windowMs = 50.0f;
    request.columns = 100;
    feedRamp (4800);
    step();
    const auto* ring = engine.getRingA();
    const auto written = ring->written();
    // At 48 kHz this window still rounds to 2400 frames. The rebuild is therefore triggered by the
    // changed setting itself, not by a different frame count.
    request.windowMs = 50.0001f;
    step();
    EXPECT_EQ (ring->written(), written + 100u);
    EXPECT_EQ (ring->filled(), 100);
    // A NaN window counts as changed each step.
    request.windowMs = std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal even to itself, so a plain comparison with the last window can't
    // settle. The check is a lower bound: one more rebuild of 100 columns satisfies it.
    step();
    step();
    EXPECT_GE (ring->written(), written + 200u);
}

TEST_F (EngineFixture, OtherChangesRebuildToo)
{
    request.sampleRate = 48000.0;
    request.windowMs = 10.0f;
    request.columns = 48;
    feedRamp (960);
    step();
    const auto* ring = engine.getRingA();
    const auto written = ring->written();
    request.channelMode = 2;
    step();
    EXPECT_EQ (ring->written(), written + 48u);
    request.interpolation = 1; // 48 columns on 480 frames: not interpolated, but a change
    step();
    EXPECT_EQ (ring->written(), written + 96u);
    // With nothing changed and nothing fed, the count must stand still, which shows that the new
    // settings were remembered.
    step();
    EXPECT_EQ (ring->written(), written + 96u);
}

TEST_F (EngineFixture, AWindowShorterThanTheColumnsRepeatsOrInterpolates)
{
    request.sampleRate = 40000.0;
    request.windowMs = 1.0f; // 40 frames
    request.columns = 100;
    feedRamp (100);
    step();
    const auto* plain = engine.getRingA();
    ASSERT_EQ (plain->filled(), 100);
    // Without interpolation every frame is the top of two or three columns; a column spans at most
    // the two frames on its boundary.
    std::vector<int> tops (100, 0);
    for (int i = 0; i < 100; ++i)
    {
        const auto c = plain->columnAt (i);
        EXPECT_LE (c.maximum - c.minimum, 0.0101f);
        // The ramp rises by 0.01 a frame, so a hundred times the maximum is the frame number on
        // top of the column. With 100 columns on 40 frames, each frame gets 2.5 columns on
        // average.
        ++tops[(size_t) std::lround (c.maximum * 100.0f)];
    }
    for (int frame = 60; frame < 100; ++frame)
    {
        EXPECT_GE (tops[(size_t) frame], 2) << frame;
        EXPECT_LE (tops[(size_t) frame], 3) << frame;
    }

    for (int kind : { 1, 2 })
    {
        request.interpolation = kind;
        step();
        const auto* ring = engine.getRingA();
        ASSERT_EQ (ring->filled(), 100) << kind;
        for (int i = 1; i < 100; ++i)
        {
            // An interpolated column is a single point, so its minimum and maximum are the same.
            ASSERT_EQ (ring->columnAt (i).minimum, ring->columnAt (i).maximum);
            // The last points lean on the newest frame, which is repeated past the end.
            if (i < 95)
            {
                EXPECT_GT (ring->columnAt (i).maximum, ring->columnAt (i - 1).maximum) << kind << " " << i;
            }
            else
            {
                // Points lie 0.4 frames apart, so points 98 and 99 fall at 39.2 and 39.6, past the
                // last frame of the window, number 39, and may come out equal.
                EXPECT_GE (ring->columnAt (i).maximum, ring->columnAt (i - 1).maximum) << kind << " " << i;
            }
        }
        // Point 0 is the first frame of the window (frame 60 of the ramp).
        EXPECT_NEAR (ring->columnAt (0).maximum, 0.6f, 1e-5f) << kind;
        // Point 50 lies 50 * 0.4 = 20 frames into the window, at frame 80 of the ramp, which has
        // the value 0.8.
        EXPECT_NEAR (ring->columnAt (50).maximum, 0.6f + 50 * 0.4f * 0.01f, 1e-4f) << kind;
    }
}

TEST_F (EngineFixture, AnOddFloatIsCarriedIntoTheNextIntake)
{
    request.sampleRate = 48000.0;
    // Five floats are two whole frames and one left sample whose right partner has not arrived. If
    // it were dropped, the two channels would change places from then on.
    const float five[] = { 1.0f, -1.0f, 2.0f, -2.0f, 3.0f };
    fifo.write (five, 5);
    step();
    EXPECT_EQ (engine.getHistory().newest(), 2);
    const float one[] = { -3.0f };
    fifo.write (one, 1);
    step();
    ASSERT_EQ (engine.getHistory().newest(), 3);
    float left[3], right[3];
    ASSERT_EQ (engine.getHistory().read (left, right, 0, 3), 3);
    EXPECT_EQ (left[2], 3.0f);
    EXPECT_EQ (right[2], -3.0f);
}

TEST_F (EngineFixture, NaNSamplesGiveZeroColumnsAndSilence)
{
    request.sampleRate = 48000.0;
    request.windowMs = 10.0f;
    request.columns = 60;
    request.channelMode = 1;
    const std::vector<float> nan (480, std::numeric_limits<float>::quiet_NaN());
    feed (nan, nan);
    const auto result = step();
    // The history stores non-finite samples as zero, so the columns are real zeros and count as
    // silence.
    EXPECT_TRUE (result.silent);
    const auto* ring = engine.getRingA();
    ASSERT_EQ (ring->filled(), 60);
    for (int i = 0; i < 60; ++i)
    {
        EXPECT_EQ (ring->columnAt (i).minimum, 0.0f);
        EXPECT_EQ (ring->columnAt (i).maximum, 0.0f);
    }
}

TEST_F (EngineFixture, ChannelModesFeedTheTwoRings)
{
    request.sampleRate = 48000.0;
    request.windowMs = 10.0f;
    request.columns = 480;
    struct Case
    {
        int mode;
        float first;
        float second;
        bool secondWritten;
    };
    // Left 0.6, right 0.2: mono and mid/side put the mid on ring A.
    const Case cases[] = { { 0, 0.4f, 0.0f, false }, { 1, 0.6f, 0.2f, true }, { 2, 0.4f, 0.2f, true } };
    for (const auto& c : cases)
    {
        SampleFifo own;
        own.setSize (4096);
        // A new engine for each case, so that a written count above zero on ring B can come from
        // this mode alone.
        ScopeColumnEngine fresh (own);
        std::vector<float> interleaved (960);
        for (size_t i = 0; i < 480; ++i)
        {
            interleaved[2 * i] = 0.6f;
            interleaved[2 * i + 1] = 0.2f;
        }
        own.write (interleaved.data(), 960);
        request.channelMode = c.mode;
        const auto result = fresh.step (request);
        EXPECT_FALSE (result.silent);
        EXPECT_FLOAT_EQ (fresh.getRingA()->columnAt (5).maximum, c.first) << c.mode;
        EXPECT_EQ (fresh.getRingB()->written() > 0, c.secondWritten) << c.mode;
        if (c.secondWritten)
        {
            EXPECT_FLOAT_EQ (fresh.getRingB()->columnAt (5).minimum, c.second) << c.mode;
        }
    }
}

TEST_F (EngineFixture, ResetThrowsTheQueueAwayAndEmptiesTheRings)
{
    request.sampleRate = 48000.0;
    request.windowMs = 10.0f;
    request.columns = 48;
    feedRamp (480);
    step();
    feedRamp (480);
    engine.reset();
    EXPECT_EQ (fifo.getNumReady(), 0);
    EXPECT_EQ (engine.getRingA()->filled(), 0);
    // Frame numbers go on after a reset: the history is empty because oldest and newest meet at
    // 480, not because they return to 0. The 480 queued frames that were thrown away are not
    // counted.
    EXPECT_EQ (engine.getHistory().newest(), 480);
    EXPECT_EQ (engine.getHistory().oldest(), 480);
    step();
    EXPECT_EQ (engine.getRingA()->filled(), 0);

    feedRamp (480);
    step();
    // Unlike reset(), this leaves the history alone, so its newest frame is still 960.
    engine.clearRings();
    EXPECT_EQ (engine.getRingA()->filled(), 0);
    EXPECT_EQ (engine.getHistory().newest(), 960);
}

TEST_F (EngineFixture, TheHistoryHoldsSixAndAQuarterSeconds)
{
    struct Case
    {
        double rate;
        int capacity;
    };
    // 6.25 * 48000 = 300000 and 6.25 * 44100 = 275625. At 0.1 Hz the product is 0.625, and the
    // capacity comes out as 1 rather than 0.
    const Case cases[] = { { 48000.0, 300000 }, { 44100.0, 275625 }, { 0.1, 1 } };
    for (const auto& c : cases)
    {
        request.sampleRate = c.rate;
        step();
        EXPECT_EQ (engine.getHistory().capacity(), c.capacity) << c.rate;
    }
}

TEST_F (EngineFixture, SteadyStepsAllocateNothingInAnyMode)
{
    struct Case
    {
        int syncMode;
        int channelMode;
        int interpolation;
        float windowMs;
    };
    // The cases with a 1 ms window have 48 frames for 559 columns, so there the interpolation
    // really runs.
    const Case cases[] = { { 0, 0, 0, 20.0f }, { 0, 1, 0, 20.0f }, { 1, 2, 0, 20.0f }, { 2, 1, 0, 20.0f },
                           { 0, 1, 2, 1.0f },  { 1, 1, 1, 1.0f },  { 2, 0, 2, 1.0f } };
    request.sampleRate = 48000.0;
    request.columns = 559;
    request.signalPresent = true;
    std::vector<float> left (800), right (800);
    for (const auto& c : cases)
    {
        request.syncMode = c.syncMode;
        request.channelMode = c.channelMode;
        request.interpolation = c.interpolation;
        request.windowMs = c.windowMs;
        size_t allocations = 0;
        for (int frame = 0; frame < 40; ++frame)
        {
            for (size_t i = 0; i < left.size(); ++i)
            {
                const double t = (double) (fed + (int) i) / 48000.0;
                // A period of exactly 480 frames, so that cycle spans keep one length.
                left[i] = (float) std::sin (2.0 * M_PI * 100.0 * t);
                right[i] = (float) (0.5 * std::sin (2.0 * M_PI * 200.0 * t));
            }
            fed += (int) left.size();
            // Feeding builds a vector of its own, so it has to happen before the guard starts to
            // count.
            feed (left, right);
            request.nowMs += 16.7;
            if (frame < 10)
            {
                engine.step (request); // warms the arrays for this mode
                continue;
            }
            shaper::test::ScopedAllocationGuard guard;
            engine.step (request);
            allocations += guard.count();
        }
        EXPECT_EQ (allocations, 0u) << c.syncMode << " " << c.channelMode << " " << c.interpolation;
    }
}

} // namespace
