#pragma once

#include "engine/StageEqEngine.h"
#include "params/NodeBank.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace shaper
{

// One EQ side of a stage (its main EQ after the shaper or its pre EQ before it): the engine, made
// on the message thread on first need and handed over through an atomic pointer, the twelve nodes
// that feed its bands, and the cache of what was last pushed so that a steady EQ costs no band
// calls. Audio thread once the engine exists; `install` on the message thread. A side takes one
// engine for its whole life: the audio thread may hold the pointer at any moment, so a published
// engine is never replaced or freed before the side itself.
class StageEq
{
public:
    static constexpr int bands = eqnode::numNodes;
    static constexpr int fields = eqnode::numFields;

    // The fields of a node, in the bank's order.
    enum Field : int
    {
        gain,
        freq,
        q,
        type,
        slope,
        structure,
        aux1,
        aux2,
        aux3,
        drive,
        enabled,
        aux4,
        blendType,
        blend,
        aux5,
        ringPhi,
        link,
        follow,
        weight
    };

    // The value a gain, frequency or Q field takes for this sub-block; null means the raw value.
    // The owner's replay may close a finished motion while it reads, so it is not const.
    using MotionValue = float (*) (void* owner, int stage, int side, int node, int field, float value) noexcept;

    struct PushContext
    {
        MotionValue motion = nullptr;
        void* motionOwner = nullptr;
        /** The stage's "chanAng" value times 90, in degrees. */
        float baseAngle = 0.0f;
        int stage = 0;
        /** 0 main, 1 pre. */
        int side = 0;
    };

    /** [message thread] Gives the side its node values, its side index (0-23) and the bit the
        engine request mask raises for it. */
    void bind (const eqnode::NodeBank* nodeValues, int sideIndex) noexcept;

    /** [message thread] Hands an engine over, with the rate and block size it was prepared for
        (a rate of 0: not prepared yet); the audio thread sees it, and those figures, only once
        complete. A side that already has an engine keeps it: the new one is destroyed and false
        returned. */
    bool install (std::unique_ptr<StageEqEngine> newEngine, double preparedAt = 0.0, int preparedBlockSize = 0,
                  bool madeOnDemand = false) noexcept;

    StageEqEngine* engine() const noexcept { return audioEngine.load (std::memory_order_acquire); }

    /** [audio thread, prepare] Prepares a present engine for the rate and block size (2 channels)
        and remembers them; clears the changed and active flags. An engine is left as it is
        without a rate above 0. */
    void prepare (double sampleRate, int blockSize) noexcept;

    /** [audio thread once the engine exists] The rate and block size the engine was last prepared
        for (0 before any). */
    double preparedSampleRate() const noexcept { return preparedRate; }
    int preparedBlockSize() const noexcept { return preparedBlock; }

    /** The engine was made because a node was on, not for every side at once (non-realtime
        prepare). Written before the engine is published. */
    bool wasMadeOnDemand() const noexcept { return madeOnDemand; }

    /** Some node has "Enabled" above 0.5. */
    bool anyNodeEnabled() const noexcept;

    /** [audio thread] The refresh of a sub-block: prepares the engine when the rate or block size
        differs, serves a pending reset (push with every band off and commit, unless a full refresh
        follows), pushes the bands and answers whether the engine is not neutral. Without an engine:
        raises the side's bit in the request mask when a node is enabled and answers false. */
    bool sync (double sampleRate, int blockSize, bool fullRefresh, const PushContext& context,
               std::atomic<std::uint32_t>& requestMask) noexcept;

    /** [audio thread] Pushes the twelve nodes into the engine's bands; whether it is not neutral. */
    bool pushBands (StageEqEngine& target, const PushContext& context, bool forceOff) noexcept;

    /** The ring angle of a node: its own "RingPhi", the base angle, or between them by "Follow";
        in 0 up to 360 degrees. */
    static float ringAngle (float baseAngle, float ringPhi, float follow) noexcept;

    /** The two link weights of a "Link" value. */
    static void linkWeights (float link, float& weightA, float& weightB) noexcept;

    bool active = false;
    bool resetPending = false;
    bool changed = false;

private:
    struct CacheRecord
    {
        std::array<float, fields> values{};
        bool valid = false;
    };

    const eqnode::NodeBank* nodes = nullptr;
    int side = 0;
    std::unique_ptr<StageEqEngine> owned;
    std::atomic<StageEqEngine*> audioEngine{ nullptr };
    double preparedRate = 0.0;
    int preparedBlock = 0;
    bool madeOnDemand = false;
    std::array<CacheRecord, bands> cache{};
};

} // namespace shaper
