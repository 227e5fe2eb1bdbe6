/*
 * Checks how SectionStore lays out and maintains the filter sections of several bands in flat
 * arrays. A band owns ten consecutive slots, so its slot s sits at 10 * band + s, and a slot's
 * state for one channel sits at slot * channels + channel. The tests write these arrays directly,
 * call a method that inspects, trims or resets a band, and look at the arrays again. sectionCount
 * links the methods: it says how many of a band's slots are in use.
 */
#include "eqkit/SectionStore.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace eqkit
{
namespace
{
    const float nanf = std::numeric_limits<float>::quiet_NaN();

    TEST (SectionStore, SizesAndInitialValues)
    {
        struct Case
        {
            int bands, channels, wantBands, wantChannels;
        };
        // Counts below one are raised to one, so { -3, 2 } yields one band with two channels, and
        // even an empty request leaves a usable store.
        for (const Case c : { Case{ 0, 0, 1, 1 }, { -3, 2, 1, 2 }, { 12, 2, 12, 2 }, { 3, 1, 3, 1 } })
        {
            SectionStore store (c.bands, c.channels);
            ASSERT_EQ (store.bandCount(), c.wantBands);
            ASSERT_EQ (store.channelCount(), c.wantChannels);
            ASSERT_EQ (store.slotCount(), 10 * c.wantBands);
            EXPECT_EQ (store.current.size(), (size_t) store.slotCount());
            EXPECT_EQ (store.target.size(), (size_t) store.slotCount());
            // States exist per slot and channel, drive states per band and channel: 12 bands with
            // 2 channels need 240 and 24.
            EXPECT_EQ (store.states.size(), (size_t) (store.slotCount() * c.wantChannels));
            EXPECT_EQ (store.driveStates.size(), (size_t) (c.wantBands * c.wantChannels));
            for (int b = 0; b < c.wantBands; ++b)
            {
                EXPECT_EQ (store.firstSlot[(size_t) b], 10 * b);
                EXPECT_EQ (store.sectionCount[(size_t) b], 1);
                EXPECT_EQ (store.slotOwner[(size_t) (10 * b + 9)], b);
                const auto& r = store.currentDrive[(size_t) b].r;
                EXPECT_EQ (r[10], 0.0f);
                EXPECT_EQ (r[11], 1.0f);
                EXPECT_EQ (r[13], 1.0f);
            }
            // The last slot lies past the single section its band uses, so this shows that unused
            // slots are initialised as well.
            const SectionCoefficients& initial = store.current.back();
            EXPECT_EQ (initial.c0, 1.0f);
            EXPECT_EQ (initial.c3, 1.0f);
            EXPECT_EQ (initial.c1 + initial.c2 + initial.c4 + initial.c5, 0.0f);
        }
    }

    TEST (SectionStore, SilenceAndExactZeroTests)
    {
        struct Case
        {
            float value;
            bool silent, zero;
        };
        // The silence limit lies above 1.0e-16 and no higher than 1.0e-15, and the sign does not
        // matter, while the exact test accepts nothing but zero. NaN must pass neither test.
        for (const Case c : { Case{ 0.0f, true, true },
                              { 1.0e-16f, true, false },
                              { -1.0e-16f, true, false },
                              { 1.0e-15f, false, false },
                              { 0.5f, false, false },
                              { nanf, false, false } })
        {
            SectionStore store (2, 2);
            // Three sections bring slots 10 to 12 into use; with the initial count of one, the
            // value written to slot 12 would go unseen.
            store.sectionCount[1] = 3;
            store.states[(size_t) ((12 * 2) + 1)].s2 = c.value; // band 1, its third slot, channel 1
            EXPECT_TRUE (store.sectionStateSilent (0));
            EXPECT_EQ (store.sectionStateSilent (1), c.silent) << c.value;
            EXPECT_EQ (store.stateExactlyZero (1, false), c.zero) << c.value;

            store.driveStates[3].z[7] = c.value; // band 1, channel 1
            EXPECT_EQ (store.driveStateSilent (1), c.silent) << c.value;
            EXPECT_EQ (store.stateExactlyZero (1, true), c.zero) << c.value;
            EXPECT_TRUE (store.driveStateSilent (0));

            store.clearState();
            EXPECT_TRUE (store.stateExactlyZero (1, false));
            EXPECT_TRUE (store.stateExactlyZero (1, true));
        }
    }

    TEST (SectionStore, SlotsBeyondTheSectionCountAreNotTested)
    {
        SectionStore store (1, 1);
        store.states[5].s1 = 0.5f; // slot 5, beyond the one section in use
        // Slots from sectionCount on may hold leftovers, which must not keep an otherwise quiet
        // band from counting as silent.
        EXPECT_TRUE (store.sectionStateSilent (0));
        EXPECT_TRUE (store.stateExactlyZero (0, false));
    }

    TEST (SectionStore, TrimDropsTrailingIdentitiesOnly)
    {
        const SectionCoefficients bell{ 0.9f, 0.1f, 0.05f, 1.0f, 0.3f, 0.0f };
        const SectionCoefficients flat{ 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
        struct Case
        {
            const char* name;
            int structure;
            bool drive, secondSetBell, targetBell, initialSlots;
            int count;
        };
        // Band 1 starts with five sections, slots 10 to 14, and loses them from the end. With
        // bells in slots 10 and 11 only, 12 to 14 go and two remain. A bell in slot 13 of the
        // target or the second set leaves four, and the flat slot 12 stays because it lies before
        // that bell.
        for (const Case c : { Case{ "trailing identities go", 0, false, false, false, false, 2 },
                              { "a target still moving keeps its slot", 0, false, false, true, false, 4 },
                              { "a second set keeps its slot", 0, false, true, false, false, 4 },
                              { "Tdf2 keeps feedback slots", 1, false, false, false, true, 5 },
                              { "Svf drops them", 0, false, false, false, true, 2 },
                              { "drive keeps one", 0, true, false, false, false, 1 } })
        {
            SectionStore store (2, 1);
            store.sectionCount[1] = 5;
            // The two fillers differ in c0, 1 against 0. With structure 0 both are dropped, while
            // the Tdf2 case has to keep the slots with c0 = 1.
            for (int slot = 10; slot < 20; ++slot)
                store.current[(size_t) slot] = store.target[(size_t) slot] =
                    c.initialSlots ? SectionCoefficients{} : flat;
            store.current[10] = store.target[10] = bell;
            store.current[11] = store.target[11] = bell;
            store.current[12] = flat; // an inner identity is not trimmed
            if (c.targetBell)
                store.target[13] = bell;
            // The second sets are indexed by the store's own slot numbers, hence 20 entries for
            // two bands and index 13 for the fourth slot of band 1.
            std::vector<SectionCoefficients> second (20, flat);
            if (c.secondSetBell)
                second[13] = bell;
            store.trimSections (1, c.structure, c.drive, second.data(), second.data());
            EXPECT_EQ (store.sectionCount[1], c.count) << c.name;
        }
    }

    TEST (SectionStore, OneSectionLeavesTheOtherSlotsFullyTransparent)
    {
        SectionStore store (2, 2);
        store.sectionCount[1] = 3;
        for (int slot = 10; slot < 20; ++slot)
        {
            store.current[(size_t) slot] = { 0.9f, 0.2f, 0.1f, 1.0f, 0.5f, 0.3f };
            store.target[(size_t) slot] = { 0.8f, 0.2f, 0.1f, 1.0f, 0.4f, 0.3f };
            store.states[(size_t) (slot * 2 + 1)] = { 0.25f, -0.5f };
        }
        store.states[0] = { 0.125f, 0.0f }; // band 0 is not touched
        store.useOneSection (1);

        EXPECT_EQ (store.sectionCount[1], 1);
        EXPECT_EQ (store.current[10].c4, 0.5f) << "the first slot keeps its design";
        // Index 21 is slot 10, channel 1: the section that stays keeps its state too, so it can
        // run on without a break.
        EXPECT_EQ (store.states[21].s1, 0.25f);
        for (int slot = 11; slot < 20; ++slot)
            for (const auto* set : { &store.current, &store.target })
            {
                const SectionCoefficients& c = (*set)[(size_t) slot];
                // The zeros are checked beside isIdentity because a slot with c0 = 1 still counts
                // when Tdf2 sections are trimmed, as the trim test shows.
                EXPECT_EQ (c.c0, 0.0f);
                EXPECT_EQ (c.c1, 0.0f);
                EXPECT_EQ (c.c2, 0.0f);
                EXPECT_TRUE (c.isIdentity());
                EXPECT_EQ (store.states[(size_t) (slot * 2 + 1)].s2, 0.0f);
            }
        EXPECT_EQ (store.states[0].s1, 0.125f);

        // Run as Tdf2 after the change, a former slot passes the input through exactly.
        const std::uint16_t list[] = { 11, 12 };
        // The second sample has the other sign, so anything the first one left in the states would
        // show in its result.
        EXPECT_EQ (runTdf2 (store.currentBank(), list, 2, 1, 0.75f), 0.75f);
        EXPECT_EQ (runTdf2 (store.currentBank(), list, 2, 1, -0.5f), -0.5f);
    }

    // The target half leaves the running filter whole, so it can still be handed on; the current
    // half then finishes what useOneSection does in one go.
    TEST (SectionStore, OneSectionInTwoHalvesKeepsTheRunningFilterUntilReleased)
    {
        SectionStore store (1, 2);
        store.sectionCount[0] = 3;
        const SectionCoefficients running{ 0.9f, 0.2f, 0.1f, 1.0f, 0.5f, 0.3f };
        for (int slot = 0; slot < 10; ++slot)
        {
            store.current[(size_t) slot] = running;
            store.target[(size_t) slot] = running;
            store.states[(size_t) (slot * 2)] = { 0.25f, -0.5f };
        }
        // From here the count is one, yet slots 1 to 9 keep their current coefficients and states;
        // only their targets have become identities.
        store.targetOneSection (0);
        EXPECT_EQ (store.sectionCount[0], 1);
        for (int slot = 1; slot < 10; ++slot)
        {
            EXPECT_TRUE (store.target[(size_t) slot].isIdentity()) << slot;
            EXPECT_EQ (store.current[(size_t) slot].c4, running.c4) << slot;
            EXPECT_EQ (store.states[(size_t) (slot * 2)].s1, 0.25f) << slot;
        }
        // This has to wait until the running filter is no longer needed, because it wipes the
        // current coefficients and states of slots 1 to 9. Slot 0 stays as it was.
        store.releaseSpareSlots (0);
        EXPECT_EQ (store.current[0].c4, running.c4);
        EXPECT_EQ (store.states[0].s1, 0.25f);
        for (int slot = 1; slot < 10; ++slot)
        {
            EXPECT_TRUE (store.current[(size_t) slot].isIdentity()) << slot;
            EXPECT_EQ (store.current[(size_t) slot].c0, 0.0f) << slot;
            EXPECT_EQ (store.states[(size_t) (slot * 2)].s1, 0.0f) << slot;
        }
    }
} // namespace
} // namespace eqkit
