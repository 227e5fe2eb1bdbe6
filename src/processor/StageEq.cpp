/*
 * Turns a stage side's node values into band parameters for its EQ engine. After bind, each sync
 * call either raises the side's request bit because no engine exists yet, or prepares, resets and
 * pushes bands as needed. The install function publishes the engine pointer last, and engine()
 * reads it back before any use. A per-band cache of derived values lets pushBands skip bands that
 * did not change, so whatever invalidates the engine's band state must also clear the cache's
 * valid flags.
 */
#include "processor/StageEq.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int preChannels = 2;

    float wrapDegrees (float angle) noexcept
    {
        if (!std::isfinite (angle))
            return 0.0f;
        float wrapped = std::fmod (angle, 360.0f);
        if (wrapped < 0.0f)
            wrapped += 360.0f;
        // A tiny negative remainder such as -0.000001 rounds to exactly 360 once 360 is added, so
        // it is folded to 0 to keep the result below 360.
        return wrapped >= 360.0f ? 0.0f : wrapped;
    }
} // namespace

void StageEq::bind (const eqnode::NodeBank* nodeValues, int sideIndex) noexcept
{
    nodes = nodeValues;
    side = sideIndex;
}

bool StageEq::install (std::unique_ptr<StageEqEngine> newEngine, double preparedAt, int preparedBlockSize,
                       bool onDemand) noexcept
{
    // The first engine stays for good, because the audio thread may already hold its pointer. A
    // rejected engine dies with the by-value parameter.
    if (owned != nullptr || newEngine == nullptr)
        return false;

    // Everything the audio thread reads along with the engine is written before the pointer.
    preparedRate = preparedAt;
    preparedBlock = preparedBlockSize;
    madeOnDemand = onDemand;
    for (auto& record : cache)
        record.valid = false;
    owned = std::move (newEngine);
    // This release store pairs with the acquire load in engine(), so a thread that sees the
    // pointer also sees the fields written above.
    audioEngine.store (owned.get(), std::memory_order_release);
    return true;
}

void StageEq::prepare (double sampleRate, int blockSize) noexcept
{
    changed = false;
    active = false;
    StageEqEngine* current = engine();
    // Without a known rate the engine waits for one rather than taking a guess.
    if (current == nullptr || !(sampleRate > 0.0))
        return;
    current->prepare (sampleRate, blockSize, preChannels);
    preparedRate = sampleRate;
    preparedBlock = blockSize;
    for (auto& record : cache)
        record.valid = false;
}

bool StageEq::anyNodeEnabled() const noexcept
{
    if (nodes == nullptr)
        return false;
    for (int node = 0; node < bands; ++node)
        if (nodes->value (node, enabled) > 0.5f)
            return true;
    return false;
}

float StageEq::ringAngle (float baseAngle, float ringPhiValue, float followValue) noexcept
{
    if (!std::isfinite (baseAngle) || std::isinf (ringPhiValue))
        return 0.0f;
    // A NaN follow value counts as full follow.
    if (std::isnan (followValue) || followValue >= 1.0f)
        return wrapDegrees (ringPhiValue);
    const float base = wrapDegrees (baseAngle);
    if (followValue <= 0.0f)
        return base;
    // The blend takes the shorter way round the circle: base 350, ring 10 and follow 0.5 give d =
    // 20, and 350 + 10 wraps to 0.
    float d = wrapDegrees (ringPhiValue - base);
    if (d > 180.0f)
        d -= 360.0f;
    return wrapDegrees (base + followValue * d);
}

void StageEq::linkWeights (float linkValue, float& weightA, float& weightB) noexcept
{
    // The link range is split into four legs, with k the leg and t the position in it. A link of
    // 0.3 gives l = 1.2, so k = 1, t = 0.2 and weights 0 and 0.8. Only a link of 1 reaches the
    // default case, which gives the same weights as a link of 0.
    const float l = 4.0f * (std::isnan (linkValue) ? 0.0f : std::clamp (linkValue, 0.0f, 1.0f));
    const int k = (int) l;
    const float t = l - (float) k;
    switch (k)
    {
    case 0:
        weightA = 1.0f - t, weightB = 1.0f;
        break;
    case 1:
        weightA = 0.0f, weightB = 1.0f - t;
        break;
    case 2:
        weightA = t, weightB = 0.0f;
        break;
    case 3:
        weightA = 1.0f, weightB = t;
        break;
    default:
        weightA = weightB = 1.0f;
        break;
    }
}

bool StageEq::pushBands (StageEqEngine& target, const PushContext& context, bool forceOff) noexcept
{
    for (int band = 0; band < bands && nodes != nullptr; ++band)
    {
        std::array<float, fields> values{};
        for (int field = 0; field < fields; ++field)
            values[(size_t) field] = nodes->value (band, field);
        if (!forceOff && context.motion != nullptr)
            for (int field : { (int) gain, (int) freq, (int) q })
                values[(size_t) field] = context.motion (context.motionOwner, context.stage, context.side, band, field,
                                                         values[(size_t) field]);

        // The cache holds what the band was given: the ring angle and link weights in place of
        // their raw fields.
        std::array<float, fields> pushed = values;
        pushed[ringPhi] = ringAngle (context.baseAngle, values[ringPhi], values[follow]);
        linkWeights (values[link], pushed[link], pushed[follow]);
        // The cached -1 differs from an ordinary on or off value, so the next normal push sends
        // the band again.
        if (forceOff)
            pushed[enabled] = -1.0f;

        auto& record = cache[(size_t) band];
        // The comparison is exact, so a band holding a NaN never matches and is sent on every
        // push.
        if (!forceOff && record.valid && record.values == pushed)
            continue;

        eqkit::BandParams params;
        params.type = (std::int32_t) values[type];
        params.freq = values[freq];
        params.gain = values[gain];
        params.q = values[q];
        params.slope = values[slope];
        params.ringphi = pushed[ringPhi];
        params.linka = pushed[link];
        params.linkb = pushed[follow];
        params.weight = values[weight];
        params.phase = 0;
        params.structure = (std::int32_t) values[structure];
        params.reservedA = {};
        params.reservedB = 0.0f;
        params.drive = values[drive];
        params.aux1 = values[aux1];
        params.aux2 = values[aux2];
        params.aux3 = values[aux3];
        params.aux4 = values[aux4];
        params.aux5 = values[aux5];
        params.blendtype = (std::int32_t) values[blendType];
        params.blend = values[blend];
        params.on = values[enabled] > 0.5f && !forceOff;
        target.setBandParams (band, params);

        record.values = pushed;
        record.valid = true;
    }
    return !target.isNeutral();
}

bool StageEq::sync (double sampleRate, int blockSize, bool fullRefresh, const PushContext& context,
                    std::atomic<std::uint32_t>& requestMask) noexcept
{
    StageEqEngine* current = engine();
    if (current == nullptr)
    {
        // Setting an already raised bit changes nothing, so this can repeat on each call until an
        // engine arrives.
        if (anyNodeEnabled())
            requestMask.fetch_or (1u << side, std::memory_order_relaxed);
        active = false;
        return false;
    }

    if (sampleRate > 0.0 && (sampleRate != preparedRate || blockSize != preparedBlock))
    {
        preparedRate = sampleRate;
        preparedBlock = blockSize;
        current->prepare (sampleRate, blockSize, preChannels);
        for (auto& record : cache)
            record.valid = false;
    }

    if (resetPending)
    {
        resetPending = false;
        // With a full refresh the pending reset is dropped without the all-off push and commit.
        if (!fullRefresh)
        {
            pushBands (*current, context, true);
            current->commitBands();
        }
    }

    if (changed)
        changed = false;

    // After an all-off push, this sends the real values again.
    active = pushBands (*current, context, false);
    return active;
}

} // namespace shaper
