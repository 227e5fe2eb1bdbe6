#pragma once

#include "eqkit/SectionCoefficients.h"
#include "eqkit/SectionStore.h"

#include <cstdint>
#include <vector>

namespace eqkit
{

// What the list rebuild needs to know of one band, gathered by the engine.
struct BandListing
{
    bool needsProcessing = false; // held, enable fade running or active
    bool on = false;
    bool stateSilent = true;      // the band-state test
    bool processAllSlots = false; // drive type, hold, switch-over, transition, ramping or fading out
    std::int32_t structure = 0;
    const SectionCoefficients* secondSet = nullptr; // the band's second set (slot-indexed), if any
};

// The bands a frame visits and, per band, the run of its section slots that are not skippable
// identities with silent state. Fixed capacity from construction (B bands, 10 B slots); a rebuild
// allocates nothing. [the engine's thread]
class ActiveLists
{
public:
    explicit ActiveLists (std::int32_t bandCount);

    /** Rebuilds both lists from listingOf (band) -> BandListing and clears the dirty flag. */
    template <typename ListingOf>
    void rebuild (const SectionStore& store, ListingOf&& listingOf) noexcept
    {
        currentBand = -1;
        bandCount = 0;
        sectionCount = 0;
        for (std::int32_t b = 0; b < store.bandCount(); ++b)
        {
            const BandListing listing = listingOf (b);
            if (!listing.needsProcessing && !(listing.on && !listing.stateSilent))
                continue;
            currentBand = b;
            runStart = sectionCount;
            appendSlots (store, b, listing);
            if (sectionCount != runStart && bandCount < capacity)
            {
                bands[(std::size_t) bandCount] = (std::uint16_t) b;
                runStarts[(std::size_t) bandCount] = (std::uint16_t) runStart;
                runLengths[(std::size_t) bandCount] = (std::uint16_t) (sectionCount - runStart);
                ++bandCount;
            }
            currentBand = -1;
        }
        dirty = false;
    }

    /** Whether a slot of a band may be left out: its coefficients (and its second set's) are
        identities and the band is off or the slot's state is silent, unless the band processes all. */
    static bool sectionSkippable (const SectionStore& store, const BandListing& listing, std::int32_t slot) noexcept;

    /** Both state values of a slot below 1e-15 in magnitude on every channel. */
    static bool sectionStateSilent (const SectionStore& store, std::int32_t slot) noexcept;

    std::int32_t activeBandCount() const noexcept { return bandCount; }
    std::int32_t activeSectionCount() const noexcept { return sectionCount; }
    std::int32_t band (std::int32_t entry) const noexcept { return bands[(std::size_t) entry]; }
    const std::uint16_t* slotsOf (std::int32_t entry) const noexcept
    {
        return sections.data() + runStarts[(std::size_t) entry];
    }
    std::int32_t slotCountOf (std::int32_t entry) const noexcept { return runLengths[(std::size_t) entry]; }

    bool dirty = false;

private:
    void appendSlots (const SectionStore& store, std::int32_t band, const BandListing& listing) noexcept;

    std::int32_t capacity;
    std::vector<std::uint16_t> bands, runStarts, runLengths, sections;
    std::int32_t bandCount = 0, sectionCount = 0;
    std::int32_t currentBand = -1, runStart = 0;
};

} // namespace eqkit
