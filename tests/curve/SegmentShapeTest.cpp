/*
 * Pins the shape functions that map a position of 0 to 1 along a segment to a shaped value: single
 * folds, bends, the numbered legacy types, the ring that blends folds, and the weights that fade a
 * fold out near smooth nodes. The recurring rule is that a shape starts at 0 and ends at 1, so
 * neighbouring segments meet at their shared node. FoldRunWindow is ambient state that
 * foldNodeWeight reads without receiving it as an argument, so its scopes have to nest and unwind
 * in order.
 */
#include "curve/SegmentShape.h"
#include "curve/FoldRunWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace shaper::model
{
namespace
{
    // The index is a ring position and the value a shape id: position 0 holds sine (1), position 1
    // triangle (2) and position 4 saw (0).
    const std::uint8_t defaultRing[] = { 1, 2, 3, 4, 0 };
    const FoldBankView defaultBank{ defaultRing, 5 };

    TEST (SegmentShapeTest, FoldShapesAtTwoCycles)
    {
        struct Case
        {
            FoldShapeId id;
            float expected;
        };
        // Worked at position 0.3 with 2 cycles. Saw gives 0.3 * 2 = 0.6. Triangle and sine agree
        // with 2 * 2 - 1 = 3 half cycles, the odd number that lets them end at 1: 0.3 * 3 = 0.9
        // for the triangle, and 0.5 - 0.5 * cos (0.9 * pi) = 0.97553 for the sine.
        const Case cases[] = { { FoldShapeId::saw, 0.6f },
                               { FoldShapeId::sine, 0.97553f },
                               { FoldShapeId::triangle, 0.9f },
                               { FoldShapeId::square, 1.0f },
                               { FoldShapeId::step, 0.5f } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (static_cast<int> (c.id));
            EXPECT_NEAR (foldShapeValue (static_cast<int> (c.id), 0.3f, 2.0f), c.expected, 1.0e-5f);
            // Every fold shape keeps the segment's end points.
            for (float cycles : { 1.0f, 2.0f, 5.0f })
            {
                EXPECT_NEAR (foldShapeValue (static_cast<int> (c.id), 0.0f, cycles), 0.0f, 1.0e-6f);
                EXPECT_NEAR (foldShapeValue (static_cast<int> (c.id), 1.0f, cycles), 1.0f, 1.0e-6f);
            }
        }
    }

    TEST (SegmentShapeTest, BendShapeKeepsEndsAndBulges)
    {
        EXPECT_NEAR (bendShape (0.5f, 0.0f, 0.5f), 0.84927f, 1.0e-5f);
        // Zero bend at both ends must return the input bit for bit, hence the exact comparison.
        EXPECT_EQ (bendShape (0.3f, 0.0f, 0.0f), 0.3f);
        for (float s : { -1.0f, -0.3f, 0.0f, 0.6f, 1.0f })
            for (float e : { -1.0f, 0.0f, 0.4f, 1.0f })
            {
                EXPECT_NEAR (bendShape (0.0f, s, e), 0.0f, 1.0e-6f);
                EXPECT_NEAR (bendShape (1.0f, s, e), 1.0f, 1.0e-6f);
            }
        // The odd power keeps negative fold values negative.
        EXPECT_LT (bendShape (-0.2f, 0.0f, 0.5f), 0.0f);
    }

    TEST (SegmentShapeTest, LegacyTypesReachBothEnds)
    {
        for (int type = 0; type <= 9; ++type)
            for (float tension : { 0.0f, 0.5f, -0.7f })
                for (int count : { 1, 4, 16 })
                {
                    SCOPED_TRACE (::testing::Message()
                                  << "type " << type << " tension " << tension << " count " << count);
                    // The last argument tells the shape that the position is the segment's end. It
                    // stays false at position 0 and is true for both checks at position 1.
                    EXPECT_NEAR (legacyShape (type, tension, count, true, 0.0f, false), 0.0f, 1.0e-6f);
                    EXPECT_NEAR (legacyShape (type, tension, count, true, 1.0f, true), 1.0f, 1.0e-5f);
                    EXPECT_NEAR (legacyShape (type, tension, count, false, 1.0f, true), 1.0f, 1.0e-5f);
                }
        // A position a rounding step outside the segment stays finite.
        EXPECT_EQ (legacyShape (0, 0.7f, 4, true, -1.0e-7f, false), 0.0f);
        // The literal is the next float above 1, the sort of overshoot that dividing by a
        // segment's width can produce. It must read as the end value although the end flag is
        // false.
        EXPECT_EQ (legacyShape (0, 0.7f, 4, false, 1.0000001f, false), 1.0f);
        // Ramps and square reach 1 at the end only when told it is the end.
        EXPECT_EQ (legacyShape (3, 0.0f, 4, true, 1.0f, false), 0.0f);
        EXPECT_EQ (legacyShape (5, 0.0f, 4, true, 1.0f, false), 0.0f);
    }

    TEST (SegmentShapeTest, FoldRingCrossfadesAndWraps)
    {
        const float t = 0.3f;
        // Fractional cycle counts mix the neighbouring whole counts.
        EXPECT_NEAR (foldRingValue (1.0f, t, 2.5f, defaultBank),
                     0.5f * (foldShapeValue (2, t, 2.0f) + foldShapeValue (2, t, 3.0f)), 1.0e-6f);
        // Fractional positions mix neighbouring entries: sine and triangle half and half.
        EXPECT_NEAR (foldRingValue (0.5f, t, 1.0f, defaultBank),
                     0.5f * (foldShapeValue (1, t, 1.0f) + foldShapeValue (2, t, 1.0f)), 1.0e-6f);
        // Positions are cyclic over the five entries: 5 reads as 0, and -1 reads as 4, which holds
        // the saw.
        EXPECT_EQ (foldRingValue (5.0f, t, 1.0f, defaultBank), foldRingValue (0.0f, t, 1.0f, defaultBank));
        EXPECT_EQ (foldRingValue (-1.0f, t, 1.0f, defaultBank), foldShapeValue (0, t, 1.0f));
        // An empty ring reads as the sine.
        EXPECT_EQ (foldRingValue (3.0f, t, 2.0f, FoldBankView{}), foldShapeValue (1, t, 2.0f));
        EXPECT_TRUE (std::isfinite (foldRingValue (NAN, t, 2.0f, defaultBank)));
        // The position is far beyond the range of an int, and converting such a float directly is
        // undefined in C++, so it has to be reduced first.
        EXPECT_TRUE (std::isfinite (foldRingValue (3.0e38f, t, 2.0f, defaultBank)));
    }

    TEST (SegmentShapeTest, FoldFadesNearNodes)
    {
        // Full smooth and node taper 0.5: the fade covers 30 % of the segment at each node.
        EXPECT_EQ (foldNodeWeight (0.3f, 0.0f, 1.0f, 0.75f, 0.75f, 0.5f), 1.0f);
        // 0.15 is halfway through the 0.3 wide fade, so the weight is 0.5. The other node has
        // smooth 0 and adds no fade.
        EXPECT_NEAR (foldNodeWeight (0.15f, 0.0f, 1.0f, 0.75f, 0.0f, 0.5f), 0.5f, 1.0e-6f);
        // The mirrored case with smooth 1.0 gives the same 0.5 as 0.75 did, so a smooth of 0.75
        // already counts as full.
        EXPECT_NEAR (foldNodeWeight (0.85f, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f), 0.5f, 1.0e-6f);
        // A window that does not reach a node has no fade there.
        EXPECT_EQ (foldNodeWeight (0.05f, 0.2f, 1.0f, 0.75f, 0.75f, 0.5f), 1.0f);
        // The fade never passes half the segment.
        EXPECT_EQ (foldNodeWeight (0.5f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f), 1.0f);
    }

    TEST (SegmentShapeTest, RunWindowMovesTheFadesAndNests)
    {
        // Position 0.05 lies inside the 30 % fade, which gives a reference weight below 1 for the
        // cases with a run window.
        const float inner = foldNodeWeight (0.05f, 0.0f, 1.0f, 0.75f, 0.75f, 0.5f);
        EXPECT_LT (inner, 1.0f);
        {
            FoldRunWindow run;
            run.active = true;
            run.start = -1.0f; // the run's outer nodes lie far outside this segment
            run.end = 2.0f;
            run.smoothStart = 0.75f;
            run.smoothEnd = 0.75f;
            run.mix = 1.0f;
            // The scope must be a named variable. A temporary would be destroyed at the end of the
            // statement, and the window would be gone before the next call.
            FoldRunWindowScope scope (run);
            EXPECT_EQ (foldNodeWeight (0.05f, 0.0f, 1.0f, 0.75f, 0.75f, 0.5f), 1.0f);
            {
                FoldRunWindow halfRun = run;
                halfRun.mix = 0.5f;
                FoldRunWindowScope nested (halfRun);
                // mix blends the segment's own weight with the run's weight, which is 1 here, so a
                // mix of 0.5 lands halfway between inner and 1.
                EXPECT_NEAR (foldNodeWeight (0.05f, 0.0f, 1.0f, 0.75f, 0.75f, 0.5f), inner + (1.0f - inner) * 0.5f,
                             1.0e-6f);
            }
            // Leaving the nested scope restores the enclosing run, not the inactive default.
            EXPECT_EQ (FoldRunWindow::current().mix, 1.0f);
        }
        EXPECT_FALSE (FoldRunWindow::current().active);
    }

    TEST (SegmentShapeTest, FoldOnTheStraightLineNearNodes)
    {
        const float folded = 0.9f;
        EXPECT_EQ (foldStraightTaper (folded, 0.1f, 0.0f, 0.0f, 0.5f), folded);
        EXPECT_EQ (foldStraightTaper (folded, 0.5f, 0.75f, 0.75f, 0.5f), folded);
        EXPECT_NEAR (foldStraightTaper (folded, 0.0f, 0.75f, 0.0f, 0.5f), 0.0f, 1.0e-6f);
        // Near a node the folded value is blended towards the straight line, whose value equals
        // the position. At 0.1 the weight is one half: 0.1 + 0.5 * (0.9 - 0.1) = 0.5.
        EXPECT_NEAR (foldStraightTaper (folded, 0.1f, 0.75f, 0.0f, 0.5f), 0.5f, 1.0e-6f);
    }

} // namespace
} // namespace shaper::model
