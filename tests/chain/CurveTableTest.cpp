/*
 * Pins down how a CurveTable turns an input into an output: which section it reads, which kernel
 * it applies, and what happens at the ends, near zero, for NaN and at a recorded jump. Most tests
 * sample a plain function into a table with tableOf, or take the shared identity table, then
 * compare lookups with that function, with stored points or with one another. The jump tests start
 * from makeStepTable, which adds an edge record, its mask bits and an edge count. Blanking has to
 * come before filling, because it would wipe the points and flags again.
 */
#include "chain/CurveTable.h"
#include "chain/CurveTableKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace shaper
{
namespace
{
    // One coarse cell is 128 fine cells wide. Both steps are powers of two, so multiplying a small
    // integer by them is exact in float and the tests can compare grid inputs with plain equality.
    constexpr float fineStep = 1.0f / 131072.0f; // 2^-17
    constexpr float coarseStep = 1.0f / 1024.0f;

    // Point 0 lies at -1, point 1024 at 0 and point 2048 at 1, so point 1500 is 476 / 1024 =
    // 0.46484375.
    float coarseX (int i)
    {
        return float (i) * coarseStep - 1.0f;
    }
    // The centre index 1026 maps to 0 and index 2050 to 1024 / 131072 = 0.0078125, the same input
    // as coarse point 1032. Indices 0, 1, 2051 and 2052 lie just beyond that range, as neighbours
    // for the wider kernels.
    float fineX (int j)
    {
        return float (j - CurveTable::fineCentrePoint) * fineStep;
    }

    // Samples the curve at both grids, so the two sections agree where they overlap. The caller
    // owns the table and may then overwrite single points, flags or edge records to set up a
    // special case.
    std::unique_ptr<CurveTable> tableOf (const std::function<float (float)>& curve)
    {
        auto table = std::make_unique<CurveTable>();
        CurveTable::makeBlank (*table);
        for (int i = 0; i < CurveTable::coarsePointCount; ++i)
            table->coarse[i] = curve (coarseX (i));
        for (int j = 0; j < CurveTable::finePointCount; ++j)
            table->fine[j] = curve (fineX (j));
        // This word also carries the two edge counts, so writing the bare flag leaves the table
        // with no edge records in use.
        table->setFlagWord (CurveTable::flagFineValid);
        // The points are no longer equal to their inputs, so the table must not be taken for an
        // identity.
        table->identity = false;
        return table;
    }

    // Comparing bits separates -0 from +0 and lets a NaN equal itself, neither of which a float
    // comparison does. The copy through memcpy avoids the undefined behaviour of a pointer cast.
    std::uint32_t bitsOf (float v)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        return bits;
    }

    TEST (CurveTable, IdentityTableReturnsEveryPointExactly)
    {
        const auto& identity = CurveTable::identityTable();
        EXPECT_TRUE (identity.identity);
        EXPECT_EQ (identity.flagWord(), 1u);

        // Mode 2 is left out because the Lanczos weights sum to 1 only within rounding; that
        // kernel gets a small tolerance further down.
        for (const int mode : { 0, 1, 3 })
        {
            SCOPED_TRACE (mode);
            for (int i = 0; i < CurveTable::coarsePointCount; ++i)
                ASSERT_EQ (CurveTable::lookup (identity, coarseX (i), mode), coarseX (i)) << "coarse point " << i;
            // Only the points within the fine range are checked here. The few stored beyond it
            // serve as neighbours, and an input there is read from the coarse section.
            for (int j = CurveTable::finePointAtFineStart; j <= CurveTable::finePointAtFineEnd; ++j)
                ASSERT_EQ (CurveTable::lookup (identity, fineX (j), mode), fineX (j)) << "fine point " << j;
        }

        for (int i = 0; i < CurveTable::coarsePointCount; ++i)
            ASSERT_NEAR (CurveTable::lookup (identity, coarseX (i), CurveTable::lanczos3), coarseX (i), 1e-6f);
        for (int j = CurveTable::finePointAtFineStart; j <= CurveTable::finePointAtFineEnd; ++j)
            ASSERT_NEAR (CurveTable::lookup (identity, fineX (j), CurveTable::lanczos3), fineX (j), 1e-9f);
    }

    // Every point's input is exact in single precision: i / 1024 - 1 on the coarse section and
    // (i - 3075) / 2^17 on the fine one, which the bakes read at every point.
    TEST (CurveTable, PointInputsAreTheExactGridInputs)
    {
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
        {
            // The expected input is formed in double, where it has no rounding error. Point 2048
            // gives 2048 / 1024 - 1 = 1, and point 2049, the first fine one, gives -1026 / 131072.
            const double exact =
                i < CurveTable::coarsePointCount ? double (i) / 1024.0 - 1.0 : double (i - 3075) / 131072.0;
            ASSERT_EQ (bitsOf (CurveTable::pointInput (i)), bitsOf (float (exact))) << i;
            // Widening the float back to double shows that nothing was rounded; the bit comparison
            // alone would also pass if both sides had rounded in the same way.
            ASSERT_EQ (double (CurveTable::pointInput (i)), exact) << i;
        }
    }

    // Construction fills thousands of tables with a copy of the identity table: the copy must be
    // byte for byte what blanking and filling a table gives, whatever the table held before.
    TEST (CurveTable, ABlankIdentityIsTheBlankedAndFilledTable)
    {
        auto filled = std::make_unique<CurveTable>();
        CurveTable::makeBlank (*filled);
        CurveTable::makeIdentity (*filled);
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            ASSERT_EQ (bitsOf (filled->point (i)), bitsOf (CurveTable::pointInput (i))) << i;

        // Start from a table that is dirty in its points, identity flag, edge mask and edge
        // records, so a copy that skips one of these parts fails the comparison.
        auto copied = tableOf ([] (float x) { return 0.5f * x; });
        copied->coarseEdgeMask[2] = 0x10u;
        copied->coarseEdges[0].x = 0.25f;
        CurveTable::makeBlankIdentity (*copied);
        // memcmp covers the whole object, including unused edge records and masks. A new field
        // must therefore end up with the same bytes on both paths, and so must any padding.
        EXPECT_EQ (std::memcmp (copied.get(), filled.get(), sizeof (CurveTable)), 0);
    }

    TEST (CurveTable, IdentityTableIsLinearBetweenPoints)
    {
        // The outermost coarse cells repeat their end point as a neighbour, so the cubic kernels bend
        // there; everywhere else every mode reproduces the straight line.
        const auto& identity = CurveTable::identityTable();
        // A fixed seed repeats the same engine output on each run, so a failing input can be
        // reproduced with the same library.
        std::mt19937 random (7);
        // Staying two coarse cells away from each end keeps the cubic stencils clear of the
        // repeated end points.
        std::uniform_real_distribution<float> wide (-1.0f + 2.0f * coarseStep, 1.0f - 2.0f * coarseStep);
        std::uniform_real_distribution<float> narrow (-CurveTable::fineRangeLimit, CurveTable::fineRangeLimit);

        for (int n = 0; n < 20000; ++n)
        {
            // Even rounds draw from nearly the whole range and odd rounds only from the fine one.
            // Without the split the fine section would get under one percent of the inputs, since
            // it covers 1/128 of the range.
            const float x = (n % 2 == 0) ? wide (random) : narrow (random);
            // Four epsilons relative to the input, but never less than those of one fine step.
            // Without that floor the tolerance would shrink to nothing near zero, while the points
            // being blended are still a fine step apart.
            const float ulps = 4.0f * std::numeric_limits<float>::epsilon() * std::max (std::abs (x), fineStep);
            for (const int mode : { 0, 1, 3 })
                ASSERT_NEAR (CurveTable::lookup (identity, x, mode), x, ulps) << "mode " << mode << " x " << x;

            // Lanczos phases are quantised to 1/128 of a cell, and the normalised kernel bends a line
            // by up to 2 % of a cell between points.
            const float cell = std::abs (x) < CurveTable::fineRangeLimit ? fineStep : coarseStep;
            ASSERT_NEAR (CurveTable::lookup (identity, x, CurveTable::lanczos3), x, 0.025f * cell) << x;
        }
    }

    // Inputs at or beyond an end read that end's point in each mode, infinities included. An
    // infinity has to be limited before it becomes an index, since converting it to an integer is
    // undefined.
    TEST (CurveTable, InputsOutsideTheRangeReadTheEndPoints)
    {
        // The curve ends at about -0.896 and 0.896, so reading the wrong end cannot pass.
        const auto table = tableOf ([] (float x) { return std::tanh (3.0f * x) * 0.9f; });

        struct Case
        {
            float x;
            int point;
        };
        const Case cases[] = { { 1.5f, 2048 },
                               { 1.0f, 2048 },
                               { -3.0f, 0 },
                               { -1.0f, 0 },
                               { std::numeric_limits<float>::infinity(), 2048 },
                               { -std::numeric_limits<float>::infinity(), 0 } };

        for (const auto& c : cases)
            for (int mode = 0; mode <= 3; ++mode)
            {
                EXPECT_FLOAT_EQ (CurveTable::lookup (*table, c.x, mode), table->coarse[c.point])
                    << c.x << " mode " << mode;
                EXPECT_FLOAT_EQ (CurveTable::lookupEdgeAware (*table, c.x, mode), table->coarse[c.point]) << c.x;
            }

        // x = 1 reads cell 2047 at fraction 1, which the linear kernel turns into the last point.
        EXPECT_EQ (CurveTable::lookup (*table, 1.0f, 0), CurveTable::interpolateCoarse (*table, 2047, 1.0f, 0));
    }

    // NaN compares false with everything, so a range check written as two comparisons lets it
    // through towards the index conversion. The modes run from -1 to 7 to include the unknown
    // ones.
    TEST (CurveTable, NaNIsReturnedUnchangedByEveryLookup)
    {
        const auto table = tableOf ([] (float x) { return 0.5f * x; });
        const float nan = std::numeric_limits<float>::quiet_NaN();

        for (int mode = -1; mode <= 7; ++mode)
        {
            EXPECT_TRUE (std::isnan (CurveTable::lookup (*table, nan, mode)));
            EXPECT_TRUE (std::isnan (CurveTable::lookupEdgeAware (*table, nan, mode)));
            EXPECT_TRUE (std::isnan (CurveTable::lookupCoarse (*table, nan, mode)));
            EXPECT_TRUE (std::isnan (CurveTable::read (*table, nan, mode)));
        }

        // Unclamped coarse reads of huge or infinite inputs stay in the first or last cell.
        EXPECT_FLOAT_EQ (CurveTable::lookupCoarse (*table, 1e30f, 0), table->coarse[2048]);
        // Without the clamp, the fraction within the cell must be limited as well as the cell
        // index, or the linear kernel would extrapolate far past the end point.
        EXPECT_FLOAT_EQ (CurveTable::lookupCoarse (*table, -std::numeric_limits<float>::infinity(), 0),
                         table->coarse[0]);
    }

    // The two cells touching zero use the linear kernel whatever the mode. The bend is strong
    // enough to show a difference: at one fine step the quadratic term is about 2.3e-4, some
    // thirty times the linear term of 7.6e-6.
    TEST (CurveTable, InputsNearestZeroAreLinearInEveryMode)
    {
        // A fine section that bends hard, so any cubic or Lanczos kernel would differ from linear.
        const auto table = tableOf ([] (float x) { return x + 4.0e6f * x * x * (x > 0.0f ? 1.0f : -1.0f); });

        for (const float fraction : { 0.1f, 0.3f, 0.5f, 0.9f })
            for (const float side : { -1.0f, 1.0f })
            {
                const float x = side * fraction * fineStep;
                // The cell must come from floor, not from a truncating cast. For x = -0.3 fine
                // steps, floor gives k = -1, so c = 1025 and t = 0.7; truncation would give cell 0
                // with a negative fraction.
                const int k = int (std::floor (x * 131072.0f));
                const int c = k + CurveTable::fineCentrePoint;
                const float t = x * 131072.0f - float (k);
                const float expected = table->fine[c] + (table->fine[c + 1] - table->fine[c]) * t;

                for (int mode = 0; mode <= 3; ++mode)
                {
                    EXPECT_FLOAT_EQ (CurveTable::lookup (*table, x, mode), expected) << x << " mode " << mode;
                    EXPECT_FLOAT_EQ (CurveTable::lookupEdgeAware (*table, x, mode), expected) << x;
                }
            }

        // One cell further out the modes part ways again.
        const float outside = 1.5f * fineStep;
        EXPECT_NE (CurveTable::lookup (*table, outside, 0), CurveTable::lookup (*table, outside, 1));
    }

    TEST (CurveTable, WithoutAValidFineSectionSmallInputsReadTheCoarseSection)
    {
        auto table = tableOf ([] (float x) { return std::sin (2.0f * x); });
        // The value 5 lies outside the range of the sine, so the result alone tells which section
        // was read.
        std::fill (std::begin (table->fine), std::end (table->fine), 5.0f);

        table->setFlagWord (CurveTable::flagFineValid);
        EXPECT_FLOAT_EQ (CurveTable::lookup (*table, 0.001f, 1), 5.0f);

        table->setFlagWord (CurveTable::flagNothingValid);
        // 0.001 is 1.024 coarse cells above zero, only 0.024 of a cell past point 1025. That keeps
        // the interpolation error within the tolerance in each mode.
        for (int mode = 0; mode <= 3; ++mode)
        {
            EXPECT_EQ (CurveTable::lookup (*table, 0.001f, mode), CurveTable::lookupCoarse (*table, 0.001f, mode));
            EXPECT_NEAR (CurveTable::lookup (*table, 0.001f, mode), std::sin (0.002f), 1e-5f);
        }
    }

    // A mode number outside 0 to 3 falls back to the linear kernel instead of failing. The inputs
    // reach 1.2 on both sides, so the fallback is checked beyond the ends too.
    TEST (CurveTable, UnknownModesReadAsLinear)
    {
        // A curved function is needed here: on a straight line the cubic kernels would match the
        // linear one and hide a wrong fallback.
        const auto table = tableOf ([] (float x) { return x * x * x - 0.3f * x; });
        std::mt19937 random (3);
        std::uniform_real_distribution<float> inputs (-1.2f, 1.2f);

        for (int n = 0; n < 2000; ++n)
        {
            const float x = inputs (random);
            const float linear = CurveTable::lookup (*table, x, 0);
            for (const int mode : { 7, 4, -1, 1000 })
            {
                ASSERT_EQ (CurveTable::lookup (*table, x, mode), linear) << mode;
                ASSERT_EQ (CurveTable::lookupEdgeAware (*table, x, mode), CurveTable::lookupEdgeAware (*table, x, 0));
            }
        }
    }

    TEST (CurveTable, ThePairReadGivesTheSamplesOfTwoLookups)
    {
        const auto table = tableOf ([] (float x) { return std::tanh (3.0f * x) - 0.1f * x * x; });
        // The fixed inputs sit where branches change: both zeros, the cells next to zero, both
        // limits of the fine range at 0.0078125, the ends, values beyond them and NaN. -3.0e9 does
        // not even fit a 32-bit integer.
        std::vector<float> inputs{ 0.0f,
                                   -0.0f,
                                   fineStep * 0.5f,
                                   -fineStep * 0.5f,
                                   0.007f,
                                   -0.0078125f,
                                   0.0078125f,
                                   1.0f,
                                   -1.0f,
                                   1.5f,
                                   -3.0e9f,
                                   0.999f,
                                   -0.51f,
                                   coarseStep,
                                   std::numeric_limits<float>::quiet_NaN(),
                                   1.0e-30f };
        std::mt19937 random (11);
        std::uniform_real_distribution<float> wide (-1.3f, 1.3f), narrow (-0.01f, 0.01f);
        for (int n = 0; n < 500; ++n)
        {
            inputs.push_back (wide (random));
            inputs.push_back (narrow (random));
        }

        for (const int mode : { 0, 1, 2, 3, 9 })
            for (size_t i = 0; i + 1 < inputs.size(); ++i)
            {
                // Pairing from opposite ends puts the fixed inputs next to random ones. Among the
                // random inputs a wide draw meets a narrow one, so the two halves of a pair often
                // need different sections.
                float a = inputs[i], b = inputs[inputs.size() - 1 - i];
                // Both expected values must be taken first, because the pair read replaces a and b
                // with its results.
                const float expectedA = CurveTable::lookup (*table, a, mode);
                const float expectedB = CurveTable::lookup (*table, b, mode);
                tableKernels::plainLookupPair (*table, a, b, mode);
                // Bits are compared because NaN is among the inputs and would fail an ordinary
                // equality, and because the sign of a zero has to match as well.
                ASSERT_EQ (bitsOf (a), bitsOf (expectedA)) << "mode " << mode << ", input " << inputs[i];
                ASSERT_EQ (bitsOf (b), bitsOf (expectedB))
                    << "mode " << mode << ", input " << inputs[inputs.size() - 1 - i];
            }
    }

    TEST (CurveTable, CubicKernelsOnAStepOfPoints)
    {
        // Points 0, 0, 1, 1 around cell 1500: Catmull-Rom gives 0.5t + 1.5t^2 - t^3 and the monotone
        // kernel 3t^2 - 2t^3.
        auto table = tableOf ([] (float) { return 0.0f; });
        // In cell 1500 the cubic kernels read points 1499 to 1502 only, so point 1503 may stay 0
        // without disturbing the step.
        table->coarse[1501] = 1.0f;
        table->coarse[1502] = 1.0f;

        struct Case
        {
            float t, catmullRom, monotone;
        };
        // For t = 0.25, Catmull-Rom gives 0.125 + 0.09375 - 0.015625 = 0.203125 and the monotone
        // kernel 0.1875 - 0.03125 = 0.15625.
        const Case cases[] = { { 0.25f, 0.203125f, 0.15625f }, { 0.5f, 0.5f, 0.5f }, { 0.75f, 0.796875f, 0.84375f } };

        for (const auto& c : cases)
        {
            // The fractions are quarters, so this input is exact and the lookup recovers cell 1500
            // and t without rounding.
            const float x = (1500.0f + c.t) * coarseStep - 1.0f;
            EXPECT_FLOAT_EQ (CurveTable::lookup (*table, x, CurveTable::cubic), c.catmullRom) << c.t;
            EXPECT_FLOAT_EQ (CurveTable::lookup (*table, x, CurveTable::monotone), c.monotone) << c.t;
            EXPECT_FLOAT_EQ (CurveTable::interpolateCoarse (*table, 1500, c.t, CurveTable::cubic), c.catmullRom);
        }

        // The monotone kernel never leaves the range of the two points of its cell.
        for (int n = 0; n <= 64; ++n)
        {
            const float value = CurveTable::interpolateCoarse (*table, 1500, float (n) / 64.0f, CurveTable::monotone);
            EXPECT_GE (value, 0.0f);
            EXPECT_LE (value, 1.0f);
        }
    }

    // Each row holds the six tap weights for one of 129 phases, from fraction 0 to fraction 1
    // inclusive. Tap k belongs to the point k - 2 steps from the start of the cell.
    TEST (CurveTable, LanczosWeightsAreNormalisedAndSymmetric)
    {
        const auto& weights = lanczos3Weights();
        // Both calls must return the same object: the weights are shared, not rebuilt for each
        // caller.
        EXPECT_EQ (&weights, &lanczos3Weights());

        for (int p = 0; p < lanczosPhaseCount; ++p)
        {
            double sum = 0.0;
            for (int k = 0; k < lanczosTapCount; ++k)
            {
                sum += weights[size_t (p)][size_t (k)];
                if (p > 0)
                {
                    // Reading a cell from its other end swaps the fraction and the tap order.
                    // Phase 32 with tap 2 and phase 96 with tap 3 are both a quarter of a cell
                    // from their point. Phase 0 is skipped here but gets compared when p is 128.
                    EXPECT_NEAR (weights[size_t (p)][size_t (k)], weights[size_t (128 - p)][size_t (5 - k)], 1e-6f);
                }
            }
            EXPECT_NEAR (sum, 1.0, 1e-6) << p;
        }

        EXPECT_NEAR (weights[0][2], 1.0f, 1e-6f);   // fraction 0 is the point itself
        EXPECT_NEAR (weights[128][3], 1.0f, 1e-6f); // fraction 1 is the next point
        EXPECT_EQ (weights[0][5], 0.0f);            // |d| = 3 lies outside the kernel
    }

    TEST (CurveTable, LanczosRepeatsTheEndPointsBeyondASection)
    {
        auto table = tableOf ([] (float x) { return x; });
        // In cell 0 the six taps cover indices -2 to 3, and the negative ones fall back to point
        // 0. Flattening points 0 to 3 therefore covers the whole stencil.
        for (int i = 0; i < 4; ++i)
            table->coarse[i] = 0.25f;

        // Taps beyond point 0 read point 0 again, so a flat start stays flat.
        EXPECT_NEAR (CurveTable::interpolateCoarse (*table, 0, 0.5f, CurveTable::lanczos3), 0.25f, 1e-6f);
        EXPECT_NEAR (CurveTable::lookup (*table, -1.0f, CurveTable::lanczos3), 0.25f, 1e-6f);

        const float x = 0.5f;
        EXPECT_NEAR (CurveTable::lookup (*table, x, CurveTable::lanczos3), x, 1e-6f); // fraction 0: the point
    }

    // The table comes with the two branches that it was sampled from, so a test can work out the
    // expected value on either side of the jump. The owning pointer makes the struct movable but
    // not copyable.
    struct StepTable
    {
        std::unique_ptr<CurveTable> table;
        float edgeX;
        std::function<float (float)> left, right;
    };

    // A curve with slope 0.25 that jumps by 1 halfway between coarse points 1500 and 1501, recorded
    // as one edge record with its branches continued across the jump.
    StepTable makeStepTable()
    {
        StepTable step;
        step.edgeX = 1500.5f * coarseStep - 1.0f;
        step.left = [] (float x) { return 0.25f * x - 0.5f; };
        step.right = [] (float x) { return 0.25f * x + 0.5f; };
        // The lambda below captures by value. Naming step inside it would try to copy the whole
        // struct, which its owning pointer forbids, so the parts it needs are copied out first.
        const float edgeX = step.edgeX;
        const auto left = step.left;
        const auto right = step.right;
        // An input equal to edgeX belongs to the right branch; the probes in the tests rely on
        // this.
        step.table = tableOf ([=] (float x) { return x < edgeX ? left (x) : right (x); });

        auto& table = *step.table;
        CurveTable::Edge edge{};
        // first is the last point still on the left branch and last is the first point on the
        // right one.
        edge.first = 1500;
        edge.last = 1501;
        edge.x = edgeX;
        // These four values replace the points that lie across the jump. The left branch continues
        // to points 1501 and 1502, the right one back to 1500 and 1499. At point 1501 the stored
        // value is about 0.616 while left1 is about -0.384.
        edge.left1 = left (coarseX (1501));
        edge.left2 = left (coarseX (1502));
        edge.right1 = right (coarseX (1500));
        edge.right2 = right (coarseX (1499));
        table.coarseEdges[0] = edge;
        // One mask bit stands for eight cells. Cells 1499 to 1501 are those whose four-point
        // stencil spans the jump, and 1499 / 8 and 1501 / 8 both give group 187, so here they
        // share bit 27 of word 5.
        for (int cell = edge.first - 1; cell <= edge.last; ++cell)
            table.coarseEdgeMask[(cell / 8) / 32] |= 1u << ((cell / 8) % 32);
        // The upper half of the word holds the coarse edge count, so this declares one coarse
        // record. Without it the record and mask bits would be filled in but not counted.
        table.setFlagWord (CurveTable::flagFineValid | (1u << 16));
        return step;
    }

    TEST (CurveTable, EdgeAwareLookupReadsEachSideOfAJumpFromItsOwnBranch)
    {
        const auto step = makeStepTable();
        const auto& table = *step.table;
        // The flag alone makes the word at most 1, so a value of 2 or more means that at least one
        // edge count is set.
        ASSERT_GE (table.flagWord(), 2u);

        // The largest float still on the left branch. It lies almost halfway into cell 1500, so a
        // plain linear read returns nearly the mean of both sides, about 0.5 too high.
        const float below = std::nextafter (step.edgeX, -2.0f);
        // The last probe is in the middle of cell 1499, which the jump does not cross but whose
        // cubic stencil reaches point 1501 beyond it.
        const float probesLeft[] = { below, step.edgeX - 0.3f * coarseStep, coarseX (1500),
                                     coarseX (1499) + 0.5f * coarseStep };
        // The jump input itself comes first, since it counts as the right side. Both branches are
        // straight lines, which the linear and cubic kernels reproduce, so the tolerance only has
        // to cover rounding.
        const float probesRight[] = { step.edgeX, std::nextafter (step.edgeX, 2.0f), coarseX (1501),
                                      coarseX (1501) + 0.7f * coarseStep };

        for (const int mode : { 0, 1 })
        {
            for (const float x : probesLeft)
                EXPECT_NEAR (CurveTable::lookupEdgeAware (table, x, mode), step.left (x), 1e-6f)
                    << x << " mode " << mode;
            for (const float x : probesRight)
                EXPECT_NEAR (CurveTable::lookupEdgeAware (table, x, mode), step.right (x), 1e-6f)
                    << x << " mode " << mode;
            EXPECT_NEAR (CurveTable::read (table, below, mode), step.left (below), 1e-6f);
        }

        // The plain lookup smears the jump across the cell; modes 2 and 3 never use the records.
        EXPECT_GT (std::abs (CurveTable::lookup (table, below, 0) - step.left (below)), 0.4f);
        for (const int mode : { 2, 3 })
            for (const float x : probesLeft)
                EXPECT_EQ (CurveTable::lookupEdgeAware (table, x, mode), CurveTable::lookup (table, x, mode));
    }

    TEST (CurveTable, APointInsideTheJumpIsReadAtTheEdgeItself)
    {
        auto step = makeStepTable();
        auto& table = *step.table;
        auto& edge = table.coarseEdges[0];

        // Point 1501 takes a third value and belongs to neither branch.
        edge.last = 1502;
        // The jump now falls exactly on point 1501, with point 1500 left of it and 1502 right of
        // it. The replacement values move along: left1 and left2 stand for points 1501 and 1502,
        // right1 and right2 for 1501 and 1500. The mask can stay, because cells 1499 to 1502 are
        // still in group 187.
        edge.x = coarseX (1501);
        edge.left1 = step.left (coarseX (1501));
        edge.left2 = step.left (coarseX (1502));
        edge.right1 = step.right (coarseX (1501));
        edge.right2 = step.right (coarseX (1500));
        table.coarse[1501] = 0.123f;

        // Only an input equal to the edge returns the stored point; one float step to either side
        // already reads the branch.
        EXPECT_EQ (CurveTable::lookupEdgeAware (table, edge.x, 0), 0.123f);
        EXPECT_EQ (CurveTable::lookupEdgeAware (table, edge.x, 1), 0.123f);
        const float justBelow = std::nextafter (edge.x, -2.0f);
        EXPECT_NEAR (CurveTable::lookupEdgeAware (table, justBelow, 0), step.left (justBelow), 1e-6f);
        const float justAbove = std::nextafter (edge.x, 2.0f);
        EXPECT_NEAR (CurveTable::lookupEdgeAware (table, justAbove, 1), step.right (justAbove), 1e-6f);
    }

    TEST (CurveTable, EdgeRecordsAreIgnoredWhereTheMaskIsClear)
    {
        const auto step = makeStepTable();
        std::mt19937 random (11);
        // 0.4 falls in cell 1433, which is group 179, so no input reaches the marked group 187.
        // The range also takes in the fine section, whose mask is empty.
        std::uniform_real_distribution<float> inputs (-1.0f, 0.4f); // far below the jump at 0.465

        for (int n = 0; n < 2000; ++n)
        {
            const float x = inputs (random);
            for (int mode = 0; mode <= 3; ++mode)
                ASSERT_EQ (CurveTable::lookupEdgeAware (*step.table, x, mode),
                           CurveTable::lookup (*step.table, x, mode));
        }
    }

    TEST (CurveTable, CorruptEdgeDataNeverLeadsOutsideTheTable)
    {
        // Random records, counts beyond the capacity and full masks: every lookup still returns a
        // value between the table's extremes (the sanitizer builds also check every read).
        auto table = tableOf ([] (float x) { return 0.8f * std::sin (3.0f * x); });
        std::mt19937 random (23);
        std::uniform_int_distribution<std::int32_t> anyIndex (std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max());
        // Slightly wider than the valid point indices at both ends, so off-by-one limits get
        // tested as well as wildly wrong ones.
        std::uniform_int_distribution<std::int32_t> nearIndex (-5, 2060);
        std::uniform_real_distribution<float> inputs (-1.0f, 1.0f);

        for (int trial = 0; trial < 200; ++trial)
        {
            const auto scramble = [&] (CurveTable::Edge& edge)
            {
                edge.first = trial % 2 == 0 ? anyIndex (random) : nearIndex (random);
                // Keeps the additions on the next line from overflowing a signed integer, which
                // would be undefined behaviour in the test itself.
                const bool roomAbove = edge.first < std::numeric_limits<std::int32_t>::max() - 2;
                // Two trials in three keep a plausible record: last is first + 1 in even trials
                // and first + 2, with one point inside the jump, in odd ones. Such records get
                // past a simple shape check and exercise the index limits.
                edge.last = (trial % 3 == 0 || !roomAbove) ? anyIndex (random) : edge.first + 1 + (trial % 2);
                edge.x = inputs (random);
                // 0.5 lies within the curve's range of -0.8 to 0.8, so a result above 1 cannot be
                // blamed on the replacement values; the margin leaves room for kernel overshoot.
                edge.left1 = edge.left2 = edge.right1 = edge.right2 = 0.5f;
            };
            for (auto& edge : table->coarseEdges)
                scramble (edge);
            for (auto& edge : table->fineEdges)
                scramble (edge);
            std::fill (std::begin (table->coarseEdgeMask), std::end (table->coarseEdgeMask), 0xffffffffu);
            std::fill (std::begin (table->fineEdgeMask), std::end (table->fineEdgeMask), 0xffffffffu);
            // Sets each bit of both edge counts while keeping the fine section valid.
            table->setFlagWord (0xffffff01u);

            for (int n = 0; n < 200; ++n)
            {
                // A quarter of the inputs are scaled down to within 0.01 of zero, so that most of
                // them read the fine section and its edges.
                const float x = (n % 4 == 0) ? inputs (random) * 0.01f : inputs (random);
                for (int mode = 0; mode <= 3; ++mode)
                {
                    const float value = CurveTable::lookupEdgeAware (*table, x, mode);
                    ASSERT_TRUE (std::isfinite (value));
                    ASSERT_LE (std::abs (value), 1.0f);
                }
            }

            // Calls the edge kernel directly, past the cell choice made by the lookups. The index
            // fields sit at opposite integer limits and cell 5000 is beyond the table, so the
            // kernel has to limit its own indices.
            CurveTable::Edge wild{ std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min(),
                                   0.0f,
                                   0.0f,
                                   0.0f,
                                   0.0f,
                                   0.0f };
            ASSERT_TRUE (std::isfinite (CurveTable::interpolateAcrossEdge (table->coarse, CurveTable::coarseLastPoint,
                                                                           wild, 0.1f, 5000, 0.5f, 1)));
        }
    }

    TEST (CurveTable, RefillFineRebuildsFromTheCoarseSectionAndDropsEdges)
    {
        auto step = makeStepTable();
        auto& table = *step.table;
        table.fineEdgeCount = 2;
        // A marker far from any coarse value, so a fine point that was not rebuilt stands out.
        std::fill (std::begin (table.fine), std::end (table.fine), 9.0f);
        // The small ripple repeating over three points makes neighbouring coarse points uneven, so
        // using the wrong point or another kernel changes the result.
        for (int i = 0; i < CurveTable::coarsePointCount; ++i)
            table.coarse[i] = std::tanh (2.0f * coarseX (i)) + 0.01f * float (i % 3);

        CurveTable::refillFine (table);

        EXPECT_EQ (table.flagWord(), 1u);
        EXPECT_EQ (table.fineEdgeCount, 0);
        EXPECT_EQ (table.coarseEdgeCount, 0);
        // Both ends of the fine range coincide with coarse points: 1024 fine steps are 8 coarse
        // cells, which gives 1024 - 8 = 1016 and 1024 + 8 = 1032. The values must be the same bits
        // so the sections join without a step.
        EXPECT_EQ (bitsOf (table.fine[2]), bitsOf (table.coarse[1016]));
        EXPECT_EQ (bitsOf (table.fine[2050]), bitsOf (table.coarse[1032]));

        // Includes the points beyond both ends of the fine range, which have to be rebuilt too
        // because wider kernels read them as neighbours.
        for (const int j : { 0, 1, 100, 1026, 1500, 2051, 2052 })
            EXPECT_EQ (table.fine[j], CurveTable::lookupCoarse (table, fineX (j), CurveTable::cubic)) << j;
    }

    TEST (CurveTable, BlendTablesMixesPointsAndFineValidity)
    {
        auto a = tableOf ([] (float x) { return x; });
        auto b = tableOf ([] (float x) { return -x; });
        auto out = std::make_unique<CurveTable>();
        CurveTable::makeBlank (*out);

        // The weight is the share of the second table: at x = 1 the result is 0.75 * 1 + 0.25 * -1
        // = 0.5.
        blendTables (*out, *a, *b, 0.25f);
        EXPECT_FALSE (out->identity);
        EXPECT_EQ (out->flagWord(), 1u);
        EXPECT_FLOAT_EQ (out->coarse[2048], 0.5f);
        EXPECT_FLOAT_EQ (out->fine[2050], 0.5f * CurveTable::fineRangeLimit);

        // One side without a fine section: the result has none either, and its edge counts are gone.
        b->setFlagWord (CurveTable::flagNothingValid | (3u << 16));
        blendTables (*out, *a, *b, 0.5f);
        EXPECT_EQ (out->flagWord(), 0u);

        // In place: out = a.
        blendTables (*a, *a, *b, 1.0f);
        // At weight 1 the result is b alone, which is 1 at x = -1. The output may be the same
        // object as an input.
        EXPECT_FLOAT_EQ (a->coarse[0], 1.0f);
        EXPECT_FLOAT_EQ (a->coarse[2048], -1.0f);
    }

    TEST (CurveTable, FlagWordPacksTheFlagAndBothCounts)
    {
        CurveTable table;
        CurveTable::makeBlank (table);
        // The lowest byte is the flag (1), the next byte the fine count (2) and the upper half the
        // coarse count (3).
        table.setFlagWord (0x00030201u);
        EXPECT_EQ (table.fineValid, 1);
        EXPECT_EQ (table.fineEdgeCount, 2);
        EXPECT_EQ (table.coarseEdgeCount, 3);

        // The three fields are one 32-bit word in memory, flag lowest.
        std::uint32_t word;
        // Copies four bytes starting at the flag, so it runs on into the two counts. The check
        // needs the fields to be adjacent, without padding, and the byte order to be
        // little-endian.
        std::memcpy (&word, &table.fineValid, sizeof word);
        EXPECT_EQ (word, 0x00030201u);
        EXPECT_EQ (table.flagWord(), word);
    }
} // namespace
} // namespace shaper
