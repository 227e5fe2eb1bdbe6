#include "processor/FiniteParameterReader.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

float FiniteParameterReader::read (const std::atomic<float>* address, float absent) const noexcept
{
    if (address == nullptr)
        return absent;

    const float value = address->load (std::memory_order_relaxed);
    if (std::isfinite (value))
        return value;

    // find never allocates, so this stays safe on the audio thread.
    const auto found = defaultByAddress.find (address);
    return found != defaultByAddress.end() ? found->second : absent;
}

int FiniteParameterReader::readChoice (const std::atomic<float>* address, int absent, int lastIndex) const noexcept
{
    if (address == nullptr)
        return absent;
    return std::clamp ((int) std::lround (read (address, (float) absent)), 0, lastIndex);
}

bool FiniteParameterReader::readSwitch (const std::atomic<float>* address, bool absent) const noexcept
{
    if (address == nullptr)
        return absent;
    return read (address, absent ? 1.0f : 0.0f) > 0.5f;
}

} // namespace shaper
