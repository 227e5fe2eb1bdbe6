#include "chain/CurveTable.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace shaper
{
namespace
{
    using Curve = std::function<float (float)>;

    std::unique_ptr<CurveTable> sampled (const Curve& curve)
    {
        auto table = std::make_unique<CurveTable>();
        CurveTable::makeBlank (*table);
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            table->point (i) = curve (CurveTable::pointInput (i));
        table->setFlagWord (CurveTable::flagFineValid);
        table->identity = false;
        return table;
    }

    int analyse (CurveTable& table, const Curve& curve, int inner = 0, int outer = 0)
    {
        return CurveTable::findEdges (table, CurveTable::EdgeEvaluator::of (curve), inner, outer);
    }

    float coarseX (int i)
    {
        return float (i - CurveTable::coarseCentrePoint) / CurveTable::coarsePointsPerUnit;
    }

    const Curve stepAtPointThree = [] (float x) { return x < 0.3f ? -0.5f : 0.5f; };

    TEST (CurveTableEdges, SmoothCurvesGetNoRecords)
    {
        const Curve curves[] = { [] (float x) { return x; }, [] (float x) { return std::tanh (3.0f * x); },
                                 [] (float x) { return std::sin (9.0f * x) * 0.8f; } };
        for (const auto& curve : curves)
        {
            auto table = sampled (curve);
            EXPECT_EQ (analyse (*table, curve), 0);
            EXPECT_EQ (table->flagWord(), 1u);
        }
    }

    TEST (CurveTableEdges, StepGetsOneRecordJustAboveIt)
    {
        auto table = sampled (stepAtPointThree);
        if (CurveTable::edgesSwitchedOff())
            GTEST_SKIP() << "edge analysis switched off in this process";

        EXPECT_EQ (analyse (*table, stepAtPointThree), 1);
        ASSERT_EQ (table->coarseEdgeCount, 1);
        EXPECT_EQ (table->fineEdgeCount, 0);
        EXPECT_GE (table->flagWord(), 2u);
        EXPECT_EQ (table->fineValid, 1);

        const auto& edge = table->coarseEdges[0];
        EXPECT_EQ (edge.last, edge.first + 1);
        EXPECT_GE (edge.x, 0.3f);
        EXPECT_LE (edge.x, std::nextafter (0.3f, 1.0f));

        // Both plateaus are read exactly right up to the step, in both modes.
        for (int mode : { int (CurveTable::linear), int (CurveTable::cubic) })
        {
            for (float x = 0.25f; x < 0.35f; x += 1.0f / 4096.0f)
                EXPECT_EQ (CurveTable::lookupEdgeAware (*table, x, mode), stepAtPointThree (x))
                    << x << " mode " << mode;
            const float below = std::nextafter (edge.x, 0.0f);
            EXPECT_EQ (CurveTable::lookupEdgeAware (*table, below, mode), -0.5f);
            EXPECT_EQ (CurveTable::lookupEdgeAware (*table, edge.x, mode), 0.5f);
        }
    }

    TEST (CurveTableEdges, StepOnAGridPointTakesTheThirdValue)
    {
        const float at = coarseX (1300);
        const Curve curve = [at] (float x) { return x < at ? -0.5f : (x == at ? 0.1f : 0.5f); };
        auto table = sampled (curve);
        if (CurveTable::edgesSwitchedOff())
            GTEST_SKIP();

        analyse (*table, curve);
        ASSERT_EQ (table->coarseEdgeCount, 1);
        const auto& edge = table->coarseEdges[0];
        EXPECT_EQ (edge.last, edge.first + 2);
        EXPECT_EQ (CurveTable::lookupEdgeAware (*table, edge.x, CurveTable::linear), 0.1f);
    }

    TEST (CurveTableEdges, JumpAtZeroIsRecordedInBothSections)
    {
        const Curve curve = [] (float x) { return x < 0.0f ? -0.4f : 0.4f; };
        auto table = sampled (curve);
        if (CurveTable::edgesSwitchedOff())
            GTEST_SKIP();

        analyse (*table, curve);
        EXPECT_EQ (table->coarseEdgeCount, 1);
        EXPECT_EQ (table->fineEdgeCount, 1);

        // A soft edge's centre ramp keeps its zone free of records.
        analyse (*table, curve, 4, 0);
        EXPECT_EQ (table->coarseEdgeCount, 0);
        EXPECT_EQ (table->fineEdgeCount, 0);
    }

    TEST (CurveTableEdges, EachSectionPassAsksTheCurveForAnInputOnce)
    {
        // Locating a jump meets the same inputs again (the bracket's ends, the floats beside a
        // grid point, the points around zero); each pass keeps what it has had.
        const float gridPoint = coarseX (1300);
        const struct
        {
            const char* name;
            Curve curve;
        } cases[] = {
            { "step", stepAtPointThree },
            { "step on a grid point",
              [gridPoint] (float x) { return x < gridPoint ? -0.5f : (x == gridPoint ? 0.1f : 0.5f); } },
            { "step just above a grid point", [gridPoint] (float x) { return x <= gridPoint ? -0.5f : 0.5f; } },
            { "jump at zero", [] (float x) { return x < 0.0f ? -0.4f : 0.4f; } },
            { "jump above zero", [] (float x) { return x <= 0.0f ? -0.4f : 0.4f; } },
            { "nine stairs", [] (float x) { return std::round (x * 4.0f) / 4.0f; } },
        };
        if (CurveTable::edgesSwitchedOff())
            GTEST_SKIP();

        for (const auto& c : cases)
        {
            std::vector<float> asked;
            const Curve counting = [&] (float x)
            {
                asked.push_back (x);
                return c.curve (x);
            };
            const auto askedTwice = [&asked]
            {
                // One value at a time: a pass that asked nothing leaves an empty vector, whose
                // data pointer may be null, which memcpy must not be given even for no bytes.
                std::vector<std::uint32_t> bits;
                bits.reserve (asked.size());
                for (const float x : asked)
                {
                    std::uint32_t b;
                    std::memcpy (&b, &x, sizeof b);
                    bits.push_back (b);
                }
                std::sort (bits.begin(), bits.end());
                return std::adjacent_find (bits.begin(), bits.end()) != bits.end();
            };
            auto table = sampled (c.curve);
            const auto evaluator = CurveTable::EdgeEvaluator::of (counting);

            EXPECT_GE (CurveTable::findCoarseEdges (*table, evaluator, 1, 0, 0), 1) << c.name;
            EXPECT_FALSE (asked.empty()) << c.name;
            EXPECT_FALSE (askedTwice()) << c.name << ", coarse";
            asked.clear();
            CurveTable::findFineEdges (*table, evaluator, 1, 0);
            EXPECT_FALSE (askedTwice()) << c.name << ", fine";
        }
    }

    TEST (CurveTableEdges, CloseJumpsAndJumpsAtTheEndsAreDropped)
    {
        struct Case
        {
            float first, second; // step positions (second ignored when above 1)
            int records;
        };
        const Case cases[] = {
            { coarseX (600) + 0.0004f, coarseX (602) + 0.0004f, 0 }, // two points apart: both go
            { coarseX (600) + 0.0004f, coarseX (610) + 0.0004f, 2 }, // well apart: both kept
            { coarseX (2) + 0.0004f, 2.0f, 0 },                      // first = 2
            { coarseX (3) + 0.0004f, 2.0f, 1 },                      // first = 3
            { coarseX (2046) + 0.0004f, 2.0f, 0 },                   // last = 2047
            { coarseX (2044) + 0.0004f, 2.0f, 1 },                   // last = 2045
        };
        if (CurveTable::edgesSwitchedOff())
            GTEST_SKIP();

        for (const auto& c : cases)
        {
            const Curve curve = [c] (float x) { return (x < c.first ? -0.3f : 0.0f) + (x < c.second ? 0.0f : 0.3f); };
            auto table = sampled (curve);
            analyse (*table, curve);
            EXPECT_EQ (table->coarseEdgeCount, c.records) << c.first << " / " << c.second;
        }
    }

    TEST (CurveTableEdges, EndMarginKeepsTheSoftEdgeRampsFree)
    {
        const Curve curve = [] (float x) { return x < 0.95f ? x * 0.5f : 0.9f; };
        auto table = sampled (curve);
        if (CurveTable::edgesSwitchedOff())
            GTEST_SKIP();

        analyse (*table, curve);
        EXPECT_EQ (table->coarseEdgeCount, 1);
        analyse (*table, curve, 0, 100); // the end ramp covers |x| > 0.9
        EXPECT_EQ (table->coarseEdgeCount, 0);
        EXPECT_EQ (table->flagWord(), 1u);
    }

    TEST (CurveTableEdges, FortyJumpsKeepTheSixteenStrongest)
    {
        // Jumps at cells 100, 140, ... with growing heights: the last sixteen are the strongest.
        const Curve curve = [] (float x)
        {
            float y = -0.9f;
            for (int k = 0; k < 40; ++k)
                if (x >= coarseX (100 + 40 * k) + 0.0003f)
                    y += 0.01f + 0.0005f * float (k);
            return y;
        };
        auto table = sampled (curve);
        if (CurveTable::edgesSwitchedOff())
            GTEST_SKIP();

        analyse (*table, curve);
        ASSERT_EQ (table->coarseEdgeCount, 16);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (table->coarseEdges[k].first, 100 + 40 * (24 + k));
    }

    TEST (CurveTableEdges, IdentityTablesAreNotAnalysed)
    {
        auto table = sampled (stepAtPointThree);
        table->identity = true;
        EXPECT_EQ (analyse (*table, stepAtPointThree), 0);
        EXPECT_EQ (table->flagWord(), 1u);
    }

    TEST (CurveTableEdges, AnalysisAllocatesNothing)
    {
        auto table = sampled (stepAtPointThree);
        const auto step = [] (float x) { return x < 0.3f ? -0.5f : 0.5f; };
        const auto evaluator = CurveTable::EdgeEvaluator::of (step);
        shaper::test::ScopedAllocationGuard guard;
        CurveTable::findEdges (*table, evaluator, 0, 0);
        EXPECT_EQ (guard.count(), 0u);
    }

    // The candidate search scores the cells in blocks; every range it is asked about must give
    // what the score of each of its cells gives, wherever a jump falls against the blocks and the
    // section's ends.
    TEST (CurveTableEdges, CandidateSearchAgreesWithEveryCellsScore)
    {
        constexpr float candidateScore = 1e-4f; // the analysis's threshold for a candidate
        constexpr int last = CurveTable::coarseLastPoint;
        for (int jumpCell : { 1, 2, 3, 63, 64, 65, 66, 67, 130, 1000, last - 4, last - 3, last - 2 })
        {
            SCOPED_TRACE (jumpCell);
            float y[CurveTable::coarsePointCount];
            for (int i = 0; i <= last; ++i)
                y[i] = 0.5f * coarseX (i) + (i > jumpCell ? 0.01f : 0.0f);

            // passesUpTo[k]: some cell 1..k scores above the threshold.
            std::vector<bool> passesUpTo ((size_t) last, false);
            bool any = false;
            for (int c = 1; c <= last - 2; ++c)
            {
                const bool passes = CurveTable::jumpScore (y, last, c) > candidateScore;
                any = any || passes;
                passesUpTo[(size_t) c] = any;
                ASSERT_EQ (CurveTable::hasJumpCandidate (y, last, c, c), passes) << "cell " << c;
            }
            ASSERT_TRUE (any);
            for (int c = 1; c <= last - 2; ++c)
                ASSERT_EQ (CurveTable::hasJumpCandidate (y, last, 1, c), passesUpTo[(size_t) c]) << "cells 1.." << c;
            EXPECT_FALSE (CurveTable::hasJumpCandidate (y, last, jumpCell + 4, last));
        }
    }

    // The record a cell is read across, found the plain way: the first record whose `first` is at
    // least cell - 2, then it or the next one, if usable and covering the cell.
    const CurveTable::Edge* coveringByLowerBound (const CurveTable::Edge* edges, int count, int cell, int lastPoint)
    {
        const auto* end = edges + count;
        const auto* found =
            std::lower_bound (edges, end, cell - 2, [] (const CurveTable::Edge& e, int key) { return e.first < key; });
        for (int tested = 0; tested < 2 && found != end; ++tested, ++found)
            if (found->first >= 0 && found->last > found->first && found->last <= lastPoint &&
                found->first - 1 <= cell && cell <= found->last)
                return found;
        return nullptr;
    }

    // The records' search against the plain one for every cell of both sections and just beyond
    // them, over record sets of every count up to each section's limit (and a count past it):
    // records one, two and three points apart, repeated and adjacent ones, records at both ends of
    // a section, and unusable ones (a negative first point, an end before the start, an end past
    // the section).
    TEST (CurveTableEdges, TheRecordSearchFindsWhatTheSortedSearchFinds)
    {
        auto table = std::make_unique<CurveTable>();
        struct Layout
        {
            int start, spacing, width;
        };
        const Layout layouts[]{ { 0, 1, 1 }, { 0, 2, 2 }, { 1, 3, 2 }, { 5, 7, 1 }, { 300, 40, 2 }, { -1, 2, 1 } };
        for (const bool fine : { false, true })
        {
            const int lastPoint = fine ? CurveTable::fineLastPoint : CurveTable::coarseLastPoint;
            const int maxRecords = fine ? CurveTable::maxFineEdges : CurveTable::maxCoarseEdges;
            for (const auto& layout : layouts)
                for (int count = 0; count <= maxRecords + 1; ++count)
                    for (const bool awkward : { false, true })
                    {
                        SCOPED_TRACE (testing::Message()
                                      << (fine ? "fine" : "coarse") << ", start " << layout.start << ", spacing "
                                      << layout.spacing << ", count " << count << (awkward ? ", awkward records" : ""));
                        CurveTable::makeBlankIdentity (*table);
                        table->identity = false;
                        auto* edges = fine ? table->fineEdges : table->coarseEdges;
                        const int stored = std::min (count, maxRecords);
                        for (int i = 0; i < stored; ++i)
                        {
                            auto& e = edges[i];
                            e = {};
                            e.first = layout.start + i * layout.spacing;
                            e.last = e.first + layout.width;
                            if (awkward && i % 3 == 1)
                                e.last = e.first; // ends where it starts: unusable
                            if (awkward && i % 4 == 2 && i > 0)
                                e.first = edges[i - 1].first; // repeats the one before
                            if (awkward && i == stored - 1)
                            {
                                e.last = lastPoint + (i % 2); // at the section's end, or past it
                                e.first = std::max (e.first, e.last - 2);
                            }
                        }
                        if (fine)
                            table->fineEdgeCount = (std::uint8_t) count;
                        else
                            table->coarseEdgeCount = (std::uint16_t) count;
                        for (int cell = -3; cell <= lastPoint + 3; ++cell)
                            ASSERT_EQ (table->recordCovering (fine, cell),
                                       coveringByLowerBound (edges, stored, cell, lastPoint))
                                << "cell " << cell;
                    }
        }
    }

    // The switch is read once at start-up, so it is tested in a child run of this executable.
    TEST (CurveTableEdges, SwitchPresentInTheEnvironmentTurnsTheAnalysisOff)
    {
        if (std::getenv ("ZEMRA_EDGES_OFF") != nullptr)
        {
            EXPECT_TRUE (CurveTable::edgesSwitchedOff());
            auto table = sampled (stepAtPointThree);
            EXPECT_EQ (analyse (*table, stepAtPointThree), 0);
            EXPECT_EQ (table->flagWord(), 1u);
            return;
        }

        EXPECT_FALSE (CurveTable::edgesSwitchedOff());
        char self[4096]{};
        ASSERT_GT (readlink ("/proc/self/exe", self, sizeof (self) - 1), 0);
        const std::string command = "ZEMRA_EDGES_OFF= '" + std::string (self) +
                                    "' --gtest_filter=CurveTableEdges.SwitchPresentInTheEnvironmentTurnsTheAnalysisOff "
                                    ">/dev/null 2>&1";
        EXPECT_EQ (std::system (command.c_str()), 0);
    }

} // namespace
} // namespace shaper
