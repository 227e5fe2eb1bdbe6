/*
 * Checks what CurvePlayer does with a request for a live curve between the call and the sample
 * that begins it. Scaled supplies a curve that counts its own evaluations, so a test can show that
 * a dropped request was left unread. The tests file requests on a 48 kHz player and step it with
 * run, because stepping is what turns a waiting request into a live curve. A live curve then ends
 * in a bake, whose snapshot fades out over the given seconds.
 */
#include "chain/CurvePlayer.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <memory>

namespace shaper
{
namespace
{
    // A live curve y = scale x whose evaluations are counted.
    struct Scaled
    {
        float scale = 1.0f;
        int values = 0;
        CurvePlayer::LiveEvaluator evaluator;

        explicit Scaled (float s)
            : scale (s)
        {
            // The lambda captures nothing and reaches its object through userData, so every call
            // is counted in the Scaled that owns the evaluator.
            evaluator.value = [] (void* self, float x)
            {
                auto* state = static_cast<Scaled*> (self);
                ++state->values;
                return state->scale * x;
            };
            // Holds the address of this very object, so a Scaled must stay where it was built: a
            // copy's evaluator would still count into the original.
            evaluator.userData = this;
        }
    };

    std::unique_ptr<CurvePlayer> playerAt48k()
    {
        auto player = std::make_unique<CurvePlayer>();
        player->setSampleRate (48000.0);
        return player;
    }

    void run (CurvePlayer& player, int samples)
    {
        for (int n = 0; n < samples; ++n)
            player.step (0.5f);
    }

    TEST (CurvePlayerRequest, AnUnstartedRequestIsReplacedNotQueued)
    {
        auto player = playerAt48k();
        Scaled first (0.25f), second (-1.0f);

        EXPECT_EQ (player->requestLiveBake (&first.evaluator, 1.0f / 90.0f), CurvePlayer::RequestOutcome::held);
        EXPECT_TRUE (player->hasUnstartedRequest());
        EXPECT_FALSE (player->isLive());
        EXPECT_FALSE (player->isStaticIdentity()); // the engine must step the player to begin it

        EXPECT_EQ (player->requestLiveBake (&second.evaluator, 1.0f / 90.0f), CurvePlayer::RequestOutcome::replaced);
        EXPECT_EQ (player->getUnstartedRequest(), &second.evaluator);
        EXPECT_EQ (player->getReplacedRequestCount(), 1);

        // The next evaluated sample begins the newer request with its 5 ms crossfade; the replaced
        // one is never evaluated.
        run (*player, 239);
        EXPECT_TRUE (player->isLive());
        EXPECT_FALSE (player->hasUnstartedRequest());
        EXPECT_EQ (player->getFadeLength(), 239);
        EXPECT_EQ (first.values, 0);
        EXPECT_GT (second.values, 0);
        // The 239 steps before this one read fade ratios from 0 up to 238/239. This is the first
        // at ratio 1, so the newer curve stands alone: -1 x 0.5.
        EXPECT_FLOAT_EQ (player->step (0.5f), -0.5f);
    }

    TEST (CurvePlayerRequest, ACancelledRequestInstallsNoTable)
    {
        auto player = playerAt48k();
        Scaled request (0.5f);
        const CurveTable* before = player->getCurrentTable();

        player->requestLiveBake (&request.evaluator, 1.0f / 90.0f);
        EXPECT_TRUE (player->cancelUnstartedRequest());
        EXPECT_FALSE (player->cancelUnstartedRequest());
        EXPECT_EQ (player->getCancelledRequestCount(), 1);

        // 600 samples outlast both the 239-sample fade-in and a 533-sample fade-out, so a request
        // that had survived the cancel would show in the checks below.
        run (*player, 600);
        EXPECT_FALSE (player->isLive());
        EXPECT_FALSE (player->isFadingLive());
        EXPECT_EQ (player->getCurrentTable(), before);
        EXPECT_TRUE (player->isStaticIdentity());
        EXPECT_EQ (request.values, 0);
        EXPECT_FLOAT_EQ (player->step (0.5f), 0.5f);

        // A started request is no longer cancellable: only its bake ends it.
        player->requestLiveBake (&request.evaluator, 1.0f / 90.0f);
        run (*player, 1);
        EXPECT_FALSE (player->cancelUnstartedRequest());
        EXPECT_TRUE (player->isLive());
    }

    TEST (CurvePlayerRequest, ARunningEvaluationIsFinishedBeforeTheNextBegins)
    {
        auto player = playerAt48k();
        Scaled first (0.5f), second (-0.5f);
        player->requestLiveBake (&first.evaluator, 1.0f / 90.0f);
        run (*player, 300);
        ASSERT_TRUE (player->isLive());

        // The request call itself ends the running curve: its snapshot is already fading when the
        // call returns, while the second request waits for a step.
        EXPECT_EQ (player->requestLiveBake (&second.evaluator, 1.0f / 90.0f),
                   CurvePlayer::RequestOutcome::finishedFirst);
        EXPECT_FALSE (player->isLive());
        EXPECT_TRUE (player->isFadingLive());
        EXPECT_EQ (player->getFadeLength(), 533); // 1/90 s at 48 kHz
        EXPECT_TRUE (player->hasUnstartedRequest());

        run (*player, 1);
        EXPECT_TRUE (player->isLive());
    }

    TEST (CurvePlayerRequest, TheSameEvaluatorBeginsAgainWhileItsLastSnapshotFadesOut)
    {
        auto player = playerAt48k();
        Scaled request (-1.0f);
        for (const int fadeSamples : { 10, 600 }) // mid-fade, and after the fade ended
        {
            player->requestLiveBake (&request.evaluator, 1.0f / 90.0f);
            run (*player, 300);
            ASSERT_TRUE (player->isLive());
            player->bakeLiveCurve (1.0f / 90.0f);
            run (*player, fadeSamples);

            player->requestLiveBake (&request.evaluator, 1.0f / 90.0f);
            run (*player, 1);
            EXPECT_TRUE (player->isLive()) << fadeSamples;
            EXPECT_FALSE (player->hasUnstartedRequest()) << fadeSamples;
            run (*player, 300);
            EXPECT_FLOAT_EQ (player->step (0.5f), -0.5f) << fadeSamples;
            // Ends this pass's curve and plays out its 533-sample fade, so the second pass starts
            // from the identity again.
            player->bakeLiveCurve (1.0f / 90.0f);
            run (*player, 600);
        }
    }

    TEST (CurvePlayerRequest, ALayerNotInUseDropsItsRequestAndNothingAllocates)
    {
        auto player = playerAt48k();
        Scaled request (0.5f);
        {
            // The player exists before the guard does, so the count covers the request, the reset
            // and the stepping.
            test::ScopedAllocationGuard guard;
            player->requestLiveBake (&request.evaluator, 1.0f / 90.0f);
            // The reset drops the waiting request. Had it been kept, the 64 steps would begin it
            // and values would leave 0.
            player->takeOverReset();
            run (*player, 64);
            EXPECT_EQ (guard.count(), 0u);
        }
        EXPECT_FALSE (player->hasUnstartedRequest());
        EXPECT_FALSE (player->isLive());
        EXPECT_EQ (request.values, 0);
    }
} // namespace
} // namespace shaper
