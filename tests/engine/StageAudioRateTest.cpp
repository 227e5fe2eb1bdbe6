/*
 * Checks how a stage turns the algorithm chains of its two layers into the settings, maps and
 * coefficients that its two processors read for each sample. An update reads the layers and curve
 * players and refreshes the settings; running the processors then moves their smoothed amounts,
 * which the next update reads to decide whether the stage is still active. StageUnderTest bundles
 * the parts one stage needs, and its counter is passed to every update. The later tests cover
 * seeds, cached op indexes, updates while rendering is suspended, and allocation.
 */
#include "engine/StageAudioRate.h"

#include "AudioRateTestSupport.h"
#include "chain/Chain.h"
#include "chain/CurvePlayer.h"
#include "chain/SignalPrimitives.h"
#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace shaper
{
namespace
{
    using test::IdentityCurve;

    constexpr double rate = 48000.0;

    model::CurveNode node (float x, float y)
    {
        model::CurveNode n;
        n.x = x;
        n.y = y;
        return n;
    }

    // A layer curve with nodes at -1, -0.5, 0.5 and 1 on the identity line.
    std::unique_ptr<model::CurveModel> makeLayer()
    {
        auto layer = std::make_unique<model::CurveModel>();
        // Only an expect fits here, since an assert returns without a value and this helper has
        // one to return.
        EXPECT_TRUE (
            layer->setNodes ({ node (-1.0f, -1.0f), node (-0.5f, -0.5f), node (0.5f, 0.5f), node (1.0f, 1.0f) }));
        // Ops refer to nodes by uid and not by index, so the uids must exist before placedOp reads
        // them.
        layer->ensureNodeUids();
        return layer;
    }

    // The defaults are written first and the given values then replace the leading ones, so a
    // short list keeps the defaults for the rest: { 0.0f, 0.5f, 1.0f } for noise.breath leaves the
    // fourth control as it was.
    chain::Op makeOp (const char* id, std::initializer_list<float> values)
    {
        chain::Op op;
        op.setAlgoId (id);
        algo::defaultControlValues (id, op.values);
        int i = 0;
        for (const float v : values)
            op.values[i++] = v;
        return op;
    }

    // Ties an op to the segment between two nodes of the layer, given by index and stored as uids.
    // The layer must be the one the chain is set on, because the uids are looked up there. The
    // edge is the width over which the op fades in and out inside the segment.
    chain::Op placedOp (const char* id, const model::CurveModel& layer, int left, int right,
                        std::initializer_list<float> values, float edge = 0.1f)
    {
        auto op = makeOp (id, values);
        op.leftNodeUid = layer.nodes[(size_t) left].uid;
        op.rightNodeUid = layer.nodes[(size_t) right].uid;
        op.edge = edge;
        return op;
    }

    // One stage with its two layers and players; the players stay on the identity table.
    struct StageUnderTest
    {
        std::unique_ptr<StageAudioRate> stage = std::make_unique<StageAudioRate>();
        std::unique_ptr<model::CurveModel> layerA = makeLayer();
        std::unique_ptr<model::CurveModel> layerB = makeLayer();
        std::unique_ptr<CurvePlayer> playerA = std::make_unique<CurvePlayer>();
        std::unique_ptr<CurvePlayer> playerB = std::make_unique<CurvePlayer>();
        std::uint32_t counter = 0;

        StageUnderTest() { stage->reset (8); }

        void update (int factor = 1)
        {
            // The rate passed on is the oversampled one, so factor 4 stands for 192000 samples per
            // second.
            stage->update ({ layerA.get(), layerB.get() }, { playerA.get(), playerB.get() }, rate * factor, factor,
                           counter);
        }

        // The update of a block while the render path is suspended; true when it read the layers.
        bool updateWhileSuspended()
        {
            return stage->updateWhileSuspended ({ layerA.get(), layerB.get() }, { playerA.get(), playerB.get() }, rate,
                                                1, counter);
        }

        // One block of samples through both processors with layer A's records.
        void run (int samples)
        {
            // Each sample passes through both processors before the next one, as two channels
            // would. The input stays constant, since these tests look at the smoothed amounts and
            // not at the sound.
            for (int n = 0; n < samples; ++n)
                for (auto& processor : stage->processors)
                    processor.process (stage->settings[0], stage->coefficients[0], 0.25f, 0.25f, IdentityCurve{}, true);
        }
    };

    TEST (StageAudioRate, TheFirstBreathRulesAndAPlacedSecondStillMaps)
    {
        StageUnderTest t;
        // The first breath is free and the second sits on the segment from -0.5 to 0.5. Their
        // values differ throughout, so each check below shows which op it came from.
        t.layerA->setChain (
            chain::makeChain ({ makeOp ("noise.breath", { 0.25f, 0.6f, 0.3f, -0.5f }),
                                placedOp ("noise.breath", *t.layerA, 1, 2, { 0.9f, 0.4f, 0.8f, 0.7f }) }));
        t.update();

        const auto& s = t.stage->settings[0];
        EXPECT_EQ (s.breathPlace, 0.25f);
        EXPECT_EQ (s.breathAmount, 0.6f);
        EXPECT_EQ (s.breathColor, 0.3f);
        EXPECT_EQ (s.breathTrack, -0.5f);
        // Only the amount of the placed op is used, as a map over the input: 0.4 inside the
        // segment at 0 and nothing outside it at 0.75. Its place, colour and track are dropped in
        // favour of the first op's. Without a sub op there is no depth map.
        ASSERT_NE (s.breathAmountMap, nullptr);
        EXPECT_EQ (s.subDepthMap, nullptr);
        EXPECT_FLOAT_EQ (lookupTable257 (s.breathAmountMap, 0.0f), 0.4f);
        EXPECT_EQ (lookupTable257 (s.breathAmountMap, 0.75f), 0.0f);
        EXPECT_TRUE (t.stage->audioRateActive);
    }

    TEST (StageAudioRate, APlacedSubMapsItsDepthWithSmootherstepEdges)
    {
        StageUnderTest t;
        // A chain keeps a free op of every algorithm ahead of the ones placed on segments.
        t.layerA->setChain (
            chain::makeChain ({ makeOp ("warp.sub", { 0.0f }), placedOp ("warp.sub", *t.layerA, 1, 2, { 0.8f }) }));
        t.update();
        const float* map = t.stage->settings[0].subDepthMap;
        ASSERT_NE (map, nullptr);
        // The free op has depth 0 and sets the plain value, while the depth of the placed op
        // reaches the processors through the map alone.
        EXPECT_EQ (t.stage->settings[0].subDepth, 0.0f);

        auto smootherStep = [] (double a) { return a * a * a * (a * (6.0 * a - 15.0) + 10.0); };
        for (int i = 0; i < 257; ++i)
        {
            // The 257 points span -1 to 1 in steps of 1/128, so index 0 is -1, index 128 is 0 and
            // index 256 is 1.
            const double x = i * 2.0 / 256.0 - 1.0;
            double expected = 0.0;
            // The edge of 0.1 lies inside the segment, which leaves full depth between -0.4 and
            // 0.4. At x = -0.45 the fade is at 0.5, where the curve also gives 0.5, so the depth
            // is 0.4.
            if (x > -0.4 && x < 0.4)
                expected = 0.8;
            else if (x > -0.5 && x <= -0.4)
                expected = 0.8 * smootherStep ((x + 0.5) / 0.1);
            else if (x >= 0.4 && x < 0.5)
                expected = 0.8 * smootherStep ((0.5 - x) / 0.1);
            ASSERT_NEAR (map[i], expected, 2e-6) << "x = " << x;
        }
    }

    TEST (StageAudioRate, RemovingTheLastAlgorithmKeepsTheStageActiveUntilBothAmountsDecayed)
    {
        StageUnderTest t;
        t.layerA->setChain (
            chain::makeChain ({ makeOp ("warp.sub", { 1.0f }), makeOp ("noise.erode", { 10.0f, 0.5f }) }));
        t.update();
        // 2000 samples are more than twice the 960 of a 20 ms ramp, so the depth has landed
        // exactly on 1 before it is taken away.
        t.run (2000);
        ASSERT_EQ (t.stage->processors[0].subDepth, 1.0f);

        // The new chain holds no sub or erode op, so both amounts head for 0. The stage must stay
        // active meanwhile, or the fade would be cut off and click.
        t.layerA->setChain (chain::makeChain ({ makeOp ("warp.gamma", { 0.3f }) }));
        int blocks = 0;
        for (;; ++blocks)
        {
            // The update comes before the check because it sets the active flag from the amounts
            // the last run left behind.
            t.update();
            const bool decayed = t.stage->processors[0].subDepth == 0.0f && t.stage->processors[1].subDepth == 0.0f &&
                                 t.stage->processors[0].erodeAmount == 0.0f &&
                                 t.stage->processors[1].erodeAmount == 0.0f;
            ASSERT_EQ (t.stage->audioRateActive, !decayed) << blocks;
            if (decayed)
                break;
            t.run (64);
            // Ends the test if an amount does not decay, where the loop would otherwise run for
            // ever.
            ASSERT_LT (blocks, 100);
        }
        EXPECT_GT (blocks, 10); // 20 ms at 48 kHz is 15 blocks of 64
    }

    TEST (StageAudioRate, AColourChangeAloneKeepsTheRevisionAndRecomputesTheCoefficients)
    {
        StageUnderTest t;
        t.layerA->setChain (chain::makeChain ({ makeOp ("noise.breath", { 0.0f, 0.5f, 1.0f }) }));
        t.update();
        const auto revision = t.stage->settings[0].revision;
        // Colour 1 leaves the coefficient at exactly 1, which makes the later drop easy to see.
        EXPECT_EQ (t.stage->coefficients[0].colorCoef, 1.0f);

        // Control 2 of noise.breath is its colour. It acts through a coefficient, so the settings
        // keep their revision, and the cached colour is what tells the update to compute the
        // coefficient again.
        ASSERT_TRUE (t.layerA->setAlgoValue ("noise.breath", 2, 0.2f));
        t.update();
        EXPECT_EQ (t.stage->settings[0].revision, revision);
        EXPECT_LT (t.stage->coefficients[0].colorCoef, 1.0f);
        EXPECT_EQ (t.stage->caches[0].coefficientColor, 0.2f);

        // Control 1 is the amount, which is part of the settings and must raise the revision. The
        // new number may not be absentRevision, which is kept apart from real revisions.
        ASSERT_TRUE (t.layerA->setAlgoValue ("noise.breath", 1, 0.6f));
        t.update();
        EXPECT_NE (t.stage->settings[0].revision, revision);
        EXPECT_NE (t.stage->settings[0].revision, AudioRateSettings::absentRevision);
    }

    TEST (StageAudioRate, TheIdentityCurveGivesTrackScaleOneAndNoOffset)
    {
        StageUnderTest t;
        t.layerA->setChain (
            chain::makeChain ({ makeOp ("noise.breath", { 0.0f, 0.5f, 1.0f, 0.8f }), makeOp ("warp.sub", { 0.5f }) }));
        // The expected values hold only for an identity curve, so this is checked before the
        // update that reads the player.
        ASSERT_TRUE (t.playerA->isStaticIdentity());
        t.update();
        // Exact comparisons: tracking at 0.8 and a sub at 0.5 are both on, and still no rounding
        // error may creep in for the identity curve.
        EXPECT_EQ (t.stage->settings[0].trackScale, 1.0f);
        EXPECT_EQ (t.stage->settings[0].zeroOffset, 0.0f);
    }

    TEST (StageAudioRate, ANaNSettingKeepsTheStageActive)
    {
        StageUnderTest t;
        t.layerA->setChain (chain::makeChain ({ makeOp ("noise.jitter", {}) }));
        t.update();
        // The default controls of noise.jitter do not wake the stage, so the activity seen at the
        // end comes from the NaN.
        EXPECT_FALSE (t.stage->audioRateActive);
        // Control edits refuse NaN, so it is lodged straight in the settings record's source.
        t.stage->settings[1].jitterAmount = NAN;
        t.stage->processors[1].erodeAmount = NAN;
        t.layerA->setChain (chain::makeChain ({}));
        t.update();
        // NaN > 0 is false while NaN != 0 is true, so the activity check must count anything other
        // than a plain zero as running.
        EXPECT_TRUE (t.stage->audioRateActive);
    }

    TEST (StageAudioRate, SeedsOfAll24ProcessorsFollowTheStageOrder)
    {
        for (int n = 0; n < 12; ++n)
        {
            auto stage = std::make_unique<StageAudioRate>();
            stage->reset (n);
            // Unsigned arithmetic wraps at 2^32. The two constants add up to 2^32, so subtracting
            // the second n times is the same as multiplying the first by n + 1.
            const std::uint32_t second = 0x9E3779B9u - (std::uint32_t) n * 0x61C88647u;
            // Since 1783821466 equals -2 * 1255572915 modulo 2^32, each stage starts two steps
            // after the one before. Stage n and channel c thus get -(2n + c + 1) * 1255572915, one
            // unbroken sequence over the 24 processors. Changing either constant alone would break
            // it.
            const std::uint32_t base = (std::uint32_t) n * 1783821466u;
            EXPECT_EQ (stage->processors[0].seed, base - 1255572915u) << n;
            EXPECT_EQ (stage->processors[1].seed, base - 2u * 1255572915u) << n;
            EXPECT_EQ (stage->processors[0].seed2, second) << n;
            EXPECT_EQ (stage->processors[1].seed2, second) << n;
            EXPECT_EQ (stage->processors[0].channelSign, 1.0f);
            EXPECT_EQ (stage->processors[1].channelSign, -1.0f);
        }
        // Two pinned values: the first stage's second seed and its channel 1 seed.
        auto first = std::make_unique<StageAudioRate>();
        first->reset (0);
        EXPECT_EQ (first->processors[0].seed2, 2654435769u);
        EXPECT_EQ (first->processors[1].seed, 1783821466u);
    }

    TEST (StageAudioRate, TheIndexCacheFollowsTheChainIdNotTheChainAddress)
    {
        // A chain without a sub op, then a freshly made chain of the same length with one: a new
        // chain may take the freed chain's address, but it never takes its chain id.
        StageUnderTest t;
        t.layerA->setChain (chain::makeChain ({ makeOp ("warp.gamma", { 0.3f }) }));
        t.update();
        // An index of -1 records that the chain was searched and holds no such op.
        ASSERT_EQ (t.stage->caches[0].opIndex[AudioRateLayerCache::subIndex], -1);
        const auto* oldAddress = t.layerA->chain.get();
        const auto oldId = t.layerA->chainId;

        // Letting go of the old chain first gives the allocator the chance to hand out its address
        // again, the case this test is after. It cannot be forced, so the message only reports
        // whether it happened, and the checks hold either way.
        t.layerA->setChain (nullptr);
        t.layerA->setChain (chain::makeChain ({ makeOp ("warp.sub", { 0.6f }) }));
        EXPECT_NE (t.layerA->chainId, oldId);
        if (t.layerA->chain.get() == oldAddress)
            std::printf ("[          ] the new chain took the old chain's address\n");
        t.update();
        EXPECT_EQ (t.stage->caches[0].opIndex[AudioRateLayerCache::subIndex], 0);
        EXPECT_EQ (t.stage->settings[0].subDepth, 0.6f);

        // The same chain id and count with the cached index no longer naming its op is searched again.
        t.stage->caches[0].opIndex[AudioRateLayerCache::erodeIndex] = 0;
        t.update();
        EXPECT_EQ (t.stage->caches[0].opIndex[AudioRateLayerCache::erodeIndex], -1);
        EXPECT_EQ (t.stage->caches[0].indexChainId, t.layerA->chainId);
    }

    TEST (StageAudioRate, OpHasIdChecksTheRangeAndTheWholeId)
    {
        const auto chainPtr = chain::makeChain ({ makeOp ("warp.sub", {}), makeOp ("noise.erode", {}) });
        struct Case
        {
            int index;
            const char* id;
            bool expected;
        };
        // The chain has two ops, so -1 and 2 lie just outside it and must be refused before any op
        // is read. The shortened "noise.ero" guards against a match on the beginning of an id.
        for (const auto& c :
             { Case{ 0, "warp.sub", true }, Case{ 1, "noise.erode", true }, Case{ 1, "noise.ero", false },
               Case{ -1, "warp.sub", false }, Case{ 2, "warp.sub", false }, Case{ 0, "noise.erode", false } })
            EXPECT_EQ (chain::opHasId (*chainPtr, c.index, c.id), c.expected) << c.index << " " << c.id;
    }

    // Compares bits and not values, so that equal NaNs match and 0.0 differs from -0.0, both
    // unlike ==.
    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (a)) == 0;
    }

    // Every field of the two records holds the same bits; the maps are compared by presence.
    void expectSameSettings (const AudioRateSettings& a, const AudioRateSettings& b, const char* name)
    {
        // The fields are listed by hand, so a new float in AudioRateSettings has to be added here
        // or a difference in it goes unnoticed. The map pointers differ between two stages by
        // nature and are left to the checks below.
        const float AudioRateSettings::*const fields[] = {
            &AudioRateSettings::subDepth,     &AudioRateSettings::subTone,     &AudioRateSettings::breathPlace,
            &AudioRateSettings::breathAmount, &AudioRateSettings::breathColor, &AudioRateSettings::breathTrack,
            &AudioRateSettings::trackScale,   &AudioRateSettings::zeroOffset,  &AudioRateSettings::jitterFreq,
            &AudioRateSettings::jitterAmount, &AudioRateSettings::erodeFreq,   &AudioRateSettings::erodeAmount,
            &AudioRateSettings::erodeBlend,   &AudioRateSettings::erodeWidth,  &AudioRateSettings::erodeStereo,
        };
        for (const auto field : fields)
            EXPECT_TRUE (sameBits (a.*field, b.*field)) << name << ": " << a.*field << " against " << b.*field;
        EXPECT_EQ (a.revision, b.revision) << name;
        EXPECT_EQ (a.subDepthMap != nullptr, b.subDepthMap != nullptr) << name;
        EXPECT_EQ (a.breathAmountMap != nullptr, b.breathAmountMap != nullptr) << name;
    }

    // While the render path is suspended a stage keeps its settings until something the update reads
    // moves; whatever moves is read on the update it arrives at, exactly as the plain update (run
    // on a twin of the stage) reads it.
    TEST (StageAudioRate, WhileSuspendedAnythingThatMovesIsReadOnTheBlockItArrives)
    {
        struct Case
        {
            const char* name;
            // Each move is applied to both stages, so it takes the stage as an argument; a placed
            // op, for one, has to read the node uids of that stage's own layer.
            void (*move) (StageUnderTest&);
        };
        const Case cases[] = {
            { "a control of an inactive algorithm",
              [] (StageUnderTest& t) { ASSERT_TRUE (t.layerA->setAlgoValue ("noise.jitter", 0, 12.0f)); } },
            { "an amount that wakes the stage",
              [] (StageUnderTest& t) { ASSERT_TRUE (t.layerA->setAlgoValue ("noise.jitter", 1, 0.5f)); } },
            { "layer B's control",
              [] (StageUnderTest& t) { ASSERT_TRUE (t.layerB->setAlgoValue ("noise.erode", 2, 0.25f)); } },
            { "a new chain",
              [] (StageUnderTest& t) {
                  t.layerA->setChain (chain::makeChain ({ makeOp ("noise.erode", { 9.0f, 0.0f }) }));
              } },
            { "a placed op", [] (StageUnderTest& t)
              { t.layerA->setChain (chain::makeChain ({ placedOp ("warp.sub", *t.layerA, 1, 2, { 0.8f }) })); } },
            { "a reset", [] (StageUnderTest& t) { t.stage->reset (3); } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            StageUnderTest suspended, twin;
            for (auto* t : { &suspended, &twin })
            {
                // Both layers start with an amount of 0, so the stage is inactive and its settings
                // may be kept.
                t->layerA->setChain (chain::makeChain ({ makeOp ("noise.jitter", { 11.0f, 0.0f }) }));
                t->layerB->setChain (chain::makeChain ({ makeOp ("noise.erode", { 10.0f, 0.0f }) }));
            }
            // The twin gets as many updates as the suspended stage gets below, so that both have
            // the same past when the counters are compared.
            for (int block = 0; block < 3; ++block)
                twin.update();
            // The first update reads the layers and raises revisions. That counts as a change in
            // itself, so the second reads once more, and only the third finds everything as it
            // was.
            EXPECT_TRUE (suspended.updateWhileSuspended());
            EXPECT_TRUE (suspended.updateWhileSuspended()) << "the last update raised a revision";
            EXPECT_FALSE (suspended.updateWhileSuspended()) << "nothing moved: the settings are kept";
            ASSERT_FALSE (suspended.stage->audioRateActive);

            c.move (suspended);
            c.move (twin);
            // The very next update must notice the move; arriving one block late would leave the
            // settings behind those of the twin.
            EXPECT_TRUE (suspended.updateWhileSuspended());
            twin.update();
            for (int layer = 0; layer < 2; ++layer)
                expectSameSettings (suspended.stage->settings[(size_t) layer], twin.stage->settings[(size_t) layer],
                                    layer == 0 ? "layer A" : "layer B");
            EXPECT_EQ (suspended.stage->audioRateActive, twin.stage->audioRateActive);
            EXPECT_EQ (suspended.counter, twin.counter);
        }
    }

    TEST (StageAudioRate, UpdatesWithMapRebuildsAndCoefficientsAllocateNothing)
    {
        StageUnderTest t;
        // The chain holds two placed ops, so there are two maps to build, and erode and jitter
        // keep the other parts of the update busy too.
        t.layerA->setChain (chain::makeChain ({ placedOp ("warp.sub", *t.layerA, 1, 2, { 0.8f }),
                                                placedOp ("noise.breath", *t.layerA, 0, 1, { 0.0f, 0.5f, 0.4f, 0.5f }),
                                                makeOp ("noise.erode", { 10.0f, 0.5f }) }));
        t.layerB->setChain (chain::makeChain ({ makeOp ("noise.jitter", { 11.0f, 0.5f }) }));
        t.update();
        // Copied before the guarded part, so the comparison at the end can prove that the map
        // really was rebuilt there.
        const auto firstKey = t.stage->caches[0].mapKey;
        {
            const test::ScopedAllocationGuard guard;
            // The sub is placed, so changing its depth changes the contents of its map, which must
            // be rewritten in the storage it already has.
            ASSERT_TRUE (t.layerA->setAlgoValue ("warp.sub", 0, 0.4f)); // a new map key
            t.update (4);                                               // and new coefficients
            t.run (256);
            t.stage->resetSubTrackers();
            t.stage->realign();
            t.update (4);
        }
        EXPECT_NE (t.stage->caches[0].mapKey, firstKey);
        EXPECT_EQ (t.stage->coefficients[0].oversampling, 4);
    }
} // namespace
} // namespace shaper
