#pragma once

#include <cstdint>

namespace eqkit
{

/** Whether any of the first count samples is an infinity or a NaN (all eight exponent bits set).
    Each sample's verdict is formed first and the verdicts are or-ed, so finite values whose
    exponent fields happen to or to all ones (1.0 and 2.0) never read as non-finite. One pass, no
    branch per sample. [any thread]; allocates nothing. */
bool hasNonFinite (const float* samples, std::int32_t count) noexcept;

} // namespace eqkit
