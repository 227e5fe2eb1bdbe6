/*
 * Chooses which section slots of a band go into the packed list that rebuild divides into one run
 * per band. Slots are appended back to back, so a run is fully described by its start and length.
 */
#include "eqkit/ActiveLists.h"
#include "eqkit/BandTraits.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

ActiveLists::ActiveLists (std::int32_t bandCountIn)
    : capacity (std::max (1, bandCountIn))
    , bands ((std::size_t) capacity)
    , runStarts ((std::size_t) capacity)
    , runLengths ((std::size_t) capacity)
    , sections ((std::size_t) (SectionStore::slotsPerBand * capacity))
{
}

bool ActiveLists::sectionStateSilent (const SectionStore& store, std::int32_t slot) noexcept
{
    for (std::int32_t c = 0; c < store.channelCount(); ++c)
    {
        const SectionState& s = store.states[(std::size_t) (slot * store.channelCount() + c)];
        // The negated comparison makes a NaN state count as not silent, so its slot stays listed.
        if (!(std::abs (s.s1) < SectionStore::silenceLevel) || !(std::abs (s.s2) < SectionStore::silenceLevel))
            return false;
    }
    return true;
}

bool ActiveLists::sectionSkippable (const SectionStore& store, const BandListing& listing, std::int32_t slot) noexcept
{
    if (listing.processAllSlots)
        return false;
    if (!isIdentitySection (listing.structure, store.current[(std::size_t) slot]))
        return false;
    if (listing.secondSet != nullptr && !isIdentitySection (listing.structure, listing.secondSet[slot]))
        return false;
    // An identity section can still ring out from its stored state, so in a band that is on it
    // stays until that state has decayed.
    return !listing.on || sectionStateSilent (store, slot);
}

void ActiveLists::appendSlots (const SectionStore& store, std::int32_t band, const BandListing& listing) noexcept
{
    const std::int32_t first = store.firstSlot[(std::size_t) band];
    const std::int32_t end = first + store.sectionCount[(std::size_t) band];
    const std::int32_t sectionCapacity = (std::int32_t) sections.size();
    // Slots past the list's capacity are dropped instead of written out of bounds.
    for (std::int32_t slot = first; slot < end; ++slot)
        if (!sectionSkippable (store, listing, slot) && sectionCount < sectionCapacity)
            sections[(std::size_t) sectionCount++] = (std::uint16_t) slot;
}

} // namespace eqkit
