// The audio engine's lookahead rings: the stages' delay lines, made per column on first need off
// the audio thread, and the sidechain ring. A column's rings are complete before its bit of the
// ready mask is set (release); the audio thread reads them only after seeing the bit (acquire), and
// likewise the sidechain ring after its allocated flag. Making them (message thread, prepare) takes
// the rings' mutex and allocates; clearing them (audio thread, prepare) does neither.

#include "processor/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr double reachSeconds = 0.01;
} // namespace

void AudioEngine::ensureLookaheadRings (bool allColumns)
{
    const int capacity = telemetry.lookaheadCapacity;
    if (capacity <= 0)
        return;

    auto& k = stageKernel;
    std::uint32_t needed = allColumns ? (1u << numColumns) - 1u : 0u;
    bool sidechainNeeded = false;
    for (int s = 0; s < numStages; ++s)
    {
        const auto& addresses = parameters.stages[(size_t) s];
        if (read (addresses.look, 0.0f) > 0.0f)
            needed |= 1u << (stageColumnDigit (s) - 1);
        sidechainNeeded = sidechainNeeded || read (addresses.scSrc, 0.0f) > 0.5f;
    }

    auto& ready = stageFrame.lookaheadReadyMask;
    const bool capacityChanged = k.ringCapacity != capacity;
    if (!capacityChanged && (ready.load (std::memory_order_acquire) & needed) == needed &&
        (!sidechainNeeded || k.sidechainRingAllocated.load (std::memory_order_acquire)))
        return;

    const std::lock_guard<std::mutex> lock (k.lookaheadMutex);
    if (capacity != telemetry.lookaheadCapacity)
        return;

    if (k.ringCapacity != capacity)
    {
        // A new capacity (prepare): the old rings go; no block renders meanwhile.
        ready.store (0, std::memory_order_release);
        k.sidechainRingAllocated.store (false, std::memory_order_release);
        for (auto& rings : k.stageRings)
            for (auto& ring : rings)
                std::vector<float>().swap (ring);
        std::vector<float>().swap (k.sidechainRing);
        k.ringCapacity = capacity;
    }

    for (int column = 0; column < numColumns; ++column)
    {
        if (((needed >> column) & 1u) == 0 || ((ready.load (std::memory_order_acquire) >> column) & 1u) != 0)
            continue;
        for (int s = 0; s < numStages; ++s)
            if (stageColumnDigit (s) - 1 == column)
            {
                for (auto& ring : k.stageRings[(size_t) s])
                    ring.assign ((size_t) capacity, 0.0f);
                k.stageRingWrite[(size_t) s] = { 0, 0 };
            }
        ready.fetch_or (1u << column, std::memory_order_release);
    }

    if (sidechainNeeded && !k.sidechainRingAllocated.load (std::memory_order_acquire))
    {
        k.sidechainRing.assign ((size_t) capacity, 0.0f);
        k.sidechainWrite = 0;
        k.sidechainRingAllocated.store (true, std::memory_order_release);
    }
}

void AudioEngine::clearLookaheadRings (int factor, bool stageRings) noexcept
{
    auto& k = stageKernel;
    const int capacity = k.ringCapacity;
    if (capacity <= 0)
        return;
    const int reach = std::min (
        std::max (1, factor) * (int) std::ceil (telemetry.baseSampleRate.load() * reachSeconds) + 1, capacity);

    const auto clearTail = [reach] (std::vector<float>& ring) noexcept
    {
        if ((int) ring.size() >= reach)
            std::fill (ring.end() - reach, ring.end(), 0.0f);
    };

    if (stageRings)
    {
        const std::uint32_t ready = stageFrame.lookaheadReadyMask.load (std::memory_order_acquire);
        for (int s = 0; s < numStages; ++s)
        {
            if (((ready >> (stageColumnDigit (s) - 1)) & 1u) == 0)
                continue;
            for (auto& ring : k.stageRings[(size_t) s])
                clearTail (ring);
            k.stageRingWrite[(size_t) s] = { 0, 0 };
        }
    }

    if (k.sidechainRingAllocated.load (std::memory_order_acquire))
    {
        clearTail (k.sidechainRing);
        k.sidechainWrite = 0;
    }
}

} // namespace shaper
