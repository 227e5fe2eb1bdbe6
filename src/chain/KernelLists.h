#pragma once

#include "chain/Fnv1a.h"
#include "chain/algo/AlgoDesc.h"

#include <cstdint>
#include <cstring>

namespace shaper::algo
{

// Active algorithm kernels of one curve, collected after every change so that evaluation need not
// search the chain. Owned by value by each curve model, built on the editing thread and copied with
// the curve; the audio thread only reads its own copy. Minimal form for the curve model: the
// algorithm registry fills the lists.

// NodeStateKernel and TableKernel are the registry's kernel types (chain/algo/AlgoDesc.h).

/** A constant-descriptor kernel (position or value kernel), kept by identity only. */
using ConstantKernelFunction = void (*)();

struct GroupKernel
{
    TableKernel tableKernel = nullptr;
    NodeStateKernel nodeStateKernel = nullptr;
    float values[8]{};
};

constexpr std::uint64_t kernelListHashSeed = 0x14650fb0739d0383ull;

/** Hash of `count` group-kernel records; kernel identities are their addresses. */
inline std::uint64_t hashKernelList (const GroupKernel* records, int count) noexcept
{
    auto h = Fnv1a::fold (kernelListHashSeed, static_cast<std::uint64_t> (static_cast<std::int64_t> (count)));
    for (int i = 0; i < count; ++i)
    {
        h = Fnv1a::fold (h, static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (records[i].tableKernel)));
        h = Fnv1a::fold (h, static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (records[i].nodeStateKernel)));
        for (float v : records[i].values)
            h = Fnv1a::fold (h, Fnv1a::bitsOf (v));
    }
    return h;
}

struct GroupKernelLists
{
    std::int32_t tableCount = 0;
    std::int32_t nodeCount = 0;
    GroupKernel table[8]{};
    GroupKernel node[8]{};

    std::uint64_t hashNodeKernels() const noexcept { return hashKernelList (node, nodeCount); }
};

struct ConstantKernel
{
    ConstantKernelFunction kernel = nullptr;
    float values[6]{};
};

struct ConstantKernelLists
{
    std::int32_t positionCount = 0;
    std::int32_t valueCount = 0;
    ConstantKernel position[4]{};
    ConstantKernel value[8]{};

    std::uint64_t hash() const noexcept
    {
        auto h = hashList (kernelListHashSeed, position, positionCount);
        return hashList (h, value, valueCount);
    }

private:
    static std::uint64_t hashList (std::uint64_t h, const ConstantKernel* list, int count) noexcept
    {
        h = Fnv1a::fold (h, static_cast<std::uint64_t> (static_cast<std::int64_t> (count)));
        for (int i = 0; i < count; ++i)
        {
            h = Fnv1a::fold (h, static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (list[i].kernel)));
            for (float v : list[i].values)
                h = Fnv1a::fold (h, Fnv1a::bitsOf (v));
        }
        return h;
    }
};

} // namespace shaper::algo
