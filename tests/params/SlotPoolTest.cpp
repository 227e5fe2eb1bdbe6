/*
 * Tests the pool that lends a fixed set of host parameters, the lanes of its slots, to items known
 * by an integer key. The fixture binds a node pool and a segment pool to one parameter tree, with
 * an owner that records callbacks and a clock that moves only when a test moves it. Claims fill
 * free slots and then take over the oldest unlocked one; a host change on a claimed lane locks its
 * slot, while the pool's own writes and their echoes do not. Further tests save claims to a tree
 * and load them back, damaged trees included.
 */
#include "LayoutTestHost.h"

#include "params/ChangeOrigin.h"
#include "params/EqFields.h"
#include "params/ParameterWrites.h"
#include "params/SlotPool.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace shaper::pool
{
namespace
{
    // The clock is a plain function with nowhere to keep state, so the time lives here. All tests
    // of the fixture share it, and SetUp sets it back.
    std::uint32_t fakeNowMs = 1000;
    std::uint32_t fakeClock()
    {
        return fakeNowMs;
    }

    // Records what the pool tells its owner; allocation-free on the host-change paths.
    struct RecordingOwner : Owner
    {
        // Counted for free slots as well, whereas hostLaneValue arrives only for a claimed one.
        void laneChanged (int, int, juce::AudioProcessorParameter*) override { ++laneChanges; }
        void hostLaneValue (int key, int lane, float plainValue) override
        {
            ++hostValues;
            lastKey = key;
            lastLane = lane;
            lastPlain = plainValue;
        }
        // This text becomes the middle part of a lane's name, so key 14 in the fourth segment slot
        // reads as "node 14" there.
        juce::String claimLabel (int key) override { return "node " + juce::String (key); }
        void pushClaimValues (int slot, int key) override { pushes.push_back ({ slot, key }); }
        void parameterInfoChanged() override { ++infoChanges; }
        juce::String laneNameFor (int, int, const juce::String& defaultName) override { return defaultName; }

        int laneChanges = 0;
        int hostValues = 0;
        int lastKey = 0;
        int lastLane = -1;
        float lastPlain = 0.0f;
        int infoChanges = 0;
        std::vector<std::pair<int, int>> pushes;
    };

    class SlotPoolTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            fakeNowMs = 1000;
            nodePool.setMillisecondClock (&fakeClock);
            segPool.setMillisecondClock (&fakeClock);
            nodePool.bindParameters (host.tree);
            segPool.bindParameters (host.tree);
            // Drops whatever binding may have pushed, so each test counts only its own claims.
            owner.pushes.clear();
        }

        // Members are destroyed in reverse order, so the pools go first. They hold a pointer to
        // owner and are bound to the host's tree, and must not outlive either.
        test::LayoutTestHost host;
        RecordingOwner owner;
        SlotPool nodePool{ nodeKind(), &owner, nodeLaneDescs() };
        SlotPool segPool{ segKind(), &owner, segmentLaneDescs() };
    };

    TEST_F (SlotPoolTest, ClaimReusesAndNeverRenewsTheStamp)
    {
        // changed starts out true, so the check below proves that claim itself writes false. The
        // key -1 stands for no claim and is refused; other negative keys are valid, as the stage 9
        // key further down shows.
        bool changed = true;
        EXPECT_EQ (nodePool.claim (-1, &changed), -1);
        EXPECT_FALSE (changed);

        EXPECT_EQ (nodePool.claim (42, &changed), 0);
        EXPECT_TRUE (changed);
        const auto stamp = nodePool.stampOf (0);
        // Claiming key 42 again finds it in slot 0 and leaves the stamp as it was, so eviction
        // goes by the first claim and not by the last use.
        EXPECT_EQ (nodePool.claim (42, &changed), 0);
        EXPECT_FALSE (changed);
        EXPECT_EQ (nodePool.stampOf (0), stamp);
        ASSERT_EQ (owner.pushes.size(), 1u);
        EXPECT_EQ (owner.pushes[0], std::make_pair (0, 42));
    }

    TEST_F (SlotPoolTest, FullPoolEvictsTheOldestUnlockedClaim)
    {
        for (int key = 100; key < 116; ++key)
            nodePool.claim (key);
        // Leaves a value behind in slot 0. The takeover must reset it to NaN, or the new claimant
        // would inherit it. NaN equals nothing, hence the isnan below.
        nodePool.lastValue (0, 2) = 0.3f;
        owner.pushes.clear();

        EXPECT_EQ (nodePool.claim (200), 0) << "slot 0 holds the oldest stamp";
        EXPECT_EQ (nodePool.keyOf (0), 200);
        EXPECT_TRUE (std::isnan (nodePool.lastValue (0, 2)));
        ASSERT_EQ (owner.pushes.size(), 1u);
        EXPECT_EQ (owner.pushes[0], std::make_pair (0, 200));

        EXPECT_EQ (nodePool.claim (201), 1);

        // claims returns a copy to edit, and setClaims puts it back as a whole. With all slots
        // locked there is none to take over, so claim answers -1.
        auto claims = nodePool.claims();
        claims.locked.fill (true);
        nodePool.setClaims (claims);
        EXPECT_EQ (nodePool.claim (300), -1);
    }

    TEST_F (SlotPoolTest, EqualStampsEvictTheLowerSlot)
    {
        Claims claims;
        claims.slotCount = 16;
        for (int slot = 0; slot < 16; ++slot)
        {
            claims.keys[(size_t) slot] = 10 + slot;
            claims.stamps[(size_t) slot] = 9;
        }
        claims.stamps[3] = 9;
        // Slot 0 gets the newer stamp 10 while slots 1 to 15 share 9. The lowest index counts only
        // among equal stamps, so slot 1 is taken and not slot 0.
        claims.stamps[0] = 10;
        claims.nextStamp = 11;
        nodePool.setClaims (claims);
        EXPECT_EQ (nodePool.claim (99), 1);
    }

    TEST_F (SlotPoolTest, AssignLocksAndSwapsClaimants)
    {
        nodePool.claim (7);
        nodePool.assign (7, 0);
        EXPECT_TRUE (nodePool.isLocked (0));
        EXPECT_EQ (nodePool.keyOf (0), 7);

        Claims claims;
        claims.slotCount = 16;
        claims.keys[2] = 70;
        claims.keys[5] = 50;
        claims.stamps[2] = 1;
        claims.stamps[5] = 2;
        claims.nextStamp = 3;
        nodePool.setClaims (claims);

        // Key 70 moves from slot 2 to slot 5, and 50, which was there, takes slot 2 in exchange.
        // Both end up locked and newly stamped: the displaced key gets 3, the assigned one 4.
        nodePool.assign (70, 5);
        EXPECT_EQ (nodePool.keyOf (5), 70);
        EXPECT_TRUE (nodePool.isLocked (5));
        EXPECT_EQ (nodePool.keyOf (2), 50);
        EXPECT_TRUE (nodePool.isLocked (2));
        EXPECT_EQ (nodePool.stampOf (2), 3u);
        EXPECT_EQ (nodePool.stampOf (5), 4u);

        // The key -1 leaves slot 3 free, and slot 16 lies one past the last index.
        nodePool.assign (-1, 3);
        nodePool.assign (9, 16);
        EXPECT_EQ (nodePool.keyOf (3), -1);
    }

    TEST_F (SlotPoolTest, ReleaseRenamesAndKeepsTheLaneValue)
    {
        // The separator lies outside ASCII, which is what juce::String expects of a plain char
        // pointer, so its bytes are marked as UTF-8.
        const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
        EXPECT_EQ (nodePool.laneParameter (2, 2)->getName (128), "Node 3" + dot + "free" + dot + "Gravity");

        // Four claims are needed to reach slot 3, whose name counts from 1 and so begins with "Seg
        // 4".
        segPool.claim (11);
        segPool.claim (12);
        segPool.claim (13);
        segPool.claim (14);
        EXPECT_EQ (segPool.laneParameter (3, 0)->getName (128), "Seg 4" + dot + "node 14" + dot + "Bend X");
        EXPECT_TRUE (segPool.pushValue (3, 0, 0.5f));
        const float value = segPool.laneParameter (3, 0)->getValue();

        // release takes the key and not the slot. The name falls back to "free", but the parameter
        // keeps its value, so the host sees no jump.
        segPool.release (14);
        EXPECT_EQ (segPool.keyOf (3), -1);
        EXPECT_EQ (segPool.laneParameter (3, 0)->getName (128), "Seg 4" + dot + "free" + dot + "Bend X");
        EXPECT_FLOAT_EQ (segPool.laneParameter (3, 0)->getValue(), value);
        EXPECT_EQ (segPool.laneParameter (3, 0)->getName (6), "Seg 4 ");
    }

    TEST_F (SlotPoolTest, EchoesOfThePoolsOwnWritesAreIgnored)
    {
        nodePool.claim (5);
        auto* lane = nodePool.laneParameter (0, 0);

        ASSERT_TRUE (nodePool.pushValue (0, 0, 0.25f));
        EXPECT_EQ (owner.hostValues, 0) << "the pool's own write is not a host change";

        fakeNowMs += 100;
        // Sending the current value back imitates a host that repeats what it was told. This uses
        // up the one echo that the write allowed.
        lane->setValueNotifyingHost (lane->getValue());
        EXPECT_EQ (owner.hostValues, 0) << "echo within 250 ms";
        EXPECT_FALSE (nodePool.isLocked (0));

        // Three quick writes allow three echoes; the fourth arrival is the host's.
        for (float v : { 0.3f, 0.4f, 0.5f })
        {
            nodePool.pushValue (0, 0, v);
            fakeNowMs += 10;
        }
        for (int i = 0; i < 3; ++i)
            lane->setValueNotifyingHost (lane->getValue());
        EXPECT_EQ (owner.hostValues, 0);
        // Same value as the three echoes and still inside the window, yet it counts as the host's:
        // echoes are limited in number as well as in time.
        lane->setValueNotifyingHost (lane->getValue());
        EXPECT_EQ (owner.hostValues, 1);
        EXPECT_TRUE (nodePool.isLocked (0));
        EXPECT_TRUE (nodePool.isTouched (0));
        EXPECT_EQ (owner.lastKey, 5);
        EXPECT_NEAR (owner.lastPlain, 0.5f, 1.0e-6f);
    }

    TEST_F (SlotPoolTest, LateEchoCountsAsAHostChange)
    {
        nodePool.claim (5);
        auto* lane = nodePool.laneParameter (0, 1);
        nodePool.pushValue (0, 1, 0.75f);
        // One millisecond past the window, so even an unused echo has expired.
        fakeNowMs += 251;
        lane->setValueNotifyingHost (lane->getValue());
        EXPECT_EQ (owner.hostValues, 1);
        EXPECT_TRUE (nodePool.isLocked (0));
    }

    TEST_F (SlotPoolTest, FreeSlotsAndForeignScopesStopEarly)
    {
        auto* freeLane = nodePool.laneParameter (4, 0);
        // The owner hears of the change to the lane, but a free slot has no key to pass a value
        // to, so nothing more happens.
        freeLane->setValueNotifyingHost (0.9f);
        EXPECT_EQ (owner.laneChanges, 1);
        EXPECT_EQ (owner.hostValues, 0);

        nodePool.claim (5);
        auto* lane = nodePool.laneParameter (0, 3);
        {
            // A write under this origin reaches the lane but is neither passed on nor taken as a
            // reason to lock. The braces end it before the next write.
            const ChangeOrigin morph (ChangeOrigin::morphUpdate);
            setParameterProgrammaticallyIfChanged (lane, 0.1f);
        }
        EXPECT_EQ (owner.hostValues, 0);
        EXPECT_FALSE (nodePool.isLocked (0));

        {
            const ChangeOrigin edit (ChangeOrigin::userEdit);
            setParameterProgrammaticallyIfChanged (lane, 0.2f);
        }
        EXPECT_EQ (owner.hostValues, 1) << "system writes for the user's own edits lock like automation";
        EXPECT_TRUE (nodePool.isLocked (0));
    }

    TEST_F (SlotPoolTest, TouchClockStampsHostChanges)
    {
        // The pool is given the address of this counter and reads it when the host change arrives,
        // so the touch time is 77.
        std::atomic<std::uint32_t> blocks{ 77 };
        nodePool.setTouchClock (&blocks);
        nodePool.claim (5);
        nodePool.laneParameter (0, 6)->setValueNotifyingHost (0.2f);
        EXPECT_EQ (nodePool.touchTimeOf (0), 77);
        nodePool.clearTouched (0);
        EXPECT_FALSE (nodePool.isTouched (0));
    }

    TEST_F (SlotPoolTest, HostChangePathAllocatesNothing)
    {
        nodePool.claim (5);
        auto* lane = nodePool.laneParameter (0, 0);
        // The first change locks and touches the slot, so the guarded loop covers the steady case
        // in which both are already done.
        lane->setValueNotifyingHost (0.1f);
        const test::ScopedAllocationGuard guard;
        for (int i = 0; i < 32; ++i)
            lane->setValueNotifyingHost ((float) i / 32.0f);
        EXPECT_EQ (guard.count(), 0u);
    }

    TEST_F (SlotPoolTest, StageSwapAndStaleClaims)
    {
        // The top four bits hold the stage, bit 27 the layer and the low 27 bits the uid: key (3,
        // 1, 12) is 7 << 27 | 12 = 0x3800000C. The shift is unsigned because stages from 8 on
        // reach the sign bit.
        auto key = [] (int stage, int layer, int uid)
        { return (int) (((std::uint32_t) (stage * 2 + layer) << 27) | (std::uint32_t) uid); };
        nodePool.claim (key (0, 0, 11));
        nodePool.claim (key (3, 1, 12));
        nodePool.claim (key (9, 0, 13));
        nodePool.swapStageKeys (0, 3);
        // Slot 0 goes from stage 0 to 3 and slot 1 from 3 to 0. The cast comes before the shift,
        // since shifting a negative int would drag the sign bit down.
        EXPECT_EQ ((std::uint32_t) nodePool.keyOf (0) >> 28, 3u);
        EXPECT_EQ ((std::uint32_t) nodePool.keyOf (1) >> 28, 0u);
        EXPECT_EQ (nodePool.keyOf (2), key (9, 0, 13));

        // The predicate says which claims to keep. It accepts only uid 13, so the other two slots
        // come free.
        nodePool.dropStaleNodeClaims ([] (int, int, std::uint32_t uid) { return uid == 13; });
        EXPECT_EQ (nodePool.keyOf (0), -1);
        EXPECT_EQ (nodePool.keyOf (1), -1);
        EXPECT_EQ (nodePool.keyOf (2), key (9, 0, 13));
    }

    TEST_F (SlotPoolTest, TreeRoundTripAndDamagedTrees)
    {
        EXPECT_FALSE (nodePool.toTree().isValid());
        // As an int this key is negative. It has to be saved as the unsigned value 2952790021, and
        // reading it must bring back the same bits.
        const int highKey = (int) (11u << 28 | 5u);
        nodePool.claim (highKey);
        nodePool.assign (33, 4);
        const auto tree = nodePool.toTree();
        ASSERT_TRUE (tree.isValid());
        EXPECT_EQ (tree["kind"].toString(), "node");
        EXPECT_GT ((juce::int64) tree.getChild (0)["t"], 0) << "stage 11 keys stay positive";

        const auto read = nodePool.fromTree (tree);
        const auto now = nodePool.claims();
        EXPECT_EQ (read.keys, now.keys);
        EXPECT_EQ (read.locked, now.locked);
        EXPECT_EQ (read.stamps, now.stamps);
        EXPECT_EQ (read.nextStamp, 3u);

        juce::ValueTree damaged ("SLOTPOOL");
        // A void argument leaves its property out, so one helper makes both incomplete and wrong
        // children. i is the slot, t the key and s the stamp.
        auto child = [&] (const juce::var& i, const juce::var& t, const juce::var& s)
        {
            juce::ValueTree c ("S");
            if (!i.isVoid())
                c.setProperty ("i", i, nullptr);
            if (!t.isVoid())
                c.setProperty ("t", t, nullptr);
            if (!s.isVoid())
                c.setProperty ("s", s, nullptr);
            damaged.appendChild (c, nullptr);
        };
        child (2, 50, 4);
        child (3, 50, 9);  // same key again: the first wins
        child (16, 60, 1); // slot out of range
        child ({}, 61, 1); // no slot
        child (5, {}, 1);  // no key
        child (6, -1, 1);  // the free key
        child (7, "junk", 2);
        const auto claims = nodePool.fromTree (damaged);
        EXPECT_EQ (claims.keys[2], 50);
        EXPECT_EQ (claims.keys[3], -1);
        EXPECT_EQ (claims.keys[5], -1);
        EXPECT_EQ (claims.keys[6], -1);
        // One more than the highest accepted stamp, 4 + 1. The stamp 9 belongs to the refused
        // duplicate and does not count.
        EXPECT_EQ (claims.nextStamp, 5u);

        EXPECT_EQ (nodePool.fromTree (juce::ValueTree ("SLOTPOOL")).nextStamp, 1u);
    }

    // Index, key, stamp and lock that are no usable number read as absent: NaN, infinite and huge
    // doubles never reach an integer conversion, and texts are not parsed.
    TEST_F (SlotPoolTest, ValuesThatAreNoNumbersReadAsAbsent)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        juce::ValueTree tree ("SLOTPOOL");
        auto child = [&] (const juce::var& i, const juce::var& t, const juce::var& s, const juce::var& l)
        {
            juce::ValueTree c ("S");
            c.setProperty ("i", i, nullptr);
            c.setProperty ("t", t, nullptr);
            c.setProperty ("s", s, nullptr);
            c.setProperty ("l", l, nullptr);
            tree.appendChild (c, nullptr);
        };
        child (nan, 40, 1, 1);
        child (1.0e300, 41, 1, 1);
        child (-inf, 42, 1, 1);
        child ("2", 43, 1, 1);
        child (3, nan, 1, 1);
        child (4, inf, 1, 1);
        child (5, "44", 1, 1);
        // A bad stamp or lock costs only that field: the claim stays, with stamp 0 and unlocked. A
        // bad slot or key, as in the children above, drops the whole claim.
        child (6, 45, nan, nan);
        child (7, 46, 1.0e300, "1");
        child (0, 47.0, 7, 1);
        const auto claims = nodePool.fromTree (tree);
        for (int slot = 1; slot <= 5; ++slot)
            EXPECT_EQ (claims.keys[(size_t) slot], noClaim) << slot;
        EXPECT_EQ (claims.keys[6], 45);
        EXPECT_EQ (claims.stamps[6], 0u);
        EXPECT_FALSE (claims.locked[6]);
        EXPECT_EQ (claims.keys[7], 46);
        EXPECT_EQ (claims.stamps[7], 0u);
        EXPECT_FALSE (claims.locked[7]);
        EXPECT_EQ (claims.keys[0], 47); // a whole double is a number
        EXPECT_TRUE (claims.locked[0]);
        // The highest usable stamp is 7, from slot 0. Had 1.0e300 been taken as a stamp, it would
        // have pushed this counter far up.
        EXPECT_EQ (claims.nextStamp, 8u);
    }

    TEST_F (SlotPoolTest, RandomTreesNeverBreakThePool)
    {
        // The seed is fixed, so each run makes the same trees and a failure can be repeated.
        juce::Random random (1234);
        for (int round = 0; round < 200; ++round)
        {
            juce::ValueTree tree (random.nextBool() ? "SLOTPOOL" : "OTHER");
            for (int n = random.nextInt (20); --n >= 0;)
            {
                juce::ValueTree c (random.nextBool() ? "S" : "X");
                // The end of the range is exclusive, giving -3 to 19, which falls on both sides of
                // the segment pool's 8 slots. About one child in four lacks the property.
                if (random.nextInt (4) != 0)
                    c.setProperty ("i", random.nextInt ({ -3, 20 }), nullptr);
                if (random.nextInt (4) != 0)
                    c.setProperty ("t", (juce::int64) random.nextInt64(), nullptr);
                if (random.nextInt (4) != 0)
                    c.setProperty ("l", random.nextInt ({ -2, 3 }), nullptr);
                if (random.nextInt (4) != 0)
                    c.setProperty ("s", (juce::int64) random.nextInt64(), nullptr);
                tree.appendChild (c, nullptr);
            }

            const auto claims = segPool.fromTree (tree);
            // The arrays have room for maxSlots, more than this pool uses. Entries from 8 on must
            // stay free, or a claim would point at lanes that do not exist.
            for (int slot = 8; slot < maxSlots; ++slot)
                ASSERT_EQ (claims.keys[(size_t) slot], -1);
            // The loaded claims go into use and another key is claimed on top, so the pool must
            // also work with whatever fromTree let through.
            segPool.setClaims (claims);
            segPool.claim (random.nextInt());
        }
    }

    TEST (SlotPoolLayout, KindsAndLaneCounts)
    {
        EXPECT_EQ (eqfields::makeFieldSpecs().size(), 19u);
        EXPECT_EQ (nodeLaneDescs().size(), 8u);
        // Slots count from 0 in the code and from 1 in the identifier: slot 7 gives segSlot8, and
        // slot 15 gives eqSlot16, there with lane 18, the last of 19.
        EXPECT_EQ (SlotPool::parameterId (segKind(), segmentLaneDescs(), 7, 9), "segSlot8FN");
        EXPECT_EQ (SlotPool::parameterId (eqKind(), eqfields::makeFieldSpecs(), 15, 18), "eqSlot16Weight");
        EXPECT_EQ (nodeLaneDescs()[5].choices.joinIntoString (","), "On,Off,Aura only");
    }
} // namespace
} // namespace shaper::pool
