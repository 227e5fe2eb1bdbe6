/*
 * Pins down how a kernel variant is picked from a block's conditions and how the mask of pre EQ
 * stages limits what may be skipped. Tables of inputs go straight into static functions, so no
 * engine has to be built and the tests share no state. The first two tests check the choice
 * itself, the last one the mask and its range.
 */
#include "engine/KernelSelection.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    TEST (KernelSelection, VariantChoiceInOrder)
    {
        struct Case
        {
            const char* what;
            bool transition, general;
            int split;
            bool metering;
            int probe;
            std::uint32_t mask;
            KernelVariant expected;
        };
        using V = KernelVariant;
        // Rows run from the strongest condition to the weakest, and the upper rows leave weaker
        // conditions set too, so a changed order in choose shows up. The first row sets
        // transition, general, split, metering and a probe together and must still give
        // bandTransition.
        const Case cases[] = {
            { "transition wins over all", true, true, 2, true, 3, 0x100, V::bandTransition },
            { "general", false, true, 2, true, 3, 0x100, V::general },
            { "split with pre EQ", false, false, 2, true, 3, 0x001, V::splitPreEq },
            { "split", false, false, 2, true, -1, 0, V::split },
            { "metered probe", false, false, -1, true, 8, 0x100, V::meteredProbe },
            { "metered", false, false, -1, true, -1, 0x100, V::metered },
            { "c2r2 pre EQ", false, false, -1, false, -1, 0x100, V::preEq },
            { "plain", false, false, -1, false, -1, 0, V::plain },
            { "bits above the stages are ignored", false, false, -1, false, -1, 0xFFFFF000u, V::plain },
        };
        for (const auto& c : cases)
            EXPECT_EQ (KernelSelection::choose (c.transition, c.general, c.split, c.metering, c.probe, c.mask),
                       c.expected)
                << c.what;
    }

    TEST (KernelSelection, GeneralKernelRule)
    {
        struct Case
        {
            bool simple, transition;
            int probe, probeRow, split;
            bool expected;
        };
        // A probe alone does not force the general kernel: probe 8 in row 1 stays off it, but
        // adding split 2 needs it, and so do the probes in rows 0 and 2.
        const Case cases[] = {
            { true, false, -1, -1, -1, false }, { false, false, -1, -1, -1, true }, { true, true, -1, -1, -1, true },
            { true, false, 8, 1, -1, false },   { true, false, 8, 1, 2, true },     { true, false, 0, 0, -1, true },
            { true, false, 3, 2, -1, true },
        };
        for (const auto& c : cases)
            EXPECT_EQ (KernelSelection::needsGeneralKernel (c.simple, c.transition, c.probe, c.probeRow, c.split),
                       c.expected)
                << c.probe << " " << c.split;
    }

    TEST (KernelSelection, PreEqStagesAreNeverSkipped)
    {
        std::array<bool, 12> skip;
        skip.fill (true);
        // Bit 16 names no stage among the twelve and must not touch the array.
        KernelSelection::keepPreEqStagesVisited (skip, 0x100u | 0x001u | 0x10000u);
        for (int stage = 0; stage < 12; ++stage)
            EXPECT_EQ (skip[(size_t) stage], stage != 8 && stage != 0) << stage;

        EXPECT_TRUE (KernelSelection::runsPreEq (0x100u, 8));
        EXPECT_FALSE (KernelSelection::runsPreEq (0x100u, 7));
        // Every mask bit is set, so only a range check can give false. Shifting a 32-bit value by
        // -1 or 40 is undefined, so the check has to come before the shift.
        for (const int bad : { -1, 12, 31, 40 })
            EXPECT_FALSE (KernelSelection::runsPreEq (0xFFFFFFFFu, bad));
    }
} // namespace
} // namespace shaper
