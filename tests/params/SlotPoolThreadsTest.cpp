#include "LayoutTestHost.h"

#include "params/SlotPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace shaper::pool
{
namespace
{
    // The message side claims and releases slots while the host automates lane 0 of every slot
    // from the audio side. Keys carry their slot in the low four bits, so a host value handed on
    // with a key that was never this slot's shows a torn or stale claim table.
    constexpr int claimRounds = 4000;
    constexpr int keySlotBits = 4;
    constexpr int hostLane = 0;
    constexpr int messageLane = 1;

    int keyFor (int round, int slot)
    {
        return (round << keySlotBits) | slot;
    }

    int slotOfKey (int key)
    {
        return key & ((1 << keySlotBits) - 1);
    }

    // The slot of the lane change being delivered on this thread: laneChanged comes right before
    // hostLaneValue within one synchronous notification.
    thread_local int deliveringSlot = -1;
    thread_local bool onAudioSide = false;

    struct ThreadCheckingOwner : Owner
    {
        void laneChanged (int slot, int lane, juce::AudioProcessorParameter*) override
        {
            deliveringSlot = slot;
            if (onAudioSide && lane == hostLane)
                ++audioLaneChanges;
        }

        void hostLaneValue (int key, int lane, float plainValue) override
        {
            if (!onAudioSide)
            {
                ++messageSideHostValues; // the pool's own pushes must be filtered out
                return;
            }
            ++hostValues;
            foreignKeys += slotOfKey (key) == deliveringSlot && lane == hostLane ? 0 : 1;
            lastPlain = plainValue;
        }

        juce::String claimLabel (int key) override { return "node " + juce::String (key); }

        void pushClaimValues (int slot, int key) override
        {
            // A new claimant's values go out on another lane while the host moves lane 0.
            if (pool != nullptr)
                pool->pushValue (slot, messageLane, float (key % 100) / 100.0f);
        }

        void parameterInfoChanged() override {}
        juce::String laneNameFor (int, int, const juce::String& defaultName) override { return defaultName; }

        SlotPool* pool = nullptr;

        // Written on the audio side only (or the message side only), read after both joined.
        int audioLaneChanges = 0;
        int hostValues = 0;
        int foreignKeys = 0;
        float lastPlain = 0.0f;
        int messageSideHostValues = 0;
    };

    TEST (SlotPoolThreads, HostChangesOnTheAudioSideSeeOnlyTheirSlotsClaims)
    {
        test::LayoutTestHost host;
        ThreadCheckingOwner owner;
        SlotPool pool{ nodeKind(), &owner, nodeLaneDescs() };
        owner.pool = &pool;
        pool.bindParameters (host.tree);
        const int slots = pool.slotCount();

        std::atomic<bool> audioStarted{ false };
        std::atomic<bool> messageDone{ false };
        int hostSets = 0;
        int wrongValues = 0;

        std::thread audio (
            [&]
            {
                onAudioSide = true;
                audioStarted.store (true);
                for (int round = 0; round == 0 || !messageDone.load (std::memory_order_acquire); ++round)
                    for (int slot = 0; slot < slots; ++slot)
                    {
                        auto* lane = pool.laneParameter (slot, hostLane);
                        const int valuesBefore = owner.hostValues;
                        lane->setValueNotifyingHost ((round + slot) % 2 == 0 ? 0.25f : 0.75f);
                        ++hostSets;
                        // Only this thread writes lane 0, so the value handed on is the one set.
                        if (owner.hostValues != valuesBefore)
                            wrongValues += owner.lastPlain == lane->convertFrom0to1 (lane->getValue()) ? 0 : 1;
                    }
            });

        std::thread message (
            [&]
            {
                while (!audioStarted.load())
                    std::this_thread::yield();

                for (int round = 1; round <= claimRounds; ++round)
                {
                    const int slot = round % slots;
                    if (round % 5 == 0)
                        pool.releaseSlot (slot);
                    else
                        pool.assign (keyFor (round, slot), slot);
                }
                messageDone.store (true, std::memory_order_release);
            });

        message.join();
        audio.join();

        EXPECT_GT (hostSets, 0);
        EXPECT_EQ (owner.audioLaneChanges, hostSets) << "every host change reaches the owner once";
        EXPECT_LE (owner.hostValues, hostSets);
        EXPECT_EQ (owner.foreignKeys, 0);
        EXPECT_EQ (wrongValues, 0);
        EXPECT_EQ (owner.messageSideHostValues, 0);

        // The final claims are the message side's last word for every slot.
        for (int slot = 0; slot < slots; ++slot)
        {
            int lastRound = claimRounds;
            while (lastRound % slots != slot)
                --lastRound;
            const int expected = lastRound % 5 == 0 ? noClaim : keyFor (lastRound, slot);
            EXPECT_EQ (pool.keyOf (slot), expected) << slot;
        }
    }

    // A host touch locks its slot against eviction, even while the message side rewrites the claim
    // table for other slots: the touched half of the pool must end up locked every time.
    TEST (SlotPoolThreads, AHostTouchStaysLockedWhileOtherSlotsChange)
    {
        constexpr int trials = 150;
        constexpr int touchedSlots = 8;
        constexpr int changesPerTrial = 40;

        test::LayoutTestHost host;
        ThreadCheckingOwner owner;
        SlotPool pool{ nodeKind(), &owner, nodeLaneDescs() };
        pool.bindParameters (host.tree);
        int lostLocks = 0;

        for (int trial = 0; trial < trials; ++trial)
        {
            Claims claims;
            claims.slotCount = pool.slotCount();
            for (int slot = 0; slot < touchedSlots; ++slot)
            {
                claims.keys[(size_t) slot] = keyFor (trial + 1, slot);
                claims.stamps[(size_t) slot] = (std::uint32_t) slot + 1;
            }
            claims.nextStamp = touchedSlots + 1;
            pool.setClaims (claims);

            std::atomic<int> messageChanges{ 0 };
            std::thread audio (
                [&]
                {
                    onAudioSide = true;
                    for (int slot = 0; slot < touchedSlots; ++slot)
                    {
                        // Spread the touches over the message side's changes.
                        while (messageChanges.load() < slot * changesPerTrial / touchedSlots)
                            std::this_thread::yield();
                        pool.laneParameter (slot, hostLane)->setValueNotifyingHost (slot % 2 == 0 ? 0.2f : 0.8f);
                    }
                });

            for (int change = 0; change < changesPerTrial; ++change)
            {
                const int slot = touchedSlots + change % (pool.slotCount() - touchedSlots);
                // Only the untouched half changes hands: a claim could evict a touched slot.
                if (change % 3 == 2)
                    pool.releaseSlot (slot);
                else
                    pool.assign (keyFor (trial * changesPerTrial + change + 1000, slot), slot);
                messageChanges.fetch_add (1);
            }
            audio.join();

            for (int slot = 0; slot < touchedSlots; ++slot)
                lostLocks += pool.isLocked (slot) ? 0 : 1;
        }

        EXPECT_EQ (lostLocks, 0);
    }

} // namespace
} // namespace shaper::pool
