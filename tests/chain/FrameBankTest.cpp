/*
 * Checks the starting state of two allocations: a new frame bank, whose frames hold real identity
 * points, and a fresh set of stage tables, which are flagged as identities but hold only zeros.
 * Code that reads points directly must therefore not infer their values from the identity flag.
 */
#include "chain/FrameBank.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    TEST (FrameBank, ANewBankPlaysSixteenIdentityFramesAndHasNoGhost)
    {
        const auto bank = FrameBank::create();
        ASSERT_NE (bank, nullptr);
        for (const auto& frame : bank->frames)
        {
            EXPECT_TRUE (frame.identity);
            EXPECT_EQ (frame.flagWord(), CurveTable::flagFineValid);
            // A stride of 41 samples both sections cheaply: index 2009 is the last coarse one and
            // 2050 the first fine one.
            for (int i = 0; i < CurveTable::totalPointCount; i += 41)
                EXPECT_EQ (frame.point (i), CurveTable::pointInput (i)) << "point " << i;
            // Exact equality is stricter than the few epsilons allowed for interpolating between
            // points.
            EXPECT_EQ (CurveTable::read (frame, 0.3f, CurveTable::cubic), 0.3f);
        }

        EXPECT_TRUE (bank->ghostTable.identity);
        EXPECT_EQ (bank->ghostTable.fineValid, 0);
        EXPECT_EQ (bank->ghostTable.coarse[0], 0.0f);
        EXPECT_EQ (bank->ghostTable.fine[CurveTable::fineLastPoint], 0.0f);
        EXPECT_EQ (bank->hasGhost, 0);
        EXPECT_EQ (bank->ghostX, 0.0f);
        EXPECT_EQ (bank->ghostY, 0.0f);
        // The one field here that does not start at zero, so clearing the memory alone would not
        // give a valid new bank.
        EXPECT_EQ (bank->ghostCell, -1);
        EXPECT_EQ (bank->savedCount, 0);
        EXPECT_EQ (bank->slotCount, 0);
        EXPECT_EQ (bank->anySaved, 0);
        EXPECT_EQ (bank->savedMask, 0);
        EXPECT_EQ (bank->sequence, 0);
    }

    TEST (FrameBank, AFreshMorphCellSetIsTwentyFourIdentityFlaggedZeroTables)
    {
        StageCurveTables holder;
        auto& filled = makeStageCurveTables (holder);
        // The returned reference is the caller's own holder, now filled, not a second set.
        EXPECT_EQ (&filled, &holder);
        ASSERT_NE (holder, nullptr);
        for (int t = 0; t < stageCurveTableCount; ++t)
        {
            const auto& table = holder[t];
            EXPECT_TRUE (table.identity) << "table " << t;
            EXPECT_EQ (table.flagWord(), CurveTable::flagNothingValid);
            // Counting first gives one failure per table instead of one per point.
            int nonZero = 0;
            for (float value : table.coarse)
                nonZero += value != 0.0f ? 1 : 0;
            for (float value : table.fine)
                nonZero += value != 0.0f ? 1 : 0;
            EXPECT_EQ (nonZero, 0) << "table " << t;
        }
    }
} // namespace
} // namespace shaper
