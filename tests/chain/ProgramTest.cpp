/*
 * Checks how compile orders a list of ops into the steps of a Program, and how a single step
 * readies its controls. A compiled program holds the pad steps followed by the remaining entries
 * of two fixed precedence lists, and each step refers back to its op by index through valueOp. The
 * step cases then follow a value onwards: prepareParams decides whether the step is active,
 * expandCorners splits fractional controls into weighted whole settings, and evalBlended mixes the
 * results. The last case separates the two ways of comparing op lists.
 */
#include "chain/Program.h"
#include "chain/Chain.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shaper::chain
{
namespace
{
    // Without a pad argument the op is free and feeds the precedence-list entry of its algorithm.
    Op makeOp (const char* id, std::uint8_t pad = Op::noPad)
    {
        Op op;
        op.setAlgoId (id);
        op.padSlot = pad;
        algo::defaultControlValues (id, op.values);
        return op;
    }

    int countKind (const Program& program, int kind)
    {
        int count = 0;
        for (int i = 0; i < program.stepCount; ++i)
            count += program.steps[i].kind == kind ? 1 : 0;
        return count;
    }

    TEST (ChainCompile, EmptyListAndCatalogue)
    {
        const auto empty = compile ({});
        // 27 + 8 = 35: every precedence entry has a step even without ops, and valueOp -1 marks
        // that no op feeds it.
        ASSERT_EQ (empty->stepCount, 35);
        for (int i = 0; i < empty->stepCount; ++i)
            EXPECT_EQ (empty->steps[i].valueOp, -1) << i;
        EXPECT_EQ (warpPrecedence().count, 27);
        EXPECT_EQ (tamePrecedence().count, 8);
        EXPECT_STREQ (warpPrecedence().ids[0], "warp.sync");
        EXPECT_STREQ (tamePrecedence().ids[7], "tame.soften");

        EXPECT_EQ (catalogueChain()->ops.size(), 41u);
        const auto& catalogue = *catalogueProgram();
        EXPECT_EQ (catalogue.stepCount, 35);
        EXPECT_EQ (catalogue.nodeStateCount, 0);
        EXPECT_EQ (catalogue.segmentCount, 0);
        EXPECT_EQ (catalogue.steps[0].valueOp, 0) << "the catalogue's own warp.sync op feeds its step";
    }

    TEST (ChainCompile, PadStepsComeFirstAndTakeTheirListEntrysPlace)
    {
        // The expected valueOp numbers are positions in this vector: gamma 0, sync 1, round 2,
        // ripple 3, comb 4. Pads are taken by number, so pad 1 (ripple, comb) goes before pad 2
        // (sync).
        const std::vector<Op> ops{ makeOp ("warp.gamma"), makeOp ("warp.sync", 2), makeOp ("tame.round", 4),
                                   makeOp ("warp.ripple", 1), makeOp ("warp.comb", 1) };
        const auto program = compile (ops);

        EXPECT_EQ (program->steps[0].kind, Step::ripple);
        EXPECT_EQ (program->steps[0].valueOp, 3);
        EXPECT_EQ (program->steps[1].kind, Step::comb) << "two ops on one pad keep their order";
        EXPECT_EQ (program->steps[2].kind, Step::sync);
        EXPECT_EQ (program->steps[2].valueOp, 1);
        // The pad step replaces the list entry of the same algorithm, so sync occurs once and the
        // total stays at 35.
        EXPECT_EQ (countKind (*program, Step::sync), 1);
        EXPECT_EQ (program->stepCount, 35);

        int gamma = -1, tame = -1;
        for (int i = 0; i < program->stepCount; ++i)
        {
            if (program->steps[i].kind == Step::gamma)
                gamma = i;
            if (program->steps[i].valueOp == 2)
                tame = i;
        }
        ASSERT_GE (gamma, 0);
        EXPECT_EQ (program->steps[gamma].valueOp, 0);
        // Three pad steps, then list A less the three entries they took, then the TAME pad.
        EXPECT_EQ (tame, 3 + (27 - 3)) << "the TAME pad lands between list A and list B";
    }

    TEST (ChainCompile, OnlyTheFirst112OpsAreLookedAt)
    {
        // These fill indices 0 to 111, which puts the segment op at index 112, just past the
        // limit.
        std::vector<Op> ops (112, makeOp ("warp.gamma"));
        auto segment = makeOp ("warp.gamma");
        // Both node uids are set, which is what makes this op a segment.
        segment.leftNodeUid = 1;
        segment.rightNodeUid = 2;
        ops.push_back (segment);
        EXPECT_EQ (compile (ops)->segmentCount, 0);

        // Removing one op moves the segment to index 111, the last one considered.
        ops.erase (ops.begin());
        EXPECT_EQ (compile (ops)->segmentCount, 1);
        EXPECT_EQ (compile (ops)->segments[0].step.valueOp, 111);
    }

    // c0 goes into the first control, the others being 0. p0 to p2 are the expected first three
    // parameters, and a NaN p0 skips the check of all three.
    struct PrepareCase
    {
        const char* id;
        float c0;
        bool active;
        float p0, p1, p2;
    };

    // GoogleTest finds this by argument lookup and uses it in failure messages; otherwise it would
    // print the raw bytes of the struct.
    void PrintTo (const PrepareCase& c, std::ostream* os)
    {
        *os << c.id << " at " << c.c0;
    }

    class StepPrepare : public ::testing::TestWithParam<PrepareCase>
    {
    };

    TEST_P (StepPrepare, FollowsTheKindsRule)
    {
        const auto& c = GetParam();
        algo::OpBinding binding;
        ASSERT_TRUE (algo::resolveOpBinding (c.id, binding, nullptr)) << c.id;
        const auto step = Step::fromBinding (binding);
        float controls[8] = { c.c0, 0, 0, 0, 0, 0, 0, 0 };
        float params[8] = {};
        // An inactive step may still write its parameters: xcrush at 1.0 is expected to return
        // false and leave 1, 2, 0.
        EXPECT_EQ (step.prepareParams (controls, params), c.active) << c.id << " " << c.c0;
        if (!std::isnan (c.p0))
        {
            EXPECT_EQ (params[0], c.p0);
            EXPECT_EQ (params[1], c.p1);
            EXPECT_EQ (params[2], c.p2);
        }
    }

    const float any = NAN;
    // xcrush gives the whole part, the next whole number and the fraction: 1.5 becomes 1, 2, 0.5.
    // quantize counts down: 4.25 has whole part 4 and gives 33 - 4 = 29, 32 - 4 = 28 and 0.25, but
    // whole part 0 gives 0 in the first place. NaN is handled as 0. The sync, rotate and gamma
    // rows place values just around the neutral setting.
    INSTANTIATE_TEST_SUITE_P (Kinds, StepPrepare,
                              ::testing::Values (PrepareCase{ "warp.sync", 1.0001f, false, any, 0, 0 },
                                                 PrepareCase{ "warp.sync", 1.001f, true, any, 0, 0 },
                                                 PrepareCase{ "warp.xcrush", 1.5f, true, 1, 2, 0.5f },
                                                 PrepareCase{ "warp.xcrush", 1.0f, false, 1, 2, 0 },
                                                 PrepareCase{ "warp.quantize", 4.25f, true, 29, 28, 0.25f },
                                                 PrepareCase{ "warp.quantize", 0.5f, true, 0, 32, 0.5f },
                                                 PrepareCase{ "warp.quantize", 0.0f, false, 0, 32, 0 },
                                                 PrepareCase{ "warp.quantize", NAN, false, 0, 32, 0 },
                                                 PrepareCase{ "curve.rotate", 0.000001f, false, any, 0, 0 },
                                                 PrepareCase{ "curve.rotate", -0.5f, true, any, 0, 0 },
                                                 PrepareCase{ "warp.gamma", 0.00005f, false, any, 0, 0 }),
                              [] (const ::testing::TestParamInfo<PrepareCase>& caseInfo) {
                                  // GoogleTest accepts only letters, digits and underscores in
                                  // these names and needs them unique, so the dotted id and the
                                  // number are both converted.
                                  return shaper::test::testNameFrom (caseInfo.param.id) + "_at_" +
                                         shaper::test::numberName (caseInfo.param.c0);
                              });

    TEST (StepPrepare, TransformWritesOnlyItsOwnAxes)
    {
        Step step;
        step.kind = Step::transform;
        step.axisBits = Step::radialAxis;
        const float controls[8] = { 0.4f, 0.3f, 0.2f, 9, 9, 9, 9, 9 };
        // The -1 values reveal stray writes. For the radial axis, control 0 goes to parameter 2
        // and control 1 to parameter 6; the other six must stay untouched.
        float params[8] = { -1, -1, -1, -1, -1, -1, -1, -1 };
        EXPECT_TRUE (step.prepareParams (controls, params));
        const float expected[8] = { -1, -1, 0.4f, -1, -1, -1, 0.3f, -1 };
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (params[i], expected[i]) << i;
    }

    TEST (StepCorners, IntegerControlsAndSeedCrossfades)
    {
        Step step;
        // Bits 0 and 2 mark controls that take whole numbers. Control 0 at 2.25 splits into 2 with
        // weight 0.75 and 3 with weight 0.25; control 2 is already whole and adds no corners.
        step.integerMask = 0b101;
        float controls[8] = { 2.25f, 0, 1, 0, 0, 0, 0, 0 };
        CornerSet corners;
        ASSERT_TRUE (step.expandCorners (controls, controls, corners));
        ASSERT_EQ (corners.count, 2);
        EXPECT_EQ (corners.params[0][0], 2.0f);
        EXPECT_FLOAT_EQ (corners.weights[0], 0.75f);
        EXPECT_EQ (corners.params[1][0], 3.0f);
        EXPECT_FLOAT_EQ (corners.weights[1], 0.25f);

        // Two fractional controls give 2 * 2 corners. The last takes the upper value of both,
        // hence 0.25 * 0.5 = 0.125.
        controls[2] = 1.5f;
        ASSERT_TRUE (step.expandCorners (controls, controls, corners));
        ASSERT_EQ (corners.count, 4);
        EXPECT_FLOAT_EQ (corners.weights[3], 0.25f * 0.5f);
        EXPECT_FLOAT_EQ (corners.weights[0] + corners.weights[1] + corners.weights[2] + corners.weights[3], 1.0f);

        controls[2] = 1.0f;
        // A step without masks has nothing to split, even though control 0 is fractional, and
        // reports false.
        EXPECT_FALSE (Step{}.expandCorners (controls, controls, corners));

        // Seeds in controls 1 and 2, crossfade in 3, previous seeds in 4 and 5.
        Step reseeding;
        reseeding.integerMask = 0b1;
        reseeding.reseedMask = 0b110;
        reseeding.reseedCount = 3;
        const float seeded[8] = { 2.5f, 10, 20, 0.3f, 11, 21, 0, 0 };
        ASSERT_TRUE (reseeding.expandCorners (seeded, seeded, corners));
        ASSERT_EQ (corners.count, 4);
        float previousWeight = 0.0f;
        // Both seeds switch together, so the crossfade doubles the corners once, not once per
        // seed. The previous pair appears in two corners, one for each side of 2.5: 0.5 * 0.3 +
        // 0.5 * 0.3 = 0.3.
        for (int k = 0; k < 4; ++k)
            if (corners.params[k][1] == 11 && corners.params[k][2] == 21)
                previousWeight += corners.weights[k];
        EXPECT_FLOAT_EQ (previousWeight, 0.3f);
    }

    TEST (StepCorners, BlendedEvaluationMixesCorners)
    {
        CornerSet sets[1];
        sets[0].count = 2;
        sets[0].weights[0] = 0.75f;
        sets[0].weights[1] = 0.25f;
        sets[0].params[0][0] = 1.0f;
        sets[0].params[1][0] = 3.0f;
        auto scale = [] (float x, const float* p) { return x * p[0]; };
        // The corners evaluate to 2 * 1 = 2 and 2 * 3 = 6, and the mix is 2 + 4 * 0.25 = 3.
        EXPECT_FLOAT_EQ (Step::evalBlended (sets, 0, scale, nullptr, 2.0f), 2.0f + (6.0f - 2.0f) * 0.25f);
        const float own[8] = { 5 };
        // Index -1 means there is no corner set, so the step's own parameters apply: 2 * 5 = 10.
        EXPECT_FLOAT_EQ (Step::evalBlended (sets, -1, scale, own, 2.0f), 10.0f);
        // An existing but empty set gives 0 and does not fall back to the own parameters.
        sets[0].count = 0;
        EXPECT_EQ (Step::evalBlended (sets, 0, scale, own, 2.0f), 0.0f);
    }

    TEST (ChainCompare, IdentityAndBindings)
    {
        auto a = makeOp ("warp.gamma");
        a.uid = 4;
        auto b = a;
        b.values[0] = 0.9f;
        b.edge = 0.4f;
        b.ranges[0].enabled = true;
        b.leftNodeIndex = 3;
        // Values, edge, ranges and node indices are left out of the comparison, so turning a
        // control does not make the lists differ.
        EXPECT_TRUE (opsEqual ({ a }, { b }));
        b.laneRank[2] = 1;
        EXPECT_FALSE (opsEqual ({ a }, { b }));
        // sameBindings is the looser of the two: it also ignores lane ranks, uids and instance
        // ids, but still notices a change of pad.
        EXPECT_TRUE (sameBindings ({ a }, { b }));
        b.uid = 9;
        b.instanceId = 3;
        EXPECT_TRUE (sameBindings ({ a }, { b }));
        b.padSlot = 1;
        EXPECT_FALSE (sameBindings ({ a }, { b }));
        EXPECT_TRUE (opsEqual ({}, {}));
        EXPECT_TRUE (sameBindings ({}, {}));
    }

} // namespace
} // namespace shaper::chain
