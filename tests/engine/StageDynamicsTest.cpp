/*
 * Checks the gain that a stage's dynamics take from a transfer curve, and holds the block loops of
 * StageDynamics to simpler forms: spans to shapePair frame by frame, several runs in one call to
 * one call per run, and loops without dynamics to CurveTable::read. A test plays a curve into a
 * CurvePlayer, steps it so that the table becomes current, sets the stage and runs the forms on
 * equal input. The envelopes live outside StageDynamics, which only holds pointers to them, so
 * each form must be given the same start values again before it runs. The loops' samples are
 * compared as 32-bit words, because == would reject two equal NaNs and take -0 for 0. Tests that
 * need the wide forms skip themselves where wideSpansAvailable() is false.
 */
#include "engine/StageDynamics.h"

#include "KernelRig.h"
#include "chain/CurvePlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace shaper
{
namespace
{
    /** Frames for comparing two forms of the span: random levels, edge values (signed zeros,
        denormals, huge values, values around the floor), or edge values with an infinity and a NaN
        in the detector and in the samples among the first `count` frames. */
    struct SpanFrames
    {
        // Traces print the kind as its number, so the order here is what a failure message means:
        // 0 random, 1 edge values, 2 edge values with infinities and NaN.
        enum Kind
        {
            randomFrames,
            edgeFrames,
            withInfinities
        };

        // The seed fixes the whole sequence of draws. Every draw moves the one generator on, so
        // the frames of a case depend on all the cases before it: reordering or leaving out loops
        // in a test gives the later cases other frames. The standard leaves the distributions'
        // algorithms open, so another standard library may draw other values from the same seed.
        explicit SpanFrames (std::uint32_t seed)
            : random (seed)
        {
        }

        float edge() { return edges[pick (random)]; }
        float randomLevel() { return level (random); }

        /** Fills both interleaved buffers (2 x maxSpan values each) for frames of this kind. */
        void fill (Kind kind, std::vector<float>& detector, std::vector<float>& sample, int count)
        {
            // One frame more than a span takes, so that a test can ask for maxSpan + 1 frames
            // without leaving the buffers and can see whether the extra frame is left alone. The
            // whole buffer is filled whatever the count, so the values behind the last frame are
            // known too.
            detector.resize (2 * StageDynamics::maxSpan + 2);
            sample.resize (detector.size());
            for (size_t j = 0; j < detector.size(); ++j)
            {
                detector[j] = kind == randomFrames ? level (random) : edge();
                sample[j] = kind == randomFrames ? level (random) : edge();
            }
            if (kind != withInfinities)
                return;
            const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
            // Draws an index among the first 2 * count interleaved values, so the special values
            // land in frames that are shaped. Draws may coincide: with count 1 only indices 0 and
            // 1 exist, and the NaN, written second, may replace the infinity. A count of 0 would
            // divide by zero.
            const auto at = [&] { return (size_t) (random() % (unsigned) (2 * count)); };
            detector[at()] = (random() & 1u) != 0 ? inf : -inf;
            detector[at()] = nan;
            sample[at()] = inf;
            sample[at()] = nan;
        }

    private:
        std::mt19937 random;
        // Members are initialised in the order of their declaration: edges uses denormal and huge,
        // and pick uses the size of edges, so these lines must stay in this order.
        const float denormal = std::numeric_limits<float>::denorm_min() * 3.0f, huge = 3.0e38f;
        // Holds values at which a vector form could part from the scalar one: both zeros,
        // denormals (1.0e-38f is one too), levels at and just under 1e-4, the ends of -1..1 and
        // values beyond them, and magnitudes close to the largest float.
        const std::vector<float> edges{ 0.0f,        -0.0f,     denormal, -denormal, 1.0e-4f, -1.0e-4f, 9.9e-5f,
                                        1.0f,        -1.0f,     1.5f,     -3.0f,     huge,    -huge,    0.0078125f,
                                        -0.0078125f, 0.999999f, 1.0e-38f, -2.0e-5f,  0.25f,   -0.5f };
        std::uniform_real_distribution<float> level{ -1.2f, 1.2f };
        // Both bounds are inclusive, so the upper one is the last index: 0 to 19 for the 20 values
        // above.
        std::uniform_int_distribution<size_t> pick{ 0, edges.size() - 1 };
    };

    /** Whether the edge-aware read of x looks for an edge record: its cell's mask bit is set. */
    bool coversInput (const CurveTable& table, float x)
    {
        // Written as a negated comparison so that NaN, for which every comparison is false, also
        // returns here. Converting a NaN or a huge value to int further down would be undefined
        // behaviour.
        if (!(std::abs (x) <= 1.0f))
            return false;
        // The comparison is strict, so an input exactly at fineRangeLimit belongs to the coarse
        // section. std::floor keeps the cells on either side of zero apart: a scaled input of -0.3
        // falls in cell -1 and 0.3 in cell 0, where a plain conversion to int would put both in
        // cell 0.
        if (std::abs (x) < CurveTable::fineRangeLimit)
            return table.edgeMaskCovers (true, (int) std::floor (x * CurveTable::finePointsPerUnit) +
                                                   CurveTable::fineCentrePoint);
        // The mask has to do with cells, which lie between points, so the last point starts none.
        // The minimum keeps an input at the upper end of the range in the cell that ends at
        // coarseLastPoint.
        return table.edgeMaskCovers (
            false, std::min ((int) std::floor (x * CurveTable::coarsePointsPerUnit) + CurveTable::coarseCentrePoint,
                             CurveTable::coarseLastPoint - 1));
    }

    // GoogleTest builds a new fixture for every test, so each starts with zero envelopes, meters
    // at rest and a player that has been given no curve. Within a test all of this persists from
    // call to call, and tests with several passes have to reset it themselves.
    struct Dynamics : ::testing::Test
    {
        Dynamics()
        {
            player->setSampleRate (48000.0);
            dynamics.resetMeters();
            // Every stage is pointed at the same two arrays, so a test can set or read the
            // envelopes directly through positive and negative. Assigning to the arrays keeps the
            // pointers valid. A test that runs several stages at once has to point them at arrays
            // of their own.
            for (auto& envelopes : dynamics.envelopes)
                envelopes = { &positive, &negative };
            auto& s = dynamics.settings[c2r2];
            s.enabled = true;
            // About 0.99958: 2400 multiplications bring a value down to 1/e, which at one per
            // sample and 48000 samples a second takes 50 ms. An envelope therefore hardly falls
            // between two calls of a test.
            s.releaseMul = std::exp (-1.0 / 2400.0);
        }

        // Runs a single sample through stage C2R2 as an active layer. The detector drives the
        // envelope and the sample is what gets shaped, so a test can set a level with one call and
        // probe the gain with another. Its effects show up in element 0 of positive and negative
        // and in meter 2 * c2r2.
        float shape (float detector, float sample)
        {
            return dynamics.shapeSample (*player, true, detector, sample, true, c2r2, 0, 0.0f);
        }

        // The staircase with its edge records as the player's current table, read linearly, and
        // stage C2R2 without dynamics: what the loops that read the table themselves are held to.
        const CurveTable& playStaircaseWithoutDynamics()
        {
            // The order matters: the two steps bring the new table in and end the fade, and only
            // then does getCurrentTable() give the staircase. The returned reference is to that
            // table, so a test must not replace the player or play another curve while it still
            // uses it.
            test::playCurve (*player, test::staircase, 1.0e-6f, true);
            player->step (0.0f);
            player->step (0.0f);
            player->setInterpolationMode (CurveTable::linear);
            dynamics.settings[c2r2].enabled = false;
            return *player->getCurrentTable();
        }

        std::unique_ptr<CurvePlayer> player = std::make_unique<CurvePlayer>();
        StageDynamics dynamics;
        // Element 0 belongs to the left channel and element 1 to the right. They are doubles
        // although the samples are floats, so a test that expects an exact level compares with
        // (double) 0.8f and not with 0.8.
        std::array<double, 2> positive{}, negative{};
    };

    // For a curve c and a level v the gain is c(v) / v. With the halving curve at 0.5 that is 0.25
    // / 0.5 = 0.5, so the sample 0.25 comes out as 0.125. Both curves are straight lines through
    // zero, so their gain must be the same at every level.
    TEST_F (Dynamics, LevelCurvesGiveTheirRatioAsAGain)
    {
        struct Case
        {
            const char* curve;
            float level;
            float gain;
        };
        const Case cases[] = {
            { "identity", 0.05f, 1.0f }, { "identity", 0.5f, 1.0f }, { "identity", 0.9f, 1.0f },
            { "halving", 0.05f, 0.5f },  { "halving", 0.5f, 0.5f },  { "halving", 0.9f, 0.5f },
        };
        for (const auto& c : cases)
        {
            // A new player for each case: the identity cases play no curve at all and rely on what
            // a fresh player does, so they must not inherit the halving curve from a case before
            // them.
            player = std::make_unique<CurvePlayer>();
            player->setSampleRate (48000.0);
            if (std::string (c.curve) == "halving")
            {
                test::playCurve (*player, test::halving);
                player->step (0.0f);
            }
            // The release is slow, so without this the 0.9 of one case would still stand in the
            // envelope when the next one asks for 0.05, and the case would not test the level it
            // names.
            positive = negative = {};
            const float out = shape (c.level, 0.25f);
            EXPECT_NEAR (out, 0.25f * c.gain, 1.0e-5f) << c.curve << " at " << c.level;
        }
    }

    TEST_F (Dynamics, TheRatioIsClampedAtTwentyFourDecibels)
    {
        // A curve that is 1 everywhere: at the envelope floor of 1e-4 the ratio would be 1e4.
        test::playCurve (*player, [] (float) { return 1.0f; });
        player->step (0.0f);
        // The detector is silent, so the envelope sits at its floor. The limit of 24 dB is a
        // factor of 10^(24/20) = 15.848932, which makes 0.1585 of the sample 0.01; the unclamped
        // ratio of 1e4 would give 100.
        EXPECT_FLOAT_EQ (shape (0.0f, 0.01f), 0.01f * 15.848932f);
        // The meter starts at 1 and the gain just applied is above that, so the smaller value, 1,
        // has to stay.
        EXPECT_FLOAT_EQ (dynamics.gainMeters[2 * c2r2], 1.0f) << "the gain meter keeps the smallest magnitude";
    }

    TEST_F (Dynamics, UnmeteredBlocksShapeAlikeAndLeaveTheMetersAtRest)
    {
        // Both the one-channel and the two-channel steps, metered and not: the same samples, and
        // without metering the meters keep their start values.
        test::playCurve (*player, test::halving);
        player->step (0.0f);
        std::array<std::vector<float>, 2> outputs;
        std::array<std::array<float, 2 * numStages>, 2> levels{}, gains{};
        for (const bool metering : { true, false })
        {
            // Both passes must start from equal envelopes, as every output depends on them. Inside
            // a pass the one-channel and the two-channel step share the envelopes too, so their
            // order in the loop has to be the same in both.
            positive = negative = {};
            dynamics.resetMeters();
            dynamics.metering = metering;
            auto& out = outputs[metering ? 0 : 1];
            for (int i = 0; i < 64; ++i)
            {
                const float x = 0.6f * std::sin (0.2f * (float) i);
                out.push_back (shape (x, x));
                const StereoPair pair = dynamics.shapePair (*player, { x, -0.5f * x }, { x, -0.5f * x }, c2r2, 0.0f);
                out.push_back (pair.l);
                out.push_back (pair.r);
            }
            // Copied out before the next pass resets the meters. Index 0 is the metered pass and
            // index 1 the unmetered one.
            levels[metering ? 0 : 1] = dynamics.levelMeters;
            gains[metering ? 0 : 1] = dynamics.gainMeters;
        }
        EXPECT_EQ (outputs[0], outputs[1]);
        // Proves that the metered pass did move its meters: the level rises above 0, and the
        // halving curve's gain of about 0.5 lies below the start value of 1. Without this, the
        // check for untouched meters below could pass with meters that never move.
        EXPECT_GT (levels[0][2 * c2r2], 0.0f);
        EXPECT_LT (gains[0][2 * c2r2], 1.0f);
        for (size_t i = 0; i < levels[1].size(); ++i)
        {
            EXPECT_EQ (levels[1][i], 0.0f) << i;
            EXPECT_EQ (gains[1][i], 1.0f) << i;
        }
    }

    TEST_F (Dynamics, ASpanOfFramesShapesAsOneFrameAtATime)
    {
        // shapePairSpan against shapePair frame by frame, in every interpolation mode, with the
        // dynamics off, on and with an attack, metered and not, on a smooth table and on one with
        // edge records: inputs through both table sections, their edges, beyond -1..1, signed
        // zeros, infinities and NaN.
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        std::vector<float> inputs{ 0.0f,       -0.0f,   1.0f,     -1.0f,     1.5f, -3.0f,  0.0078125f, -0.0078125f,
                                   0.0078124f, 1.0e-6f, -2.0e-5f, 0.999999f, 0.5f, -0.25f, 0.1234f,    1.0e-4f,
                                   -1.0e-4f,   0.03f,   -0.7f,    2.0e-3f,   0.9f, nan };
        // Every seventh value is scaled down by 1000, so that the sequence keeps dropping close to
        // zero between ordinary levels: i = 7 gives about 0.0004 where its neighbours are some
        // hundred times larger or more.
        for (int i = 0; i < 36; ++i)
            inputs.push_back (0.8f * std::sin (0.37f * (float) i) * (i % 7 == 0 ? 0.001f : 1.0f));
        // Last, as an infinity turns an attacking envelope into NaN for good.
        inputs.insert (inputs.end(), { inf, -inf, nan, 0.5f });
        // The values are read as left and right in turn, so their number must stay even: 22 + 36 +
        // 4 = 62 values make 31 frames. With an odd number the last value would be shaped by
        // neither form, and since both outputs start at 0 the comparison would not notice. The
        // check after it matters as well, because a span leaves frames beyond maxSpan unshaped.
        const int frames = (int) inputs.size() / 2;
        ASSERT_LE (frames, StageDynamics::maxSpan);

        for (const bool edges : { false, true })
            for (const int mode : { (int) CurveTable::linear, (int) CurveTable::cubic, (int) CurveTable::lanczos3,
                                    (int) CurveTable::monotone })
                for (const int dynamicsKind : { 0, 1, 2 })
                    for (const bool metering : { false, true })
                    {
                        SCOPED_TRACE (testing::Message() << "mode " << mode << ", dynamics " << dynamicsKind
                                                         << (metering ? ", metered" : "") << (edges ? ", edges" : ""));
                        std::array<std::vector<float>, 2> outputs;
                        std::array<std::array<double, 2>, 2> positives{}, negatives{};
                        std::array<std::array<float, 2 * numStages>, 2> levels{}, gains{};
                        for (const bool span : { false, true })
                        {
                            // Each form gets its own player with the same curve, steps and mode,
                            // so nothing that one form does to a player can reach the other.
                            auto p = std::make_unique<CurvePlayer>();
                            p->setSampleRate (48000.0);
                            if (edges)
                                test::playCurve (*p, test::staircase, 1.0e-6f, true);
                            else
                                test::playCurve (*p, [] (float x) { return std::tanh (3.0f * x) * 0.8f + 0.01f; });
                            // The second step finds the fade over and the table alone.
                            p->step (0.0f);
                            p->step (0.0f);
                            p->setInterpolationMode (mode);
                            // A precondition of the comparison: only with a direct table does the
                            // span take its own reading path. Otherwise the two forms could agree
                            // without that path having run.
                            ASSERT_TRUE (edges ? p->isDirectEdgeAware() : p->isDirect())
                                << "the span reads the table itself";
                            if (edges)
                            {
                                ASSERT_TRUE (std::any_of (inputs.begin(), inputs.end(),
                                                          [&] (float x)
                                                          { return coversInput (*p->getCurrentTable(), x); }))
                                    << "some input is read across an edge";
                            }
                            auto& s = dynamics.settings[c2r2];
                            // Kind 0 switches the dynamics off, 1 runs them without an attack and
                            // 2 with one. The settings are written for every combination, because
                            // the same StageDynamics serves them all and would otherwise keep the
                            // previous ones.
                            s.enabled = dynamicsKind > 0;
                            s.attackOn = dynamicsKind == 2;
                            s.attackCoef = 0.9;
                            dynamics.metering = metering;
                            dynamics.resetMeters();
                            // Different in each half wave and each channel, so a form that mixes
                            // up left and right or positive and negative ends with other
                            // envelopes, and a form that starts from zero instead of the stored
                            // state gives other samples.
                            positive = { 0.2, 0.0 };
                            negative = { 0.0, 0.3 };

                            auto& out = outputs[span ? 1 : 0];
                            out.assign (inputs.size(), 0.0f);
                            if (span)
                                dynamics.shapePairSpan (*p, inputs.data(), inputs.data(), out.data(), frames, c2r2,
                                                        0.0f);
                            else
                                for (int k = 0; k < frames; ++k)
                                {
                                    // The same values serve as detector and sample here, as they
                                    // do in the span call above. Index 2k is the left channel of
                                    // frame k and 2k + 1 the right.
                                    const StereoPair x{ inputs[(size_t) (2 * k)], inputs[(size_t) (2 * k + 1)] };
                                    const StereoPair w = dynamics.shapePair (*p, x, x, c2r2, 0.0f);
                                    out[(size_t) (2 * k)] = w.l;
                                    out[(size_t) (2 * k + 1)] = w.r;
                                }
                            positives[span ? 1 : 0] = positive;
                            negatives[span ? 1 : 0] = negative;
                            levels[span ? 1 : 0] = dynamics.levelMeters;
                            gains[span ? 1 : 0] = dynamics.gainMeters;
                        }
                        for (size_t j = 0; j < inputs.size(); ++j)
                        {
                            // Bit for bit, NaN included.
                            std::uint32_t a = 0, b = 0;
                            std::memcpy (&a, &outputs[0][j], sizeof a);
                            std::memcpy (&b, &outputs[1][j], sizeof b);
                            ASSERT_EQ (a, b) << "input " << inputs[j] << " at " << j;
                        }
                        // Equal samples are not enough: the envelopes carry on into the next
                        // block, so a difference in the last frame's state would only be heard
                        // later. Comparing bytes also lets envelopes that have become NaN match.
                        EXPECT_EQ (std::memcmp (positives[0].data(), positives[1].data(), sizeof positives[0]), 0);
                        EXPECT_EQ (std::memcmp (negatives[0].data(), negatives[1].data(), sizeof negatives[0]), 0);
                        // Unlike the envelopes, the meters are compared by value, so a NaN in one
                        // of them would fail this check even if both forms had it.
                        EXPECT_EQ (levels[0], levels[1]);
                        EXPECT_EQ (gains[0], gains[1]);
                    }
    }

    TEST_F (Dynamics, TheWideSpanShapesAsTheNarrowOne)
    {
        // The span's AVX2 and SSE2 forms and shapePair frame by frame on the same frames from the
        // same envelopes, bit for bit: every frame count up to one past the most a span takes,
        // attack off and on, releases including none at all, on random frames and on zeros, signed
        // zeros, denormals, huge values, infinities and NaN in the detector and the samples, on a
        // smooth table and on one with edge records.
        if (!StageDynamics::wideSpansAvailable())
            GTEST_SKIP() << "this CPU has no AVX2";

        SpanFrames frames (20261229u);
        // The last count asks for one frame too many on purpose: all forms have to stop after
        // maxSpan frames.
        constexpr int most = StageDynamics::maxSpan + 1;

        for (const bool edges : { false, true })
        {
            SCOPED_TRACE (edges ? "a table with edge records" : "a smooth table");
            player = std::make_unique<CurvePlayer>();
            player->setSampleRate (48000.0);
            if (edges)
                test::playCurve (*player, test::staircase, 1.0e-6f, true);
            else
                test::playCurve (*player, [] (float x) { return std::tanh (3.0f * x) * 0.8f + 0.01f; });
            player->step (0.0f);
            player->step (0.0f);
            player->setInterpolationMode (CurveTable::linear);
            ASSERT_TRUE (edges ? player->isDirectEdgeAware() : player->isDirect()) << "the span reads the table itself";

            // The three releases are a slow one, one that halves the envelope at each step, and 0,
            // which keeps nothing of the old level. Counts from 1 upwards cover each way a span
            // can divide into whole vector groups and a remainder.
            for (const auto kind : { SpanFrames::randomFrames, SpanFrames::edgeFrames, SpanFrames::withInfinities })
                for (const bool attackOn : { false, true })
                    for (const double releaseMul : { std::exp (-1.0 / 2400.0), 0.5, 0.0 })
                        for (int count = 1; count <= most; ++count)
                            for (const bool inPlace : { false, true })
                            {
                                SCOPED_TRACE (testing::Message()
                                              << "frames " << (int) kind << (attackOn ? ", attack" : "") << ", release "
                                              << releaseMul << ", count " << count << (inPlace ? ", in place" : ""));
                                std::vector<float> detector, sample;
                                frames.fill (kind, detector, sample, count);
                                // The random level of -1.2..1.2 is mapped to 0..1.2, so the left
                                // positive envelope starts at an ordinary level. The right
                                // negative one starts at an edge value, which may be -0, a
                                // denormal or huge.
                                const std::array<double, 2> startPositive{ (double) frames.randomLevel() * 0.5 + 0.6,
                                                                           0.0 };
                                const std::array<double, 2> startNegative{ 0.0, (double) frames.edge() };

                                auto& s = dynamics.settings[c2r2];
                                s.enabled = true;
                                s.attackOn = attackOn;
                                s.attackCoef = 0.9;
                                s.releaseMul = releaseMul;
                                dynamics.metering = false;

                                // [0]: shapePair frame by frame, [1]: the narrow span, [2]: the wide one.
                                std::array<std::vector<float>, 3> outputs;
                                std::array<std::array<double, 2>, 3> positives{}, negatives{};
                                for (size_t form = 0; form < outputs.size(); ++form)
                                {
                                    // The narrow and the wide form are chosen at run time by this
                                    // flag, so both can be compared on one CPU and on one
                                    // StageDynamics.
                                    dynamics.wideSpans = form == 2;
                                    positive = startPositive;
                                    negative = startNegative;
                                    auto& out = outputs[form];
                                    // The filler 7 is there to show writes out of bounds: values
                                    // behind the last shaped frame must still be 7, or the
                                    // original sample when shaping in place.
                                    out = inPlace ? sample : std::vector<float> (sample.size(), 7.0f);
                                    // Taken after the assignment above, since that may move the
                                    // vector's storage. In place, input and output are the same
                                    // buffer, so a form has to read a group's samples before it
                                    // writes any of them.
                                    const float* in = inPlace ? out.data() : sample.data();
                                    if (form > 0)
                                        dynamics.shapePairSpan (*player, detector.data(), in, out.data(), count, c2r2,
                                                                0.0f);
                                    else // the span takes at most maxSpan frames and leaves the rest
                                        for (int k = 0; k < std::min (count, StageDynamics::maxSpan); ++k)
                                        {
                                            // Both channels of the frame are read before either is
                                            // written below, which keeps this loop right in place
                                            // as well.
                                            const StereoPair w = dynamics.shapePair (
                                                *player, { detector[2 * (size_t) k], detector[2 * (size_t) k + 1] },
                                                { in[2 * k], in[2 * k + 1] }, c2r2, 0.0f);
                                            out[2 * (size_t) k] = w.l;
                                            out[2 * (size_t) k + 1] = w.r;
                                        }
                                    positives[form] = positive;
                                    negatives[form] = negative;
                                }
                                for (size_t form = 1; form < outputs.size(); ++form)
                                {
                                    SCOPED_TRACE (form == 1 ? "narrow" : "wide");
                                    // Runs over the whole buffer and not just the shaped frames,
                                    // so a form that writes beyond its count is found by the
                                    // values it overwrites.
                                    for (size_t j = 0; j < outputs[0].size(); ++j)
                                    {
                                        std::uint32_t a = 0, b = 0;
                                        std::memcpy (&a, &outputs[0][j], sizeof a);
                                        std::memcpy (&b, &outputs[form][j], sizeof b);
                                        ASSERT_EQ (a, b)
                                            << "detector " << detector[j] << ", sample " << sample[j] << " at " << j;
                                    }
                                    ASSERT_EQ (
                                        std::memcmp (positives[0].data(), positives[form].data(), sizeof positives[0]),
                                        0);
                                    ASSERT_EQ (
                                        std::memcmp (negatives[0].data(), negatives[form].data(), sizeof negatives[0]),
                                        0);
                                }
                            }
        }
    }

    // Here the curve is applied to the sample itself and no envelope takes part. For each frame
    // the expected output is the driven input, moved towards its table value by mix, times the
    // output gain.
    TEST_F (Dynamics, DrivenChannelsReadTheTableAsItsOwnLookupDoes)
    {
        // The channel loop without dynamics against CurveTable::read sample by sample, bit for bit,
        // on a table with edge records: drive, mix and output gain as constants and as ramps;
        // inputs that land on each jump, just either side of it and on the cells around it, in both
        // sections, beyond -1..1, signed zeros, infinities and NaN, in runs of eight that hold one,
        // several or only masked lanes, and a tail shorter than eight.
        if (!StageDynamics::wideSpansAvailable())
            GTEST_SKIP() << "this CPU has no AVX2";

        const CurveTable& table = playStaircaseWithoutDynamics();
        ASSERT_TRUE (player->isDirectEdgeAware()) << "the loop reads the table itself";

        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        std::vector<float> targets{ 0.0f, -0.0f, 1.0f,       -1.0f,       1.5f,       -3.0f,   3.0e38f,  -3.0e38f, inf,
                                    -inf, nan,   0.0078125f, -0.0078125f, 0.0078124f, 1.0e-6f, -2.0e-5f, 0.999999f };
        for (int step = -8; step <= 8; ++step)
        {
            // The staircase jumps where 8x is a whole number.
            const float jump = (float) step / 8.0f;
            // Whole cells from three below to three above the jump. The two neighbouring floats
            // and a point 0.3 of a cell above it follow, for inputs that do not fall on a table
            // point. At jump 0 the neighbouring floats are the smallest denormals of either sign.
            for (int cells = -3; cells <= 3; ++cells)
                targets.push_back (jump + (float) cells / CurveTable::coarsePointsPerUnit);
            targets.push_back (std::nextafter (jump, -2.0f));
            targets.push_back (std::nextafter (jump, 2.0f));
            targets.push_back (jump + 0.3f / CurveTable::coarsePointsPerUnit);
        }
        int masked = 0;
        for (const float x : targets)
            masked += coversInput (table, x) ? 1 : 0;
        // With more than eight masked inputs, more than one run of eight must hold some, and the
        // loop's edge path is sure to be taken. The count is made at the targets themselves, which
        // is what the table sees at unit drive.
        ASSERT_GT (masked, 8) << "runs of masked lanes are read";

        for (const bool ramps : { false, true })
        {
            SCOPED_TRACE (ramps ? "ramped values" : "constant values");
            // Unit drive first, so that the targets are the curve's inputs, then a drive that
            // moves them off the cells.
            for (const float driveValue : { 1.0f, 1.7f })
            {
                // 17 listed targets and 10 for each of the 17 jumps make 187: 23 runs of eight and
                // a tail of three. If targets are added, the number should not become a multiple
                // of eight, or the tail is no longer tested.
                const int count = (int) targets.size();
                std::vector<float> drive ((size_t) count), mix ((size_t) count), gain ((size_t) count);
                for (int i = 0; i < count; ++i)
                {
                    // The ramps repeat with different periods, 5 for the drive and 4 for the mix,
                    // while the gain keeps rising, so a loop that reads a neighbouring frame's
                    // value gives a different result. The mix runs through 0.25, 0.5, 0.75 and 1.
                    drive[(size_t) i] = driveValue * (ramps ? 1.0f + 0.001f * (float) (i % 5) : 1.0f);
                    mix[(size_t) i] = ramps ? 0.25f + 0.75f * (float) (i % 4) / 3.0f : 1.0f;
                    gain[(size_t) i] = ramps ? 0.5f + 0.01f * (float) i : 0.8f;
                }
                StageDynamics::RunValues values;
                if (ramps)
                {
                    values.drive = drive.data();
                    values.mix = mix.data();
                    values.outputGain = gain.data();
                }
                else
                {
                    // Without ramps all elements of an array are equal, so the first stands for
                    // all of them. The arrays are still filled, because the expected values below
                    // are computed from them in both cases.
                    values.driveConstant = drive[0];
                    values.mixConstant = mix[0];
                    values.outputConstant = gain[0];
                }
                std::vector<float> left ((size_t) count), right ((size_t) count);
                for (int i = 0; i < count; ++i)
                {
                    // Dividing by the drive brings the driven signal back to the target, but only
                    // up to rounding. The right channel gets the targets in reverse, so each value
                    // also meets other neighbours and another place in its group of eight.
                    left[(size_t) i] = targets[(size_t) i] / driveValue;
                    right[(size_t) (count - 1 - i)] = targets[(size_t) i] / driveValue;
                }
                // The channels are shaped in place, so the inputs have to be copied first.
                const auto expectedLeft = left, expectedRight = right;
                // The return value is the number of frames handled. Anything less than count would
                // leave unshaped frames in the buffers.
                ASSERT_EQ (
                    dynamics.shapeChannelsWithoutDynamics (*player, left.data(), right.data(), count, c2r2, values),
                    count);
                for (int i = 0; i < count; ++i)
                    for (const auto& [input, output] : { std::pair{ expectedLeft[(size_t) i], left[(size_t) i] },
                                                         std::pair{ expectedRight[(size_t) i], right[(size_t) i] } })
                    {
                        const float signal = input * drive[(size_t) i];
                        const float shaped = CurveTable::read (table, signal, CurveTable::linear);
                        // The order of operations is part of the check, since floats rounded in
                        // another order would differ in their last bits. For an infinite signal
                        // the sum is inf - inf, so the expected value is NaN and its bits have to
                        // match as well.
                        const float expected = (signal + (shaped - signal) * mix[(size_t) i]) * gain[(size_t) i];
                        std::uint32_t a = 0, b = 0;
                        std::memcpy (&a, &expected, sizeof a);
                        std::memcpy (&b, &output, sizeof b);
                        ASSERT_EQ (a, b) << "input " << input << " at " << i << " reads " << output << ", not "
                                         << expected;
                    }
            }
        }
    }

    TEST_F (Dynamics, TheWideSpanReadsAcrossEdgesAsTheTableDoes)
    {
        // The wide span without dynamics against CurveTable::read lane by lane, bit for bit, on a
        // table with edge records: samples on each jump, just either side of it and on the cells
        // around it, in both sections, so that most groups of eight hold lanes read across a
        // record; every frame count up to the most a span takes, in place and not.
        if (!StageDynamics::wideSpansAvailable())
            GTEST_SKIP() << "this CPU has no AVX2";

        const CurveTable& table = playStaircaseWithoutDynamics();
        ASSERT_TRUE (player->isDirectEdgeAware()) << "the span reads the table itself";
        dynamics.metering = false;
        // Selects the wide form for every span call in this test. The dynamics were switched off
        // with the staircase, so neither envelope nor gain should show in the output.
        dynamics.wideSpans = true;

        std::vector<float> sample;
        for (int step = -8; step <= 8; ++step)
        {
            // The staircase jumps where 8x is a whole number.
            const float jump = (float) step / 8.0f;
            // Together with the three values after it, this makes eight samples for each jump, so
            // one group of eight gathers around one jump when the groups start at the beginning of
            // the buffer.
            for (int cells = -2; cells <= 2; ++cells)
                sample.push_back (jump + (float) cells / CurveTable::coarsePointsPerUnit);
            sample.push_back (std::nextafter (jump, -2.0f));
            sample.push_back (std::nextafter (jump, 2.0f));
            sample.push_back (jump + 0.3f / CurveTable::coarsePointsPerUnit);
        }
        // Brings the list to the size of the buffer: it is padded with 0.01 if too short, or loses
        // its last jumps if too long. The crossings are counted after this, so that samples cut
        // off here do not count.
        sample.resize (2 * StageDynamics::maxSpan + 2, 0.01f);
        int crossing = 0;
        for (const float x : sample)
            crossing += coversInput (table, x) ? 1 : 0;
        ASSERT_GT (crossing, 16) << "groups of eight hold masked lanes";
        // A constant detector that differs from the samples: with the dynamics off it must not
        // matter, and a form that used it would miss the table's values.
        const std::vector<float> detector (sample.size(), 0.5f);

        for (int count = 1; count <= StageDynamics::maxSpan; ++count)
            for (const bool inPlace : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "count " << count << (inPlace ? ", in place" : ""));
                std::vector<float> out = inPlace ? sample : std::vector<float> (sample.size(), 7.0f);
                dynamics.shapePairSpan (*player, detector.data(), inPlace ? out.data() : sample.data(), out.data(),
                                        count, c2r2, 0.0f);
                for (int j = 0; j < 2 * count; ++j)
                {
                    // Read from sample and not from the span's input, which in place has been
                    // overwritten by now. Only the frames asked for are compared.
                    const float expected = CurveTable::read (table, sample[(size_t) j], CurveTable::linear);
                    std::uint32_t a = 0, b = 0;
                    std::memcpy (&a, &expected, sizeof a);
                    std::memcpy (&b, &out[(size_t) j], sizeof b);
                    ASSERT_EQ (a, b) << "sample " << sample[(size_t) j] << " at " << j;
                }
            }
    }

    TEST_F (Dynamics, RunsSideBySideShapeAsEachAlone)
    {
        // Two or three stages' runs in one shapePairSpans call against one shapePairSpan call per
        // run, bit for bit: every frame count up to the most a span takes, attack off and on, each
        // stage with its own curve, release, attack and envelopes, runs in place and not, on random
        // frames and on zeros, signed zeros, denormals, huge values, infinities and NaN, with plain
        // tables only and with one run's table read edge-aware.
        if (!StageDynamics::wideSpansAvailable())
            GTEST_SKIP() << "this CPU has no AVX2";

        constexpr int runCountMost = StageDynamics::maxRuns;
        // The stages must differ: each run needs its own settings and envelopes, and two runs on
        // one stage would change each other's. This and the other arrays of runCountMost values
        // list three; should maxRuns grow, the missing entries would silently become zero.
        const std::array<int, runCountMost> stageOf{ c1r1, c1r2, c1r3 };
        std::array<std::unique_ptr<CurvePlayer>, runCountMost> players;
        // With edges, the second run's table has edge records and is read edge-aware beside the
        // others' plain reads.
        const auto makePlayers = [&] (bool edges)
        {
            for (int r = 0; r < runCountMost; ++r)
            {
                players[(size_t) r] = std::make_unique<CurvePlayer>();
                auto& p = *players[(size_t) r];
                p.setSampleRate (48000.0);
                // Drives of 1, 3 and 5 give each run a curve of its own, so a lane that reads
                // another run's table is found.
                const float drive = 1.0f + 2.0f * (float) r;
                // It is the second run that gets the edges, so that calls with two runs and calls
                // with three both mix the two ways of reading.
                const bool staircase = edges && r == 1;
                if (staircase)
                    test::playCurve (p, test::staircase, 1.0e-6f, true);
                else
                    test::playCurve (p, [drive] (float x) { return std::tanh (drive * x) * 0.8f + 0.01f; });
                p.step (0.0f);
                p.step (0.0f);
                p.setInterpolationMode (CurveTable::linear);
                ASSERT_TRUE (staircase ? p.isDirectEdgeAware() : p.isDirect()) << "the span reads the table itself";
            }
        };
        std::array<std::array<double, 2>, runCountMost> positives{}, negatives{};
        // Replaces the arrays that the fixture shares among all stages. The runs would otherwise
        // all advance one envelope, and the result would depend on the order in which they are
        // taken.
        for (int r = 0; r < runCountMost; ++r)
            dynamics.envelopes[(size_t) stageOf[(size_t) r]] = { &positives[(size_t) r], &negatives[(size_t) r] };

        SpanFrames frames (20261230u);
        constexpr int most = StageDynamics::maxSpan;
        const std::array<double, runCountMost> releases{ std::exp (-1.0 / 2400.0), 0.5, 0.0 };
        const std::array<double, runCountMost> attacks{ 0.9, 0.25, 0.999 };
        // Applies to both ways of calling, so the single spans that serve as the reference may use
        // the wide form too. That form is itself held to shapePair in
        // TheWideSpanShapesAsTheNarrowOne.
        dynamics.wideSpans = true;
        dynamics.metering = false;

        for (const bool edges : { false, true })
        {
            makePlayers (edges);
            for (const auto kind : { SpanFrames::randomFrames, SpanFrames::edgeFrames, SpanFrames::withInfinities })
                for (const bool attackOn : { false, true })
                    for (int runCount = 2; runCount <= runCountMost; ++runCount)
                        for (int count = 1; count <= most; ++count)
                            for (const bool inPlace : { false, true })
                            {
                                SCOPED_TRACE (testing::Message()
                                              << "frames " << (int) kind << (attackOn ? ", attack" : "") << ", runs "
                                              << runCount << ", count " << count << (inPlace ? ", in place" : ""));
                                std::array<std::vector<float>, runCountMost> detector, sample;
                                std::array<std::array<double, 2>, runCountMost> startPositive{}, startNegative{};
                                for (int r = 0; r < runCount; ++r)
                                {
                                    // Drawn once per run and then used for both ways of calling.
                                    // Only the first runCount entries are filled, and the loops
                                    // below go no further.
                                    frames.fill (kind, detector[(size_t) r], sample[(size_t) r], count);
                                    startPositive[(size_t) r] = { (double) frames.randomLevel() * 0.5 + 0.6, 0.0 };
                                    startNegative[(size_t) r] = { 0.0, (double) frames.edge() };

                                    auto& s = dynamics.settings[(size_t) stageOf[(size_t) r]];
                                    s.enabled = true;
                                    s.attackOn = attackOn;
                                    s.attackCoef = attacks[(size_t) r];
                                    s.releaseMul = releases[(size_t) r];
                                }

                                // [0]: one call per run; [1]: all runs in one call.
                                std::array<std::array<std::vector<float>, runCountMost>, 2> outputs;
                                std::array<std::array<std::array<double, 2>, runCountMost>, 2> endPositive{},
                                    endNegative{};
                                for (const bool together : { false, true })
                                {
                                    const size_t at = together ? 1 : 0;
                                    std::array<StageDynamics::PairRun, runCountMost> runs{};
                                    for (int r = 0; r < runCount; ++r)
                                    {
                                        // Set back before each way of calling, since the stages
                                        // advance these arrays through their pointers.
                                        positives[(size_t) r] = startPositive[(size_t) r];
                                        negatives[(size_t) r] = startNegative[(size_t) r];
                                        auto& out = outputs[at][(size_t) r];
                                        out = inPlace ? sample[(size_t) r] : std::vector<float> (2 * most, 7.0f);
                                        // The run keeps plain pointers into the vectors, so out
                                        // must have its final contents and size before this line
                                        // and must not be resized until the call is done.
                                        runs[(size_t) r] = { players[(size_t) r].get(),
                                                             detector[(size_t) r].data(),
                                                             inPlace ? out.data() : sample[(size_t) r].data(),
                                                             out.data(),
                                                             stageOf[(size_t) r],
                                                             0.0f };
                                    }
                                    if (together)
                                        dynamics.shapePairSpans (runs.data(), runCount, count);
                                    else
                                        for (int r = 0; r < runCount; ++r)
                                        {
                                            const auto& run = runs[(size_t) r];
                                            dynamics.shapePairSpan (*run.player, run.detector, run.sample, run.out,
                                                                    count, run.stage, run.overSlope);
                                        }
                                    endPositive[at] = positives;
                                    endNegative[at] = negatives;
                                }
                                for (int r = 0; r < runCount; ++r)
                                {
                                    // Stops at 2 * most because a separate output holds just that
                                    // many values, while the detector, the samples and an output
                                    // in place have one frame more. Values behind the shaped
                                    // frames are compared too, up to this limit.
                                    for (size_t j = 0; j < 2 * (size_t) most; ++j)
                                    {
                                        std::uint32_t a = 0, b = 0;
                                        std::memcpy (&a, &outputs[0][(size_t) r][j], sizeof a);
                                        std::memcpy (&b, &outputs[1][(size_t) r][j], sizeof b);
                                        ASSERT_EQ (a, b) << "run " << r << ", detector " << detector[(size_t) r][j]
                                                         << ", sample " << sample[(size_t) r][j] << " at " << j;
                                    }
                                    ASSERT_EQ (std::memcmp (endPositive[0][(size_t) r].data(),
                                                            endPositive[1][(size_t) r].data(), sizeof positives[0]),
                                               0)
                                        << "run " << r;
                                    ASSERT_EQ (std::memcmp (endNegative[0][(size_t) r].data(),
                                                            endNegative[1][(size_t) r].data(), sizeof negatives[0]),
                                               0)
                                        << "run " << r;
                                }
                            }
        }
    }

    // Exactly 1 and not just close to it: the comparison is by equality. The halving curve has a
    // ratio of 0.5 at every level above zero, so an envelope merely held at the floor would halve
    // the samples.
    TEST_F (Dynamics, ASilentSidechainLeavesTheGainExactlyOne)
    {
        test::playCurve (*player, test::halving);
        player->step (0.0f);
        dynamics.settings[c2r2].sidechain = true;
        for (const float sample : { 0.7f, -0.3f, 0.01f })
            EXPECT_EQ (shape (0.0f, sample), sample);
        // Comes last because the slow release would keep this level in the envelope and spoil the
        // silent cases. The gain is 0.25 / 0.5 = 0.5, so 0.4 becomes 0.2.
        EXPECT_NEAR (shape (0.5f, 0.4f), 0.2f, 1.0e-5f) << "a loud sidechain applies the curve's gain";
    }

    TEST_F (Dynamics, FullAsymmetryGivesEachHalfWaveItsOwnEnvelope)
    {
        // c(v) = v |v|: the ratio is the level itself.
        test::playCurve (*player, [] (float x) { return x * std::abs (x); });
        player->step (0.0f);
        auto& s = dynamics.settings[c2r2];
        s.asymBlend = 1.0f;
        s.releaseMul = 1.0; // the envelopes hold
        // These two calls only load the envelopes, which is why their samples are 0. The positive
        // detector goes to the positive envelope and the negative one, as 0.1, to the other. As
        // neither decays, the silent detectors further down leave both as they are.
        shape (0.8f, 0.0f);
        shape (-0.1f, 0.0f);
        ASSERT_EQ (positive[0], (double) 0.8f);
        ASSERT_EQ (negative[0], (double) 0.1f);
        // The sign of the sample picks the envelope. At 0.8 the ratio is 0.64 / 0.8 = 0.8, so 0.5
        // becomes 0.4; at 0.1 it is 0.01 / 0.1 = 0.1, so -0.5 becomes -0.05.
        EXPECT_NEAR (shape (0.0f, 0.5f), 0.5f * 0.8f, 2.0e-3f);
        EXPECT_NEAR (shape (0.0f, -0.5f), -0.5f * 0.1f, 2.0e-3f);
    }

    TEST_F (Dynamics, AnInactiveLayerPassesAndDynamicsOffIsTheTransferCurve)
    {
        test::playCurve (*player, test::halving);
        player->step (0.0f);
        EXPECT_EQ (dynamics.shapeSample (*player, false, 0.9f, 0.3f, true, c2r2, 0, 0.0f), 0.3f);
        // Has to be checked before the next call, which writes 0.9 to this envelope.
        EXPECT_EQ (positive[0], 0.0) << "an inactive layer leaves the envelopes alone";
        dynamics.settings[c2r2].enabled = false;
        // The curve is now applied to the sample itself, c(0.3) = 0.15. The detector of 0.9 has no
        // part in the output but still reaches the envelope and the level meter, as the two checks
        // below require.
        EXPECT_NEAR (shape (0.9f, 0.3f), 0.15f, 1.0e-5f);
        EXPECT_EQ (positive[0], (double) 0.9f) << "with dynamics off the envelope is the rectified detector";
        EXPECT_FLOAT_EQ (dynamics.levelMeters[2 * c2r2], 0.9f);
    }
} // namespace
} // namespace shaper
