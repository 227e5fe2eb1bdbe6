#pragma once

#include "params/ParameterDefaults.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <vector>

namespace shaper
{

using ParameterRegistry = std::vector<ParameterDefaults::Record>;

/** Result codes of decodePackedParameters. */
enum PackedBlockCode
{
    packedBlockOk = 0,
    packedBlockNotABlock = 1,
    packedBlockWrongVersion = 2,
    packedBlockFingerprintMismatch = 3,
    packedBlockTooManyParameters = 4,
    packedBlockTruncated = 5
};

/** Fingerprint of the first min(count, registry size) entries: identifier, default text and the
    two range ends of each, folded by 64-bit FNV-1a. A count of all ones means all. */
std::uint64_t parameterLayoutHash (const ParameterRegistry& registry, std::uint64_t count);

/** The default as the fingerprint spells it: "%.*g" with five digits, anything but a digit, sign
    or the letters of "inf", "nan" and an exponent turned into ".", whatever the locale. */
juce::String fingerprintDefaultText (float defaultValue);

/** One bit per entry for a value whose bit pattern differs from its default, then those values. */
juce::MemoryBlock encodePackedParameters (const ParameterRegistry& registry, const std::vector<float>& values);

/** The parameter tree a block stands for, every entry of this build's registry in order (the
    default where the block holds no value); an invalid tree unless code is packedBlockOk. Reads
    only inside the block, whatever it declares. */
juce::ValueTree decodePackedParameters (const ParameterRegistry& registry, const juce::MemoryBlock& block,
                                        const juce::Identifier& treeType, const juce::Identifier& childType, int& code);

/** The text a refusal is logged with. */
juce::String packedBlockCodeText (int code);

} // namespace shaper
