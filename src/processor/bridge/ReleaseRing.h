#pragma once

#include "curve/CurveModel.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace shaper
{

/*  Carries the chain and program references that the audio side replaces back to the message
    thread, which releases them: 64 entries, one producer (the audio thread), one consumer (the
    message thread). The audio side defers a stage update while 57 or more entries wait, so a
    stage's few hand-backs always find room. Owned by the curve bridge. */
class ReleaseRing
{
public:
    static constexpr int capacity = 64;
    static constexpr int deferThreshold = 57;

    /** [audio thread] Moves the references into the next entry; nothing when both are empty. False
        (the references stay with the caller) when the ring is full. Allocates and frees nothing. */
    bool push (model::CurveModel::HandBack& handBack) noexcept;

    /** [any thread] Entries written and not yet released. */
    int waiting() const noexcept { return writeCount.load() - readCount.load(); }

    /** [audio thread] Whether a stage update must wait for a drain. */
    bool underPressure() const noexcept { return waiting() >= deferThreshold; }

    /** [message thread] Releases every entry written before the call; returns how many. */
    int drain();

private:
    std::array<model::CurveModel::HandBack, capacity> entries;
    std::atomic<std::int32_t> writeCount{ 0 };
    std::atomic<std::int32_t> readCount{ 0 };

    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
};

} // namespace shaper
