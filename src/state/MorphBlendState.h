#pragma once

#include "state/MorphRowHandover.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace shaper::morph
{

// What the morph blend keeps between its runs: primed flag, table generation, per row the last
// blended value, per parameter the morph-driven flag and the last plain value written, the last
// curve-table blend, and the claim that lets only one caller blend at a time. Sized once on the
// message thread; afterwards only the holder of the claim touches the plain fields, from the audio
// thread or the message thread.
struct BlendState
{
    /** [message thread, before any blend] Sizes the row and parameter tables. */
    void resize (int rowCount, int parameterCount);

    /** [any thread] Takes the blend for the caller; false when another caller holds it. */
    bool tryClaim() noexcept;
    /** [the holder] Gives the blend back. */
    void release() noexcept;

    bool primed = false;
    std::uint64_t generation = ~std::uint64_t (0);
    bool active = false;
    std::vector<float> lastBlended;
    std::vector<std::uint8_t> morphDriven;
    std::vector<float> lastPlain;
    std::array<int, 4> curveCells{};
    std::array<float, 4> curveWeights{};
    int curveCount = -1;
    int eqNodeCount = -1;
    /** The 43 routing-send values recorded when new stages appear. */
    std::array<float, 43> routingBefore{};

    /** Blended values on their way to the flush. */
    RowHandover handover;

    /** Test hook: called by the claim holder inside the blend, after the claim (may be empty). */
    void (*insideBlendHook) (void* context) = nullptr;
    void* insideBlendContext = nullptr;

private:
    std::atomic<bool> claimed{ false };
    static_assert (std::atomic<bool>::is_always_lock_free);
};

} // namespace shaper::morph
