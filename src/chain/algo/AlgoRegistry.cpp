/*
 * Looks algorithms up by id and turns an id into its default control values or its chain-op
 * binding. Two sources are kept apart: finalised copies of the descriptors in one lazily built
 * registry, and the constant tables, which hold the built-in warps and the stored descriptors.
 * Lookups go through indexes that are filled, sorted and from then on only read, each built on
 * first use inside a function-local static. Defaults and bindings try the warp table first and
 * fall back to the stored descriptors, so neither of them goes through the finalised registry.
 */
#include "chain/algo/AlgoRegistry.h"

#include "chain/algo/AlgoCatalogue.h"
#include "chain/algo/WarpLanes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace shaper::algo
{

namespace
{
    /** Built-in lookups compare this many bytes (ids hold at most 27 characters). */
    constexpr std::size_t builtinCompareBytes = 28;

    // Constant-initialised, so the count is right even if the registry is first built while other
    // static objects are being constructed.
    std::atomic<int> registryBuilds{ 0 };
    static_assert (std::atomic<int>::is_always_lock_free);

    bool builtinIdEquals (const char* a, const char* b) noexcept
    {
        return std::strncmp (a, b, builtinCompareBytes) == 0;
    }

    // Resolves lane names during compilation: the n-th name becomes the lane of control n, and the
    // number of names becomes the control count. An unknown name yields a negative index, which
    // clears the id so that the check over the whole table stops the build.
    template <typename... Lanes>
    constexpr BuiltinWarp warp (const char* id, int chainKind, int axisBits, int opClass, Lanes... keys)
    {
        BuiltinWarp record;
        record.id = id;
        record.chainKind = (std::uint8_t) chainKind;
        record.axisBits = (std::uint8_t) axisBits;
        record.count = (std::int32_t) sizeof...(Lanes);
        record.opClass = opClass;
        const std::array<std::int32_t, sizeof...(Lanes)> indexes{ { warpLaneIndex (keys)... } };

        for (std::size_t i = 0; i < indexes.size(); ++i)
        {
            record.lanes[i] = indexes[i];

            if (indexes[i] < 0)
                record.id = nullptr; // caught by the static_assert below
        }

        return record;
    }

    constexpr int stretchBit = 1;
    constexpr int radialBit = 2;
    constexpr int skewBit = 4;

    constexpr BuiltinWarp coilWarp()
    {
        // warp.coil: only SLEW rides a lane; AMOUNT, FOCUS, CURL and PIVOT default to 1, 3, 1, 1.
        BuiltinWarp record = warp ("warp.coil", 13, 0, 1, "wSlew");
        // The single lane name gave a count of 1. Raising it to 5 lets controls 1 to 4, whose
        // lanes are still -1, take their defaults from the fallback array; its entry 0 is not
        // read, because control 0 has a lane.
        record.count = 5;
        record.fallbackDefaults = { 0.0f, 1.0f, 3.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f };
        return record;
    }

    constexpr BuiltinWarp rotateWarp()
    {
        BuiltinWarp record;
        record.id = "curve.rotate";
        record.chainKind = 15;
        // Control 0 keeps lane -1 and a zero fallback, so its default is 0.
        record.count = 1;
        record.opClass = 1;
        return record;
    }

    constexpr std::array<BuiltinWarp, builtinWarpCount> builtinWarpTable{ {
        warp ("warp.sync", 0, 0, 1, "wSync", "wSyncAnc", "wSyncSkw", "wSyncFold"),
        warp ("warp.xcrush", 1, 0, 1, "wXCrush"),
        warp ("xform.radial", 2, radialBit, 1, "wXfR", "wXfRAnc"),
        warp ("xform.stretch", 2, stretchBit, 1, "wXfX", "wXfY", "wXfAnc"),
        warp ("xform.skew", 2, skewBit, 1, "wXfSkX", "wXfSkY", "wXfSkAnc"),
        warp ("warp.gamma", 3, 0, 1, "wGamma", "wGammaAnc"),
        warp ("warp.wiggle", 4, 0, 1, "wWigRate", "wWigAmt"),
        warp ("warp.ripple", 5, 0, 1, "wRipRate", "wRipAmt"),
        warp ("warp.harmonic", 6, 0, 2, "wHarm3", "wHarm5"),
        warp ("warp.bounce", 7, 0, 2, "wBounce"),
        warp ("warp.comb", 8, 0, 1, "wCombRate", "wCombAmt"),
        warp ("warp.quantize", 9, 0, 1, "wQuant"),
        warp ("curve.lp", 12, 0, 1, "wLp"),
        coilWarp(),
        rotateWarp(),
    } };

    constexpr bool everyWarpNamed()
    {
        for (const auto& record : builtinWarpTable)
            if (record.id == nullptr)
                return false;

        return true;
    }

    static_assert (everyWarpNamed(), "a built-in warp names an unknown warp lane");

    struct Registry
    {
        std::array<AlgoDesc, registryCount> descriptors;

        Registry()
        {
            registryBuilds.fetch_add (1);
            auto next = descriptors.begin();

            // The cursor runs on from one source to the next, so this list fixes the registry's
            // order, and the three views together must fill exactly registryCount places.
            for (const AlgoView source : { catalogue(), groupDescriptors(), constantDescriptorsView() })
                next = std::copy (source.begin(), source.end(), next);

            // Finalising changes these copies only; the source descriptors that findBuiltin
            // returns stay as stored.
            for (auto& desc : descriptors)
                desc.finalise();
        }
    };

    const Registry& theRegistry()
    {
        static const Registry instance;
        return instance;
    }

    static_assert (catalogueCount + groupCount + constantCount == registryCount);

    // Lookups by id over the constant tables: every curve reset and every saved chain asks for its
    // ops' defaults, and a search along a table compares the id with each entry in turn. Each index
    // holds the table's entries sorted by key, and among equal keys in table order, so that a
    // binary search finds the entry the search along the table found. Sorted in place once per
    // process on first use; no allocation.
    template <typename Entry, std::size_t size>
    struct IdIndex
    {
        struct Key
        {
            // A view of the entry's own characters, so the indexed table must outlive the index
            // and keep its ids unchanged.
            std::string_view id;
            std::size_t order = 0;
            const Entry* entry = nullptr;

            bool operator<(const Key& other) const noexcept
            {
                // std::sort does not preserve the order of equal elements, so the insertion number
                // breaks ties and the entry added first comes first.
                return id != other.id ? id < other.id : order < other.order;
            }
        };

        std::array<Key, size> keys{};
        std::size_t count = 0;

        // Takes at most `size` entries. Call sort after the last add and before the first find,
        // which relies on sorted keys.
        void add (std::string_view id, const Entry* entry) noexcept
        {
            keys[count] = { id, count, entry };
            ++count;
        }

        void sort() noexcept { std::sort (keys.begin(), keys.begin() + (std::ptrdiff_t) count); }

        const Entry* find (std::string_view id) const noexcept
        {
            const auto end = keys.begin() + (std::ptrdiff_t) count;
            // Lands on the first key not below the wanted id, which among duplicates is the one
            // added earliest. An absent id lands on the next larger key or on the end, so both
            // have to be ruled out.
            const auto found = std::lower_bound (
                keys.begin(), end, id, [] (const Key& key, std::string_view wanted) { return key.id < wanted; });
            return found != end && found->id == id ? found->entry : nullptr;
        }
    };

    std::string_view builtinKey (const char* id) noexcept
    {
        // Reads at most 28 bytes, so longer ids that agree in their first 28 bytes count as equal.
        // The id must not be null.
        return { id, strnlen (id, builtinCompareBytes) };
    }

    const auto& registryIndex() noexcept
    {
        static const auto index = []
        {
            IdIndex<AlgoDesc, registryCount> made;
            for (const auto& desc : theRegistry().descriptors)
                made.add (std::string_view (desc.id), &desc);
            made.sort();
            return made;
        }();
        return index;
    }

    const auto& builtinIndex() noexcept
    {
        static const auto index = []
        {
            IdIndex<AlgoDesc, (std::size_t) (constantCount + groupCount)> made;
            // Constant descriptors are added first and so get the lower order numbers, which makes
            // them win over a group descriptor with the same key.
            for (const AlgoView source : { constantDescriptorsView(), groupDescriptors() })
                for (const auto& desc : source)
                    made.add (builtinKey (desc.id), &desc);
            made.sort();
            return made;
        }();
        return index;
    }

    const auto& builtinWarpIndex() noexcept
    {
        static const auto index = []
        {
            IdIndex<BuiltinWarp, builtinWarpCount> made;
            // Indexes the exported table, so the returned pointers are addresses inside
            // builtinWarps.
            for (const auto& record : builtinWarps)
                made.add (builtinKey (record.id), &record);
            made.sort();
            return made;
        }();
        return index;
    }
} // namespace

const std::array<BuiltinWarp, builtinWarpCount> builtinWarps = builtinWarpTable;

AlgoView registry()
{
    const auto& descriptors = theRegistry().descriptors;
    return { descriptors.data(), (std::int32_t) descriptors.size() };
}

const AlgoDesc* find (const char* id)
{
    if (id == nullptr)
        return nullptr;

    return registryIndex().find (std::string_view (id));
}

const AlgoDesc* findBuiltin (const char* id)
{
    if (id == nullptr)
        return nullptr;

    return builtinIndex().find (builtinKey (id));
}

const BuiltinWarp* findBuiltinWarp (const char* id) noexcept
{
    if (id == nullptr)
        return nullptr;

    return builtinWarpIndex().find (builtinKey (id));
}

bool defaultControlValues (const char* id, float* out)
{
    // Runs before any lookup, so `out` needs room for maxControls floats even when the id is null
    // or unknown, and slots past the algorithm's controls read 0.
    std::fill (out, out + maxControls, 0.0f);

    if (const auto* record = findBuiltinWarp (id))
    {
        for (int i = 0; i < std::min (record->count, maxControls); ++i)
        {
            // For warp.coil, control 0 takes the neutral value of lane wSlew, while controls 1 to
            // 4 have lane -1 and yield 1, 3, 1 and 1.
            const int laneIndex = record->lanes[(std::size_t) i];
            out[i] =
                laneIndex >= 0 ? warpLaneNeutral[(std::size_t) laneIndex] : record->fallbackDefaults[(std::size_t) i];
        }

        return true;
    }

    const auto* desc = findBuiltin (id);

    if (desc == nullptr)
        return false;

    for (int i = 0; i < std::clamp (desc->controlCount, 0, maxControls); ++i)
        out[i] = desc->controls[(std::size_t) i].def;

    return true;
}

bool resolveOpBinding (const char* id, OpBinding& binding, NodeStateKernel* nodeStateOut)
{
    binding = OpBinding{};

    if (nodeStateOut != nullptr)
        *nodeStateOut = nullptr;

    if (const auto* record = findBuiltinWarp (id))
    {
        // Kind and axis bits are all a warp sets; the kernel, the prepare hook and the masks keep
        // their reset values.
        binding.kind = record->chainKind;
        binding.axisBits = record->axisBits;
        return true;
    }

    const auto* desc = findBuiltin (id);

    if (desc == nullptr)
        return false;

    // Tested ahead of the kernels, so a kernel in this descriptor is not bound. The early return
    // also leaves the integer and re-seed masks at 0.
    if (builtinIdEquals (id, "tame.soften"))
    {
        binding.kind = (std::uint8_t) ChainOpKind::soften;
        desc->neutralSet (binding.neutralMask, binding.neutralValues.data());
        return true;
    }

    // The first kernel present decides the kind, in the order position, value, table. Only the
    // first two bring a prepare hook along.
    if (desc->nodePositionKernel != nullptr)
    {
        binding.kind = (std::uint8_t) ChainOpKind::positionKernel;
        binding.kernel.position = desc->nodePositionKernel;
        binding.prepare = desc->prepare;
    }
    else if (desc->valueKernel != nullptr)
    {
        binding.kind = (std::uint8_t) ChainOpKind::valueKernel;
        binding.kernel.value = desc->valueKernel;
        binding.prepare = desc->prepare;
    }
    else if (desc->tableKernel != nullptr)
    {
        binding.kind = (std::uint8_t) ChainOpKind::tableKernel;
        binding.kernel.table = desc->tableKernel;
    }
    else
    {
        // Nothing has been written to the binding on this path, so the caller gets it in its reset
        // state along with the false result.
        if (nodeStateOut != nullptr)
            *nodeStateOut = desc->nodeStateKernel;

        return false;
    }

    desc->neutralSet (binding.neutralMask, binding.neutralValues.data());
    const int used = std::clamp (desc->controlCount, 0, maxControls);

    for (int i = 0; i < used; ++i)
    {
        const auto& control = desc->controls[(std::size_t) i];

        // Re-seeding takes precedence over the control's kind, so a stepped control that re-seeds
        // appears only in reseedMask. A re-seeding control 2 sets bit value 4 there; a toggle at
        // control 3 that does not re-seed sets 8 in integerMask.
        if (control.reseed != 0)
        {
            binding.reseedMask = (std::uint8_t) (binding.reseedMask | (1u << i));
            binding.reseedCount = (std::int8_t) desc->controlCount;
        }
        else if (control.kind != ControlKind::continuous)
        {
            binding.integerMask = (std::uint8_t) (binding.integerMask | (1u << i));
        }
    }

    return true;
}

int registryBuildCount() noexcept
{
    return registryBuilds.load();
}

} // namespace shaper::algo
