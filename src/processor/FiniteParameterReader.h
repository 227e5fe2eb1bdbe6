#pragma once

#include "params/ParameterDefaults.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

namespace shaper
{

// Reads parameter values for the audio thread so that nothing non-finite reaches a target, filter
// or ramp: a value that is not finite reads as its parameter's default. The table from address to
// default is built once on the message thread at construction and only read afterwards.
class FiniteParameterReader
{
public:
    using Address = std::atomic<float>*;

    /** [message thread] Records the default of every parameter the lookup gives an address for. */
    template <typename AddressLookup>
    void build (const ParameterDefaults& defaults, AddressLookup&& addressOf)
    {
        defaultByAddress.clear();
        defaultByAddress.reserve (defaults.records().size());
        for (const auto& record : defaults.records())
            if (const std::atomic<float>* address = addressOf (record.id))
                defaultByAddress[address] = record.defaultValue;
    }

    /** [any thread] The value at the address; `absent` for a null address; the parameter's default
        (or `absent` when it has none) for a non-finite value. */
    float read (const std::atomic<float>* address, float absent) const noexcept
    {
        // Inline because a block reads hundreds of values and almost all of them are finite.
        if (address == nullptr)
            return absent;
        const float value = address->load (std::memory_order_relaxed);
        return std::isfinite (value) ? value : defaultFor (address, absent);
    }

    /** [any thread] A choice index: the value rounded to the nearest integer and clamped to
        0..lastIndex; `absent` for a null address. */
    int readChoice (const std::atomic<float>* address, int absent, int lastIndex) const noexcept
    {
        if (address == nullptr)
            return absent;
        return std::clamp ((int) std::lround (read (address, (float) absent)), 0, lastIndex);
    }

    /** [any thread] A switch: the value above 0.5. */
    bool readSwitch (const std::atomic<float>* address, bool absent) const noexcept
    {
        if (address == nullptr)
            return absent;
        return read (address, absent ? 1.0f : 0.0f) > 0.5f;
    }

private:
    float defaultFor (const std::atomic<float>* address, float absent) const noexcept;

    std::unordered_map<const std::atomic<float>*, float> defaultByAddress;
};

} // namespace shaper
