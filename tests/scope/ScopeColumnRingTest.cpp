/*
 * Checks the containers under the scope: ScopeColumnRing, StereoHistory and the free function
 * resampleColumns. A ring turns a run of samples into minimum and maximum columns or takes
 * finished columns, and keeps the newest ones up to its capacity. The history keeps stereo frames
 * under absolute numbers, so a reader asks for a frame range and gets whatever part of it is still
 * held. Resampling reads a value at fractional sample positions. The inputs are mostly ramps whose
 * values equal their index, so a wrong slot or frame shows up as a wrong number.
 */
#include "scope/ScopeColumnRing.h"
#include "scope/StereoHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using scope::kit::StereoHistory;
using scope::render::ScopeColumnRing;

TEST (ScopeColumnRing, CapacityIsNeverBelowOne)
{
    const int requests[] = { -4, 0, 1, 2, 900 };
    const int capacities[] = { 1, 1, 1, 2, 900 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (ScopeColumnRing (requests[i]).capacity(), capacities[i]);
}

TEST (ScopeColumnRing, ColumnsAreCountedFromTheOldestAcrossTheWrap)
{
    ScopeColumnRing ring (4);
    for (int i = 0; i < 6; ++i)
        ring.pushColumn ((float) -i, (float) i);
    // Six pushes into four slots leave columns 2 to 5. filled() stops at the capacity, while
    // written() counts each push.
    EXPECT_EQ (ring.filled(), 4);
    EXPECT_EQ (ring.written(), 6u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (ring.columnAt (i).maximum, (float) (i + 2));
    EXPECT_EQ (ring.columnAt (-3).maximum, 2.0f); // clamped to the oldest
    EXPECT_EQ (ring.columnAt (99).maximum, 5.0f); // clamped to the newest
}

TEST (ScopeColumnRing, SilenceIsWithinAThousandth)
{
    ScopeColumnRing ring (8);
    // The limit itself still counts as silent, on the negative side as well as the positive.
    for (int i = 0; i < 8; ++i)
        ring.pushColumn (-0.001f, 0.001f);
    EXPECT_TRUE (ring.isSilent());
    ring.pushColumn (0.0f, 0.0011f);
    EXPECT_FALSE (ring.isSilent());
    // The minimum alone can make a column loud. Together with the push before, all eight slots are
    // now loud.
    for (int i = 0; i < 7; ++i)
        ring.pushColumn (-0.0011f, 0.0f);
    EXPECT_FALSE (ring.isSilent());
    // Eight quiet columns overwrite the eight loud ones.
    for (int i = 0; i < 7; ++i)
        ring.pushColumn (0.0f, 0.0f);
    // Seven quiet columns have replaced all the loud ones but the newest, and a single loud column
    // is enough to break the silence.
    EXPECT_FALSE (ring.isSilent());
    ring.pushColumn (0.0f, 0.0f);
    EXPECT_TRUE (ring.isSilent());
}

TEST (ScopeColumnRing, ClearKeepsTheWrittenCount)
{
    ScopeColumnRing ring (4);
    for (int i = 0; i < 3; ++i)
        ring.pushColumn (1.0f, 1.0f);
    ring.clear();
    EXPECT_EQ (ring.filled(), 0);
    EXPECT_TRUE (ring.isSilent());
    // The count must not step back on a clear, so that someone comparing it with an earlier value
    // never sees fewer columns than before.
    EXPECT_EQ (ring.written(), 3u);
    // The old loud slots are overwritten by quiet columns without counting against them.
    for (int i = 0; i < 3; ++i)
        ring.pushColumn (0.0f, 0.0f);
    EXPECT_TRUE (ring.isSilent());
    ring.pushColumn (0.5f, 0.5f);
    // Three columns before the clear and four after it make seven. Only the later four can be
    // read, so index 3 is the newest.
    EXPECT_EQ (ring.written(), 7u);
    EXPECT_EQ (ring.columnAt (3).minimum, 0.5f);
    EXPECT_FALSE (ring.isSilent());
}

TEST (ScopeColumnRing, EveryWindowGivesExactlyItsColumnsWhateverTheRatio)
{
    struct Case
    {
        int window;
        int columns;
        int frames;
        int expected;
    };
    // The columns are given per window: 300 frames are three windows of 100, and at 7 columns each
    // that makes 21, although 100 / 7 is not whole. The third case has more columns than frames.
    const Case cases[] = { { 100, 10, 100, 10 }, { 100, 7, 300, 21 }, { 40, 100, 40, 100 }, { 3, 3, 9, 9 } };
    for (const auto& c : cases)
    {
        ScopeColumnRing ring (1000);
        std::vector<float> values ((size_t) c.frames);
        for (int i = 0; i < c.frames; ++i)
            values[(size_t) i] = (float) i;
        // Pushed in uneven pieces: the open column carries over.
        int done = 0;
        // The pieces hold 1, 2, 3 and more frames, so their ends fall at changing places within
        // the columns and windows.
        for (int piece = 1; done < c.frames; ++piece)
        {
            const int n = std::min (piece, c.frames - done);
            ring.pushSamples (values.data() + done, n, c.window, c.columns);
            done += n;
        }
        EXPECT_EQ (ring.filled(), c.expected) << c.window << " " << c.columns;
    }
}

TEST (ScopeColumnRing, ABoundaryFrameBelongsToBothNeighbours)
{
    // Five frames over two columns: frame 2 lies on the boundary inside a window, frame 4 on the
    // boundary between windows, which closes the column without starting the next.
    ScopeColumnRing ring (4);
    const float values[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // A window of 5 frames over 2 columns puts the inner boundary at 2.5, within frame 2, so that
    // frame counts on both sides. The second window starts afresh at frame 5.
    ring.pushSamples (values, 10, 5, 2);
    ASSERT_EQ (ring.filled(), 4);
    const float expected[4][2] = { { 0, 2 }, { 2, 4 }, { 5, 7 }, { 7, 9 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (ring.columnAt (i).minimum, expected[i][0]) << i;
        EXPECT_EQ (ring.columnAt (i).maximum, expected[i][1]) << i;
    }
}

TEST (ScopeColumnRing, MoreColumnsThanFramesRepeatEachFrame)
{
    ScopeColumnRing ring (200);
    std::vector<float> values (40);
    for (int i = 0; i < 40; ++i)
        values[(size_t) i] = (float) i;
    ring.pushSamples (values.data(), 40, 40, 100);
    ASSERT_EQ (ring.filled(), 100);
    // Each frame tops two or three columns; a column spans at most the two frames of its boundary.
    std::vector<int> tops (40, 0);
    for (int i = 0; i < 100; ++i)
    {
        const auto c = ring.columnAt (i);
        ASSERT_LE (c.maximum - c.minimum, 1.0f);
        // The values are the frame numbers, so the maximum of a column serves directly as an
        // index. 100 columns over 40 frames are 2.5 for each.
        ++tops[(size_t) c.maximum];
    }
    for (int n : tops)
    {
        EXPECT_GE (n, 2);
        EXPECT_LE (n, 3);
    }
}

TEST (ScopeColumnRing, BadPushesDoNothing)
{
    ScopeColumnRing ring (8);
    const float v[] = { 1.0f };
    // Each call spoils one argument in turn: the samples, the number of frames, the window and the
    // columns. None of them may leave even a partial column behind.
    ring.pushSamples (nullptr, 1, 1, 1);
    ring.pushSamples (v, 0, 1, 1);
    ring.pushSamples (v, 1, 0, 1);
    ring.pushSamples (v, 1, 1, 0);
    ring.pushPoints (nullptr, 3);
    EXPECT_EQ (ring.written(), 0u);
    ring.pushPoints (v, 1);
    // A point becomes a column of its own, without any window.
    EXPECT_EQ (ring.columnAt (0).maximum, 1.0f);
}

// The left channel holds the frame number and the right its negative, so a swapped channel shows
// as a wrong sign and a wrong position as a wrong value.
std::vector<float> interleavedRamp (int from, int frames)
{
    std::vector<float> v ((size_t) frames * 2);
    for (int i = 0; i < frames; ++i)
    {
        v[(size_t) i * 2] = (float) (from + i);
        v[(size_t) i * 2 + 1] = (float) -(from + i);
    }
    return v;
}

TEST (StereoHistory, KeepsTheLastFramesWithAbsoluteNumbers)
{
    StereoHistory history;
    const auto none = interleavedRamp (0, 3);
    history.push (none.data(), 3); // no capacity yet: only counted
    // newest() is one past the last frame pushed. Without capacity nothing is kept, so oldest()
    // equals it.
    EXPECT_EQ (history.newest(), 3);
    EXPECT_EQ (history.oldest(), 3);

    history.setCapacity (5);
    const auto block = interleavedRamp (3, 8);
    history.push (block.data(), 8);
    // Numbering goes on from the three frames that were only counted: 3 + 8 = 11, and the last
    // five frames are 6 to 10.
    EXPECT_EQ (history.newest(), 11);
    EXPECT_EQ (history.oldest(), 6);

    float left[8] = {}, right[8] = {};
    // The range asked for is cut at both ends to what is held. The output then starts with frame
    // 6, not frame 0, so a caller has to use the returned count and cannot assume that left[0] is
    // the frame it asked for.
    ASSERT_EQ (history.read (left, right, 0, 8), 2); // from the oldest up to frame 8
    EXPECT_EQ (left[0], 6.0f);
    EXPECT_EQ (right[1], -7.0f);
    // Frames 7 to 14 are asked for, but only 7 to 10 exist.
    ASSERT_EQ (history.read (left, right, 7, 8), 4);
    EXPECT_EQ (left[3], 10.0f);
    EXPECT_EQ (history.read (left, right, 11, 8), 0);
    EXPECT_EQ (history.read (nullptr, right, 7, 8), 0);
    EXPECT_EQ (history.read (left, right, 7, 0), 0);

    // Across the wrap.
    const auto more = interleavedRamp (11, 3);
    history.push (more.data(), 3);
    // The history now holds frames 9 to 13, which no longer lie in one piece in its storage but
    // must still come out in order.
    ASSERT_EQ (history.read (left, right, 9, 8), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (left[i], (float) (9 + i));

    history.clear();
    EXPECT_EQ (history.newest(), 14);
    EXPECT_EQ (history.oldest(), 14);
    EXPECT_EQ (history.read (left, right, 0, 8), 0);
    history.setCapacity (-2);
    EXPECT_EQ (history.capacity(), 0);
}

TEST (StereoHistory, NonFiniteSamplesAreStoredAsZero)
{
    StereoHistory history;
    history.setCapacity (4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float frames[] = { nan, 1.0f, -inf, inf };
    history.push (frames, 2);
    float left[2], right[2];
    ASSERT_EQ (history.read (left, right, 0, 2), 2);
    // Each sample is judged by itself: the good right sample beside the NaN is kept.
    EXPECT_EQ (left[0], 0.0f);
    EXPECT_EQ (right[0], 1.0f);
    EXPECT_EQ (left[1], 0.0f);
    EXPECT_EQ (right[1], 0.0f);
}

TEST (ResampleColumns, KindsAgreeOnSamplePositionsAndDifferBetweenThem)
{
    const float values[] = { 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, -1.0f };
    float out[3];
    for (int kind : { 0, 1, 2 })
    {
        // The third argument is the first position and the fourth the step, so this reads
        // positions 1, 3 and 5. On whole positions the three kinds must give the samples
        // themselves.
        scope::kit::resampleColumns (values, 8, 1.0, 2.0, kind, out, 3);
        EXPECT_FLOAT_EQ (out[0], 1.0f) << kind;
        EXPECT_FLOAT_EQ (out[1], -1.0f) << kind;
        EXPECT_FLOAT_EQ (out[2], 1.0f) << kind;
    }
    // Half-way between samples 1 and 2.
    scope::kit::resampleColumns (values, 8, 1.5, 1.0, 0, out, 1);
    // Kind 0 takes the earlier sample unchanged, while kind 1 gives the mean of 1 and 0.
    EXPECT_EQ (out[0], 1.0f);
    scope::kit::resampleColumns (values, 8, 1.5, 1.0, 1, out, 1);
    EXPECT_FLOAT_EQ (out[0], 0.5f);
    scope::kit::resampleColumns (values, 8, 3.5, 1.0, 2, out, 1);
    double num = 0.0, den = 0.0;
    // Kind 2 is a sinc with a three-lobe window over the six samples around the position. The sum
    // is divided by the weights, so a constant signal keeps its level. Here that gives about
    // -0.723, where a straight line between samples 3 and 4 would give -0.5. The distance d is
    // never zero at a half position.
    for (int j = 1; j <= 6; ++j)
    {
        const double d = 3.5 - j;
        const double w = 3.0 * std::sin (M_PI * d) * std::sin (M_PI * d / 3.0) / ((M_PI * d) * (M_PI * d));
        num += w * values[j];
        den += w;
    }
    EXPECT_FLOAT_EQ (out[0], (float) (num / den));
    // Positions beyond the ends use the end samples.
    scope::kit::resampleColumns (values, 8, -5.0, 20.0, 1, out, 2);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[1], -1.0f);
}

TEST (ResampleColumns, MissingInputGivesZerosAndMissingOutputNothing)
{
    float out[2] = { 5.0f, 5.0f };
    scope::kit::resampleColumns (nullptr, 4, 0.0, 1.0, 1, out, 2);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[1], 0.0f);
    const float values[] = { 1.0f };
    out[0] = 5.0f;
    scope::kit::resampleColumns (values, 1, 0.0, 1.0, 1, out, 0);
    EXPECT_EQ (out[0], 5.0f);
    // Without an output array the call just has to return.
    scope::kit::resampleColumns (values, 1, 0.0, 1.0, 1, nullptr, 2);
}

} // namespace
