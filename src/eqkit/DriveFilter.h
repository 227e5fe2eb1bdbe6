#pragma once

#include <array>
#include <cstdint>

namespace eqkit
{

// The coefficients of one drive-filter band (Diode, SallenKey or Transistor): r0 mode (0, 1, 2),
// r1 engaged, r2..r9 filter coefficients, r10 resonance k, r11 drive gain, r12 its inverse, r13
// output gain. Designed by designDriveFilter; a record with r1 = 0 passes its input. A plain value.
struct DriveFilterRecord
{
    std::array<float, 14> r{ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f };
};

// The state of one drive filter on one channel: twenty floats and the previous solution of the
// SallenKey's implicit equation. All zero at start. Owned per band and channel by the engine.
struct DriveFilterState
{
    std::array<float, 20> z{};
    double w = 0.0;

    /** The largest magnitude of the state values. */
    float peak() const noexcept;
};

/** One sample through the drive filter. A record with r1 = 0 returns x and leaves the state alone.
    [engine thread; allocates nothing] */
float processDrive (const DriveFilterRecord& record, DriveFilterState& state, float x) noexcept;

/** The free ringing of a held drive filter: one sample of silence in; once the state's peak is
    below 1e-15 the whole state is set to exactly 0, so that the band can retire. */
float driveRingOut (const DriveFilterRecord& record, DriveFilterState& state) noexcept;

/** True when all fourteen values are equal as floats (a NaN makes them unequal). */
bool driveRecordsEqual (const DriveFilterRecord& a, const DriveFilterRecord& b) noexcept;

/** The linear magnitude of the record's response at frequencyHz (a rate below 1 or NaN counts as
    48000); a record with r1 = 0 reads 1. */
double driveMagnitude (const DriveFilterRecord& record, double frequencyHz, double sampleRate) noexcept;

} // namespace eqkit
