/*
 * Runs DetailPreserve::process on short constant buffers and checks the samples and the state it
 * leaves behind. A fixture owns the storage of one side and lends it out as a Side of pointers, so
 * a test can plant state before a call and read it back afterwards. In these cases a side
 * multiplies a sample by 1 - weight * |detail| * (1 - character), the input side first and the
 * output side on its result.
 */
#include "engine/DetailPreserve.h"

#include <gtest/gtest.h>

#include <vector>

namespace shaper
{
namespace
{
    // The detail array takes the addresses of the two vectors' data, so the vectors have to be
    // declared before it. A copied fixture would still point into the one it was copied from.
    struct SideFixture
    {
        std::vector<float> detailLeft, detailRight, weights;
        const float* detail[2];
        std::array<DetailEqNode, 4> nodes;
        std::array<bool, 4> nodeActive{};
        LinearRamp characterRamp;
        bool wasActive = false;

        SideFixture (int samples, float detailValue, float weight)
            : detailLeft ((size_t) samples, detailValue)
            , detailRight ((size_t) samples, detailValue)
            , weights ((size_t) samples, weight)
            , detail{ detailLeft.data(), detailRight.data() }
        {
        }

        // The Side borrows this fixture's members, so the fixture must outlive it. What process
        // changes through the pointers, wasActive and the nodes, is read back from the fixture.
        DetailPreserve::Side side (bool active, float character)
        {
            return { active,         detail,    weights.data(), nodes.data(), nodeActive.data(),
                     &characterRamp, character, &wasActive };
        }
    };

    TEST (DetailPreserve, RawDetailWhenNoNodeIsActive)
    {
        std::vector<float> left (8, 0.8f), right (8, -0.8f);
        float* channels[] = { left.data(), right.data() };
        SideFixture in (8, 0.5f, 1.0f), out (8, 0.0f, 0.0f);
        auto inSide = in.side (true, 0.0f);
        auto outSide = out.side (false, 0.0f);

        DetailPreserve::process (channels, 2, 8, inSide, outSide);
        // 0.8 * (1 - 0.5) = 0.4. The right channel gets the same gain, so it keeps its sign.
        EXPECT_FLOAT_EQ (left[3], 0.4f);
        EXPECT_FLOAT_EQ (right[3], -0.4f);
        EXPECT_TRUE (in.wasActive);
        EXPECT_FALSE (out.wasActive);
    }

    TEST (DetailPreserve, OutputSideActsOnTheInputSidesResult)
    {
        std::vector<float> left (4, 0.8f);
        float* channels[] = { left.data() };
        SideFixture in (4, 0.5f, 1.0f), out (4, 0.5f, 1.0f);
        auto inSide = in.side (true, 0.0f);
        auto outSide = out.side (true, 0.0f);
        DetailPreserve::process (channels, 1, 4, inSide, outSide);
        // 0.8 * 0.5 = 0.4 after the input side, then 0.4 * 0.5 = 0.2. Taking both reductions from
        // the original sample would give 0 instead.
        EXPECT_FLOAT_EQ (left[0], 0.2f);
    }

    TEST (DetailPreserve, AMovingCharacterIsTakenPerSample)
    {
        std::vector<float> left (4, 1.0f);
        float* channels[] = { left.data() };
        // The detail is negative here and still reduces the sample: its magnitude counts, not its
        // sign.
        SideFixture in (4, -0.5f, 1.0f), out (4, 0.0f, 0.0f);
        in.characterRamp.length = 4;
        in.characterRamp.snap (0.0f);
        in.characterRamp.setTarget (1.0f);
        auto inSide = in.side (true, 1.0f);
        auto outSide = out.side (false, 0.0f);
        DetailPreserve::process (channels, 1, 4, inSide, outSide);
        // Character 0.25, 0.5, 0.75, 1: the reduction 0.5 (1 - k) shrinks to nothing.
        EXPECT_FLOAT_EQ (left[0], 1.0f - 0.5f * 0.75f);
        EXPECT_FLOAT_EQ (left[1], 0.75f);
        EXPECT_FLOAT_EQ (left[3], 1.0f);
    }

    TEST (DetailPreserve, ADetailPathComingOnResetsItsNodes)
    {
        std::vector<float> left (4, 0.5f);
        float* channels[] = { left.data() };
        SideFixture in (4, 0.0f, 0.0f), out (4, 0.0f, 0.0f);
        for (auto& node : in.nodes)
        {
            node.designed = true;
            node.lastFrequency = 1000.0f;
        }
        // Planted as if an earlier block had run, so this call is no change from off to on and the
        // node designs must survive it.
        in.wasActive = true;
        auto stillOn = in.side (true, 0.0f);
        auto outSide = out.side (false, 0.0f);
        DetailPreserve::process (channels, 1, 4, stillOn, outSide);
        EXPECT_TRUE (in.nodes[2].designed);

        // Cleared by hand to make the next call a change from off to on.
        in.wasActive = false;
        auto comingOn = in.side (true, 0.0f);
        DetailPreserve::process (channels, 1, 4, comingOn, outSide);
        for (const auto& node : in.nodes)
        {
            EXPECT_FALSE (node.designed);
            EXPECT_EQ (node.lastFrequency, 0.0f);
        }
    }

    TEST (DetailPreserve, NeitherSideActiveLeavesTheBlock)
    {
        std::vector<float> left (4, 0.5f);
        float* channels[] = { left.data() };
        // Full detail at full weight would bring the samples to 0 if either side ran, so an
        // unchanged block proves that both were skipped.
        SideFixture in (4, 1.0f, 1.0f), out (4, 1.0f, 1.0f);
        auto inSide = in.side (false, 0.0f);
        auto outSide = out.side (false, 0.0f);
        DetailPreserve::process (channels, 1, 4, inSide, outSide);
        EXPECT_EQ (left, std::vector<float> (4, 0.5f));
    }
} // namespace
} // namespace shaper
