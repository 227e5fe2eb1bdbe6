/*
 * Exercises the hand-over of curves to CurvePlayer and the samples it then produces. The helpers
 * claim a staging slot, fill its table or frame set and publish it; takeOver makes the published
 * slot current and starts a crossfade, and step plays one sample. Tests build on that order to
 * check slot ownership, fade and glide lengths, frozen and warped fades, the frame grid, the
 * over-slope and live evaluators. Expected values are worked out from simple curves such as -x,
 * x/2 and x cubed. Most players run at 1 kHz, so a fade of a few milliseconds can be followed
 * sample by sample.
 */
#include "chain/CurvePlayer.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace shaper
{
namespace
{
    // Samples the curve at each table point, coarse and fine alike, and then sets the flags. The
    // identity flag has to be cleared: a table carrying it yields x itself, whatever its points
    // hold. A baked y = x is therefore still an ordinary table here.
    template <typename Curve>
    void fillTable (CurveTable& table, Curve curve)
    {
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            table.point (i) = curve (CurveTable::pointInput (i));
        table.setFlagWord (CurveTable::flagFineValid);
        table.identity = false;
    }

    float inverting (float x)
    {
        return -x;
    }
    float halfCurve (float x)
    {
        return 0.5f * x;
    }
    float cubeCurve (float x)
    {
        return x * x * x;
    }
    float squareCurve (float x)
    {
        return x * x;
    }

    // Claims, fills and publishes one table; returns the slot, or -1 when the claim was refused.
    template <typename Curve>
    int publishTable (CurvePlayer& player, Curve curve, float fadeSeconds, const BreakpointList* breakpoints = nullptr)
    {
        // The order matters: the claim reserves a slot, the slot number is read before another
        // claim can change it, and both table and breakpoints are written before publish hands
        // them over.
        CurveTable* table = player.acquireStagingTable();
        if (table == nullptr)
            return -1;

        fillTable (*table, curve);
        const int slot = player.getLastClaimedSlot();
        // Without a list the slot's breakpoints are left as they are, so a test that depends on a
        // warped or plain fade passes one explicitly.
        if (breakpoints != nullptr)
            player.getStagingBreakpoints (slot) = *breakpoints;
        EXPECT_TRUE (player.publish (slot, false, fadeSeconds));
        return slot;
    }

    // Publishes a frame set whose frame k is k x 0.1 x curve; the frames listed as identities keep
    // the identity table.
    template <typename Curve>
    int publishFrames (CurvePlayer& player, Curve curve, float fadeSeconds, std::initializer_list<int> identities = {})
    {
        // The claim is made for the slot alone. The returned table is only tested for refusal,
        // since the curves go into the slot's frame set.
        if (player.acquireStagingTable() == nullptr)
            return -1;

        const int slot = player.getLastClaimedSlot();
        auto& frames = player.getStagingFrames (slot);
        for (int k = 0; k < framesPerSet; ++k)
        {
            // Frame 0 gets scale 0.1, frame 1 gets 0.2 and frame 6 gets 0.7. The expected values
            // in the grid tests rest on these scales.
            const float scale = 0.1f * float (k + 1);
            fillTable (frames[size_t (k)], [&] (float x) { return scale * curve (x); });
        }
        for (const int k : identities)
        {
            // These frames were filled with the scaled curve just above, so they are blanked
            // before being made identities.
            CurveTable::makeBlank (frames[size_t (k)]);
            CurveTable::makeIdentity (frames[size_t (k)]);
        }
        // The true argument publishes the slot as a frame set; publishTable passes false for a
        // single table.
        EXPECT_TRUE (player.publish (slot, true, fadeSeconds));
        return slot;
    }

    // 1 kHz keeps fade lengths whole: 0.004 s is four samples.
    std::unique_ptr<CurvePlayer> makePlayer (double sampleRate = 1000.0)
    {
        auto player = std::make_unique<CurvePlayer>();
        player->setSampleRate (sampleRate);
        return player;
    }

    void runSamples (CurvePlayer& player, int count, float x = 0.5f)
    {
        // Each step moves a running fade, glide or live curve on by one sample, so count is also
        // the distance travelled along them.
        for (int n = 0; n < count; ++n)
            player.step (x);
    }

    TEST (CurvePlayer, StartsAsAStaticIdentityWithEverythingAllocated)
    {
        CurvePlayer player;
        EXPECT_TRUE (player.isStaticIdentity());
        // A player whose rate has not been set reports 441 samples. After setSampleRate (44100.0)
        // the expected default is 440, as in the table of cases further down.
        EXPECT_EQ (player.getDefaultFadeSamples(), 441);
        EXPECT_EQ (player.getMinGlideSamples(), 240);
        EXPECT_EQ (player.getCurrentSlot(), 0);
        EXPECT_TRUE (player.isSlotHeld (0));
        EXPECT_EQ (player.getPendingSlot(), CurvePlayer::noSlot);
        EXPECT_EQ (player.step (0.3f), 0.3f);
        EXPECT_EQ (player.step (1.7f), 1.7f); // the identity is not clamped

        test::ScopedAllocationGuard guard;
        EXPECT_TRUE (player.ensureTables());
    }

    TEST (CurvePlayer, FrameSetsLeftForLaterArriveOnceAndAreNeverReplaced)
    {
        CurvePlayer player (CurvePlayer::FrameSets::onDemand);
        // Without frame sets the player reports its tables as incomplete, yet it already plays the
        // identity; allocateFrameSets supplies the rest.
        EXPECT_FALSE (player.ensureTables()) << "no frames can be published yet";
        EXPECT_TRUE (player.isStaticIdentity());
        EXPECT_EQ (player.step (0.3f), 0.3f);

        player.allocateFrameSets();
        ASSERT_TRUE (player.ensureTables());
        // The address is remembered, because equal contents would not show whether the second call
        // had replaced the storage.
        const FrameSet* first = &player.getStagingFrames (1);
        EXPECT_TRUE (first->at (7).identity) << "the sets start as identities";

        player.allocateFrameSets();
        EXPECT_EQ (&player.getStagingFrames (1), first) << "a second call keeps the sets the audio side may hold";
    }

    TEST (CurvePlayer, FadeLengthsFollowTheRateAndTheRequest)
    {
        struct Case
        {
            double rate;
            float seconds;
            int defaultFade;
            int fadeLength;
        };
        // A negative or zero time selects the default fade. 0.00001 s at 48 kHz is 0.48 samples
        // and is raised to 1, while 1.0e12 s would overflow and is held at the largest int. The
        // default of 479 is one less than 0.01 s x 48000 would give exactly.
        const Case cases[] = {
            { 44100.0, -1.0f, 440, 440 },  { 48000.0, -1.0f, 479, 479 },  { 48000.0, 0.0f, 479, 479 },
            { 48000.0, 0.05f, 479, 2400 }, { 48000.0, 0.00001f, 479, 1 }, { 44100.0, 1.0e12f, 440, 2147483647 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.seconds << " s");
            auto player = makePlayer (c.rate);
            EXPECT_EQ (player->getDefaultFadeSamples(), c.defaultFade);
            ASSERT_GE (publishTable (*player, halfCurve, c.seconds), 0);
            player->takeOver();
            EXPECT_EQ (player->getFadeLength(), c.fadeLength);
            // Taking over does not use up a sample: the first step afterwards still reads the fade
            // at ratio 0.
            EXPECT_EQ (player->getFadePosition(), 0);
        }

        auto player = makePlayer (48000.0);
        EXPECT_EQ (player->getMinGlideSamples(), 240);
    }

    TEST (CurvePlayer, AFourSampleCrossfadeStepsEvenlyAndReleasesThePreviousSlot)
    {
        auto player = makePlayer();
        const int slot = publishTable (*player, inverting, 0.004f);
        ASSERT_EQ (slot, 1);
        player->takeOver();
        EXPECT_EQ (player->getFadeLength(), 4);
        EXPECT_TRUE (player->isSlotHeld (0));
        EXPECT_TRUE (player->isSlotHeld (slot));

        // The ratio is read before it advances, so the first sample is still the old curve. For x
        // = 0.5 the four outputs are 0.5, 0.25, 0 and -0.25.
        const float ratios[] = { 0.0f, 0.25f, 0.5f, 0.75f };
        for (const float r : ratios)
        {
            const float value = player->step (0.5f);
            EXPECT_FLOAT_EQ (player->getFadeRatio(), r);
            EXPECT_FLOAT_EQ (value, 0.5f + (-0.5f - 0.5f) * r);
            // evaluate reads at the position of the last step without moving the fade, which lets
            // a second channel share the sample.
            EXPECT_FLOAT_EQ (player->evaluate (0.5f), value); // the same sample, unchanged
            EXPECT_TRUE (player->isSlotHeld (0));
        }

        // Ratio 1 is reached on the fifth step of a four-sample fade. Only then is slot 0 given
        // up, as every sample before it still read the old table.
        EXPECT_FLOAT_EQ (player->step (0.5f), -0.5f);
        EXPECT_FLOAT_EQ (player->getFadeRatio(), 1.0f);
        EXPECT_FALSE (player->isSlotHeld (0));
        EXPECT_TRUE (player->isSlotHeld (slot));
        EXPECT_EQ (player->getPreviousTable(), nullptr);
        EXPECT_TRUE (player->isDirect());
    }

    TEST (CurvePlayer, TwoPublicationsBeforeOneTakeOverInstallOnlyTheSecond)
    {
        auto player = makePlayer();
        const int first = publishTable (*player, inverting, -1.0f);
        const int second = publishTable (*player, halfCurve, -1.0f);
        ASSERT_EQ (first, 1);
        ASSERT_EQ (second, 2);
        EXPECT_EQ (player->getPendingSlot(), second);
        // Counts publications replaced while still pending. The first one was overwritten before a
        // take-over, so it will not be heard.
        EXPECT_EQ (player->getSupersededCount(), 1);

        // The first slot is neither pending nor last published any more: it is free again.
        EXPECT_NE (player->acquireStagingTable(), nullptr);
        // Slot 3 is free as well, but the claim is expected to return the lower number.
        EXPECT_EQ (player->getLastClaimedSlot(), first);
        EXPECT_TRUE (player->publish (first, false, -1.0f));
        EXPECT_EQ (player->getPendingSlot(), first);
        EXPECT_EQ (player->getSupersededCount(), 2);

        player->takeOver();
        EXPECT_EQ (player->getCurrentSlot(), first);
        // Slot 2 was replaced while pending and so did not reach the audio side; there is nothing
        // to release.
        EXPECT_FALSE (player->isSlotHeld (second));
        EXPECT_EQ (player->getPendingSlot(), CurvePlayer::noSlot);
        EXPECT_EQ (player->getSupersededCount(), 2) << "a publication taken over is not replaced";

        // A take-over with nothing pending changes nothing.
        const int fadePosition = player->getFadePosition();
        player->takeOver();
        EXPECT_EQ (player->getCurrentSlot(), first);
        EXPECT_EQ (player->getFadePosition(), fadePosition);
    }

    TEST (CurvePlayer, AClaimFailsWhenEverySlotIsExcludedOrBusy)
    {
        auto player = makePlayer();

        // Slots 0 and 1 held by a running crossfade, slot 2 pending and last published.
        ASSERT_EQ (publishTable (*player, inverting, 0.004f), 1);
        player->takeOver();
        ASSERT_EQ (publishTable (*player, halfCurve, -1.0f), 2);
        EXPECT_TRUE (player->isSlotHeld (0));
        EXPECT_TRUE (player->isSlotHeld (1));

        // Slot 3 is claimed and still being written.
        ASSERT_NE (player->acquireStagingTable(), nullptr);
        EXPECT_EQ (player->getLastClaimedSlot(), 3);

        // All four slots are now taken: 0 and 1 by the fade, 2 as pending, 3 as claimed. The
        // refusal adds one to the contention count and must leave the pending slot and the claim
        // on slot 3 untouched.
        EXPECT_EQ (player->acquireStagingTable(), nullptr);
        EXPECT_EQ (player->getContentionCount(), 1);
        EXPECT_TRUE (player->isSlotBusy (3));
        EXPECT_EQ (player->getPendingSlot(), 2);

        // Publishing slot 3 frees slot 2 (no longer pending or last published), and only it.
        EXPECT_TRUE (player->publish (3, false, -1.0f));
        EXPECT_NE (player->acquireStagingTable(), nullptr);
        EXPECT_EQ (player->getLastClaimedSlot(), 2);
        // Again nothing is free: the fade still holds 0 and 1, slot 2 has just been claimed and
        // slot 3 is now the pending one.
        EXPECT_EQ (player->acquireStagingTable(), nullptr);

        // Only a claimed slot can be published.
        EXPECT_FALSE (player->publish (1, false, -1.0f));
        EXPECT_FALSE (player->publish (7, false, -1.0f));
    }

    TEST (CurvePlayer, PublicationsFromAnotherThreadThanTheAudioThreadAreRefused)
    {
        auto player = makePlayer();
        std::atomic<ThreadIdentity> audioThreadId{ noThread };
        // The player is given the address and not the value, so the store further down switches
        // the thread check on without another call.
        player->setAudioThreadId (&audioThreadId);

        const auto claimElsewhere = [&]
        {
            CurveTable* claimed = nullptr;
            std::thread other ([&] { claimed = player->acquireStagingTable(); });
            // Joining before the return makes the other thread's write to claimed visible here, so
            // a plain pointer is enough.
            other.join();
            return claimed;
        };

        // No audio thread recorded yet: no thread check.
        ASSERT_NE (claimElsewhere(), nullptr);
        // Claimed on one thread and published on another: accepted as long as no audio thread is
        // recorded.
        EXPECT_TRUE (player->publish (player->getLastClaimedSlot(), false, -1.0f));
        EXPECT_EQ (player->getUnexpectedThreadCount(), 0);

        // From here on the test's own thread counts as the audio thread, and claims from any other
        // are refused.
        audioThreadId.store (currentThreadIdentity());
        const int pendingBefore = player->getPendingSlot();
        EXPECT_EQ (claimElsewhere(), nullptr);
        EXPECT_EQ (claimElsewhere(), nullptr);
        EXPECT_EQ (player->getUnexpectedThreadCount(), 2);
        EXPECT_EQ (player->getPendingSlot(), pendingBefore);
        // A refused claim must not leave its slot marked as being written, or repeated refusals
        // would use up the slots.
        for (int slot = 0; slot < CurvePlayer::stagingSlotCount; ++slot)
            EXPECT_FALSE (player->isSlotBusy (slot));

        // Nor can another thread publish a slot the audio thread has claimed and is still writing.
        ASSERT_NE (player->acquireStagingTable(), nullptr);
        const int claimed = player->getLastClaimedSlot();
        // Starts as true, so that the false checked below can only come from the refused publish.
        bool published = true;
        std::thread other ([&] { published = player->publish (claimed, false, -1.0f); });
        other.join();
        EXPECT_FALSE (published);
        // Two refused claims and one refused publish make three.
        EXPECT_EQ (player->getUnexpectedThreadCount(), 3);
        EXPECT_EQ (player->getPendingSlot(), pendingBefore);

        // The recorded audio thread itself still publishes.
        EXPECT_TRUE (player->publish (claimed, false, -1.0f));
        EXPECT_EQ (player->getPendingSlot(), claimed);
        EXPECT_GE (publishTable (*player, halfCurve, -1.0f), 0);
        EXPECT_EQ (player->getUnexpectedThreadCount(), 3);
    }

    TEST (CurvePlayer, AHandOverMidCrossfadeContinuesFromTheFrozenBlend)
    {
        auto player = makePlayer();
        BreakpointList firstList;
        firstList.count = 3;
        firstList.key = 11;
        firstList.x[0] = -1.0f, firstList.x[1] = -0.2f, firstList.x[2] = 1.0f;
        BreakpointList secondList = firstList;
        secondList.key = 22; // different nodes: no warped crossfade
        secondList.x[1] = 0.3f;

        const int first = publishTable (*player, inverting, 0.004f, &firstList);
        player->takeOver();
        // These two steps read ratios 0 and 0.25. The hand-over below therefore freezes the fade
        // at 0.5, where x and -x cancel to 0 for every input.
        runSamples (*player, 2); // ratio 0.5 is next
        const int second = publishTable (*player, halfCurve, 0.004f, &secondList);
        ASSERT_GE (second, 0);
        player->takeOver();

        // The frozen previous source is the 50 % blend of identity and inverting curve.
        EXPECT_EQ (player->getPreviousSlot(), CurvePlayer::noSlot);
        ASSERT_NE (player->getPreviousTable(), nullptr);
        EXPECT_FLOAT_EQ (CurveTable::lookup (*player->getPreviousTable(), 0.8f, 0), 0.0f);
        EXPECT_FALSE (player->isSlotHeld (0));
        EXPECT_FALSE (player->isSlotHeld (first));
        EXPECT_TRUE (player->isSlotHeld (second));

        // The frozen blend carries the list of the newer source of the interrupted fade (the first
        // publication), since the blend stood at 0.5.
        ASSERT_NE (player->getPreviousBreakpoints(), nullptr);
        EXPECT_EQ (player->getPreviousBreakpoints()->key, firstList.key);
        EXPECT_FLOAT_EQ (player->getPreviousBreakpoints()->x[1], firstList.x[1]);

        EXPECT_FLOAT_EQ (player->step (0.8f), 0.0f); // exactly where the interrupted fade stood
        // The step above read ratio 0; these four read 0.25, 0.5, 0.75 and 1. The last check is
        // then the new curve alone, 0.5 x 0.8 = 0.4.
        runSamples (*player, 4, 0.8f);
        EXPECT_FLOAT_EQ (player->step (0.8f), 0.4f);
    }

    TEST (CurvePlayer, WarpedCrossfadeSlidesTheBreakpointAlongTheInputAxis)
    {
        auto player = makePlayer();
        BreakpointList from;
        from.count = 3;
        from.key = 5;
        from.x[0] = -1.0f, from.x[1] = 0.0f, from.x[2] = 1.0f;
        // The copy keeps key 5. Equal keys are what allow the fade to be warped; with different
        // keys the curves would be blended at the same x.
        BreakpointList to = from;
        to.x[1] = 0.5f;

        publishTable (*player, cubeCurve, -1.0f, &from);
        player->takeOver();
        // Drops the fade from the identity, so the warped fade that follows has the cube curve as
        // its only old source.
        player->takeOverReset();
        publishTable (*player, squareCurve, 0.004f, &to);
        player->takeOver();
        ASSERT_TRUE (player->isWarpFading());

        runSamples (*player, 2, 0.25f);
        // Ratio 0.5: x = 0.25 sits on the moving breakpoint, so it reads 0 on the old curve and 0.5
        // on the new one.
        const float value = player->step (0.25f);
        // The moving breakpoint stands halfway between 0 and 0.5. The old curve is read at 0,
        // giving 0, and the new one at 0.5, giving 0.25, so the blend is 0.125. An unwarped fade
        // would read both curves at 0.25.
        EXPECT_FLOAT_EQ (value, 0.0f + (0.25f - 0.0f) * 0.5f);

        // Interrupting the warped fade freezes the warped blend with the breakpoints moved halfway.
        publishTable (*player, halfCurve, 0.004f, &to);
        player->takeOver();
        ASSERT_NE (player->getPreviousBreakpoints(), nullptr);
        EXPECT_FLOAT_EQ (player->getPreviousBreakpoints()->x[1], 0.375f); // 0 + (0.5 - 0) x 0.75
        EXPECT_EQ (player->getPreviousBreakpoints()->key, to.key);
        ASSERT_NE (player->getPreviousTable(), nullptr);
        const float frozen = CurveTable::lookup (*player->getPreviousTable(), 0.25f, 0);
        // At ratio 0.75 the breakpoint stands at 0.375, so x = 0.25 lies in the first segment.
        const float u = (0.25f + 1.0f) / (0.375f + 1.0f);
        const float xFrom = -1.0f + 1.0f * u;
        const float xTo = -1.0f + 1.5f * u;
        EXPECT_NEAR (frozen, cubeCurve (xFrom) + (squareCurve (xTo) - cubeCurve (xFrom)) * 0.75f, 1e-5f);
        // The next fade starts at ratio 0, with its breakpoint still at 0.375, so the first sample
        // equals the frozen table and there is no jump.
        EXPECT_FLOAT_EQ (player->step (0.25f), frozen);
    }

    TEST (CurvePlayer, TakeOverResetLeavesOnlyTheCurrentSource)
    {
        auto player = makePlayer();
        const int slot = publishTable (*player, inverting, 0.004f);
        player->takeOver();
        runSamples (*player, 2);
        // Ends the fade with half of its samples still to come. The next step must give the new
        // curve at full weight, not a blend at ratio 0.5.
        player->takeOverReset();

        EXPECT_EQ (player->getPreviousTable(), nullptr);
        EXPECT_FLOAT_EQ (player->getFadeRatio(), 1.0f);
        EXPECT_FALSE (player->isSlotHeld (0));
        EXPECT_TRUE (player->isSlotHeld (slot));
        EXPECT_TRUE (player->isDirect());
        EXPECT_FLOAT_EQ (player->step (0.5f), -0.5f);
    }

    TEST (CurvePlayer, FrameWeightsFollowThePosition)
    {
        struct Case
        {
            float x, y;
            int count;
            int frames[4];
            float weights[4];
        };
        // The grid is four frames wide, and a whole position (x, y) is frame x + 4y, so (2, 1) is
        // frame 6. Between frames the weights are bilinear: x = 1.25 gives frame 1 a weight of
        // 0.75 and frame 2 one of 0.25. Frames of weight 0 are left out of the count. (-4, 9) is
        // pulled in to (0, 3), which is frame 12.
        const Case cases[] = {
            { 1.25f, 0.0f, 2, { 1, 2 }, { 0.75f, 0.25f } },
            { 3.0f, 3.0f, 1, { 15 }, { 1.0f } },
            { 2.0f, 1.0f, 1, { 6 }, { 1.0f } },
            { 0.5f, 0.5f, 4, { 0, 1, 4, 5 }, { 0.25f, 0.25f, 0.25f, 0.25f } },
            { -4.0f, 9.0f, 1, { 12 }, { 1.0f } }, // kept inside the grid
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.x << ", " << c.y);
            auto player = makePlayer();
            // A glide length of 0 puts the position on its target at once, so the weights can be
            // read without stepping.
            player->setFramePosition (c.x, c.y, 0);
            publishFrames (*player, halfCurve, -1.0f);
            player->takeOver();
            ASSERT_TRUE (player->isGridActive());
            ASSERT_EQ (player->getWeightCount(), c.count);
            for (int k = 0; k < c.count; ++k)
            {
                EXPECT_EQ (player->getWeightFrame (k), c.frames[k]);
                EXPECT_FLOAT_EQ (player->getWeight (k), c.weights[k]);
            }
        }
    }

    TEST (CurvePlayer, CompositeMatchesThePerSampleBlend)
    {
        auto player = makePlayer();
        player->setFramePosition (0.5f, 0.5f, 0);
        publishFrames (*player, cubeCurve, -1.0f, { 0, 5 });
        // Also installs the pending publication, without a fade, so no separate takeOver is
        // needed.
        player->takeOverReset();

        const float x = 0.7f;
        // Position (0.5, 0.5) weighs frames 0, 1, 4 and 5 by 0.25 each. Frames 0 and 5 are
        // identities and add x itself; frames 1 and 4 have scales 0.2 and 0.5. For x = 0.7 the sum
        // is about 0.410.
        const float expected = 0.25f * x + 0.25f * (0.2f * cubeCurve (x)) + 0.25f * (0.5f * cubeCurve (x)) + 0.25f * x;
        EXPECT_NEAR (player->evaluate (x), expected, 1e-5f); // per-sample blend before any step
        EXPECT_FALSE (player->isCompositeReady());

        // It is step that builds the composite; evaluate only reads and leaves it unbuilt. Both
        // ways must give the same sample.
        EXPECT_NEAR (player->step (x), expected, 1e-5f);
        EXPECT_TRUE (player->isCompositeReady());
        // The two identity frames are accounted for as a weight on x.
        EXPECT_FLOAT_EQ (player->getIdentityWeight(), 0.5f);
        // This reads the composite: 0.5 x -0.3 for the identities, plus 0.25 x (0.2 + 0.5) of the
        // cube for the other two frames.
        EXPECT_NEAR (player->evaluate (-0.3f), 0.5f * -0.3f + 0.25f * 0.7f * cubeCurve (-0.3f), 1e-5f);

        // Monotone interpolation never uses the composite; switching the mode marks it dirty.
        player->setInterpolationMode (CurveTable::monotone);
        EXPECT_FALSE (player->isCompositeReady());
        EXPECT_NEAR (player->step (x), expected, 1e-5f);
        EXPECT_FALSE (player->isCompositeReady());

        player->setInterpolationMode (CurveTable::cubic);
        player->step (x);
        EXPECT_TRUE (player->isCompositeReady());

        // A position on a single frame needs no composite.
        player->setFramePosition (2.0f, 1.0f, 0);
        EXPECT_NEAR (player->step (x), 0.7f * cubeCurve (x), 1e-5f);
        EXPECT_FALSE (player->isCompositeReady());
    }

    TEST (CurvePlayer, FramePositionGlidesAndLandsExactlyOnTheTarget)
    {
        auto player = makePlayer();
        publishFrames (*player, halfCurve, -1.0f);
        player->takeOverReset();
        player->setFramePosition (1.0f, 0.0f, 4);

        // The position moves before the sample is read, so the first step is already at 0.25,
        // unlike a fade, whose first step reads ratio 0. The fourth step reaches the target.
        const float expectedX[] = { 0.25f, 0.5f, 0.75f, 1.0f };
        for (const float gx : expectedX)
        {
            player->step (0.5f);
            EXPECT_FLOAT_EQ (player->getGridX(), gx);
            EXPECT_FALSE (player->isCompositeReady()); // gliding positions blend per sample
        }
        EXPECT_EQ (player->getGlideRemaining(), 0);
        // Compared exactly: the glide has to end on the target itself, because a remainder would
        // keep frame 0 in the blend with a tiny weight.
        EXPECT_EQ (player->getGridX(), 1.0f);

        // Frame 1 alone, scaled by 0.2.
        EXPECT_FLOAT_EQ (player->step (0.5f), 0.2f * 0.25f);
    }

    TEST (CurvePlayer, OverSlopeContinuesBeyondTheTableRange)
    {
        struct Case
        {
            bool invertingCurve;
            bool legacy;
            float amount;
            float x;
            float expected;
        };
        // At x = 1.5 the inverting table stops at -1 and the excess is 0.5. That excess, times the
        // amount, carries the curve on downwards: -1.5 at amount 1, -1.25 at 0.5 and -1 at 0. The
        // legacy form adds it upwards instead and gives -0.5. Inside the range, as at x = 0.5, the
        // amount has no effect.
        const Case cases[] = {
            { false, false, 1.0f, 1.5f, 1.5f },  { true, false, 1.0f, 1.5f, -1.5f },
            { true, true, 1.0f, 1.5f, -0.5f },   { true, false, 0.0f, 1.5f, -1.0f },
            { true, false, 1.0f, -1.5f, 1.5f },  { false, false, 1.0f, -1.5f, -1.5f },
            { true, false, 0.5f, 1.5f, -1.25f }, { true, false, 1.0f, 0.5f, -0.5f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "inverting " << c.invertingCurve << " legacy " << c.legacy << " amount "
                                             << c.amount << " x " << c.x);
            auto player = makePlayer();
            if (c.invertingCurve)
            {
                publishTable (*player, inverting, -1.0f);
                player->takeOverReset();
            }
            else
            {
                publishTable (
                    *player, [] (float v) { return v; }, -1.0f); // a baked, non-flagged identity
                player->takeOverReset();
            }

            // The true call advances the player like a step and the false call only reads, so both
            // must agree on the same sample.
            EXPECT_FLOAT_EQ (player->evaluateWithOverSlope (c.legacy, c.x, true, c.amount), c.expected);
            EXPECT_FLOAT_EQ (player->evaluateWithOverSlope (c.legacy, c.x, false, c.amount), c.expected);
        }

        // The identity table returns x itself, so the over-slope leaves it unchanged at any amount.
        CurvePlayer identity;
        EXPECT_FLOAT_EQ (identity.evaluateWithOverSlope (false, 1.5f, true, 1.0f), 1.5f);
        EXPECT_FLOAT_EQ (identity.evaluateWithOverSlope (false, 1.5f, true, 0.0f), 1.5f);
    }

    TEST (CurvePlayer, ThePairEvaluationGivesTheSamplesOfTwoCalls)
    {
        // Two players taken through the same steps, one by the pair call and one by the left step
        // and the right read it stands for: direct, over-sloped and through a crossfade.
        for (const int mode : { 0, 1, 2, 3 })
            for (const float amount : { 0.0f, 0.5f })
            {
                SCOPED_TRACE (testing::Message() << "mode " << mode << " amount " << amount);
                std::array<std::unique_ptr<CurvePlayer>, 2> players{ makePlayer(), makePlayer() };
                for (auto& player : players)
                {
                    player->setInterpolationMode (mode);
                    // Brings both players to the same state, with the cube as the only source and
                    // no fade, so any difference later comes from the evaluation itself.
                    publishTable (*player, cubeCurve, -1.0f);
                    player->takeOverReset();
                }
                for (int n = 0; n < 40; ++n)
                {
                    // Starting a fade at sample 10 gives the loop a stretch with one source, the
                    // fade itself and a stretch after it has ended.
                    if (n == 10)
                        for (auto& player : players)
                        {
                            publishTable (*player, inverting, 0.01f);
                            player->takeOver();
                        }
                    // x swings to 1.4 and so leaves the table range at times, while y stays within
                    // 0.6. The left channel therefore meets the over-slope and the right does not.
                    const float x = 1.4f * std::sin (0.37f * (float) n), y = 0.6f * std::cos (0.21f * (float) n);
                    // The pair call overwrites its arguments with the results, so x and y are kept
                    // for the second player.
                    float left = x, right = y;
                    players[0]->evaluatePairWithOverSlope (n % 2 == 0, left, right, amount);
                    // The left call must come first: it steps the player, and the right call then
                    // reads the same sample. Even samples use the legacy over-slope, odd ones the
                    // other.
                    const float expectedLeft = players[1]->evaluateWithOverSlope (n % 2 == 0, x, true, amount);
                    const float expectedRight = players[1]->evaluateWithOverSlope (n % 2 == 0, y, false, amount);
                    // Exact equality is intended, as the pair call has to reproduce the two calls
                    // bit for bit.
                    ASSERT_EQ (left, expectedLeft) << "sample " << n;
                    ASSERT_EQ (right, expectedRight) << "sample " << n;
                    ASSERT_EQ (players[0]->isDirect(), players[1]->isDirect()) << "sample " << n;
                }
            }
    }

    struct GlideState
    {
        float scale = 0.0f;
        int advances = 0;
    };

    // The curve is -scale x. It starts flat at 0 and reaches -x once scale has grown to 1.
    float liveValue (void* userData, float x)
    {
        return -static_cast<GlideState*> (userData)->scale * x;
    }
    void liveAdvance (void* userData, float)
    {
        auto* state = static_cast<GlideState*> (userData);
        ++state->advances;
        // Four advances take scale from 0 to 1, where it stays. After that the live curve no
        // longer changes, however many samples run.
        state->scale = std::min (1.0f, state->scale + 0.25f);
    }

    TEST (CurvePlayer, LiveEvaluatorFadesInAndItsSnapshotFadesBackOut)
    {
        auto player = makePlayer (44100.0);
        GlideState state;
        CurvePlayer::LiveEvaluator evaluator;
        evaluator.value = liveValue;
        evaluator.advance = liveAdvance;
        evaluator.userData = &state;

        player->installLiveEvaluator (&evaluator, false);
        EXPECT_TRUE (player->isLive());
        EXPECT_EQ (player->getFadeLength(), 220); // 5 ms at 44.1 kHz
        EXPECT_FALSE (player->isStaticIdentity());

        // 300 samples cover both the 220-sample fade-in and the four advances, so the next value
        // is -x alone. The count also shows one advance for each sample.
        runSamples (*player, 300);
        EXPECT_EQ (state.advances, 300);
        EXPECT_FLOAT_EQ (player->step (0.5f), -0.5f);

        // Replaces the live curve by a table of its present shape and fades from that to the
        // current table. 0.002 s at 44.1 kHz is 88.2 samples, cut to 88.
        player->bakeLiveCurve (0.002f);
        EXPECT_FALSE (player->isLive());
        EXPECT_TRUE (player->isFadingLive());
        EXPECT_EQ (player->getFadeLength(), 88);

        // The fade runs from the snapshot (-x) back to the identity current table.
        EXPECT_FLOAT_EQ (player->step (0.5f), -0.5f);
        // With the step above, 89 samples have run: ratio 0 first, then 1/88 up to 88/88, where
        // the snapshot is dropped.
        runSamples (*player, 88);
        EXPECT_FALSE (player->isFadingLive());
        EXPECT_FLOAT_EQ (player->step (0.5f), 0.5f);
        EXPECT_TRUE (player->isStaticIdentity());

        // Without a live evaluator nothing happens.
        player->bakeLiveCurve (0.002f);
        EXPECT_FALSE (player->isFadingLive());

        auto fast = makePlayer (48000.0);
        fast->installLiveEvaluator (&evaluator, false);
        EXPECT_EQ (fast->getFadeLength(), 239);
    }

    // A bakeInto callback that writes offset + x^3 (not the evaluator's own value) over all points.
    struct WholeTableState
    {
        GlideState glide;
        float offset = 0.0f;
    };

    void wholeTableInto (void* userData, float* points)
    {
        // The callback fills the whole array itself, in the order given by pointInput, and so has
        // to write all totalPointCount values.
        const float offset = static_cast<WholeTableState*> (userData)->offset;
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
        {
            const float x = CurveTable::pointInput (i);
            points[i] = offset + x * x * x;
        }
    }

    TEST (CurvePlayer, ALiveSnapshotHoldsWhatTheWholeTableCallbackWrote)
    {
        auto player = makePlayer (44100.0);
        WholeTableState state;
        CurvePlayer::LiveEvaluator evaluator;
        // userData points to the outer state, because wholeTableInto needs its offset. The two
        // lambdas pass the inner glide on to functions that expect a GlideState.
        evaluator.value = [] (void* userData, float x)
        { return liveValue (&static_cast<WholeTableState*> (userData)->glide, x); };
        evaluator.advance = [] (void* userData, float x)
        { liveAdvance (&static_cast<WholeTableState*> (userData)->glide, x); };
        evaluator.bakeInto = wholeTableInto;
        evaluator.userData = &state;

        // Two glides in turn, each ended into the snapshot the fade starts from (its first sample
        // reads the snapshot alone); the second must not show anything of the first.
        for (const float offset : { 0.125f, -0.0625f })
        {
            state.offset = offset;
            player->installLiveEvaluator (&evaluator, false);
            runSamples (*player, 300);
            // Half a second is about 22050 samples, so the fade is still at ratio 0 for all the
            // reads below.
            player->bakeLiveCurve (0.5f);
            ASSERT_TRUE (player->isFadingLive());
            // The callback's cube gives 0.125 at 0.5. The evaluator's own value would be near
            // -0.5, so the check tells which of the two filled the snapshot.
            EXPECT_NEAR (player->step (0.5f), offset + 0.125f, 1e-6f);
            // Coarse points, the fine section's ends and points inside it.
            for (const int point : { 0, 1, 700, 1024, 1535, 2048, 2049, 2050, 3075, 4100, 4101 })
            {
                const float x = CurveTable::pointInput (point);
                // evaluate does not move the fade, so each point is read from the snapshot alone.
                EXPECT_NEAR (player->evaluate (x), offset + x * x * x, 1e-6f)
                    << "offset " << offset << ", point " << point;
            }
            // Ends the long fade, so the second pass installs its evaluator on a player with
            // nothing left of the first snapshot.
            player->takeOverReset();
        }
    }

    TEST (CurvePlayer, AudioThreadWorkAllocatesNothing)
    {
        auto player = makePlayer (48000.0);
        GlideState state;
        CurvePlayer::LiveEvaluator evaluator;
        evaluator.value = liveValue;
        evaluator.advance = liveAdvance;
        evaluator.userData = &state;
        BreakpointList from;
        from.count = 3;
        from.key = 9;
        from.x[0] = -1.0f, from.x[1] = 0.0f, from.x[2] = 1.0f;
        BreakpointList to = from;
        to.x[1] = 0.25f;

        std::atomic<ThreadIdentity> audioThreadId{ noThread };
        player->setAudioThreadId (&audioThreadId);

        // Begins after the player has been built, so that only the work of a running audio thread
        // is counted.
        test::ScopedAllocationGuard guard;
        audioThreadId.store (currentThreadIdentity());
        float sink = 0.0f;

        for (int block = 0; block < 3; ++block)
        {
            // A single table, then a hand-over halfway through its fade (freezing the fade).
            publishTable (*player, inverting, 0.002f, &from);
            player->takeOver();
            // The 0.002 s fade is 96 samples long at 48 kHz, so 48 steps stop it halfway and the
            // take-over below has to freeze it.
            for (int n = 0; n < 48; ++n)
                sink += player->step (0.3f);
            publishTable (*player, cubeCurve, 0.002f, &to);
            player->takeOver();
            for (int n = 0; n < 40; ++n)
                sink += player->step (0.3f);
            // Called while the second fade is still running, so there is a blend to freeze.
            player->freezeFade (false);

            // Frame sets: a fade between frame sets, a glide, the composite.
            publishFrames (*player, halfCurve, 0.001f, { 3 });
            player->takeOver();
            player->setFramePosition (1.5f, 0.5f, 32);
            // 20 steps leave both the 32-sample glide and the fade unfinished, so the next frame
            // set arrives in the middle of both.
            for (int n = 0; n < 20; ++n)
                sink += player->step (0.3f);
            publishFrames (*player, cubeCurve, 0.001f);
            player->takeOver();
            // 200 samples outlast the rest of the glide and the new fade, which brings in the
            // settled blend of frames. The input of 1.2 lies outside the table and adds the
            // over-slope.
            for (int n = 0; n < 200; ++n)
                sink += player->evaluateWithOverSlope (false, 1.2f, true, 0.5f);

            // A live glide and its end.
            player->installLiveEvaluator (&evaluator, false);
            for (int n = 0; n < 300; ++n)
                sink += player->step (-0.4f);
            player->bakeLiveCurve (0.001f);
            for (int n = 0; n < 10; ++n)
                sink += player->step (-0.4f);
            player->installLiveEvaluator (&evaluator, true);
            // Baked without a step in between, which covers a live curve that ends before its
            // first sample.
            player->bakeLiveCurve (0.001f);

            player->setInterpolationMode (block);
            player->takeOverReset();
            // The rate is set at the end of a pass, so the third pass is the one that runs at 96
            // kHz, where its fades take twice as many samples.
            player->setSampleRate (block == 1 ? 96000.0 : 48000.0);
            sink += player->evaluate (0.1f);
        }

        EXPECT_EQ (guard.count(), 0u);
        // Reading sink gives the summed samples a use, and a single NaN or infinity in any pass
        // would show here.
        EXPECT_TRUE (std::isfinite (sink));
        EXPECT_EQ (player->getUnexpectedThreadCount(), 0);
        // The helpers return -1 without failing when a claim is refused. These two zero counts
        // show that each publication above went through and that no part of the loop was skipped.
        EXPECT_EQ (player->getContentionCount(), 0);
    }
} // namespace
} // namespace shaper
