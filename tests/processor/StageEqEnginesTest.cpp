/*
 * Runs sines and silence through the processor and checks which stage EQ sides own an engine, the
 * rate and block size it is prepared for, and whether its bell is heard. Side numbers below
 * numStages are main EQs; adding numStages gives the pre EQ of the same stage. An engine can come
 * from prepare, from a direct call on the message thread, or from a pending bit that the audio
 * side sets and the next tick serves. The last test exercises one side without a processor, where
 * its install, sync and prepare rules can be seen directly.
 */
#include "AudioServicesFixture.h"
#include "EqBell.h"
#include "processor/StageEqConfig.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <memory>

namespace shaper::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    constexpr int eqSides = StageKernelState::eqSides;

    // The processor with the frame around the grid out of the way, so that a stage EQ's bell is
    // all that changes a sine through it.
    class StageEqEnginesTest : public AudioServicesFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture goes first because set needs its processor. One test calls SetUp
            // again by hand to start a case afresh.
            AudioServicesFixture::SetUp();
            for (const char* id : { "inClipOn", "outClipOn", "osFactor", "dcBlockOn", "ceilLevel", "clipAdaa" })
                set (id, 0.0f);
        }

        /** Switches a node of the side on as a +12 dB bell (at 440 Hz unless told), through its
            parameters. */
        void switchBellOn (int side, int node = 0, float hz = 440.0f)
        {
            // The enabled field is last in the list, so the other four values are in place when
            // the node goes on.
            for (auto [field, value] :
                 { std::pair{ eqfield::type, 0.0f }, std::pair{ eqfield::freq, hz }, std::pair{ eqfield::q, 1.0f },
                   std::pair{ eqfield::gain, 12.0f }, std::pair{ eqfield::enabled, 1.0f } })
            {
                auto* parameter = processor->eqNodes().findEqNodeParameter (eqnode::nodeParamId (side, node, field));
                // A failed ASSERT leaves this helper but not the calling test, which carries on
                // without the bell.
                ASSERT_NE (parameter, nullptr);
                // setValueNotifyingHost expects a value from 0 to 1, so the plain value, such as
                // 440 Hz, is converted through the parameter's own range.
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }
        }

        /** The same bell written straight into the side's values, as a change arriving off the
            message thread leaves it: no engine is made for it here. */
        void storeBellOn (int side, int node = 0, float hz = 440.0f)
        {
            auto& bank = processor->eqNodes().eqNodeBank (side);
            // The bank takes plain values, without the conversion that the parameters need.
            for (auto [field, value] :
                 { std::pair{ eqfield::type, 0.0f }, std::pair{ eqfield::freq, hz }, std::pair{ eqfield::q, 1.0f },
                   std::pair{ eqfield::gain, 12.0f }, std::pair{ eqfield::enabled, 1.0f } })
                bank.store (node, field, value);
        }

        /** The gain in dB of a 440 Hz sine of peak 0.1 over `blocks` blocks after `settle`. */
        float sineGainDb (int settle, int blocks)
        {
            const float peak = 0.1f;
            float outPeak = 0.0f;
            for (int index = 0; index < settle + blocks; ++index)
            {
                // A block of 480 samples holds 4.4 cycles of 440 Hz. The running offset continues
                // the phase across blocks and calls; restarting each block at zero would add a
                // jump that disturbs the measured peak.
                auto buffer = makeSine (block, rate, 440.0, peak, (sineOffset++) * block);
                process (buffer);
                // Blocks before settle are played but not measured, which gives a new engine time
                // to reach its steady level.
                if (index >= settle)
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < block; ++i)
                            outPeak = std::max (outPeak, std::abs (buffer.getSample (channel, i)));
            }
            // The larger peak of the two channels decides. An output peak near 0.398 from the 0.1
            // input reads as about 12 dB. There are roughly 109 samples to a cycle, so the sampled
            // peak lies very close to the true one.
            return 20.0f * std::log10 (outPeak / peak);
        }

        int countEngines() const
        {
            int count = 0;
            for (int side = 0; side < eqSides; ++side)
                count += processor->audioEngine().stageEqEngines().hasStageEqEngine (side) ? 1 : 0;
            return count;
        }

        const StageEq& side (int index) const { return processor->audioEngine().kernelState().eq[(size_t) index]; }

        // Counted in blocks, not samples, and carried on from one measurement to the next.
        int sineOffset = 0;
    };

    TEST_F (StageEqEnginesTest, ARealtimePrepareMakesEnginesOnlyForSidesWithANodeOn)
    {
        struct Case
        {
            const char* name;
            std::vector<int> sidesOn;
        };
        // A main and a pre EQ on different stages show that the two halves of the side numbering
        // are handled independently.
        const Case cases[] = {
            { "every band off", {} },
            { "one main EQ", { c2r2 } },
            { "a main and a pre EQ", { c1r1, c3r2 + numStages } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Each case needs a new processor, since engines left by the previous one would spoil
            // the counts. The bells go on before prepare, which decides from the nodes it finds.
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            for (int on : c.sidesOn)
                switchBellOn (on);
            prepare (rate, block);
            EXPECT_EQ (countEngines(), (int) c.sidesOn.size());
            EXPECT_EQ (processor->telemetry().eqEngineCount.load(), (int) c.sidesOn.size());
            for (int on : c.sidesOn)
            {
                ASSERT_TRUE (processor->audioEngine().stageEqEngines().hasStageEqEngine (on)) << on;
                // The flag tells engines made because a node was on from those made regardless, as
                // in a non-realtime prepare or a forced request.
                EXPECT_TRUE (side (on).wasMadeOnDemand());
                EXPECT_EQ (side (on).preparedSampleRate(), rate);
                EXPECT_EQ (side (on).preparedBlockSize(), block);
            }
            // Playing blocks after prepare must neither add engines nor leave requests pending for
            // the next tick.
            processSilence (3, block);
            EXPECT_EQ (countEngines(), (int) c.sidesOn.size()) << "blocks make no engine of their own";
            EXPECT_EQ (processor->audioEngine().stageEqEngines().getPendingEngineMask(), 0u);
        }
    }

    TEST_F (StageEqEnginesTest, ANonRealtimePrepareMakesEverySideAndEveryColumnsRings)
    {
        // The mode is set before prepare because prepare chooses by it: every side in non-realtime
        // use, sides with a node on otherwise.
        processor->setNonRealtime (true);
        prepare (rate, block);
        EXPECT_EQ (countEngines(), eqSides);
        EXPECT_EQ (processor->telemetry().eqEngineCount.load(), eqSides);
        for (int index = 0; index < eqSides; ++index)
        {
            EXPECT_FALSE (side (index).wasMadeOnDemand()) << index;
            EXPECT_EQ (side (index).preparedSampleRate(), rate) << index;
        }
        // One bit for each of the four columns, set here although no lookahead was asked for.
        EXPECT_EQ (processor->audioEngine().frameState().lookaheadReadyMask.load(), 0b1111u);

        prepare (rate, block);
        EXPECT_EQ (processor->telemetry().eqEngineCount.load(), eqSides) << "a second prepare keeps the engines it has";
    }

    // A band switched on after prepare: asked for by the audio thread's refresh and made by the next
    // tick, or made at once by an EQ-node operation on the message thread; either way the next block
    // sounds the bell.
    TEST_F (StageEqEnginesTest, ABandSwitchedOnGetsItsEngineAndTheBellSounds)
    {
        enum class Ask
        {
            audioRefresh, // the audio thread's refresh finds no engine
            audioEntry,   // the audio half's request, even called from the message thread
            handOver,     // the model's hand-over on the message thread
            messageEntry  // the model's message entry
        };
        struct Case
        {
            const char* name;
            int side;
            Ask ask;
        };
        const Case cases[] = {
            { "main EQ, asked for by the audio thread", c2r2, Ask::audioRefresh },
            { "pre EQ, asked for by the audio thread", c2r2 + numStages, Ask::audioRefresh },
            { "pre EQ, asked for through the audio entry", c2r2 + numStages, Ask::audioEntry },
            { "main EQ, made by the message thread", c2r2, Ask::handOver },
            { "main EQ, made by the message entry", c2r2, Ask::messageEntry },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // GoogleTest calls SetUp once per test, not once per case, so the loop calls it
            // itself.
            SetUp(); // a fresh processor
            prepare (rate, block);
            // This baseline shows that the path is flat without an engine, so a later gain can be
            // put down to the bell.
            EXPECT_NEAR (sineGainDb (4, 4), 0.0f, 0.01f) << "no EQ yet";

            auto& engines = processor->audioEngine().stageEqEngines();
            // These two routes make the engine within the call, so it is there before any tick.
            if (c.ask == Ask::handOver || c.ask == Ask::messageEntry)
            {
                switchBellOn (c.side);
                if (c.ask == Ask::handOver)
                    processor->eqNodes().ensureStageEqEngine (c.side);
                else
                    processor->eqNodes().makeStageEqEngine (c.side);
                EXPECT_TRUE (engines.hasStageEqEngine (c.side)) << "made at once";
            }
            else
            {
                // The values bypass the parameters so that the side has a bell but still no
                // engine, which is the state the request has to deal with.
                storeBellOn (c.side);
                if (c.ask == Ask::audioRefresh)
                {
                    // The refresh an EQ change asks for; the block finds no engine and asks for one.
                    processor->audioEngine().kernelState().eqRefreshPending.store (1);
                    // The block that finds no engine still passes the sine unchanged; it leaves a
                    // request and does not build one itself.
                    EXPECT_NEAR (sineGainDb (0, 1), 0.0f, 0.01f);
                }
                else
                    engines.requestStageEqEngine (c.side);
                EXPECT_FALSE (engines.hasStageEqEngine (c.side));
                // The mask has one bit per side, at the side's own number, so a pre EQ request
                // sits numStages bits above its main EQ.
                EXPECT_EQ (engines.getPendingEngineMask(), 1u << c.side);
                // The tick makes the engine and clears the bit, so the checks on either side of it
                // see opposite states.
                tick();
                EXPECT_TRUE (engines.hasStageEqEngine (c.side));
                EXPECT_EQ (engines.getPendingEngineMask(), 0u);
            }
            EXPECT_EQ (countEngines(), 1);
            EXPECT_EQ (side (c.side).preparedSampleRate(), rate);
            // Eight blocks of 10 ms pass before measuring, and 0.2 dB is allowed around the bell's
            // 12 dB.
            EXPECT_NEAR (sineGainDb (8, 4), 12.0f, 0.2f) << "the bell boosts the sine";
        }
    }

    TEST_F (StageEqEnginesTest, AnOversamplingChangePreparesTheEnginesAtTheNewRate)
    {
        struct Case
        {
            float osFactor;
            int factor;
        };
        // The parameter is an exponent of two: 1 gives 2x, 3 gives 8x and 0 gives 1x. At 8x the
        // engines must be prepared for 384000 Hz and blocks of 3840. Ending at 0 also covers the
        // way back down.
        const Case cases[] = { { 1.0f, 2 }, { 3.0f, 8 }, { 0.0f, 1 } };
        // Only the centre stage's bell is near the sine; the others sit far above it.
        switchBellOn (c2r2);
        // At 15 kHz this bell barely touches the 440 Hz sine, yet its side still needs an engine,
        // so rate changes are checked on a pre EQ as well.
        switchBellOn (c1r2 + numStages, 0, 15000.0f);
        prepare (rate, block);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.factor);
            set ("osFactor", c.osFactor);
            // The new factor is checked after one block has been processed with it.
            processSilence (1, block);
            EXPECT_EQ (processor->telemetry().eqRate.load(), rate * c.factor);
            EXPECT_EQ (processor->telemetry().eqBlockSize.load(), block * c.factor);
            // The cast gives both list entries the type int; c2r2 alone would keep its enum type
            // and the list would not compile.
            for (int index : { (int) c2r2, c1r2 + numStages })
            {
                EXPECT_EQ (side (index).preparedSampleRate(), rate * c.factor) << index;
                EXPECT_EQ (side (index).preparedBlockSize(), block * c.factor) << index;
            }
            // An engine made now, at the new rate, needs no second preparation.
            switchBellOn (c3r1, c.factor, 15000.0f);
            // The factor also serves as the node index in the call above, so the rounds switch on
            // nodes 2, 8 and 1. From the second round c3r1 already has an engine, and the check
            // then shows that the rate change reached it.
            processor->eqNodes().ensureStageEqEngine (c3r1);
            EXPECT_EQ (side (c3r1).preparedSampleRate(), rate * c.factor);
        }
        EXPECT_NEAR (sineGainDb (8, 4), 12.0f, 0.2f) << "the centre bell sounds after the changes";
    }

    TEST_F (StageEqEnginesTest, EnsureEqEngineAnswersTheSidesEngineAndRefusesBadSides)
    {
        prepare (rate, block);
        // Valid sides run from 0 to eqSides - 1, so the first value outside each end is tried,
        // with force on to show that it does not override the range check.
        EXPECT_EQ (processor->eqNodes().ensureEqEngine (-1, true), nullptr);
        EXPECT_EQ (processor->eqNodes().ensureEqEngine (eqSides, true), nullptr);
        // The second argument forces an engine for a side with no node on; without it such a side
        // gets null.
        EXPECT_EQ (processor->eqNodes().ensureEqEngine (c2r1, false), nullptr) << "no node on, not forced";
        EXPECT_EQ (processor->telemetry().eqEngineCount.load(), 0);

        auto* made = processor->eqNodes().ensureEqEngine (c2r1, true);
        ASSERT_NE (made, nullptr);
        // A forced engine does not count as made on demand, unlike one that prepare makes for a
        // side with a node on.
        EXPECT_FALSE (side (c2r1).wasMadeOnDemand());
        EXPECT_EQ (processor->eqNodes().ensureEqEngine (c2r1, true), made) << "the same engine";
        // Once an engine exists, the unforced call returns it too, even though no node is on.
        EXPECT_EQ (processor->eqNodes().ensureEqEngine (c2r1, false), made);
        EXPECT_EQ (processor->telemetry().eqEngineCount.load(), 1);
        EXPECT_EQ (processor->audioEngine().kernelState().eqRefreshPending.load(), 1)
            << "a new engine asks for a refresh";
    }

    TEST_F (StageEqEnginesTest, AnEngineMadeBeforeAnyRateWaitsForOne)
    {
        // No prepare yet: the engine is made but not prepared, and the first prepare gives it the rate.
        ASSERT_NE (processor->eqNodes().ensureEqEngine (c2r2, true), nullptr);
        // A prepared rate of 0 marks an engine that exists but has not been prepared.
        EXPECT_EQ (side (c2r2).preparedSampleRate(), 0.0);
        prepare (rate, block);
        EXPECT_EQ (side (c2r2).preparedSampleRate(), rate);
    }

    TEST_F (StageEqEnginesTest, RefreshingAStageResetsItsEnginesAndTakesTheirActivity)
    {
        struct Case
        {
            const char* name;
            bool preOn;
            bool preEngine;
            bool maskAfter;
        };
        // The middle case separates having an engine from being active: with every band off, the
        // engine is there but the mask bit must end up clear.
        const Case cases[] = {
            { "pre EQ with a bell", true, true, true },
            { "pre EQ engine, every band off", false, true, false },
            { "no pre EQ engine", false, false, false },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            if (c.preOn)
                switchBellOn (c2r2 + numStages);
            prepare (rate, block);
            // With the bell on, prepare has already made this engine and the call finds it; with
            // every band off, the call is what creates it.
            if (c.preEngine)
                processor->eqNodes().ensureEqEngine (c2r2 + numStages, true);
            processor->updateEqs (32);
            // The mask bit starts opposite to what the refresh must leave.
            processor->audioEngine().stageEqEngines().setStagePreEqActive (c2r2, !c.maskAfter);
            // Confirms the starting value, because otherwise a refresh that left the mask
            // untouched could pass.
            EXPECT_EQ ((processor->audioEngine().frameState().preEqMask >> c2r2) & 1u, c.maskAfter ? 0u : 1u);

            const int revision = processor->telemetry().eqRevision.load();
            // Called directly rather than through a block, so the revision rises by exactly one
            // and no other refresh is mixed in.
            processor->audioEngine().stageEqEngines().refreshStageEqActivity (c2r2);
            EXPECT_EQ (processor->telemetry().eqRevision.load(), revision + 1);
            EXPECT_EQ ((processor->audioEngine().frameState().preEqMask >> c2r2) & 1u, c.maskAfter ? 1u : 0u);
            EXPECT_EQ (side (c2r2 + numStages).active, c.maskAfter);
            EXPECT_FALSE (processor->audioEngine().kernelState().stageEqActive[c2r2]) << "the main EQ has no engine";
        }
    }

    TEST_F (StageEqEnginesTest, BlocksWithEnginesAllocateNothing)
    {
        for (int on : { (int) c1r1, (int) c2r2, c2r2 + numStages, c4r3 + numStages })
            switchBellOn (on);
        prepare (rate, block);
        // The count must hold before the loop, or the allocation check would run with fewer
        // engines than intended.
        ASSERT_EQ (countEngines(), 4);
        // Two blocks run unguarded first, so that work done once after prepare is not counted.
        processSilence (2, block);
        for (float osFactor : { 0.0f, 1.0f, 2.0f })
        {
            // The parameter changes outside the guard, but the first block to meet the new factor
            // runs inside it, so the switch itself must not allocate either.
            set ("osFactor", osFactor);
            for (int index = 0; index < 4; ++index)
            {
                // The buffer allocates, so it is built before the guard starts.
                auto buffer = makeSine (block, rate, 440.0, 0.1f, index * block);
                ScopedAllocationGuard guard;
                process (buffer);
            }
        }
        EXPECT_TRUE (processor->audioEngine().kernelState().stageEqActive[c2r2]) << "the engines are live";
    }

    //==============================================================================================
    // The side on its own.

    TEST (StageEqInstall, ASideKeepsItsFirstEngineAndThePreparedRateItCameWith)
    {
        // The side is bound to this bank by pointer, so the bank is declared first and is
        // destroyed after it.
        eqnode::NodeBank bank;
        setBell (bank, 0, 1000.0f, 0.707f, 6.0f);
        StageEq side;
        side.bind (&bank, 2);
        auto first = std::make_unique<StageEqEngine> (stageEqConfig());
        // The raw pointer is taken before the move, which leaves first empty, so that the engine
        // can be recognised later.
        auto* kept = first.get();
        EXPECT_TRUE (side.install (std::move (first), 48000.0, 480, true));
        // A refused install changes nothing: the rate stays 48000, not 96000, and the on-demand
        // flag keeps its first value.
        EXPECT_FALSE (side.install (std::make_unique<StageEqEngine> (stageEqConfig()), 96000.0, 960));
        EXPECT_EQ (side.engine(), kept) << "a published engine is never replaced";
        EXPECT_EQ (side.preparedSampleRate(), 48000.0);
        EXPECT_TRUE (side.wasMadeOnDemand());
        EXPECT_FALSE (side.install (nullptr));

        // Made at a rate that has since moved: the next sync prepares it again.
        std::atomic<std::uint32_t> requests{ 0 };
        StageEq::PushContext context;
        // The engine was installed for 48000 Hz and blocks of 480, so asking for 96000 and 960
        // makes sync prepare it again.
        EXPECT_TRUE (side.sync (96000.0, 960, false, context, requests));
        EXPECT_EQ (side.preparedSampleRate(), 96000.0);
        EXPECT_EQ (side.preparedBlockSize(), 960);

        // A zero rate leaves the earlier preparation in place, and the side is inactive
        // afterwards. The next call with a usable rate prepares it as usual.
        side.prepare (0.0, 100);
        EXPECT_EQ (side.preparedSampleRate(), 96000.0) << "a rate not above 0 prepares nothing";
        EXPECT_FALSE (side.active);
        side.prepare (44100.0, 441);
        EXPECT_EQ (side.preparedSampleRate(), 44100.0);
    }
} // namespace
} // namespace shaper::test
