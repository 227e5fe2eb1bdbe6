#pragma once

#include "eqkit/EngineConfig.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace eqkit
{

enum class ParamKind : std::int32_t
{
    boolean = 0,
    floating = 1,
    choice = 2
};

// One parameter that a host-facing equaliser built on the engine would expose. A plain value.
struct ParamDesc
{
    std::string id;
    std::int32_t kind = (std::int32_t) ParamKind::floating;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    float skew = 1.0f; // exponent of a skewed normalised range, 1 linear
    std::int32_t choiceCount = 0;
    std::vector<std::string> choices;
    std::uint8_t flagA = 0;
    std::uint8_t flagB = 1;
    std::uint8_t flagC = 0;
    std::int32_t versionHint = 1;
};

// The ordered parameter descriptors of an equaliser and the 64-bit FNV-1a hash of their
// fingerprint text, so that two layouts compare by one number. Built on the message thread.
struct ParamLayout
{
    std::vector<ParamDesc> params;
    std::uint64_t hash = 0;
    std::int32_t version = 1;
    std::int32_t bandCount = 0;
};

struct LayoutOptions
{
    std::int32_t maxBands = 24;
    float gainRangeDb = 30.0f;
    std::int32_t version = 1; // 1 is the only version; any other value builds version 1
};

/** The 35 parameters of each of config.bandCount bands (at most 99 and at most options.maxBands)
    followed by 16 globals, with the layout's hash. [any thread; allocates] */
ParamLayout buildParamLayout (const EngineConfig& config, const LayoutOptions& options);

/** The byte string the hash is taken over. [any thread; allocates] */
std::string layoutFingerprint (const ParamLayout& layout);

/** The 64 choice names of a parameter of the standard 24-band layout; any id whose choices are not
    64 names gives the nine basic type names followed by "-". [any thread; allocates] */
juce::StringArray layoutChoiceNames (const juce::String& parameterId);

/** Building blocks of the layout. */
void addBandParams (ParamLayout& layout, std::int32_t band, float gainRangeDb);
void addGlobalParams (ParamLayout& layout);
ParamDesc makeBoolParam (const std::string& id, bool defaultValue, std::uint8_t flagC);
ParamDesc makeFloatParam (const std::string& id, float min, float max, float defaultValue, float skew,
                          std::uint8_t flagC, std::uint8_t flagA);
/** Entry i of the choice list is names[i] when i < tableSize, else "-". */
ParamDesc makeChoiceParam (const std::string& id, std::int32_t choiceCount, const char* const* names,
                           std::int32_t tableSize, std::int32_t defaultIndex, std::uint8_t flagC);

/** A decimal number: a leading "-" when negative, no leading zeros. */
void appendDecimal (std::string& text, std::int64_t value);
/** Exactly eight lowercase hexadecimal digits, most significant first. */
void appendHex8 (std::string& text, std::uint32_t value);

} // namespace eqkit
