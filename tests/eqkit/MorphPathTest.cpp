/*
 * Checks the waypoints that morphPathFor gives between two filter kinds. A lookup depends on the
 * own and blend kinds, the sign of the gain and one of three Q classes, so a pair has six columns.
 * One test compares chosen cells as text through innerPoints, another walks pairs that are
 * straight in each column, and the last sweeps the kinds up to allpassKind for value ranges and
 * the number of bent cells.
 */
#include "eqkit/MorphPath.h"
#include "eqkit/SectionDesign.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace eqkit
{
namespace
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // The inner points as "kind/mode" words, "" for the straight path.
    std::string innerPoints (const MorphPath& path)
    {
        // path.count includes both end points, so count - 2 entries of inner are in use. A
        // straight path has count 2, skips the loop and gives the empty string.
        std::string text;
        for (int i = 0; i < path.count - 2; ++i)
        {
            if (!text.empty())
                text += ' ';
            text +=
                std::to_string (path.inner[(size_t) i].kind) + "/" + std::to_string (path.inner[(size_t) i].damping);
        }
        return text;
    }

    struct PathCase
    {
        std::int32_t own;
        std::int32_t blend;
        double gainDb;
        double q;
        bool fixedPath;
        const char* inner;
    };

    TEST (MorphPath, LooksUpTheTableBySignAndQClass)
    {
        // At +6 dB the bell to low shelf pair changes with each Q class: 1/1 up to 1.5, 0/0 up to
        // 3, then 0/0 1/1. At -6 dB and Q 1 it is straight, so the sign picks the column too.
        const PathCase cases[] = {
            { lowPassKind, highPassKind, 6.0, 2.0, false, "7/0 4/0 8/0" },
            { lowPassKind, highPassKind, -6.0, 2.0, false, "7/0 4/0 8/0" },
            { lowPassKind, highPassKind, 0.0, 1.0, false, "4/0" },
            { bellKind, lowShelfKind, -6.0, 1.0, false, "" },
            { bellKind, lowShelfKind, 6.0, 1.0, false, "1/1" },
            // Q exactly 1.5 and 3 belong to the lower class.
            { bellKind, lowShelfKind, 6.0, 1.5, false, "1/1" },
            { bellKind, lowShelfKind, 6.0, 1.5000001, false, "0/0" },
            { bellKind, lowShelfKind, 6.0, 3.0, false, "0/0" },
            { bellKind, lowShelfKind, 6.0, 3.0000001, false, "0/0 1/1" },
            // NaN Q is class 0, NaN gain the non-negative side.
            { bellKind, lowShelfKind, 6.0, nan, false, "1/1" },
            { bellKind, lowShelfKind, nan, 1.0, false, "1/1" },
            { bellKind, lowPassKind, -1.0, 2.0, false, "0/1 7/2" },
            { highPassKind, notchKind, -1.0, 8.0, false, "8/1 6/1 6/0" },
            { bandPassKind, allpassKind, 0.0, 0.1, false, "4/1 1/1" },
            { allpassKind, lowShelfKind, -0.5, 0.7, false, "" },
            { allpassKind, lowShelfKind, 0.0, 0.7, false, "0/1 1/1" },
            // The fixed-path switch, equal types and types above 7 go straight.
            { lowPassKind, highPassKind, 6.0, 2.0, true, "" },
            { lowPassKind, lowPassKind, 6.0, 2.0, false, "" },
            { tiltShelfKind, bellKind, 6.0, 2.0, false, "" },
            { bellKind, vowelBellKind, 6.0, 2.0, false, "" },
            { -1, bellKind, 6.0, 2.0, false, "" },
        };
        for (const auto& c : cases)
        {
            const auto path = morphPathFor (c.own, c.blend, c.gainDb, c.q, c.fixedPath);
            EXPECT_EQ (innerPoints (path), c.inner)
                << c.own << " -> " << c.blend << " gain " << c.gainDb << " Q " << c.q;
            // A point takes three characters and a space parts neighbours, so n points give 4n - 1
            // characters. "7/0 4/0 8/0" has 11: (11 + 1) / 4 = 3, count 5. The empty text gives 1
            // / 4 = 0 and count 2. This needs single-digit kinds and damping.
            EXPECT_EQ (path.count, 2 + (int) (std::string (c.inner).size() + 1) / 4);
        }
    }

    TEST (MorphPath, UnlistedPairsAreStraightInEveryColumn)
    {
        const std::pair<std::int32_t, std::int32_t> pairs[] = {
            { bellKind, notchKind },        { bellKind, bandPassKind },  { lowPassKind, bandPassKind },
            { highPassKind, bandPassKind }, { notchKind, bellKind },     { notchKind, bandPassKind },
            { notchKind, allpassKind },     { bandPassKind, bellKind },  { bandPassKind, lowPassKind },
            { bandPassKind, highPassKind }, { bandPassKind, notchKind }, { allpassKind, notchKind },
        };
        // Two signs times one Q value from each class reach all six columns of a pair.
        for (const auto& [own, blend] : pairs)
            for (const double gain : { 6.0, -6.0 })
                for (const double q : { 1.0, 2.0, 5.0 })
                    EXPECT_EQ (morphPathFor (own, blend, gain, q).count, 2) << own << " -> " << blend;
    }

    TEST (MorphPath, EveryCellHoldsValidWaypoints)
    {
        // Counts the cells with at least one inner point. Equal kinds are swept too but are
        // straight and add nothing, so the total is 264 - 24 = 240.
        int bent = 0;
        for (int own = 0; own <= allpassKind; ++own)
            for (int blend = 0; blend <= allpassKind; ++blend)
                for (const double gain : { 1.0, -1.0 })
                    for (const double q : { 1.0, 2.0, 5.0 })
                    {
                        const auto path = morphPathFor (own, blend, gain, q);
                        // The limits are ASSERTs because the loop below indexes inner by count: a
                        // bad count ends the test before the read.
                        ASSERT_GE (path.count, 2);
                        ASSERT_LE (path.count, 5);
                        bent += path.count > 2 ? 1 : 0;
                        for (int i = 0; i < path.count - 2; ++i)
                        {
                            EXPECT_LE (path.inner[(size_t) i].kind, 8);
                            EXPECT_LE (path.inner[(size_t) i].damping, 2);
                        }
                    }
        // 44 listed pairs, 6 columns, 24 of them straight.
        EXPECT_EQ (bent, 44 * 6 - 24);
    }
} // namespace
} // namespace eqkit
