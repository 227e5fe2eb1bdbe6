/*
 * Checks the small helpers for single frames: the largest scale a frame can take beside a given
 * skew, the skew for an angle, peak normalising, a sinc, and the building of a frame from loose
 * samples. A full frame here holds 2049 values, of which the last one is the right end at x = 1.
 */
#include "curve/FrameUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wt = shaper::wt;

TEST (FrameUtilities, SkewScaleLimit)
{
    // A silent frame sets no limit, so the scale is 1 whatever the skew.
    EXPECT_EQ (wt::skewScaleLimit (std::vector<float> (2049, 0.0f), 0.7f), 1.0f);
    // One value short of a full frame gives 0 instead of a scale.
    EXPECT_EQ (wt::skewScaleLimit (std::vector<float> (2048, 0.1f), 0.0f), 0.0f);

    struct Case
    {
        float peak;
        float expected;
    };
    // Without skew the limit is 1 / |peak|, but not above 1: 2 gives 0.5, -4 gives 0.25, and 0.5
    // stays at 1 instead of 2.
    for (const Case c : { Case{ 0.5f, 1.0f }, Case{ 2.0f, 0.5f }, Case{ -4.0f, 0.25f } })
    {
        std::vector<float> frame (2049, 0.0f);
        frame[100] = c.peak;
        // A second, smaller value shows that the largest magnitude decides.
        frame[700] = 0.5f * c.peak;
        EXPECT_FLOAT_EQ (wt::skewScaleLimit (frame, 0.0f), c.expected) << c.peak;
    }

    std::vector<float> atEnd (2049, 0.0f);
    atEnd[2048] = 0.5f;
    // With skew 1 the line already reaches 1 at x = 1, so a positive value there has no room left.
    EXPECT_EQ (wt::skewScaleLimit (atEnd, 1.0f), 0.0f);
    // A value pushing toward the side the skew already fills past its edge never gives a negative scale.
    EXPECT_EQ (wt::skewScaleLimit (atEnd, 1.5f), 0.0f);
    // Pushing away from the filled side leaves room: at x = 1 with skew 1 a negative value may reach 2.
    atEnd[2048] = -0.5f;
    // A room of 2 divided by 0.5 would allow a scale of 4, which is capped at 1.
    EXPECT_EQ (wt::skewScaleLimit (atEnd, 1.0f), 1.0f);
}

TEST (FrameUtilities, SkewFromAngle)
{
    // The skew is the angle divided by 45, held to 0..1: 22.5 gives 0.5, 90 gives 1 and -3 gives
    // 0.
    const float cases[][2] = { { 45.0f, 1.0f }, { 90.0f, 1.0f }, { -3.0f, 0.0f }, { 0.0f, 0.0f }, { 22.5f, 0.5f } };
    for (const auto& c : cases)
        EXPECT_EQ (wt::skewFromAngle (c[0]), c[1]) << c[0];
}

TEST (FrameUtilities, NormalisePeak)
{
    std::vector<float> values{ 0.5f, -2.0f };
    // Returns the peak magnitude and divides each value by it in place, so the signs stay.
    EXPECT_EQ (wt::normalisePeak (values), 2.0f);
    EXPECT_EQ (values, (std::vector<float>{ 0.25f, -1.0f }));

    std::vector<float> zeros{ 0.0f, 0.0f };
    // A peak of 0 must not be divided by; the values stay at 0 and are not turned into NaN.
    EXPECT_EQ (wt::normalisePeak (zeros), 0.0f);
    EXPECT_EQ (zeros, (std::vector<float>{ 0.0f, 0.0f }));
    std::vector<float> empty;
    EXPECT_EQ (wt::normalisePeak (empty), 0.0f);
}

TEST (FrameUtilities, SincPi)
{
    EXPECT_EQ (wt::sincPi (0.0), 1.0);
    EXPECT_NEAR (wt::sincPi (1.0), 0.0, 1e-15);
    EXPECT_NEAR (wt::sincPi (0.5), 2.0 / 3.14159265358979323846, 1e-15);
}

TEST (FrameUtilities, FrameFromSamples)
{
    std::vector<float> source (3000);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = float (i);
    // Starts with the wrong size and a stale value, so the call has to resize and overwrite the
    // output.
    std::vector<float> out{ 9.0f };
    wt::frameFromSamples (source, -0.5f, out);
    ASSERT_EQ (out.size(), 2049u);
    EXPECT_EQ (out[0], 0.0f);
    // Only the first 2048 of the 3000 samples are used; the last place is reserved for the
    // separate end value.
    EXPECT_EQ (out[2047], 2047.0f);
    EXPECT_EQ (out[2048], -0.5f);

    // The output still holds the long ramp, so the zeros checked below show that the rest is
    // cleared after a short source.
    wt::frameFromSamples ({ 0.25f, 0.5f }, 0.75f, out);
    ASSERT_EQ (out.size(), 2049u);
    EXPECT_EQ (out[1], 0.5f);
    EXPECT_EQ (out[2], 0.0f);
    EXPECT_EQ (out[2047], 0.0f);
    EXPECT_EQ (out[2048], 0.75f);
}
