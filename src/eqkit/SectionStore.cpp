/*
 * Keeps the coefficients and filter memory of all bands in flat arrays and manages how many
 * sections of each band count as running. The silence tests and trimSections look only at the
 * slots inside a band's section count, so changing that count changes what they see. A shrink to
 * one section can be done at once, or in two steps when the old filter must first be handed on:
 * targetOneSection, the hand-over, then releaseSpareSlots.
 */
#include "eqkit/SectionStore.h"
#include "eqkit/BandTraits.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

namespace
{
    constexpr SectionCoefficients fullIdentity{ 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

    bool below (float value, float level) noexcept
    {
        return std::abs (value) < level;
    }
} // namespace

// The slot total uses the clamped band member, not the argument, which works because bands is
// declared before slots and so is initialised first.
SectionStore::SectionStore (std::int32_t bandsIn, std::int32_t channelsIn)
    : bands (std::max (1, bandsIn))
    , channels (std::max (1, channelsIn))
    , slots (slotsPerBand * bands)
{
    current.assign ((size_t) slots, SectionCoefficients{});
    target.assign ((size_t) slots, SectionCoefficients{});
    currentDrive.assign ((size_t) bands, DriveFilterRecord{});
    targetDrive.assign ((size_t) bands, DriveFilterRecord{});
    states.assign ((size_t) slots * (size_t) channels, SectionState{});
    driveStates.assign ((size_t) bands * (size_t) channels, DriveFilterState{});
    firstSlot.resize ((size_t) bands);
    sectionCount.assign ((size_t) bands, 1);
    slotOwner.resize ((size_t) slots);
    for (std::int32_t b = 0; b < bands; ++b)
    {
        // Band 3 gets first slot 30 and owns slots 30 to 39; slotOwner is the reverse map, from
        // any of those slots back to 3.
        firstSlot[(size_t) b] = (std::uint16_t) (b * slotsPerBand);
        for (std::int32_t i = 0; i < slotsPerBand; ++i)
            slotOwner[(size_t) (b * slotsPerBand + i)] = (std::uint16_t) b;
    }
}

void SectionStore::clearState() noexcept
{
    std::fill (states.begin(), states.end(), SectionState{});
    std::fill (driveStates.begin(), driveStates.end(), DriveFilterState{});
}

bool SectionStore::sectionStateSilent (std::int32_t band) const noexcept
{
    const std::int32_t first = firstSlot[(size_t) band];
    const std::int32_t end = first + sectionCount[(size_t) band];
    for (std::int32_t slot = first; slot < end; ++slot)
        for (std::int32_t c = 0; c < channels; ++c)
        {
            // The channels of one slot lie side by side: with 2 channels, slot 12 on channel 1 is
            // state 25.
            const SectionState& s = states[(size_t) (slot * channels + c)];
            // Negating below, rather than testing for a large value, makes a NaN count as not
            // silent, so a broken state is never reported as rung out.
            if (!below (s.s1, silenceLevel) || !below (s.s2, silenceLevel))
                return false;
        }
    return true;
}

bool SectionStore::driveStateSilent (std::int32_t band) const noexcept
{
    for (std::int32_t c = 0; c < channels; ++c)
    {
        const DriveFilterState& d = driveStates[(size_t) (band * channels + c)];
        for (const float value : d.z)
            if (!below (value, silenceLevel))
                return false;
        if (!(std::abs (d.w) < (double) silenceLevel))
            return false;
    }
    return true;
}

// Stricter than the silence tests: a value of 1e-20 is silent but not zero, while a negative zero
// compares equal to 0 and passes.
bool SectionStore::stateExactlyZero (std::int32_t band, bool drive) const noexcept
{
    if (drive)
    {
        for (std::int32_t c = 0; c < channels; ++c)
        {
            const DriveFilterState& d = driveStates[(size_t) (band * channels + c)];
            for (const float value : d.z)
                if (value != 0.0f)
                    return false;
            if (d.w != 0.0)
                return false;
        }
        return true;
    }

    const std::int32_t first = firstSlot[(size_t) band];
    const std::int32_t end = first + sectionCount[(size_t) band];
    for (std::int32_t slot = first; slot < end; ++slot)
        for (std::int32_t c = 0; c < channels; ++c)
        {
            const SectionState& s = states[(size_t) (slot * channels + c)];
            if (s.s1 != 0.0f || s.s2 != 0.0f)
                return false;
        }
    return true;
}

void SectionStore::trimSections (std::int32_t band, std::int32_t structure, bool drive,
                                 const SectionCoefficients* secondCurrent,
                                 const SectionCoefficients* secondTarget) noexcept
{
    std::uint8_t& count = sectionCount[(std::size_t) band];
    if (drive)
    {
        // Drive bands run no section cascade, so no coefficients are inspected here.
        count = 1;
        return;
    }
    const std::int32_t first = firstSlot[(std::size_t) band];
    // Works from the end and stops at the first section that does something, so an identity
    // between two active sections stays: active, identity, active, identity, identity trims from 5
    // to 3.
    while (count > 1)
    {
        // An index over the whole store, not within the band, so the second set's arrays must be
        // laid out like current and target.
        const std::size_t last = (std::size_t) (first + count - 1);
        const bool identity = isIdentitySection (structure, current[last]) &&
                              isIdentitySection (structure, target[last]) &&
                              (secondCurrent == nullptr || isIdentitySection (structure, secondCurrent[last])) &&
                              (secondTarget == nullptr || isIdentitySection (structure, secondTarget[last]));
        if (!identity)
            break;
        // Only the count falls; the coefficients and states of the dropped slot stay as they are.
        --count;
    }
}

void SectionStore::useOneSection (std::int32_t band) noexcept
{
    targetOneSection (band);
    releaseSpareSlots (band);
}

void SectionStore::targetOneSection (std::int32_t band) noexcept
{
    // From here on the silence tests see only the first slot, even though the spare slots may
    // still hold ringing states.
    sectionCount[(size_t) band] = 1;
    const std::int32_t first = firstSlot[(size_t) band];
    for (std::int32_t slot = first + 1; slot < first + slotsPerBand; ++slot)
        target[(size_t) slot] = fullIdentity;
}

void SectionStore::releaseSpareSlots (std::int32_t band) noexcept
{
    const std::int32_t first = firstSlot[(size_t) band];
    for (std::int32_t slot = first + 1; slot < first + slotsPerBand; ++slot)
    {
        current[(size_t) slot] = fullIdentity;
        // Cleared together with the coefficients, so that a later design with more sections does
        // not start from the old filter's memory.
        for (std::int32_t c = 0; c < channels; ++c)
            states[(size_t) (slot * channels + c)] = SectionState{};
    }
}

} // namespace eqkit
