#include "chain/CurvePlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace shaper
{
namespace
{
    // A message-side publisher and an audio-side taker share one player. Publication n fills its
    // staging table with the constant n; every third one also carries a frame set whose frame 0
    // holds -n (frame 15 is a marker), so a take-over that mixed up the frames flag of two
    // publications plays the wrong sign. Each asks for a fade of n % 5 + 1 samples at 1 kHz.
    constexpr int publicationRounds = 3000;
    constexpr double playerRate = 1000.0;
    constexpr int fadeVariety = 5;

    bool carriesFrames (int n)
    {
        return n % 3 == 0;
    }

    int fadeSamplesOf (int n)
    {
        return n % fadeVariety + 1;
    }

    float settledValueOf (int n)
    {
        return carriesFrames (n) ? -float (n) : float (n);
    }

    void fillConstant (CurveTable& table, float value)
    {
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            table.point (i) = value;
        table.setFlagWord (CurveTable::flagFineValid);
        table.identity = false;
    }

    bool isConstant (const CurveTable& table, float value)
    {
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            if (table.point (i) != value)
                return false;
        return true;
    }

    // Claims, fills and publishes publication n; false when no slot was free.
    bool publishRound (CurvePlayer& player, int n)
    {
        CurveTable* table = player.acquireStagingTable();
        if (table == nullptr)
            return false;

        const int slot = player.getLastClaimedSlot();
        fillConstant (*table, float (n));

        // Matching keys with moving middle breakpoints make consecutive single tables warp-fade,
        // so the taker also reads the breakpoint lists of both slots while fading.
        auto& breakpoints = player.getStagingBreakpoints (slot);
        breakpoints.count = 3;
        breakpoints.key = 1;
        breakpoints.x[0] = -1.0f;
        breakpoints.x[1] = -0.5f + 0.1f * float (n % 10);
        breakpoints.x[2] = 1.0f;

        if (carriesFrames (n))
        {
            auto& frames = player.getStagingFrames (slot);
            fillConstant (frames.front(), -float (n));
            fillConstant (frames.back(), float (n));
        }

        // Half a sample above the wanted length, so that the truncation lands on it.
        const float fadeSeconds = (float (fadeSamplesOf (n)) + 0.5f) / float (playerRate);
        return player.publish (slot, carriesFrames (n), fadeSeconds);
    }

    struct TakerReport
    {
        int taken = 0;
        int lastTaken = 0;
        int outOfOrder = 0;
        int tornTables = 0;
        int tornFrames = 0;
        int wrongFades = 0;
        int wrongSettledValues = 0;
    };

    // Checks the publication just taken over (value n) and plays its fade to the end.
    void checkTakenSource (CurvePlayer& player, int n, TakerReport& report)
    {
        ++report.taken;
        report.outOfOrder += n > report.lastTaken ? 0 : 1;
        report.lastTaken = n;
        report.tornTables += isConstant (*player.getCurrentTable(), float (n)) ? 0 : 1;
        report.wrongFades += player.getFadeLength() == fadeSamplesOf (n) ? 0 : 1;

        if (carriesFrames (n))
        {
            // The slot is held by the audio side now; nobody may be writing its frames.
            const auto& frames = player.getStagingFrames (player.getCurrentSlot());
            report.tornFrames +=
                isConstant (frames.front(), -float (n)) && isConstant (frames.back(), float (n)) ? 0 : 1;
        }

        float settled = 0.0f;
        for (int sample = 0; sample <= fadeSamplesOf (n); ++sample)
            settled = player.step (0.5f);
        report.wrongSettledValues += settled == settledValueOf (n) ? 0 : 1;
    }

    TEST (CurvePlayerThreads, EveryTakenPublicationArrivesWholeAndInOrder)
    {
        CurvePlayer player;
        player.setSampleRate (playerRate);
        // No audio thread is recorded, so publications from the message side are accepted.

        std::atomic<bool> audioStarted{ false };
        std::atomic<bool> publisherDone{ false };
        int published = 0;
        int refused = 0;
        int lastPublished = 0;
        TakerReport report;

        std::thread audio (
            [&]
            {
                audioStarted.store (true);
                for (;;)
                {
                    // Read before the take-over, so that the round after the publisher stops
                    // still takes its last publication.
                    const bool finished = publisherDone.load (std::memory_order_acquire);
                    player.takeOver();
                    // Until the first take-over the player plays its own identity table.
                    const CurveTable& current = *player.getCurrentTable();
                    const int n = int (current.coarse[0]);
                    if (!current.identity && n != report.lastTaken)
                        checkTakenSource (player, n, report);
                    if (finished)
                        return;
                }
            });

        std::thread message (
            [&]
            {
                while (!audioStarted.load())
                    std::this_thread::yield();

                for (int n = 1; n <= publicationRounds; ++n)
                {
                    if (publishRound (player, n))
                    {
                        ++published;
                        lastPublished = n;
                    }
                    else
                    {
                        ++refused;
                        std::this_thread::yield();
                    }
                }
                publisherDone.store (true, std::memory_order_release);
            });

        message.join();
        audio.join();

        EXPECT_EQ (published + refused, publicationRounds);
        EXPECT_GT (published, 0);
        // Two publications before one take-over leave the first untaken, and the player counts it;
        // every other one is taken once, in order and whole, and the newest always arrives.
        EXPECT_GE (report.taken, 1);
        EXPECT_EQ (report.taken + player.getSupersededCount(), published);
        EXPECT_EQ (report.lastTaken, lastPublished);
        EXPECT_EQ (report.outOfOrder, 0);
        EXPECT_EQ (report.tornTables, 0);
        EXPECT_EQ (report.tornFrames, 0);
        EXPECT_EQ (report.wrongFades, 0);
        EXPECT_EQ (report.wrongSettledValues, 0);
        EXPECT_FALSE (player.hasPendingHandOver());
        EXPECT_EQ (player.getContentionCount(), 0);
        for (int slot = 0; slot < CurvePlayer::stagingSlotCount; ++slot)
            EXPECT_FALSE (player.isSlotBusy (slot)) << slot;
    }

} // namespace
} // namespace shaper
