#include "curve/CornerGeometry.h"
#include "curve/CurveModel.h"
#include "curve/NodeCurveEvaluation.h"

#include "CurveTestNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// A tilted corner whose middle slope is turned toward or past the vertical.
namespace shaper::model
{
namespace
{
    using test::makeNode;

    /** The turn as it was before the turned angle was limited: the divisor floor alone. */
    float unlimitedRotateSlope (float slope, float tilt)
    {
        if (tilt == 0.5f)
            return slope;
        const float theta = tiltAngle (tilt);
        const float c = std::cos (theta);
        const float s = std::sin (theta);
        return (c * slope + s) / std::max (c - s * slope, 0.001f);
    }

    std::uint32_t bitsOf (float value)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    TEST (TiltedCornerTest, RotatedSlopeIsTheOldTurnUnlessTheAngleIsLimited)
    {
        const float steepest = std::tan (maxTurnedAngle);
        int unlimited = 0;
        int limited = 0;
        for (float tilt = 0.0f; tilt <= 1.0f; tilt += 0.0125f)
            for (float slope = -60.0f; slope <= 60.0f; slope += 0.0625f)
            {
                const float turned = rotateSlope (slope, tilt);
                ASSERT_TRUE (std::isfinite (turned)) << slope << " " << tilt;
                // A turn toward the vertical stops at the limit angle, or at the slope's own
                // angle when that is steeper.
                const float own = std::atan (slope);
                const float angle = own + tiltAngle (tilt);
                const float limit = std::max (maxTurnedAngle, std::abs (own));
                if (std::abs (angle) < limit - 1.0e-4f)
                {
                    ASSERT_EQ (bitsOf (turned), bitsOf (unlimitedRotateSlope (slope, tilt))) << slope << " " << tilt;
                    ++unlimited;
                }
                else if (std::abs (angle) > limit + 1.0e-4f)
                {
                    const float expected = std::abs (own) > maxTurnedAngle ? slope : std::copysign (steepest, angle);
                    ASSERT_NEAR (turned, expected, 1.0e-3f * std::abs (expected)) << slope << " " << tilt;
                    ++limited;
                }
            }
        EXPECT_GT (unlimited, 1000);
        EXPECT_GT (limited, 1000);
    }

    TEST (TiltedCornerTest, TurnedSlopeIsContinuousInSlopeAndTilt)
    {
        for (float tilt = 0.0f; tilt <= 1.0f; tilt += 0.05f)
        {
            float previous = rotateSlope (-40.0f, tilt);
            for (float slope = -40.0f; slope <= 40.0f; slope += 0.001f)
            {
                const float turned = rotateSlope (slope, tilt);
                ASSERT_LT (std::abs (turned - previous), 0.02f * std::max (1.0f, std::abs (turned)))
                    << slope << " " << tilt << " " << previous << " " << turned;
                previous = turned;
            }
        }
        for (float slope : { -30.0f, -5.0f, -1.5f, 0.0f, 1.2f, 3.0f, 11.0f, 12.0f, 40.0f })
        {
            float previous = rotateSlope (slope, 0.0f);
            for (float tilt = 0.0f; tilt <= 1.0f; tilt += 1.0e-4f)
            {
                const float turned = rotateSlope (slope, tilt);
                ASSERT_LT (std::abs (turned - previous), 0.02f * std::max (1.0f, std::abs (turned)))
                    << slope << " " << tilt << " " << previous << " " << turned;
                previous = turned;
            }
        }
    }

    struct Corner
    {
        float gap;      // x distance to the neighbours
        float below;    // height of the left neighbour
        float above;    // height of the right neighbour
        float smooth;   // of the tilted node
        float hardness; // of the tilted node
    };

    /** Five nodes; node 2 at (0.1, 0) is the corner, its neighbours make steep segments. */
    void buildCorner (CurveModel& curve, const Corner& c, float tilt)
    {
        auto middle = makeNode (0.1f, 0.0f, c.smooth);
        middle.tilt = tilt;
        middle.hardness = c.hardness;
        ASSERT_TRUE (curve.setNodes ({ makeNode (-1.0f, -1.0f), makeNode (0.1f - c.gap, c.below), middle,
                                       makeNode (0.1f + c.gap, c.above), makeNode (1.0f, 1.0f) }));
    }

    /** Largest step between neighbouring samples of the node curve over [from, to]. */
    float largestStep (CurveModel& curve, float from, float to, int count)
    {
        float largest = 0.0f;
        float previous = evaluateNodes (curve, from);
        for (int j = 1; j <= count; ++j)
        {
            const float y = evaluateNodes (curve, from + (to - from) * (float) j / (float) count);
            EXPECT_TRUE (std::isfinite (y));
            largest = std::max (largest, std::abs (y - previous));
            previous = y;
        }
        return largest;
    }

    TEST (TiltedCornerTest, NoJumpInsideATiltedCorner)
    {
        constexpr int count = 1000;
        const float steepest = std::tan (maxTurnedAngle);
        for (float gap : { 0.05f, 0.15f, 0.4f })
            for (float below : { -0.9f, -0.3f, 0.6f })
                for (float above : { 0.9f, 0.2f, -0.7f })
                    for (float smooth : { 0.0f, 0.5f, 1.0f })
                        for (float hardness : { 0.0f, 1.0f })
                            for (float tilt = 0.0f; tilt <= 1.0f; tilt += 0.1f)
                            {
                                const Corner c{ gap, below, above, smooth, hardness };
                                CurveModel tilted;
                                buildCorner (tilted, c, tilt);
                                CurveModel plain;
                                buildCorner (plain, c, 0.5f);
                                // The window of the tilted corner, or around the node when the
                                // node does not round.
                                float from = 0.1f - gap;
                                float to = 0.1f + gap;
                                if (nodeRounds (tilted, 2))
                                {
                                    from = cornerStartOf (tilted, 2);
                                    to = cornerEndOf (tilted, 2);
                                }
                                const float h = (to - from) / (float) count;
                                // The corner may be steeper than the plain curve, by the turned
                                // slope at most (doubled for the bump's flanks).
                                const float allowed = 3.0f * (largestStep (plain, from, to, count) + h * steepest);
                                ASSERT_LE (largestStep (tilted, from, to, count), allowed)
                                    << "gap " << gap << " below " << below << " above " << above << " smooth " << smooth
                                    << " hardness " << hardness << " tilt " << tilt;
                            }
    }
} // namespace
} // namespace shaper::model
