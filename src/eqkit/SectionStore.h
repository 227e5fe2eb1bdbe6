#pragma once

#include "eqkit/DriveFilter.h"
#include "eqkit/SectionCoefficients.h"
#include "eqkit/SectionKernels.h"

#include <cstdint>
#include <vector>

namespace eqkit
{

// The filter storage of an engine: for B bands over M channels, S = 10 B section slots (band b
// owns slots 10b to 10b+9) with a current and a target coefficient set, a current and a target
// drive record per band, section states (slot x M + channel) and drive states (band x M +
// channel), and per band its first slot and section count (1 to 10). Every array is sized by the
// constructor, the only member that allocates; nothing is resized afterwards.
// [the engine's thread]; the constructor on the thread that builds the engine.
class SectionStore
{
public:
    static constexpr std::int32_t slotsPerBand = 10;
    static constexpr float silenceLevel = 1.0e-15f;

    /** Counts below 1 count as 1. */
    SectionStore (std::int32_t bands, std::int32_t channels);

    std::int32_t bandCount() const noexcept { return bands; }
    std::int32_t channelCount() const noexcept { return channels; }
    std::int32_t slotCount() const noexcept { return slots; }

    /** Kernel views of the current and target sets over the section states. */
    SectionBank currentBank() noexcept { return { current.data(), states.data(), channels }; }
    SectionBank targetBank() noexcept { return { target.data(), states.data(), channels }; }

    /** Zeroes every section and drive state of every band and channel. */
    void clearState() noexcept;

    /** Whether both state values of each of the band's sections are below 1e-15 in magnitude on
        every channel (a NaN is never below); true for a band without sections. */
    bool sectionStateSilent (std::int32_t band) const noexcept;

    /** Whether every value of the band's drive state is below 1e-15 in magnitude on every channel. */
    bool driveStateSilent (std::int32_t band) const noexcept;

    /** Whether the band's section states, or with drive its drive states, are exactly 0 everywhere
        (a NaN is not 0): the moment a held filter has rung out. */
    bool stateExactlyZero (std::int32_t band, bool drive) const noexcept;

    /** Makes a one-section design safe to run in any structure: section count 1, the band's other
        slots in both sets the full identity 0, 0, 0, 1, 0, 0 (no feedback even in Tdf2) with their
        states cleared, so no slot left by a longer design runs in another layout. The same as
        targetOneSection followed by releaseSpareSlots. */
    void useOneSection (std::int32_t band) noexcept;

    /** The target half of useOneSection: section count 1 and the band's other target slots the full
        identity. The current coefficients and states of those slots still hold the filter that was
        running, so it can be handed on whole before releaseSpareSlots. */
    void targetOneSection (std::int32_t band) noexcept;

    /** The current half of useOneSection: the band's slots after its first get the full identity as
        current coefficients and cleared states. */
    void releaseSpareSlots (std::int32_t band) noexcept;

    /** Drops trailing sections that are identities (for the structure) in the current and the
        target set, and in the second set's current and target when given; at least one stays.
        A drive band keeps exactly one. */
    void trimSections (std::int32_t band, std::int32_t structure, bool drive,
                       const SectionCoefficients* secondCurrent = nullptr,
                       const SectionCoefficients* secondTarget = nullptr) noexcept;

    std::vector<SectionCoefficients> current, target;
    std::vector<DriveFilterRecord> currentDrive, targetDrive;
    std::vector<SectionState> states;
    std::vector<DriveFilterState> driveStates;
    std::vector<std::uint16_t> firstSlot;
    std::vector<std::uint8_t> sectionCount;
    std::vector<std::uint16_t> slotOwner;

private:
    std::int32_t bands, channels, slots;
};

} // namespace eqkit
