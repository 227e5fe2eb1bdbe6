/*
 * Moves references the audio side gave up into a ring of fixed capacity with push; drain resets
 * them later, so push need not free anything itself.
 */
#include "processor/bridge/ReleaseRing.h"

namespace shaper
{

bool ReleaseRing::push (model::CurveModel::HandBack& handBack) noexcept
{
    if (handBack.empty())
        return true;

    const auto write = writeCount.load();
    // Write minus read is the number of entries in use; when the ring is full, handBack keeps its
    // references.
    if (write - readCount.load() >= capacity)
        return false;

    auto& entry = entries[(size_t) (write % capacity)];
    entry.chain.swap (handBack.chain);
    entry.program.swap (handBack.program);
    writeCount.store (write + 1);
    return true;
}

int ReleaseRing::drain()
{
    const auto end = writeCount.load();
    int released = 0;
    for (auto read = readCount.load(); read != end; ++read)
    {
        auto& entry = entries[(size_t) (read % capacity)];
        entry.chain.reset();
        entry.program.reset();
        // Advanced after the resets, so push cannot refill a slot still being emptied.
        readCount.store (read + 1);
        ++released;
    }
    return released;
}

} // namespace shaper
