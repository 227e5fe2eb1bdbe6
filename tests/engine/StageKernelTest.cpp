/*
 * Renders short buffers through a StageKernel and checks the samples, the meters and the state
 * left behind. Each test first sets up the stages, records and block of a KernelRig; rendering
 * then processes the buffers in place and hands back the kernel for inspection. Many tests render
 * the same input along two routes, such as runs of frames against single frames, and demand equal
 * bits. Smoothers, curve fades and envelopes live in the rig's records and carry over from one
 * render to the next, so a comparison needs a fresh rig for each route.
 */
#include "engine/StageKernel.h"

#include "GridSends.h"
#include "KernelRig.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace shaper
{
namespace
{
    using test::KernelRig;

    using Variant = void (*) (StageKernel&);
    // The lambdas capture nothing and so convert to plain function pointers, which lets a test
    // loop over the variants in a braced list.
    const Variant plain = [] (StageKernel& k) { k.renderPlain(); };
    const Variant preEq = [] (StageKernel& k) { k.renderPreEq(); };
    const Variant metered = [] (StageKernel& k) { k.renderMetered(); };

    // A sawtooth that repeats every 97 samples, from -48 to +48 times the scale: with the default
    // scale it starts at -0.048 and peaks at 0.048. As 97 is odd, the pattern does not line up
    // with the 32-sample sub-blocks.
    std::vector<float> ramp (int n, float scale = 0.001f)
    {
        std::vector<float> v ((size_t) n);
        for (int i = 0; i < n; ++i)
            v[(size_t) i] = scale * (float) ((i % 97) - 48);
        return v;
    }

    //==============================================================================================
    // Loop

    TEST (StageKernelLoop, TheEqUpdateRunsEveryThirtyTwoBaseSamples)
    {
        struct Case
        {
            // The positions in at count oversampled frames, while lengths counts base samples. At
            // 4x, 70 base samples split into 32 + 32 + 6, and the updates fall on frames 0, 128
            // and 256.
            int factor, baseLength;
            std::vector<int> at, lengths;
        };
        const Case cases[] = {
            { 4, 70, { 0, 128, 256 }, { 32, 32, 6 } },
            { 1, 64, { 0, 32 }, { 32, 32 } },
            { 8, 20, { 0 }, { 20 } },
        };
        for (const auto& c : cases)
        {
            KernelRig rig;
            // The buffers hold oversampled frames, so the 4x case passes 70 * 4 = 280 of them.
            auto left = ramp (c.baseLength * c.factor), right = left;
            auto kernel = rig.render (left, right, 2, c.factor, plain);
            // Asserted rather than expected: with a wrong count the test ends here instead of
            // comparing entries that belong to no update.
            ASSERT_EQ (kernel.updateCount, (int) c.at.size()) << c.factor << "x " << c.baseLength;
            for (size_t k = 0; k < c.at.size(); ++k)
            {
                EXPECT_EQ (kernel.updateAt[k], c.at[k]);
                EXPECT_EQ (kernel.updateLength[k], c.lengths[k]);
            }
        }
    }

    TEST (StageKernelLoop, TheDriveSmootherReachesItsExactGain)
    {
        KernelRig rig;
        // A reference into the rig, so it shows how far each render below has moved the smoother.
        auto& drive = rig.records[c2r2].ramps.drive;
        // 0.01 s at 48 kHz is 480 samples and half of that is 240, so the coefficient is 1 - exp
        // (-16 / 240), about 0.0645.
        drive.coefficient = 1.0f - std::exp (-16.0f / (0.01f * 48000.0f * 0.5f));
        // The target is given twice, in decibels and as the linear gain: 10^(6 / 20) = 1.9952623.
        // The two have to agree, since the gain is what scales the audio.
        drive.setTarget (6.0f, 1.9952623f);
        // An exponential approach closes in on its target without arriving unless it is made to
        // land. The limit of 40 blocks, 20480 samples, keeps a smoother that fails to land from
        // hanging the test; the check after the loop then reports it.
        for (int block = 0; block < 40 && drive.isMoving(); ++block)
        {
            auto left = ramp (512), right = left;
            rig.render (left, right, 2, 1, plain);
        }
        EXPECT_FALSE (drive.isMoving());
        // Compared exactly: a smoother at rest must hold the target gain itself, not a value close
        // to it.
        EXPECT_EQ (drive.current, 1.9952623f);
        std::vector<float> left (64, 0.25f), right = left;
        rig.render (left, right, 2, 1, plain);
        EXPECT_FLOAT_EQ (left[10], 0.25f * 1.9952623f) << "a driven identity stage scales by the drive";
    }

    TEST (StageKernelLoop, ColumnsStayAlignedBehindTheirLongestLookahead)
    {
        struct Case
        {
            const char* name;
            // The delay belongs to the column: c2r2 has no lookahead of its own in these cases,
            // yet it must come out as late as c2r1, or the rows of the column would drift apart.
            // That holds for a transparent c2r2 too, which changes no level but still has to wait.
            int columnLookahead; // of c2r1, in the same column
            bool transparent;    // c2r2 changes nothing
            int delay;
            float height;
        };
        const Case cases[] = {
            { "shaped, column lookahead 64", 64, false, 64, 0.5f },
            { "transparent, column lookahead 64", 64, true, 64, 1.0f },
            { "transparent, no lookahead", 0, true, 0, 1.0f },
        };
        for (const auto& c : cases)
        {
            KernelRig rig;
            rig.giveLookahead (c2r2, 0);
            rig.giveLookahead (c2r1, c.columnLookahead);
            // This array is indexed by grid position, column * numRows + row from zero, so the
            // entry is c2r1. The stage arrays are indexed by stage number instead, and the two
            // must not be mixed.
            rig.block.reached[1 * numRows + 0] = true;
            if (!c.transparent)
            {
                test::playCurve (rig.records[c2r2].players[0], test::halving);
                rig.stages[c2r2].curveActive = rig.stages[c2r2].curveActiveSecond = true;
            }
            std::vector<float> left (256, 0.0f), right (256, 0.0f);
            // A single impulse makes delay and gain readable at once. With a column lookahead of
            // 64 it moves from sample 3 to 67, at 0.8 * 0.5 = 0.4 when the curve halves it and at
            // 0.8 when the stage is transparent.
            left[3] = 0.8f;
            auto kernel = rig.render (left, right, 2, 1, metered);
            EXPECT_EQ (kernel.columnLookahead[1], c.columnLookahead) << c.name;
            // Every sample is checked, so an undelayed copy leaking through next to the delayed
            // one fails as well.
            for (int i = 0; i < 256; ++i)
                EXPECT_NEAR (left[(size_t) i], i == 3 + c.delay ? 0.8f * c.height : 0.0f, 1.0e-5f)
                    << c.name << " at " << i;
        }
    }

    TEST (StageKernelLoop, ALayerSharedByBothChannelsStepsOncePerFrame)
    {
        for (const bool independent : { false, true })
        {
            KernelRig rig;
            auto& players = rig.records[c2r2].players;
            // The fade must outlast the 100 frames rendered, or its position would no longer count
            // them. A shared layer stepped once per channel would stand at 200 instead of 100, and
            // layer B must stay at 0 until the stage is independent.
            test::playCurve (players[0], test::halving, 0.01f); // 480 samples
            test::playCurve (players[1], test::halving, 0.01f);
            rig.stages[c2r2].curveActive = rig.stages[c2r2].curveActiveSecond = true;
            rig.stages[c2r2].independent = independent;
            auto left = ramp (100), right = left;
            rig.render (left, right, 2, 1, plain);
            EXPECT_EQ (players[0].getFadePosition(), 100) << "layer A, independent " << independent;
            EXPECT_EQ (players[1].getFadePosition(), independent ? 100 : 0);
        }
    }

    // Both channels of a stage sharing layer A are shaped side by side; an independent stage with
    // the same curve in layer B takes the per-channel step. Sample for sample, and meter for meter,
    // the two must agree exactly.
    TEST (StageKernelLoop, TheGeneralWalkGivesTheSamplesOfOneFrameAtATime)
    {
        // Twelve stages with dynamics through renderGeneral, once as the kernel takes them and once
        // held to one frame at a time (a histogram recorder does that): the same samples, with the
        // stage smoothers at rest (runs of frames) and with every mix moving (frame by frame). With
        // the attack off in the whole second column and in one cell of the third, a column's
        // cells share their attack setting or not.
        for (const bool mixMoving : { false, true })
            for (const bool someWithoutAttack : { false, true })
            {
                SCOPED_TRACE (mixMoving ? "mix moving" : "at rest");
                SCOPED_TRACE (someWithoutAttack ? "some without attack" : "all with attack");
                // Index 0 holds the render as the kernel takes it, index 1 the one held to single
                // frames.
                std::array<std::vector<float>, 2> lefts, rights;
                for (const bool oneFrameAtATime : { false, true })
                {
                    test::KernelRig rig;
                    // The walk keeps a bare pointer to these ramps, so they have to outlive the
                    // render. They are snapped to their levels, which keeps the routing constant
                    // while the stages are under test.
                    std::array<LinearRamp, GridRoute::sendCount> sends{};
                    const auto levels = test::defaultSends (1.0f);
                    for (int i = 0; i < GridRoute::sendCount; ++i)
                        sends[(size_t) i].snap (levels[(size_t) i]);
                    GridWalk walk;
                    walk.sendRamps = sends.data();
                    for (int s = 0; s < numStages; ++s)
                    {
                        auto& stage = rig.stages[(size_t) s];
                        stage.cellExists = true;
                        stage.neutral = false;
                        stage.curveActive = true;
                        // A release of its own per stage: the cells of a column follow their own.
                        stage.releaseMs = 30.0f + 2.0f * (float) s;
                        const bool withoutAttack = s == c2r1 || s == c2r2 || s == c2r3 || s == c3r1;
                        stage.attackMs = someWithoutAttack && withoutAttack ? 0.0f : 1.0f;
                        auto& record = rig.records[(size_t) s];
                        // Steepness runs from 1.0 at stage 0 to 3.2 at stage 11, so the stages
                        // shape differently and a cell processed with a neighbour's curve changes
                        // the samples.
                        const float steepness = 1.0f + 0.2f * (float) s;
                        test::playCurve (record.players[0],
                                         [steepness] (float x) { return std::tanh (steepness * x); });
                        // One step takes the player past its one-sample fade, so the full curve
                        // applies from the first frame of the render.
                        record.players[0].step (0.0f);
                        // Decibels first, then the matching gain: 3 dB is about 1.413, and the
                        // -1.5 dB further down is about 0.841.
                        record.ramps.drive.snap (3.0f, std::pow (10.0f, 3.0f / 20.0f));
                        // Output gains below unity on every other stage: the gain a run takes after
                        // its mix lands where the frame-by-frame step puts it.
                        if (s % 2 == 1)
                            record.ramps.output.snap (-1.5f, std::pow (10.0f, -1.5f / 20.0f));
                        if (mixMoving)
                        {
                            // The order matters: the ramp is set up for the rate, then put at rest
                            // on 1, and only the target set last makes it move. A snap after
                            // setTarget would bring it to rest again.
                            record.ramps.mix.resetForRate (48000.0);
                            record.ramps.mix.snap (1.0f);
                            record.ramps.mix.setTarget (0.4f);
                        }
                    }
                    rig.block.reached.fill (true);

                    auto left = ramp (512, 0.011f), right = ramp (512, -0.007f);
                    // Sines that differ in level, rate and phase replace the ramps, so the
                    // channels carry different signals and a mix-up between left and right shows.
                    for (size_t i = 0; i < left.size(); ++i)
                    {
                        left[i] = 0.6f * std::sin (0.05f * (float) i);
                        right[i] = 0.5f * std::sin (0.031f * (float) i + 0.3f);
                    }
                    rig.render (left, right, 2, 1,
                                [&] (StageKernel& kernel)
                                {
                                    // The grid and the recorder are set here because the kernel
                                    // does not exist before the render call creates it.
                                    kernel.grid = &walk;
                                    // The recorder discards what it is given; its mere presence is
                                    // what holds the kernel to single frames.
                                    if (oneFrameAtATime)
                                        kernel.dynamics.record = [] (void*, int, float) noexcept {};
                                    kernel.renderGeneral();
                                });
                    lefts[oneFrameAtATime ? 1 : 0] = left;
                    rights[oneFrameAtATime ? 1 : 0] = right;
                }
                // Two silent renders would agree as well, so the comparison below means something
                // only if sound comes through.
                EXPECT_NE (lefts[0][300], 0.0f);
                for (size_t i = 0; i < lefts[0].size(); ++i)
                {
                    // Exact equality is intended: grouping frames into runs may change the order
                    // of the work between cells, but not the arithmetic a sample goes through.
                    // Asserting stops at the first difference, which is where the two routes part.
                    ASSERT_EQ (lefts[0][i], lefts[1][i]) << i;
                    ASSERT_EQ (rights[0][i], rights[1][i]) << i;
                }
            }
    }

    TEST (StageKernelLoop, ASharedLayerShapesBothChannelsAsTheIndependentStepDoes)
    {
        struct Case
        {
            const char* name;
            float releaseMs, attackMs, driveGain, overSlope, mix;
            int lookahead;
            bool metering;
        };
        // The over-slope case needs input past full scale: the left ramp peaks at 0.02 * 48 =
        // 0.96, and a drive gain of 3 takes it to 2.88.
        const Case cases[]{
            { "dynamics off", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0, false },
            { "release", 30.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0, false },
            { "attack and release", 30.0f, 0.5f, 1.0f, 0.0f, 1.0f, 0, true },
            { "driven beyond the ends with over-slope", 20.0f, 0.2f, 3.0f, 0.5f, 0.7f, 0, false },
            { "lookahead", 30.0f, 0.5f, 1.5f, 0.0f, 1.0f, 3, true },
        };
        for (const auto& c : cases)
        {
            std::array<std::vector<float>, 2> outputs[2];
            std::array<float, 2 * numStages> levels[2], gains[2];
            for (const bool independent : { false, true })
            {
                KernelRig rig;
                auto& record = rig.records[c2r2];
                const auto curve = [] (float x) { return std::tanh (2.0f * x) * 0.9f; };
                // Both layers get the same curve. The independent stage shapes its second channel
                // with layer B, so any difference in the output then comes from the route taken
                // and not from the shape.
                test::playCurve (record.players[0], curve);
                test::playCurve (record.players[1], curve);
                auto& stage = rig.stages[c2r2];
                stage.curveActive = stage.curveActiveSecond = true;
                stage.independent = independent;
                stage.neutral = false;
                stage.releaseMs = c.releaseMs;
                stage.attackMs = c.attackMs;
                record.ramps.drive.snap (1.0f, c.driveGain);
                record.ramps.overSlope.snap (c.overSlope, c.overSlope);
                record.ramps.mix.snap (c.mix);
                if (c.lookahead > 0)
                    rig.giveLookahead (c2r2, c.lookahead);
                rig.block.metering = c.metering;

                auto left = ramp (512, 0.02f), right = ramp (512, -0.013f);
                for (size_t i = 0; i < right.size(); i += 61)
                    right[i] = 0.0f; // detector zeros: the envelope floor
                // The variant has to match block.metering, which is why the case's flag picks
                // both. The factor of 2 turns a base lookahead of 3 into 6 frames.
                auto kernel = rig.render (left, right, 2, 2, c.metering ? metered : plain);
                // The flag serves as the index: 0 is the shared layer, 1 the independent stage.
                outputs[independent] = { left, right };
                levels[independent] = kernel.dynamics.levelMeters;
                gains[independent] = kernel.dynamics.gainMeters;
            }
            for (size_t channel = 0; channel < 2; ++channel)
                for (size_t i = 0; i < outputs[0][channel].size(); ++i)
                    ASSERT_EQ (outputs[0][channel][i], outputs[1][channel][i])
                        << c.name << ", channel " << channel << " at " << i;
            EXPECT_EQ (levels[0], levels[1]) << c.name;
            EXPECT_EQ (gains[0], gains[1]) << c.name;
        }
    }

    TEST (StageKernelLoop, ThePlainWalkInRunsGivesTheSamplesOfOneFrameAtATime)
    {
        // renderPlain takes c2r2 over runs of frames up to each sub-block boundary, with the
        // stage's branches decided once per run; a histogram recorder holds it to one frame at a
        // time. Each branch in a row: the same samples, meters and envelopes, bit for bit.
        struct Case
        {
            const char* name;
            float releaseMs, attackMs, overSlope, mix, outputGain;
            // lookahead counts base samples, mode is one of the CurveTable interpolation
            // constants, and channels is 1 or 2.
            int lookahead, mode, channels;
            bool curve, metering, mainEq;
            // Drive and mix moving through the block, the curve fading in from the identity over
            // this long, and a curve whose jumps are recorded (read edge-aware).
            bool moving = false;
            float fadeSeconds = 1.0e-6f;
            bool edges = false;
            // Of the smoothers only the drive moves (as under drive automation), towards this gain.
            bool driveAlone = false;
            // 0 dB lets the drive head for a gain of exactly 1. Without a curve the stage then
            // approaches the identity while it is still being processed as a moving one.
            float driveTargetDb = 6.0f;
            // The oversampling factor: the sub-blocks, and so the longest runs, are 32 x this long.
            int factor = 2;
        };
        const Case cases[]{
            { "dynamics off", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, true, false, false },
            { "release", 30.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, true, false, false },
            { "attack and release, metered", 30.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, true, true,
              false },
            { "cubic, mixed", 30.0f, 0.5f, 0.0f, 0.6f, 1.0f, 0, CurveTable::cubic, 2, true, false, false },
            { "monotone", 30.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::monotone, 2, true, true, false },
            { "lanczos, dynamics off", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::lanczos3, 2, true, false, false },
            { "over-slope", 20.0f, 0.2f, 0.5f, 0.7f, 1.0f, 0, CurveTable::linear, 2, true, false, false },
            { "lookahead, main EQ, output gain", 30.0f, 0.5f, 0.0f, 1.0f, 0.7f, 3, CurveTable::linear, 2, true, true,
              true },
            { "no curve, lookahead", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2, CurveTable::linear, 2, false, false, false },
            { "mono", 30.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 1, true, true, false },
            { "moving, dynamics off", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, true, false, false,
              true },
            { "moving, release", 30.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, true, false, false, true },
            { "moving, main EQ, output gain", 30.0f, 0.5f, 0.0f, 0.8f, 0.7f, 0, CurveTable::linear, 2, true, false,
              true, true },
            { "fading in, dynamics off", 0.0f, 0.0f, 0.0f, 0.9f, 1.0f, 0, CurveTable::linear, 2, true, false, false,
              false, 0.004f },
            { "fading in, release", 30.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, true, false, false, false,
              0.004f },
            { "moving and fading in", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, true, false, false, true,
              0.004f },
            { "edges, dynamics off", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, true, false, false, false,
              1.0e-6f, true },
            { "edges, release", 30.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, true, false, false, false,
              1.0e-6f, true },
            { "drive alone moving, dynamics off", 0.0f, 0.0f, 0.0f, 0.8f, 0.7f, 0, CurveTable::linear, 2, true, false,
              false, true, 1.0e-6f, false, true },
            { "drive alone moving, edges", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, true, false, false,
              true, 1.0e-6f, true, true },
            { "drive alone moving, release", 30.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, true, false,
              false, true, 1.0e-6f, false, true },
            { "drive alone moving to unity, no curve", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, false,
              false, false, true, 1.0e-6f, false, true, 0.0f },
            { "drive alone moving at 8x, edges", 0.0f, 0.0f, 0.0f, 0.8f, 0.7f, 0, CurveTable::linear, 2, true, false,
              false, true, 1.0e-6f, true, true, 6.0f, 8 },
            { "drive alone moving at 8x and fading in", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2, true,
              false, false, true, 0.002f, false, true, 6.0f, 8 },
            { "drive alone moving at 8x to unity, no curve", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, CurveTable::linear, 2,
              false, false, false, true, 1.0e-6f, false, true, 0.0f, 8 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            std::array<std::vector<float>, 2> lefts, rights;
            std::array<std::array<float, 2 * numStages>, 2> levels{}, gains{};
            std::array<std::array<float, numStages>, 2> stagePeaks{}, drivenPeaks{};
            std::array<std::array<double, 2>, 2> positives{}, negatives{};
            for (const bool oneFrameAtATime : { false, true })
            {
                // A fresh rig for each pass: with a shared one the second pass would start from
                // the smoothers, fade and envelopes the first had left behind.
                KernelRig rig;
                auto& record = rig.records[c2r2];
                if (c.edges)
                    test::playCurve (record.players[0], test::staircase, c.fadeSeconds, true);
                else
                    test::playCurve (
                        record.players[0], [] (float x) { return std::tanh (2.5f * x) * 0.9f; }, c.fadeSeconds);
                // This step finishes the default fade, which is shorter than one sample. A fade of
                // 0.004 s lasts 192 samples at 48 kHz, so it goes on into the render and ends
                // inside it, which covers both the fading and the settled state.
                record.players[0].step (0.0f);
                record.players[0].setInterpolationMode (c.mode);
                auto& stage = rig.stages[c2r2];
                // The flag decides whether the stage shapes, not the player: the cases without a
                // curve still have one loaded.
                stage.curveActive = c.curve;
                stage.neutral = false;
                stage.releaseMs = c.releaseMs;
                stage.attackMs = c.attackMs;
                // The drive starts at rest on 2 dB, a gain of about 1.259, so a case that moves it
                // has a distance to cover towards 6 dB or 0 dB.
                record.ramps.drive.snap (2.0f, std::pow (10.0f, 2.0f / 20.0f));
                record.ramps.output.snap (0.0f, c.outputGain);
                record.ramps.overSlope.snap (c.overSlope, c.overSlope);
                record.ramps.mix.snap (c.mix);
                if (c.moving)
                {
                    record.ramps.drive.coefficient = 0.05f;
                    record.ramps.drive.setTarget (c.driveTargetDb, std::pow (10.0f, c.driveTargetDb / 20.0f));
                    if (!c.driveAlone)
                    {
                        // 200 steps are fewer than the 600 frames rendered, so the mix both moves
                        // and comes to rest within one render, and the kernel has to go from one
                        // state to the other at the right frame.
                        record.ramps.mix.length = 200;
                        record.ramps.mix.setTarget (0.5f * c.mix);
                    }
                }
                if (c.lookahead > 0)
                    rig.giveLookahead (c2r2, c.lookahead);
                // The stage takes a raw pointer, so the engine is created outside the branch to
                // live through the render. Its rate is 48 kHz times the factor of 2 that both main
                // EQ cases use; a case with another factor would need another rate.
                const auto eq = test::lowPassEngine (96000.0, 3000.0f);
                if (c.mainEq)
                {
                    stage.mainEq = eq.get();
                    // Counted in sub-block boundaries: 0 turns the EQ on at the first one, before
                    // any audio passes.
                    rig.turnMainEqOnAt = 0;
                }
                rig.block.metering = c.metering;

                std::vector<float> left (600), right (600);
                // In every 150 frames the first 20 on the left are 40 dB down, which gives release
                // and attack a level change to follow. The right channel has exact zeros every 61
                // frames, where the detector sees no signal at all.
                for (size_t i = 0; i < left.size(); ++i)
                {
                    left[i] = 0.9f * std::sin (0.043f * (float) i) * (i % 150 < 20 ? 0.01f : 1.0f);
                    right[i] = i % 61 == 0 ? 0.0f : -0.7f * std::sin (0.029f * (float) i + 0.4f);
                }
                const auto kernel = rig.render (left, right, c.channels, c.factor,
                                                [&] (StageKernel& k)
                                                {
                                                    if (oneFrameAtATime)
                                                        k.dynamics.record = [] (void*, int, float) noexcept {};
                                                    k.renderPlain();
                                                });
                const size_t at = oneFrameAtATime ? 1 : 0;
                lefts[at] = left;
                rights[at] = right;
                levels[at] = kernel.dynamics.levelMeters;
                gains[at] = kernel.dynamics.gainMeters;
                stagePeaks[at] = kernel.meters.stagePeak;
                drivenPeaks[at] = kernel.meters.drivenPeak;
                // The envelopes live in the rig's record, not in the returned kernel, so they are
                // copied before the rig goes out of scope.
                positives[at] = record.positive;
                negatives[at] = record.negative;
            }
            EXPECT_NE (lefts[0][300], 0.0f);
            for (size_t i = 0; i < lefts[0].size(); ++i)
            {
                ASSERT_EQ (lefts[0][i], lefts[1][i]) << i;
                // In the mono case the right buffer is not processed, so this compares the input
                // with itself.
                ASSERT_EQ (rights[0][i], rights[1][i]) << i;
            }
            EXPECT_EQ (levels[0], levels[1]);
            EXPECT_EQ (gains[0], gains[1]);
            EXPECT_EQ (stagePeaks[0], stagePeaks[1]);
            EXPECT_EQ (drivenPeaks[0], drivenPeaks[1]);
            EXPECT_EQ (positives[0], positives[1]);
            EXPECT_EQ (negatives[0], negatives[1]);
        }
    }

    //==============================================================================================
    // Driver

    TEST (StageKernelDriver, SnapshotsFollowTheDynamicsSettings)
    {
        struct Case
        {
            float releaseMs, attackMs;
            bool enabled, attackOn;
        };
        // Either time alone switches the dynamics on: with a release of 0 and an attack of 5 ms
        // the stage is enabled. Only with both at 0 is it off.
        for (const auto& c :
             { Case{ 50.0f, 0.0f, true, false }, Case{ 0.0f, 0.0f, false, false }, Case{ 0.0f, 5.0f, true, true } })
        {
            KernelRig rig;
            rig.stages[c2r2].releaseMs = c.releaseMs;
            rig.stages[c2r2].attackMs = c.attackMs;
            auto left = ramp (64), right = left;
            auto kernel = rig.render (left, right, 2, 2, plain);
            const auto& s = kernel.dynamics.settings[c2r2];
            EXPECT_EQ (s.enabled, c.enabled);
            EXPECT_EQ (s.attackOn, c.attackOn);
            // 48 kHz times the factor of 2 in the render call: the coefficients count oversampled
            // frames.
            const double rate = 96000.0;
            // A release of 50 ms is 4800 frames, which gives exp (-1 / 4800), about 0.99979. A
            // time of 0 must give exactly 0, so that nothing of the previous value is kept.
            EXPECT_DOUBLE_EQ (s.releaseMul, c.releaseMs > 0.0f ? std::exp (-1.0 / (c.releaseMs * 0.001 * rate)) : 0.0);
            EXPECT_DOUBLE_EQ (s.attackCoef, c.attackMs > 0.0f ? std::exp (-1.0 / (c.attackMs * 0.001 * rate)) : 0.0);
        }
    }

    TEST (StageKernelDriver, LookaheadNeedsTheColumnsLines)
    {
        KernelRig rig;
        rig.stages[c2r2].baseLookahead = 10; // no lines: the column has no rings
        auto left = ramp (64), right = left;
        auto kernel = rig.render (left, right, 2, 4, plain);
        EXPECT_EQ (kernel.dynamics.settings[c2r2].lookahead, 0);

        rig.giveLookahead (c2r2, 10);
        const auto withLines = rig.render (left, right, 2, 4, plain);
        EXPECT_EQ (withLines.dynamics.settings[c2r2].lookahead, 40) << "the factor times the base lookahead";
        // 4 * 100 = 400 frames is more than the column's ring can hold, so the setting must be cut
        // down; taken as it is, it would reach past the end of the ring.
        rig.giveLookahead (c2r2, 100);
        const auto held = rig.render (left, right, 2, 4, plain);
        EXPECT_EQ (held.dynamics.settings[c2r2].lookahead, KernelRig::ringLength - 1) << "held to the capacity";
    }

    TEST (StageKernelDriver, StereoGlidesStartOnlyOncePrimedAndInStereo)
    {
        struct Case
        {
            const char* name;
            bool primed;
            int channels;
            bool glides;
        };
        // Before the first block there is no earlier sound to glide from, and a mono block has no
        // stereo basis to turn, so both jump straight to their targets. Only a primed stereo block
        // moves gradually.
        for (const auto& c : { Case{ "first block after prepare", false, 2, false }, Case{ "mono", true, 1, false },
                               Case{ "primed stereo", true, 2, true } })
        {
            KernelRig rig;
            rig.primed = c.primed;
            rig.stages[c2r2].angleTarget = 2.0f;
            rig.stages[c2r2].separationTarget = 0.7f;
            auto left = ramp (64), right = left;
            auto kernel = rig.render (left, right, c.channels, 1, plain);
            // Any render primes the rig, a mono one too.
            EXPECT_TRUE (rig.primed) << c.name;
            EXPECT_EQ (kernel.glideRunning, c.glides) << c.name;
            const auto& angle = rig.records[c2r2].angle;
            if (c.glides)
            {
                // After 64 samples the angle must lie strictly between its start at 0 and its
                // target of 2: above 0 shows that it moves, below 2 that it did not jump.
                EXPECT_GT (angle.current, 0.0f);
                EXPECT_LT (angle.current, 2.0f);
            }
            else
            {
                EXPECT_EQ (angle.current, 2.0f) << c.name;
                EXPECT_EQ (rig.records[c2r2].separation.current, 0.7f) << c.name;
            }
        }
    }

    //==============================================================================================
    // Paths

    TEST (StageKernelPaths, ANeutralStageInItsBasisLeavesThePairUnchanged)
    {
        KernelRig rig;
        rig.stages[c2r2].neutral = false; // angle 2
        // Unprimed, the angle jumps to 2 at once, so the boundary coefficients below can be
        // compared exactly instead of being caught in the middle of a glide.
        rig.primed = false;
        rig.stages[c2r2].angleTarget = 2.0f;
        // Multiples of 1/8 add, subtract and halve without rounding, so the pair can return from
        // the basis bit for bit and the comparison needs no tolerance.
        std::vector<float> left{ 0.25f, -0.5f, 0.125f }, right{ 0.75f, 0.5f, -0.25f };
        const auto inLeft = left, inRight = right;
        auto kernel = rig.render (left, right, 2, 1, plain);
        EXPECT_FALSE (kernel.entryBoundary.identity);
        EXPECT_EQ (kernel.entryBoundary.m1, 1.0f);
        EXPECT_EQ (kernel.entryBoundary.m2, -1.0f);
        EXPECT_EQ (left, inLeft);
        EXPECT_EQ (right, inRight);
    }

    TEST (StageKernelPaths, AMonoBlockWritesTheLeftChannelAloneWithoutTransforms)
    {
        for (const auto& render : { plain, metered })
        {
            KernelRig rig;
            rig.stages[c2r2].neutral = false;
            // In stereo this angle would bring in a basis change at both boundaries. In mono both
            // must stay the identity, since a transform would mix the unused right channel into
            // the left.
            rig.stages[c2r2].angleTarget = 2.0f;
            test::playCurve (rig.records[c2r2].players[0], test::halving);
            rig.records[c2r2].players[0].step (0.0f); // past the one-sample fade
            rig.stages[c2r2].curveActive = rig.stages[c2r2].curveActiveSecond = true;
            // The right channel gets a scale of its own, so a copy of the left written over it
            // would be noticed.
            auto left = ramp (64), right = ramp (64, 0.003f);
            const auto inLeft = left, inRight = right;
            auto kernel = rig.render (left, right, 1, 1, render);
            EXPECT_TRUE (kernel.entryBoundary.identity);
            EXPECT_TRUE (kernel.exitBoundary.identity);
            EXPECT_EQ (right, inRight) << "the right channel is not touched";
            for (size_t i = 0; i < left.size(); ++i)
                EXPECT_NEAR (left[i], 0.5f * inLeft[i], 1.0e-6f) << i;
        }
    }

    TEST (StageKernelPaths, WithoutItsMaskBitThePreEqPathIsThePlainOne)
    {
        // Indexed by variant, plain then preEq, and by channel.
        std::vector<float> outputs[2][2];
        int variant = 0;
        for (const auto& render : { plain, preEq })
        {
            KernelRig rig;
            auto engine = test::lowPassEngine();
            // Both variants are given the engine, but the mask bit of c2r2 stays clear. The mask,
            // not the pointer, decides whether the pre EQ runs.
            rig.stages[c2r2].preEq = engine.get();
            rig.stages[c2r2].neutral = false;
            rig.stages[c2r2].angleTarget = 1.0f;
            rig.stages[c2r2].curveActive = rig.stages[c2r2].curveActiveSecond = true;
            test::playCurve (rig.records[c2r2].players[0], [] (float x) { return std::tanh (2.0f * x); });
            auto left = ramp (300), right = ramp (300, -0.002f);
            rig.render (left, right, 2, 1, render);
            outputs[variant][0] = left;
            outputs[variant][1] = right;
            ++variant;
        }
        EXPECT_EQ (outputs[0][0], outputs[1][0]) << "the low pass is not run";
        EXPECT_EQ (outputs[0][1], outputs[1][1]);

        // With the bit set the pre EQ filters every frame, from the first one on.
        KernelRig rig;
        auto engine = test::lowPassEngine();
        rig.stages[c2r2].preEq = engine.get();
        rig.mask = 1u << c2r2;
        auto left = ramp (300), right = left;
        const auto input = left;
        rig.render (left, right, 2, 1, preEq);
        // The reference is a second engine in its initial state. A filter remembers past samples,
        // so the one the kernel has just used could not reproduce the output from the first frame
        // on.
        auto filtered = test::lowPassEngine();
        for (size_t i = 0; i < input.size(); ++i)
        {
            float l = input[i], r = input[i];
            processEqFrame (*filtered, l, r, true);
            ASSERT_EQ (left[i], l) << i;
            ASSERT_EQ (right[i], r) << i;
        }
        // Rules out a filter that passes everything, with which the frame-by-frame comparison
        // above would prove little.
        EXPECT_NE (left, input);
    }

    TEST (StageKernelPaths, TheGridInputPeakSkipsNaN)
    {
        KernelRig rig;
        // The NaNs fall in different frames for the two channels. The right peak of 0.3 comes
        // after the right channel's NaN and in the very frame where the left is NaN, so a NaN must
        // neither stick in the running peak nor discard the other channel's sample.
        std::vector<float> left{ -0.7f, 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.2f };
        std::vector<float> right{ 0.1f, std::numeric_limits<float>::quiet_NaN(), -0.3f, 0.0f };
        rig.block.metering = true;
        auto kernel = rig.render (left, right, 2, 1, metered);
        EXPECT_EQ (kernel.meters.inputPeak[0], 0.7f);
        EXPECT_EQ (kernel.meters.inputPeak[1], 0.3f);
    }

    TEST (StageKernelPaths, ANeutralMeteredStageMetersItsInputAndChangesNothing)
    {
        KernelRig rig;
        rig.stages[c1r2].cellExists = true;
        rig.stages[c3r2].cellExists = false;
        rig.block.metering = true;
        auto left = ramp (200), right = ramp (200, 0.002f);
        const auto inLeft = left, inRight = right;
        auto kernel = rig.render (left, right, 2, 1, metered);
        EXPECT_EQ (left, inLeft);
        EXPECT_EQ (right, inRight);
        // The meter shows the louder channel: the right ramp peaks at 0.002 * 48 = 0.096, the left
        // at 0.048. 200 samples cover two full periods, so the peak is certain to occur.
        EXPECT_FLOAT_EQ (kernel.meters.stagePeak[c1r2], 0.096f);
        EXPECT_EQ (kernel.meters.stagePeak[c3r2], 0.0f) << "a cell that does not exist is not visited";
    }

    TEST (StageKernelPaths, APassedByStageGetsNothing)
    {
        KernelRig rig;
        auto pre = test::lowPassEngine();
        rig.stages[c2r2].preEq = pre.get();
        rig.mask = 1u << c2r2;
        test::playCurve (rig.records[c2r2].players[0], test::halving);
        rig.stages[c2r2].curveActive = true;
        std::vector<float> left{ 0.5f }, right{ 0.5f };
        // The kernel is built by hand here, as the test goes on calling it after the render. The
        // block keeps a pointer to this array, which therefore has to stay alive as long as the
        // kernel is used.
        std::array<float*, 2> pointers{ left.data(), right.data() };
        rig.block.channels = pointers.data();
        rig.block.numChannels = 2;
        rig.block.numSamples = 1;
        StageKernel kernel (rig, rig.stages, rig.block);
        kernel.renderMetered(); // the block's driver and one frame
        kernel.passBy[c2r2] = true;
        float l = 0.5f, r = 0.5f;
        // A direct call for one frame. Passed by, the stage must leave both values alone although
        // its pre EQ and curve are set up; the same call with the flag cleared then processes
        // them.
        kernel.runStageIfActive (c2r2, l, r, true);
        EXPECT_EQ (l, 0.5f);
        EXPECT_EQ (r, 0.5f);
        kernel.passBy[c2r2] = false;
        kernel.runStageIfActive (c2r2, l, r, true);
        EXPECT_NE (l, 0.5f * 0.5f) << "the pre EQ filtered the frame before the curve";
        // Halving alone would give 0.25. The low pass has seen just one frame and is still rising
        // from silence, so the result has to stay below that.
        EXPECT_LT (std::abs (l), 0.5f * 0.5f);
    }

    TEST (StageKernelPaths, AnIdleGridSkipsATransparentCentreButUpdatesItsEqs)
    {
        KernelRig rig;
        auto mainEq = test::lowPassEngine();
        rig.stages[c2r2].mainEq = mainEq.get();
        // Boundaries count from 0 and lie 32 samples apart, so number 3 falls on sample 96: the
        // first 96 samples must come out bit for bit as they went in.
        rig.turnMainEqOnAt = 3; // from the fourth boundary on, c2r2's EQ is on
        auto left = ramp (256), right = left;
        const auto inLeft = left;
        auto kernel = rig.render (left, right, 2, 1, plain);
        EXPECT_TRUE (kernel.gridIdle);
        // 256 / 32 = 8: the updates run for every sub-block even while the audio is skipped. If
        // they stopped along with it, the idle grid would not notice the EQ being turned on.
        EXPECT_EQ (kernel.updateCount, 8);
        const std::vector<float> before (left.begin(), left.begin() + 3 * 32);
        EXPECT_EQ (before, std::vector<float> (inLeft.begin(), inLeft.begin() + 3 * 32));
        for (size_t i = 3 * 32; i < left.size(); ++i)
            EXPECT_NE (left[i], inLeft[i]) << "processing resumes at the boundary where the EQ turned on: " << i;
    }

    //==============================================================================================
    // Real time

    TEST (StageKernelRealTime, NoVariantAllocates)
    {
        for (const auto& render : { plain, preEq, metered })
        {
            KernelRig rig;
            // The main EQ runs at the oversampled rate, 48 kHz times the factor of 4 in the render
            // call.
            auto pre = test::lowPassEngine(), mainEq = test::lowPassEngine (192000.0);
            rig.stages[c2r2].preEq = pre.get();
            rig.stages[c2r2].mainEq = mainEq.get();
            rig.mask = 1u << c2r2;
            rig.block.metering = true;
            rig.stages[c2r2].releaseMs = 40.0f;
            rig.stages[c2r2].neutral = false;
            rig.stages[c2r2].angleTarget = 1.5f;
            // Primed and in stereo, so the angle glides towards 1.5 and the gliding code is
            // covered by the guard as well.
            rig.primed = true;
            rig.giveLookahead (c2r2, 3);
            test::playCurve (rig.records[c2r2].players[0], test::halving);
            rig.stages[c2r2].curveActive = true;
            auto left = ramp (512), right = left;
            // Declared after everything that allocates during setup, so it watches the render
            // alone. Locals are destroyed in reverse order, so it also ends before the buffers,
            // engines and rig release their memory.
            test::ScopedAllocationGuard guard;
            rig.render (left, right, 2, 4, render);
        }
    }
} // namespace
} // namespace shaper
