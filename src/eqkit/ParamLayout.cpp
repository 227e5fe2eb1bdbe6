/*
 * Builds the ordered parameter list of an equaliser and a hash that identifies it.
 * buildParamLayout limits the band count and gain range, appends a block per band and then the
 * globals through the make functions, and last folds the text from layoutFingerprint into the
 * hash. That text spells out each descriptor in order, so a changed range, default, flag, name or
 * position changes the text that is hashed. layoutChoiceNames builds a standard layout afresh and
 * reads the names back from it. No state is kept between calls.
 */
#include "eqkit/ParamLayout.h"

#include "chain/Fnv1a.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace eqkit
{

namespace
{
    // Band ids have two digits, so 99 bands, numbered 00 to 98, still get distinct ids.
    constexpr std::int32_t largestBandCount = 99;
    // Serves both as the fallback and as the upper limit of the gain range.
    constexpr float defaultGainRangeDb = 30.0f;
    constexpr std::uint64_t fnvOffsetBasis = 0xcbf29ce484222325ull;

    // Neither character occurs in the ids and names built here, so neighbouring fields cannot run
    // together. Without them, version 1 with 24 bands and version 12 with 4 bands would both read
    // "124".
    constexpr char unitSeparator = '\x1f';
    constexpr char recordSeparator = '\x1e';

    // These counts are larger than the name tables, and the spare entries read "-". Naming a spare
    // entry keeps the count, the maximum and the existing indices, but it does change the hash,
    // because names are part of the fingerprint.
    constexpr std::int32_t typeChoices = 64;
    constexpr std::int32_t smallChoices = 8;
    constexpr std::int32_t syncChoices = 32;
    constexpr std::int32_t slotChoices = 16;

    // The position is the parameter's value, so reordering would change what a stored index
    // selects. The dashes keep "Diode" at index 12.
    constexpr std::array<const char*, 16> typeNames{ "Bell",      "LowShelf",  "HighShelf",  "LowPass",
                                                     "HighPass",  "Notch",     "BandPass",   "Allpass",
                                                     "TiltShelf", "-",         "-",          "-",
                                                     "Diode",     "SallenKey", "Transistor", "VowelBell" };
    // The fallback list of layoutChoiceNames stops here, so its entry 12 is "-" and not "Diode".
    constexpr std::int32_t basicTypeNames = 9;

    constexpr std::array<const char*, 13> syncNames{ "Off",  "1/1", "1/2",  "1/2T", "1/2D", "1/4",  "1/4T",
                                                     "1/4D", "1/8", "1/8T", "1/8D", "1/16", "1/16T" };
    constexpr std::array<const char*, 1> phaseNames{ "ZeroLatency" };
    constexpr std::array<const char*, 3> detectorNames{ "Peak", "RMS", "PerPolePeak" };
    constexpr std::array<const char*, 3> sourceNames{ "BandTap", "WideBand", "ExternalKey" };
    constexpr std::array<const char*, 8> slotNames{ "Slot1", "Slot2", "Slot3", "Slot4",
                                                    "Slot5", "Slot6", "Slot7", "Slot8" };
    constexpr std::array<const char*, 3> structureNames{ "Svf", "Tdf2", "OnePole" };
    constexpr std::array<const char*, 4> resolutionNames{ "Low", "Medium", "High", "Ultra" };
    constexpr std::array<const char*, 2> lookaheadNames{ "Off", "Shared" };

    // The parameters of the standard layout that the EQ node fields read their type names from.
    constexpr std::int32_t standardBands = 24;
    constexpr std::int32_t standardChannels = 2;

    // Takes the table size from the array's type, so it cannot disagree with the table when names
    // are added.
    template <std::size_t n>
    ParamDesc choiceFrom (const std::string& id, std::int32_t count, const std::array<const char*, n>& names,
                          std::int32_t defaultIndex, std::uint8_t flagC)
    {
        return makeChoiceParam (id, count, names.data(), (std::int32_t) n, defaultIndex, flagC);
    }

    // Copies the bits instead of formatting the number, so the fingerprint depends on no rounding
    // or locale. It also tells 0.0 from -0.0.
    std::uint32_t bitsOf (float value)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    void appendField (std::string& text, const std::string& value)
    {
        // The separator comes before the value, so an empty value still leaves a visible field.
        text += unitSeparator;
        text += value;
    }

    void appendDecimalField (std::string& text, std::int64_t value)
    {
        text += unitSeparator;
        appendDecimal (text, value);
    }

    void appendHexField (std::string& text, float value)
    {
        text += unitSeparator;
        appendHex8 (text, bitsOf (value));
    }
} // namespace

ParamDesc makeBoolParam (const std::string& id, bool defaultValue, std::uint8_t flagC)
{
    ParamDesc desc;
    desc.id = id;
    desc.kind = (std::int32_t) ParamKind::boolean;
    desc.min = 0.0f;
    desc.max = 1.0f;
    desc.defaultValue = defaultValue ? 1.0f : 0.0f;
    desc.flagC = flagC;
    return desc;
}

// flagC comes before flagA here, and both have the same type, so swapped arguments compile without
// a complaint. flagB keeps its default of 1.
ParamDesc makeFloatParam (const std::string& id, float min, float max, float defaultValue, float skew,
                          std::uint8_t flagC, std::uint8_t flagA)
{
    ParamDesc desc;
    desc.id = id;
    desc.kind = (std::int32_t) ParamKind::floating;
    desc.min = min;
    desc.max = max;
    desc.defaultValue = defaultValue;
    desc.skew = skew;
    desc.flagA = flagA;
    desc.flagC = flagC;
    return desc;
}

ParamDesc makeChoiceParam (const std::string& id, std::int32_t choiceCount, const char* const* names,
                           std::int32_t tableSize, std::int32_t defaultIndex, std::uint8_t flagC)
{
    ParamDesc desc;
    desc.id = id;
    desc.kind = (std::int32_t) ParamKind::choice;
    desc.min = 0.0f;
    // Values are indices from 0, so 8 choices give a maximum of 7.
    desc.max = (float) (choiceCount - 1);
    desc.defaultValue = (float) defaultIndex;
    desc.choiceCount = choiceCount;
    desc.flagC = flagC;
    // A negative count would turn into a huge size in the cast; it reserves nothing instead, and
    // the loop below adds nothing.
    desc.choices.reserve ((std::size_t) std::max (choiceCount, 0));
    for (std::int32_t i = 0; i < choiceCount; ++i)
        desc.choices.emplace_back (i < tableSize ? names[i] : "-");
    return desc;
}

// Appends 35 descriptors in a fixed order. In a layout that starts empty, entry i of a band sits
// at 35 * band + i: "freq" is entry 2, so for band 3 it is at 107. Inserting a line shifts the
// entries behind it and changes the hash.
void addBandParams (ParamLayout& layout, std::int32_t band, float gainRangeDb)
{
    std::string prefix = "b";
    // Just the last two digits are used: band 7 gives "b07_", and band 107 would give the same,
    // which is why the caller limits the count.
    prefix += (char) ('0' + (band / 10) % 10);
    prefix += (char) ('0' + band % 10);
    prefix += '_';
    auto& p = layout.params;
    const auto id = [&prefix] (const char* suffix) { return prefix + suffix; };
    // Both are 1 but go to different flags: hostFacing is passed as flagA, the last argument of
    // makeFloatParam, and reserved as flagC.
    constexpr std::uint8_t hostFacing = 1, reserved = 1;

    p.push_back (makeBoolParam (id ("on"), true, 0));
    p.push_back (choiceFrom (id ("type"), typeChoices, typeNames, 0, 0));
    p.push_back (makeFloatParam (id ("freq"), 10.0f, 20000.0f, 1000.0f, 0.2f, 0, hostFacing));
    // The one range in the band block that depends on the layout options, so layouts with
    // different gain ranges differ here.
    p.push_back (makeFloatParam (id ("gain"), -gainRangeDb, gainRangeDb, 0.0f, 1.0f, 0, hostFacing));
    p.push_back (makeFloatParam (id ("q"), 0.025f, 40.0f, 0.707f, 0.17f, 0, hostFacing));
    p.push_back (makeFloatParam (id ("slope"), 0.0f, 96.0f, 12.0f, 1.0f, 0, 0));
    p.push_back (makeFloatParam (id ("ringphi"), 0.0f, 360.0f, 0.0f, 1.0f, 0, 0));
    p.push_back (makeFloatParam (id ("linka"), 0.0f, 1.0f, 1.0f, 1.0f, 0, 0));
    p.push_back (makeFloatParam (id ("linkb"), 0.0f, 1.0f, 1.0f, 1.0f, 0, 0));
    p.push_back (choiceFrom (id ("phase"), smallChoices, phaseNames, 0, reserved));
    p.push_back (makeBoolParam (id ("dyn"), false, reserved));
    p.push_back (choiceFrom (id ("det"), smallChoices, detectorNames, 0, reserved));
    p.push_back (choiceFrom (id ("src"), smallChoices, sourceNames, 0, reserved));
    p.push_back (makeFloatParam (id ("atk"), 0.05f, 250.0f, 10.0f, 0.2f, reserved, 0));
    p.push_back (choiceFrom (id ("atksync"), syncChoices, syncNames, 0, reserved));
    p.push_back (makeFloatParam (id ("rel"), 1.0f, 5000.0f, 100.0f, 0.2f, reserved, 0));
    p.push_back (choiceFrom (id ("relsync"), syncChoices, syncNames, 0, reserved));
    p.push_back (makeBoolParam (id ("auto"), false, reserved));
    p.push_back (makeFloatParam (id ("range"), 0.0f, 24.0f, 0.0f, 1.0f, reserved, 0));
    p.push_back (makeFloatParam (id ("depth"), 0.0f, 1.0f, 1.0f, 1.0f, reserved, 0));
    p.push_back (choiceFrom (id ("dynslot"), slotChoices, slotNames, 0, reserved));
    p.push_back (makeFloatParam (id ("thr"), -60.0f, 0.0f, -20.0f, 1.0f, reserved, 0));
    p.push_back (makeFloatParam (id ("ratio"), 0.05f, 20.0f, 2.0f, 0.23f, reserved, 0));
    p.push_back (makeFloatParam (id ("knee"), 0.0f, 24.0f, 6.0f, 1.0f, reserved, 0));
    p.push_back (makeFloatParam (id ("la"), 0.0f, 10.0f, 0.0f, 1.0f, reserved, 0));
    p.push_back (makeFloatParam (id ("drive"), 0.0f, 24.0f, 0.0f, 1.0f, 0, 0));
    p.push_back (makeFloatParam (id ("aux1"), 0.0f, 1.0f, 0.0f, 1.0f, 0, 0));
    p.push_back (makeFloatParam (id ("aux2"), 0.0f, 1.0f, 0.0f, 1.0f, 0, 0));
    p.push_back (makeFloatParam (id ("aux3"), 0.0f, 1.0f, 0.0f, 1.0f, 0, 0));
    p.push_back (choiceFrom (id ("structure"), smallChoices, structureNames, 0, 0));
    p.push_back (choiceFrom (id ("blendtype"), typeChoices, typeNames, 0, 0));
    p.push_back (makeFloatParam (id ("blend"), 0.0f, 1.0f, 0.0f, 1.0f, 0, 0));
    p.push_back (makeFloatParam (id ("aux4"), 0.0f, 1.0f, 0.0f, 1.0f, 0, 0));
    p.push_back (makeFloatParam (id ("aux5"), 0.0f, 1.0f, 0.5f, 1.0f, 0, 0));
    p.push_back (makeFloatParam (id ("weight"), 0.0f, 1.0f, 1.0f, 1.0f, 0, 0));
}

// Appends 16 descriptors, eight single ones and eight macros. They follow the bands, so their
// positions move with the band count: with 24 bands the first is at 24 * 35 = 840 and the total is
// 856.
void addGlobalParams (ParamLayout& layout)
{
    auto& p = layout.params;
    constexpr std::uint8_t global = 1, macro = 1;

    p.push_back (makeFloatParam ("intrim", -24.0f, 24.0f, 0.0f, 1.0f, global, 0));
    p.push_back (makeFloatParam ("outtrim", -24.0f, 24.0f, 0.0f, 1.0f, global, 0));
    p.push_back (makeBoolParam ("bypass", false, global));
    p.push_back (makeBoolParam ("dyndefeat", false, global));
    p.push_back (makeBoolParam ("autogain", false, global));
    p.push_back (makeFloatParam ("gainscale", 0.0f, 2.0f, 1.0f, 1.0f, global, 0));
    auto resolution = choiceFrom ("lpres", smallChoices, resolutionNames, 1, global);
    // The only descriptor built here with flagB cleared. It must happen before push_back, which
    // stores a copy.
    resolution.flagB = 0;
    p.push_back (resolution);
    p.push_back (choiceFrom ("lamode", smallChoices, lookaheadNames, 0, global));
    constexpr int macroCount = 8;
    for (int i = 1; i <= macroCount; ++i)
        p.push_back (makeFloatParam ("macro" + std::to_string (i), 0.0f, 1.0f, 0.0f, 1.0f, global, macro));
}

ParamLayout buildParamLayout (const EngineConfig& config, const LayoutOptions& options)
{
    ParamLayout layout;
    const std::int32_t maxBands = std::max (options.maxBands, 1);
    // The smallest limit wins: 120 configured bands with maxBands 200 give 99. A maxBands of 0 was
    // raised to 1 above, while a bandCount of 0 leaves just the globals.
    const std::int32_t bands = std::min ({ config.bandCount, largestBandCount, maxBands });
    // The comparison is false for NaN as well, so zero, negative and NaN all take the default. The
    // next line then limits the rest: 12 stays 12, 48 becomes 30.
    const float requestedRange = options.gainRangeDb > 0.0f ? options.gainRangeDb : defaultGainRangeDb;
    const float gainRangeDb = std::min (requestedRange, defaultGainRangeDb);

    layout.version = 1;
    layout.bandCount = bands;
    for (std::int32_t band = 0; band < bands; ++band)
        addBandParams (layout, band, gainRangeDb);
    addGlobalParams (layout);

    // Comes after the last parameter is added, since later changes would not be covered. The
    // fingerprint leaves out the hash field, so it can be recomputed from a finished layout.
    std::uint64_t hash = fnvOffsetBasis;
    // The cast gives byte values 0 to 255 whether or not char is signed on the platform.
    for (const char byte : layoutFingerprint (layout))
        hash = shaper::Fnv1a::fold (hash, (std::uint8_t) byte);
    layout.hash = hash;
    return layout;
}

// One header record with version, band count and parameter count, then one record per parameter.
// Changing the field order or format changes the hash of every layout, even if its parameters stay
// the same.
std::string layoutFingerprint (const ParamLayout& layout)
{
    std::string text = "eqkit-layout";
    appendDecimalField (text, layout.version);
    appendDecimalField (text, layout.bandCount);
    appendDecimalField (text, (std::int64_t) layout.params.size());
    text += recordSeparator;

    for (const auto& desc : layout.params)
    {
        text += desc.id;
        appendDecimalField (text, desc.kind);
        // Floats are written as their bits: 1.0 becomes 3f800000.
        appendHexField (text, desc.min);
        appendHexField (text, desc.max);
        appendHexField (text, desc.defaultValue);
        appendHexField (text, desc.skew);
        appendDecimalField (text, desc.choiceCount);
        // Flags are reduced to 0 or 1, so a flag of 2 hashes like a flag of 1.
        appendDecimalField (text, desc.flagA != 0 ? 1 : 0);
        appendDecimalField (text, desc.flagB != 0 ? 1 : 0);
        appendDecimalField (text, desc.flagC != 0 ? 1 : 0);
        // Goes through the unsigned type, so a hint of -1 prints as 4294967295 and not "-1".
        appendDecimalField (text, (std::int64_t) (std::uint32_t) desc.versionHint);
        for (const auto& name : desc.choices)
            appendField (text, name);
        text += recordSeparator;
    }
    return text;
}

// Builds all 856 descriptors on each call, so keep the result rather than asking repeatedly.
juce::StringArray layoutChoiceNames (const juce::String& parameterId)
{
    EngineConfig config;
    config.bandCount = standardBands;
    config.channelCount = standardChannels;
    config.cutFade = 0;
    LayoutOptions options;
    options.maxBands = standardBands;
    options.gainRangeDb = defaultGainRangeDb;
    options.version = 1;

    const auto layout = buildParamLayout (config, options);
    const auto id = parameterId.toStdString();
    juce::StringArray names;
    for (const auto& desc : layout.params)
        if (desc.id == id)
            for (const auto& name : desc.choices)
                names.add (juce::String (name));

    // In this layout only the "type" and "blendtype" ids have 64 choices. "b00_phase" finds 8
    // names and an unknown id none; both go on to the fallback, which discards what was collected.
    if (names.size() == typeChoices)
        return names;

    names.clear();
    for (std::int32_t i = 0; i < typeChoices; ++i)
        names.add (i < basicTypeNames ? typeNames[(std::size_t) i] : "-");
    return names;
}

void appendDecimal (std::string& text, std::int64_t value)
{
    // Digits of the magnitude as an unsigned value, so that the most negative value prints too.
    std::uint64_t magnitude = value < 0 ? 0u - (std::uint64_t) value : (std::uint64_t) value;
    if (value < 0)
        text += '-';
    // The largest magnitude, 2 to the power 63, has 19 digits, so 20 places are enough.
    char digits[20];
    int count = 0;
    // Runs at least once, so that zero prints as "0".
    do
    {
        digits[count++] = (char) ('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0u);
    // The digits were stored from the lowest up: 305 is held as 5, 0, 3 and written backwards.
    while (count > 0)
        text += digits[--count];
}

void appendHex8 (std::string& text, std::uint32_t value)
{
    constexpr const char* hexDigits = "0123456789abcdef";
    constexpr int nibbles = 8;
    // Shifts run from 28 down to 0, leading zeros included: 42 gives "0000002a".
    for (int shift = 4 * (nibbles - 1); shift >= 0; shift -= 4)
        text += hexDigits[(value >> shift) & 0xfu];
}

} // namespace eqkit
