/*
 * These tests check which bands and coefficient slots a rebuild of ActiveLists picks for
 * processing. Each test sets coefficients and filter states in a SectionStore, describes every
 * band with a BandListing, and rebuilds. A band appears only if at least one of its slots is
 * listed, and a slot is left out when it would pass the signal unchanged and nothing in it needs
 * to ring out. Each band owns ten slots, so band 1 starts at slot 10 and band 3 at slot 30.
 */
#include "eqkit/ActiveLists.h"

#include <gtest/gtest.h>

#include <vector>

namespace eqkit
{
namespace
{
    const SectionCoefficients bell{ 0.9f, 0.1f, 0.05f, 1.0f, 0.3f, 0.0f };

    // An engine-shaped fixture: a store and one listing per band, listed by a rebuild.
    struct Lists
    {
        explicit Lists (int bands)
            : store (bands, 2)
            , lists (bands)
            , listings ((size_t) bands)
        {
        }

        void rebuild()
        {
            // The callback hands over each band's listing by index, so a test can change listings
            // freely until it rebuilds.
            lists.rebuild (store, [this] (std::int32_t b) { return listings[(size_t) b]; });
        }

        std::vector<int> slotsOf (int entry) const
        {
            const std::uint16_t* slots = lists.slotsOf (entry);
            return std::vector<int> (slots, slots + lists.slotCountOf (entry));
        }

        SectionStore store;
        ActiveLists lists;
        std::vector<BandListing> listings;
    };

    TEST (ActiveLists, FlatSilentBandsAreNotListed)
    {
        Lists l (3);
        for (auto& listing : l.listings)
            listing.on = true;
        l.lists.dirty = true;
        l.rebuild();
        EXPECT_EQ (l.lists.activeBandCount(), 0);
        EXPECT_EQ (l.lists.activeSectionCount(), 0);
        EXPECT_FALSE (l.lists.dirty);
    }

    TEST (ActiveLists, TrailingIdentitiesWithSilentStateAreTrimmed)
    {
        Lists l (2);
        // Five sections cover slots 10 to 14. Slots 13 and 14 keep their default coefficients,
        // which count as identities under structure 0.
        l.store.sectionCount[1] = 5;
        for (int slot = 10; slot < 13; ++slot)
            l.store.current[(size_t) slot] = bell;
        l.listings[1] = { true, true, true, false, 0, nullptr };
        l.rebuild();
        ASSERT_EQ (l.lists.activeBandCount(), 1);
        EXPECT_EQ (l.lists.band (0), 1);
        EXPECT_EQ (l.slotsOf (0), (std::vector<int>{ 10, 11, 12 }));
    }

    TEST (ActiveLists, SlotMembershipCases)
    {
        struct Case
        {
            const char* name;
            // The values are, in order: needs processing, on, state silent, ramping, structure (0
            // for Svf, 1 for Tdf2) and the second coefficient set, or null if there is none.
            BandListing listing;
            bool ringingState, tdf2Initial;
            std::vector<int> slots;
        };
        // Only the fourth coefficient is 1. Default coefficients differ from this in their
        // feedback values, which matter to Tdf2 but not to Svf.
        const SectionCoefficients identity{ 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
        // The second set is indexed by the same slot numbers as the store, so it needs entries up
        // to band 1's last slot, 19.
        std::vector<SectionCoefficients> second (20, identity);
        second[13] = bell;
        const std::vector<Case> cases = {
            { "ramping lists every slot", { true, true, true, true, 0, nullptr }, false, false, { 10, 11, 12, 13 } },
            { "ringing identity stays while on", { true, true, false, false, 0, nullptr }, true, false, { 10, 13 } },
            { "off band drops ringing identities", { true, false, false, false, 0, nullptr }, true, false, { 10 } },
            { "second set keeps its slot", { true, true, true, false, 0, second.data() }, false, false, { 10, 13 } },
            { "Tdf2 with feedback is no identity",
              { true, true, true, false, 1, nullptr },
              false,
              true,
              { 10, 11, 12, 13 } },
            { "Svf ignores the feedback values", { true, true, true, false, 0, nullptr }, false, true, { 10 } },
        };
        for (const auto& c : cases)
        {
            Lists l (2);
            l.store.sectionCount[1] = 4;
            for (int slot = 11; slot < 14; ++slot)
                l.store.current[(size_t) slot] = c.tdf2Initial ? SectionCoefficients{} : identity;
            // The first slot is never an identity, so every case lists the band and the
            // differences show in slots 11 to 13.
            l.store.current[10] = bell;
            if (c.ringingState)
                l.store.states[13 * 2 + 1] = { 0.25f, 0.0f };
            l.listings[1] = c.listing;
            l.rebuild();
            ASSERT_EQ (l.lists.activeBandCount(), 1) << c.name;
            EXPECT_EQ (l.slotsOf (0), c.slots) << c.name;
        }
    }

    TEST (ActiveLists, OnBandWithRingingStateIsListedAndBandsAscend)
    {
        Lists l (4);
        l.listings[3] = { false, true, false, false, 1, nullptr }; // Tdf2 at identity, state not silent
        // The identity is written out because the default feedback values would already get a Tdf2
        // slot listed, and here only the ringing state should do so.
        l.store.current[30] = SectionCoefficients{ 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
        l.store.states[30 * 2] = { 0.5f, 0.0f };
        l.listings[1] = { true, true, true, true, 0, nullptr };
        l.listings[2] = { true, false, true, false, 0, nullptr }; // needs processing, all skippable
        l.rebuild();
        ASSERT_EQ (l.lists.activeBandCount(), 2);
        // Band 2 is missing although it asks for processing: it is off and silent, and its only
        // section is an identity, so no slot remains.
        EXPECT_EQ (l.lists.band (0), 1);
        EXPECT_EQ (l.lists.band (1), 3);
        EXPECT_EQ (l.slotsOf (0), (std::vector<int>{ 10 }));
        EXPECT_EQ (l.slotsOf (1), (std::vector<int>{ 30 }));
        EXPECT_EQ (l.lists.activeSectionCount(), 2);
    }
} // namespace
} // namespace eqkit
