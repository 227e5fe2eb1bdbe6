/*
 * Turns a layer's chain into the settings its audio-rate effects run on. readSettings checks or
 * finds the position of each algorithm's first op, copies that op's controls, and lets updateMaps
 * sum the node-bound ops into curves over the input range. Each stage of this work is skipped when
 * its result would be the same: the indices by chain id and op count, the maps by a hash key, the
 * coefficients by colour and rate. The settings receive pointers into this object's map arrays, so
 * the cache must outlive their use.
 */
#include "engine/AudioRateLayerCache.h"

#include "chain/Chain.h"
#include "curve/CurveModel.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace shaper
{

const char* const AudioRateLayerCache::algorithmIds[algorithmCount] = { "warp.sub", "noise.breath", "noise.jitter",
                                                                        "noise.erode" };

namespace
{
    constexpr float smallestEdge = 0.1f;

    // Gives the bit pattern, so comparisons and keys built on it tell 0 from -0, and a NaN matches
    // itself when its bits are the same.
    std::uint32_t bitsOf (float value) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    // The layer's stored value of an op's control. The four algorithms have at least as many
    // controls as are read here, so the registry's control count need not be looked up per block.
    float storedControl (const model::CurveModel& layer, const chain::Op& op, int control) noexcept
    {
        // A negative slot means the layer holds no value of its own for this op, and the op's
        // stored value counts.
        const int slot = layer.opValueSlot (&op);
        return slot >= 0 ? layer.opSlots[(size_t) slot].values[control] : op.values[control];
    }

    // The four ids as an op stores them (padded with NUL to the full length), made once, so that
    // the per-block checks compare stored bytes rather than copying each id text first.
    using PaddedId = std::array<char, chain::Op::idLength>;
    const std::array<PaddedId, AudioRateLayerCache::algorithmCount> paddedIds = []
    {
        std::array<PaddedId, AudioRateLayerCache::algorithmCount> ids{};
        for (int k = 0; k < AudioRateLayerCache::algorithmCount; ++k)
        {
            chain::Op probe;
            probe.setAlgoId (AudioRateLayerCache::algorithmIds[k]);
            std::memcpy (ids[(size_t) k].data(), probe.algoId, ids[(size_t) k].size());
        }
        return ids;
    }();

    // As op.hasAlgoId (algorithmIds[k]).
    bool hasAlgorithm (const chain::Op& op, int k) noexcept
    {
        // The NUL padding is compared too, which keeps an id from matching a longer one that
        // merely starts with it.
        return std::memcmp (op.algoId, paddedIds[(size_t) k].data(), paddedIds[(size_t) k].size()) == 0;
    }

    // As chain::opHasId (chain, index, algorithmIds[k]).
    bool opHasAlgorithm (const chain::Chain& chain, int index, int k) noexcept
    {
        return index >= 0 && index < (int) chain.ops.size() && hasAlgorithm (chain.ops[(size_t) index], k);
    }

    // Smootherstep: 0 at a = 0, 1 at a = 1, flat at both ends.
    float smootherStep (float a) noexcept
    {
        a = std::min (1.0f, std::max (0.0f, a));
        return a * a * a * (a * (6.0f * a - 15.0f) + 10.0f);
    }
} // namespace

std::uint64_t AudioRateLayerCache::foldWord (std::uint64_t hash, std::uint32_t word) noexcept
{
    constexpr std::uint64_t prime = 0x100000001B3ull;
    // Each step mixes into the result of the one before, so two keys are comparable only when
    // their words were folded in the same order.
    return (hash ^ word) * prime;
}

// Ops found earlier are checked by their id at the remembered position. An algorithm that was
// absent (-1) is not searched for again while the chain id and op count stay the same.
bool AudioRateLayerCache::indicesStillValid (const model::CurveModel& layer) const noexcept
{
    if (layer.chain == nullptr || layer.chainId != indexChainId ||
        (std::int32_t) layer.chain->ops.size() != indexOpCount)
        return false;
    for (int k = 0; k < algorithmCount; ++k)
        if (opIndex[(size_t) k] != -1 && !opHasAlgorithm (*layer.chain, opIndex[(size_t) k], k))
            return false;
    return true;
}

void AudioRateLayerCache::findIndices (const model::CurveModel& layer) noexcept
{
    opIndex = { -1, -1, -1, -1 };
    placed = false;
    indexChainId = layer.chainId;
    indexOpCount = layer.chain != nullptr ? (std::int32_t) layer.chain->ops.size() : 0;
    if (layer.chain == nullptr)
        return;

    const auto& ops = layer.chain->ops;
    for (int i = 0; i < (int) ops.size(); ++i)
    {
        const auto& op = ops[(size_t) i];
        // Only the first op of each algorithm is recorded, since later ones find the index already
        // taken.
        for (int k = 0; k < algorithmCount; ++k)
            if (opIndex[(size_t) k] < 0 && hasAlgorithm (op, k))
                opIndex[(size_t) k] = i;
        // Looks at each op, not just the recorded first ones, because the maps sum all placed ops
        // up to their limit.
        if (op.isNodeBound() && (hasAlgorithm (op, subIndex) || hasAlgorithm (op, breathIndex)))
            placed = true;
    }
}

// The one list of copied controls, shared by readSettings and wouldReadTheSame so that copying and
// comparing cannot drift apart. It relies on indices that are valid for this layer's chain.
template <typename Visit>
void AudioRateLayerCache::visitControls (const model::CurveModel& layer, AudioRateSettings& settings,
                                         Visit&& visit) const noexcept
{
    if (layer.chain == nullptr)
        return;
    const auto& ops = layer.chain->ops;
    // The stored values of the algorithm's op: its slot's in the layer, else the op's own (as
    // storedControl reads each of them).
    auto valuesOf = [&] (int algorithm)
    {
        const auto& op = ops[(size_t) opIndex[(size_t) algorithm]];
        const int slot = layer.opValueSlot (&op);
        return slot >= 0 ? layer.opSlots[(size_t) slot].values : op.values;
    };
    if (opIndex[subIndex] >= 0)
    {
        const float* v = valuesOf (subIndex);
        visit (settings.subDepth, v[0]);
        visit (settings.subTone, v[1]);
    }
    if (opIndex[breathIndex] >= 0)
    {
        const float* v = valuesOf (breathIndex);
        visit (settings.breathPlace, v[0]);
        visit (settings.breathAmount, v[1]);
        visit (settings.breathColor, v[2]);
        visit (settings.breathTrack, v[3]);
    }
    if (opIndex[jitterIndex] >= 0)
    {
        const float* v = valuesOf (jitterIndex);
        visit (settings.jitterFreq, v[0]);
        visit (settings.jitterAmount, v[1]);
    }
    if (opIndex[erodeIndex] >= 0)
    {
        const float* v = valuesOf (erodeIndex);
        visit (settings.erodeFreq, v[0]);
        visit (settings.erodeAmount, v[1]);
        visit (settings.erodeBlend, v[2]);
        visit (settings.erodeWidth, v[3]);
        visit (settings.erodeStereo, v[4]);
    }
}

void AudioRateLayerCache::readSettings (const model::CurveModel& layer, AudioRateSettings& settings) noexcept
{
    if (!indicesStillValid (layer))
        findIndices (layer);

    // Comes before the copy: the controls of an algorithm missing from the chain are not visited
    // and keep what restart leaves in them.
    settings.restart();
    visitControls (layer, settings, [] (float& field, float value) { field = value; });

    updateMaps (layer);
    settings.subDepthMap = subMapPresent ? subMap.data() : nullptr;
    settings.breathAmountMap = breathMapPresent ? breathMap.data() : nullptr;
}

bool AudioRateLayerCache::wouldReadTheSame (const model::CurveModel& layer,
                                            const AudioRateSettings& settings) const noexcept
{
    // readSettings would keep the indices and leave the maps absent, and every control it copies
    // holds the bits the settings have.
    if (placed || mapKey != 0 || subMapPresent || breathMapPresent || !indicesStillValid (layer))
        return false;
    // The visit only compares: nothing is written through the settings it is handed.
    bool same = true;
    visitControls (layer, const_cast<AudioRateSettings&> (settings),
                   [&same] (float field, float value) { same = same && bitsOf (field) == bitsOf (value); });
    return same;
}

void AudioRateLayerCache::updateMaps (const model::CurveModel& layer) noexcept
{
    // Without placed ops the arrays keep their old numbers, but the cleared flags make
    // readSettings hand out null pointers. Key 0 stands for this state.
    if (!placed || layer.chain == nullptr)
    {
        if (mapKey != 0)
        {
            mapKey = 0;
            subMapPresent = breathMapPresent = false;
        }
        return;
    }

    std::array<std::array<PlacedOp, maxPlacedPerKind>, 2> records{};
    std::array<int, 2> counts{ 0, 0 };
    // The chain enters the key by its chain id, which no other chain ever gets.
    std::uint64_t key = mapKeySeed;
    key = foldWord (key, (std::uint32_t) layer.chainId);
    key = foldWord (key, (std::uint32_t) (layer.chainId >> 32));
    const auto& ops = layer.chain->ops;
    for (int i = 0; i < (int) ops.size(); ++i)
    {
        const auto& op = ops[(size_t) i];
        if (!op.isNodeBound())
            continue;
        const int kind = hasAlgorithm (op, subIndex) ? 0 : hasAlgorithm (op, breathIndex) ? 1 : -1;
        // Ops beyond the limit of eight per kind are left out of both the map and the key.
        if (kind < 0 || counts[(size_t) kind] >= maxPlacedPerKind)
            continue;

        const int left = layer.nodeIndexOfUid (op.leftNodeUid);
        const int right = layer.nodeIndexOfUid (op.rightNodeUid);
        if (left < 0 || right < 0 || left == right)
            continue;
        // The node with the lower index gives the lower end, whichever of the two the op calls
        // left.
        const float lo = layer.nodes[(size_t) std::min (left, right)].x;
        const float hi = layer.nodes[(size_t) std::max (left, right)].x;
        // Written as a negation so that a NaN position is skipped as well as an empty or reversed
        // span.
        if (!(hi > lo))
            continue;
        // Control 0 is the sub's depth and control 1 the breath's amount, as in visitControls.
        const float value = storedControl (layer, op, kind == 0 ? 0 : 1);
        // A zero value adds nothing to the sum, so it does not use up one of the kind's records.
        if (value == 0.0f)
            continue;

        auto& record = records[(size_t) kind][(size_t) counts[(size_t) kind]++];
        record.index = i;
        record.lo = lo;
        record.hi = hi;
        record.value = value;
        // The fade is a share of the span, at least 0.1 but at most half the span so that the two
        // fades cannot overlap. A span of 0.5 with an edge of 0.25 gives 0.125; a span of 0.15
        // gives 0.0375, raised to 0.1 and then cut to 0.075.
        record.edge = std::min ((hi - lo) / 2.0f, std::max (smallestEdge, (hi - lo) * op.edge));
        key = foldWord (key, (std::uint32_t) i);
        key = foldWord (key, bitsOf (record.lo));
        key = foldWord (key, bitsOf (record.hi));
        key = foldWord (key, bitsOf (record.edge));
        key = foldWord (key, bitsOf (record.value));
    }
    key = foldWord (key, (std::uint32_t) counts[0]);
    key = foldWord (key, (std::uint32_t) counts[1]);

    // Everything that shapes the maps is in the key, so an equal key means the arrays can stay as
    // they are.
    if (key == mapKey)
        return;
    mapKey = key;
    subMapPresent = counts[0] > 0;
    breathMapPresent = counts[1] > 0;
    buildMap (subMap, records[0].data(), counts[0]);
    buildMap (breathMap, records[1].data(), counts[1]);
}

void AudioRateLayerCache::buildMap (std::array<float, AudioRateSettings::mapPoints>& map, const PlacedOp* ops,
                                    int count) noexcept
{
    constexpr int lastPoint = AudioRateSettings::mapPoints - 1;
    for (int i = 0; i <= lastPoint; ++i)
    {
        // Spreads the points evenly from -1 at the first to 1 at the last.
        const float x = (float) i * 2.0f / (float) lastPoint - 1.0f;
        float sum = 0.0f;
        for (int r = 0; r < count; ++r)
        {
            const auto& op = ops[r];
            float w = 0.0f;
            // Weighs the op at this point: nothing at or outside its ends, full in the middle and
            // a smooth fade between. With lo -0.5, edge 0.1 and value 0.8, a point at x = -0.45 is
            // halfway up the fade, gets weight 0.5 and adds 0.4.
            if (x > op.lo && x < op.hi)
            {
                // Keeps the divisions below from dividing by zero.
                if (op.edge <= 0.0f)
                    w = 1.0f;
                else if (x < op.lo + op.edge)
                    w = smootherStep ((x - op.lo) / op.edge);
                else if (x > op.hi - op.edge)
                    w = smootherStep ((op.hi - x) / op.edge);
                else
                    w = 1.0f;
            }
            sum += op.value * w;
        }
        map[(size_t) i] = sum;
    }
}

bool AudioRateLayerCache::updateCoefficients (AudioRateCoefficients& coefficients, float breathColor,
                                              double oversampledRate, int oversamplingFactor) noexcept
{
    if (breathColor == coefficientColor && oversampledRate == coefficientRate)
        return false;
    coefficients.compute (oversampledRate, oversamplingFactor, breathColor);
    coefficientColor = breathColor;
    coefficientRate = oversampledRate;
    return true;
}

void AudioRateLayerCache::forgetCoefficients() noexcept
{
    // A positive rate never equals 0, so the next comparison fails whatever the colour is.
    coefficientColor = -1.0f;
    coefficientRate = 0.0;
}

} // namespace shaper
