/*
 * Classifies identifiers through one ordered table whose first matching row supplies the class and
 * the scope. A lookup reads the stage from the identifier's prefix once, asks a bit-mask filter
 * which rows could match, and runs the full row test on those in ascending table order. The class,
 * scope and morph queries all go through that lookup and differ only in what they read from the
 * row. The filter is derived from the table on first use and is the only data built at run time.
 * The row test and the filter each switch on the match kind, so a change to one kind must be made
 * in both.
 */
#include "params/ParamRule.h"

#include "engine/StageId.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace shaper
{

namespace
{
    using Kind = ParamRule::MatchKind;

    // Short names for the third and fourth table columns, typed like the fields they fill. Both
    // columns are plain std::uint32_t, so swapping them still compiles and changes the meaning:
    // stage has the value 1 like curveBound, and global has the value 2 like continuous.
    constexpr std::uint32_t curveBound = ParamRule::curveBound;
    constexpr std::uint32_t continuous = ParamRule::continuousStage;
    constexpr std::uint32_t discrete = ParamRule::discreteStage;
    constexpr std::uint32_t excluded = ParamRule::excluded;
    constexpr std::uint32_t none = ParamRule::unclassified;
    constexpr std::uint32_t stage = ParamRule::stageBound;
    constexpr std::uint32_t global = ParamRule::global;

    // Order matters: the first matching row decides. Rows 106-125 name properties of the state
    // tree's root rather than parameters.
    constexpr std::array<ParamRule, ParamRule::numRules> rules{ {
        { "c2r1_node", Kind::startsWith, curveBound, stage }, // 0
        { "c4r1_node", Kind::startsWith, curveBound, stage },
        { "c2r1_seg", Kind::startsWith, curveBound, stage },
        { "c4r1_seg", Kind::startsWith, curveBound, stage },
        { "c2r1_framePos", Kind::exact, continuous, stage }, // 4
        { "c2r1_framePosY", Kind::exact, continuous, stage },
        { "c2r1_drive", Kind::exact, continuous, stage },
        { "c2r1_mix", Kind::exact, continuous, stage },
        { "c2r1_slew", Kind::exact, excluded, stage },    // 8
        { "slew", Kind::column3Name, excluded, stage },   // 9
        { "inClip", Kind::startsWith, excluded, global }, // 10
        { "inDp", Kind::startsWith, excluded, global },
        { "outClip", Kind::startsWith, excluded, global },
        { "outDp", Kind::startsWith, excluded, global },
        { "autoGain", Kind::exact, excluded, global },     // 14
        { "drive", Kind::column3Name, continuous, stage }, // 15
        { "outGain", Kind::column3Name, continuous, stage },
        { "eqSlot", Kind::startsWith, excluded, global }, // 17
        { "nodeSlot", Kind::startsWith, excluded, global },
        { "segSlot", Kind::startsWith, excluded, global },
        { "padLane", Kind::startsWith, excluded, global },
        { "bandSolo", Kind::startsWith, excluded, global },
        { "bandMute", Kind::startsWith, excluded, global },
        { "mix", Kind::column3Name, continuous, stage }, // 23
        { "framePos", Kind::column3Name, continuous, stage },
        { "framePosY", Kind::column3Name, continuous, stage },
        { "c4r1_framePos", Kind::exact, continuous, stage }, // 26
        { "c4r1_framePosY", Kind::exact, continuous, stage },
        { "c4r1_mix", Kind::exact, continuous, stage },
        { "node", Kind::column3NameStart, curveBound, stage }, // 29
        { "seg", Kind::column3NameStart, curveBound, stage },
        { "c4r1_drive", Kind::exact, continuous, stage },   // 31
        { "c4r1_slew", Kind::exact, excluded, stage },      // 32
        { "c2r1_outGain", Kind::exact, continuous, stage }, // 33
        { "c4r1_outGain", Kind::exact, continuous, stage },
        { "invLink", Kind::column3Name, discrete, stage }, // 35
        { "c2r1_invLink", Kind::exact, discrete, stage },  // 36
        { "c4r1_invLink", Kind::exact, discrete, stage },
        { "overSlope", Kind::column3Name, continuous, stage }, // 38
        { "c2r1_overSlope", Kind::exact, continuous, stage },  // 39
        { "c4r1_overSlope", Kind::exact, continuous, stage },
        { nullptr, Kind::warpName, curveBound, stage }, // 41
        { "bands", Kind::exact, discrete, stage },      // 42
        { "xover1", Kind::exact, continuous, stage },   // 43
        { "xover2", Kind::exact, continuous, stage },
        { "inGain", Kind::exact, excluded, global }, // 45
        { "outGain", Kind::exact, excluded, global },
        { "deltaOn", Kind::exact, excluded, global },
        { "osFactor", Kind::exact, excluded, global },
        { "clipAdaa", Kind::exact, excluded, global },
        { "osHQ", Kind::exact, excluded, global },
        { "hqFilter", Kind::exact, excluded, global },
        { "clampMode", Kind::exact, excluded, global },
        { "clampLim", Kind::exact, excluded, global },
        { "lutInterp", Kind::exact, excluded, global },
        { "idleSuspend", Kind::exact, excluded, global },
        { "quality", Kind::exact, excluded, global },
        { "ceilLevel", Kind::exact, excluded, global },  // 57
        { "c3r1_time", Kind::exact, continuous, stage }, // 58
        { "c2r1_time", Kind::exact, continuous, stage },
        { "c2r1_asym", Kind::exact, continuous, stage },
        { "c2r1_look", Kind::exact, excluded, stage },   // 61
        { "c3r1_asym", Kind::exact, continuous, stage }, // 62
        { "c3r1_look", Kind::exact, excluded, stage },   // 63
        { "c4r1_time", Kind::exact, continuous, stage }, // 64
        { "c3r2_time", Kind::exact, continuous, stage },
        { "c3r3_time", Kind::exact, continuous, stage },
        { "c3r2_asym", Kind::exact, continuous, stage },
        { "c3r3_asym", Kind::exact, continuous, stage },
        { "c3r2_look", Kind::exact, excluded, stage }, // 69
        { "c3r3_look", Kind::exact, excluded, stage },
        { "c2r1_atk", Kind::exact, continuous, stage }, // 71
        { "c3r1_atk", Kind::exact, continuous, stage },
        { "c3r2_atk", Kind::exact, continuous, stage },
        { "c3r3_atk", Kind::exact, continuous, stage },
        { "c4r1_atk", Kind::exact, continuous, stage },
        { "c2r1_scSrc", Kind::exact, discrete, stage }, // 76
        { "c3r1_scSrc", Kind::exact, discrete, stage },
        { "c3r2_scSrc", Kind::exact, discrete, stage },
        { "c3r3_scSrc", Kind::exact, discrete, stage },
        { "c4r1_scSrc", Kind::exact, discrete, stage },
        { "chanAng", Kind::column3Name, continuous, stage }, // 81
        { "chanInd", Kind::column3Name, continuous, stage },
        { "c2r1_chanAng", Kind::exact, continuous, stage }, // 83
        { "c2r1_chanInd", Kind::exact, continuous, stage },
        { "c4r1_chanAng", Kind::exact, continuous, stage },
        { "c4r1_chanInd", Kind::exact, continuous, stage },
        { "chanSep", Kind::column3Name, continuous, stage }, // 87
        { "c2r1_chanSep", Kind::exact, continuous, stage },  // 88
        { "c4r1_chanSep", Kind::exact, continuous, stage },
        { "symWarp", Kind::column3Name, continuous, stage }, // 90
        { "qcCollapse", Kind::column3Name, continuous, stage },
        { "c2r1_symWarp", Kind::exact, continuous, stage }, // 92
        { "c2r1_qcCollapse", Kind::exact, continuous, stage },
        { "c4r1_symWarp", Kind::exact, continuous, stage },
        { "c4r1_qcCollapse", Kind::exact, continuous, stage },
        { "c4r1_asym", Kind::exact, continuous, stage },
        { "c4r1_look", Kind::exact, excluded, stage }, // 97
        { "mix", Kind::exact, excluded, global },      // 98
        { "smoothMs", Kind::exact, excluded, global },
        { "dcBlockOn", Kind::exact, excluded, global },
        { "fadeMs", Kind::exact, excluded, global },
        { "fadeSync", Kind::exact, excluded, global },
        { "smoothSync", Kind::exact, excluded, global },
        { "morphPos", Kind::exact, excluded, global },
        { "morphY", Kind::exact, excluded, global }, // 105
        { "editorW", Kind::exact, none, global },    // 106
        { "editorH", Kind::exact, none, global },
        { "editorUserSet", Kind::exact, none, global },
        { "scopeMode", Kind::exact, none, global },
        { "scopeOpacity", Kind::exact, none, global },
        { "scopeCrossfade", Kind::exact, none, global },
        { "stageColours", Kind::exact, none, global }, // 112
        { "cellExists", Kind::exact, none, stage },    // 113
        { "splitOrigins", Kind::exact, none, stage },
        { "vecDecay", Kind::exact, none, global }, // 115
        { "vecBright", Kind::exact, none, global },
        { "vecContrast", Kind::exact, none, global },
        { "vecBeamW", Kind::exact, none, global },
        { "vecHuePre", Kind::exact, none, global },
        { "vecHuePost", Kind::exact, none, global },
        { "vecBrush", Kind::exact, none, global },
        { "oscTraceW", Kind::exact, none, global },
        { "scopeCol1", Kind::exact, none, global },
        { "scopeCol2", Kind::exact, none, global },         // 124
        { "slideRead", Kind::exact, none, stage },          // 125
        { "node", Kind::gridNameStart, curveBound, stage }, // 126
        { "seg", Kind::gridNameStart, curveBound, stage },
        { "framePos", Kind::gridName, continuous, stage }, // 128
        { "framePosY", Kind::gridName, continuous, stage },
        { "drive", Kind::gridName, continuous, stage },
        { "mix", Kind::gridName, continuous, stage },
        { "outGain", Kind::gridName, continuous, stage },
        { "slew", Kind::gridName, excluded, stage },    // 133
        { "invLink", Kind::gridName, discrete, stage }, // 134
        { "time", Kind::gridName, continuous, stage },  // 135
        { "asym", Kind::gridName, continuous, stage },
        { "look", Kind::gridName, excluded, stage },      // 137
        { "atk", Kind::gridName, continuous, stage },     // 138
        { "scSrc", Kind::gridName, discrete, stage },     // 139
        { "chanAng", Kind::gridName, continuous, stage }, // 140
        { "chanInd", Kind::gridName, continuous, stage },
        { "chanSep", Kind::gridName, continuous, stage },
        { "symWarp", Kind::gridName, continuous, stage },
        { "qcCollapse", Kind::gridName, continuous, stage },
        { "overSlope", Kind::gridName, continuous, stage }, // 145
        { "(send)", Kind::send, continuous, stage },        // 146
        { "bands", Kind::bandSplit, discrete, stage },      // 147
        { "xover", Kind::bandSplit, continuous, stage },    // 148
        { "(listen)", Kind::bandListen, excluded, global }, // 149
        { nullptr, Kind::any, none, ParamRule::noScope },   // 150
    } };

    // Warp controls that older states stored as per-stage parameters.
    constexpr std::array<const char*, 28> warpNames{ "wSync",    "wSyncFold", "wWigRate", "wWigAmt",   "wQuant",
                                                     "wSlew",    "wXfX",      "wXfY",     "wXfR",      "wXfSkX",
                                                     "wXfSkY",   "wGamma",    "wRipRate", "wRipAmt",   "wCombRate",
                                                     "wCombAmt", "wHarm3",    "wHarm5",   "wXCrush",   "wBounce",
                                                     "wLp",      "wSyncAnc",  "wSyncSkw", "wGammaAnc", "wXfAnc",
                                                     "wXfSkAnc", "wXfRAnc",   "wTSlew" };

    // Relies on the three column 3 stages having consecutive numbers. The -1 of an identifier
    // without a stage falls outside the range.
    bool isColumn3Stage (int s) noexcept
    {
        return s >= c3r1 && s <= c3r3;
    }
    // Covers c1r1 up to the last stage. The stages c2r1 and c4r1 belong neither here nor to column
    // 3, which is why the table spells out their identifiers in full.
    bool isGridStage (int s) noexcept
    {
        return s >= c1r1 && s < numStages;
    }
} // namespace

namespace
{
    // Compares only as many bytes as the prefix has. A text shorter than the prefix fails at its
    // terminating NUL: "no" against "node" differs at the third byte, so nothing is read past the
    // end.
    bool startsWith (const char* text, const char* prefix) noexcept
    {
        return std::strncmp (text, prefix, std::strlen (prefix)) == 0;
    }

    // The row test on the identifier's UTF-8 bytes and its stage (-1 for none), found once per
    // identifier: every pattern is ASCII, so byte comparisons give the string comparisons' answers
    // without making a substring for each row.
    bool rowMatches (const ParamRule& rule, const char* id, int stageOfId)
    {
        // Null when the identifier has no stage. The cases below must therefore test the stage, or
        // the pointer itself, before they compare the name; the short-circuit of && keeps strcmp
        // and strncmp away from the null pointer.
        const char* name = stageOfId >= 0 ? id + stagePrefixLength : nullptr;
        switch (rule.kind)
        {
        // Compares the whole identifier, prefix included. Bare "mix" is thus accepted by the
        // global row 98, while "c3r1_mix" is left to the column 3 row 23.
        case Kind::exact:
            return std::strcmp (id, rule.pattern) == 0;

        case Kind::startsWith:
            return startsWith (id, rule.pattern);

        // Accepts the listed names behind any stage prefix, so "c2r1_wSync" and "c1r1_wSync" both
        // land on row 41, while a bare "wSync" ends at the catch-all row. The pattern is null in
        // this row and must not be read here.
        case Kind::warpName:
            return name != nullptr && std::any_of (warpNames.begin(), warpNames.end(),
                                                   [name] (const char* warp) { return std::strcmp (name, warp) == 0; });

        case Kind::column3Name:
            return isColumn3Stage (stageOfId) && std::strcmp (name, rule.pattern) == 0;

        case Kind::column3NameStart:
            return isColumn3Stage (stageOfId) && startsWith (name, rule.pattern);

        // The name must be equal to the pattern, not just begin with it, so "framePos" does not
        // take "framePosY". The NameStart kinds are the ones that accept a longer name, such as a
        // node name with more characters after "node".
        case Kind::gridName:
            return isGridStage (stageOfId) && std::strcmp (name, rule.pattern) == 0;

        case Kind::gridNameStart:
            return isGridStage (stageOfId) && startsWith (name, rule.pattern);

        // The parser alone decides; the address it fills is discarded. The pattern "(send)" is
        // only a label and is never compared with the identifier.
        case Kind::send:
        {
            SendAddress address;
            return parseRoutingParamId (id, address);
        }

        case Kind::bandSplit:
        {
            int column = 0, which = 0;
            // Column 3 writes its band-split identifiers bare, and the exact rows 42-44 already
            // classify those, so this kind is limited to the other columns.
            if (!parseCrossoverParamId (id, column, which) || column == 3)
                return false;
            // Two rows share this kind, and the pattern tells which half a row takes: "bands"
            // accepts which 0, any other pattern accepts 1 and 2. For example, "col2_bands" goes
            // to row 147 and "col4_xover2" to row 148.
            const bool wantsBands = std::strcmp (rule.pattern, "bands") == 0;
            return wantsBands ? which == 0 : which != 0;
        }

        // Accepts solo and mute alike and ignores which band it is. As with sends, the pattern is
        // only a label.
        case Kind::bandListen:
        {
            int column = 0, band = 0;
            bool isMute = false;
            return parseBandMuteSoloParamId (id, column, isMute, band) && column != 3;
        }

        case Kind::any:
            return true;
        }

        // Reached only when kind holds a value outside its enumerators; such a row matches
        // nothing.
        return false;
    }
} // namespace

// Tests this one row and ignores the table order. The catch-all row answers true for every
// identifier, so true here does not mean that find would return this row.
bool ParamRule::matches (const juce::String& id) const
{
    const char* raw = id.toRawUTF8();
    return rowMatches (*this, raw, stageFromParamId (raw));
}

namespace
{
    // Which rows can match an identifier: a row whose pattern starts with other bytes than the
    // identifier cannot, so a search tests only the rows left. The plain rows are sorted by their
    // pattern's first byte, or, when the pattern begins with a stage prefix, by that stage and the
    // byte after the prefix (an identifier can only begin with that prefix when it has the same
    // stage); the name rows by their name's first byte; the rows that parse or match anything stay
    // candidates always. Built once per process, before the first search returns; constant after.
    struct RowFilter
    {
        // One bit per row, rounded up to whole 64-bit words: (151 + 63) / 64 gives 3 words, or 192
        // bits.
        static constexpr int words = (ParamRule::numRules + 63) / 64;
        using Rows = std::array<std::uint64_t, words>;

        std::array<Rows, 256> plainByFirstByte{};
        std::array<std::array<Rows, 256>, numStages> plainByStageAndNameByte{};
        std::array<Rows, 256> nameByFirstByte{};
        Rows stagedAlways{};
        Rows always{};

        // Sorts each row into the one set that its kind calls for. The filter may offer rows that
        // the full test then rejects, but it must never leave out a row that could match, or find
        // would silently return a later one.
        RowFilter() noexcept
        {
            for (int row = 0; row < ParamRule::numRules; ++row)
            {
                const auto& rule = rules[(size_t) row];
                // The warp row and the catch-all row have a null pattern. They get the key 0,
                // which their cases below do not use.
                const auto key = rule.pattern != nullptr ? (unsigned char) rule.pattern[0] : 0u;
                // There is no default case: a new match kind has to be given a set here, or its
                // rows will never become candidates.
                switch (rule.kind)
                {
                case Kind::exact:
                case Kind::startsWith:
                    // The key is the single byte after the prefix, or the first byte of an
                    // unprefixed pattern. A startsWith pattern therefore needs at least one
                    // character there; "c2r1_" alone would be filed under the NUL byte and miss
                    // "c2r1_drive".
                    if (const int stageOfPattern = stageFromParamId (rule.pattern); stageOfPattern >= 0)
                        add (plainByStageAndNameByte[(size_t) stageOfPattern]
                                                    [(unsigned char) rule.pattern[stagePrefixLength]],
                             row);
                    else
                        add (plainByFirstByte[key], row);
                    break;
                // Column 3 rows and grid rows share one set by name byte. The stage range is not
                // checked until rowMatches, so "c1r1_mix" is offered row 23 as well, rejects it
                // and goes on to row 131.
                case Kind::column3Name:
                case Kind::column3NameStart:
                case Kind::gridName:
                case Kind::gridNameStart:
                    add (nameByFirstByte[key], row);
                    break;
                // The warp names are not keyed by a byte; this row is a candidate for every
                // identifier that has a stage.
                case Kind::warpName:
                    add (stagedAlways, row);
                    break;
                case Kind::send:
                case Kind::bandSplit:
                case Kind::bandListen:
                case Kind::any:
                    add (always, row);
                    break;
                }
            }
        }

        // Row 70 becomes bit 6 of word 1. The shifted 1 has to be 64 bits wide, because the shift
        // count goes up to 63.
        static void add (Rows& rows, int row) noexcept
        {
            rows[(size_t) (row / 64)] |= std::uint64_t{ 1 } << (row % 64);
        }

        static void include (Rows& rows, const Rows& more) noexcept
        {
            for (int word = 0; word < words; ++word)
                rows[(size_t) word] |= more[(size_t) word];
        }

        // Merges the sets that apply to this identifier. An empty identifier looks up the NUL
        // byte, where no row is filed, and so keeps only the rows that are candidates for
        // everything.
        Rows candidates (const char* id, int stageOfId) const noexcept
        {
            Rows rows = always;
            // The cast to unsigned char matters: where char is signed, a non-ASCII UTF-8 byte
            // would be negative and index outside the array.
            include (rows, plainByFirstByte[(unsigned char) id[0]]);
            if (stageOfId >= 0)
            {
                // The identifier has a full prefix here, so this byte exists; it is the
                // terminating NUL when nothing follows the prefix.
                const auto nameByte = (unsigned char) id[stagePrefixLength];
                include (rows, plainByStageAndNameByte[(size_t) stageOfId][nameByte]);
                include (rows, nameByFirstByte[nameByte]);
                include (rows, stagedAlways);
            }
            return rows;
        }
    };

    // The function-local static is initialised once even when several threads make the first call
    // together, the others waiting for it. The table is constexpr, so it is ready whenever that
    // happens.
    const RowFilter& rowFilter() noexcept
    {
        static const RowFilter filter;
        return filter;
    }
} // namespace

// Walks the set bits from lowest to highest, which is table order. For "c3r2_mix" the lowest
// candidate is row 23, which matches at once. The callers below use the result without a null
// check, so the last row has to stay the one that accepts everything.
const ParamRule* ParamRule::find (const juce::String& id)
{
    const char* raw = id.toRawUTF8();
    const int stageOfId = stageFromParamId (raw);
    // The candidates in row order: the first one that matches is the first row that matches.
    const auto candidates = rowFilter().candidates (raw, stageOfId);
    // rows &= rows - 1 clears the lowest set bit after each failed test. The loop condition also
    // keeps zero away from __builtin_ctzll, whose result is undefined for it.
    for (int word = 0; word < RowFilter::words; ++word)
        for (auto rows = candidates[(size_t) word]; rows != 0; rows &= rows - 1)
        {
            // Reverses the mapping used by add: bit 3 of word 2 is row 2 * 64 + 3 = 131.
            const int row = word * 64 + __builtin_ctzll (rows);
            if (rowMatches (rules[(size_t) row], raw, stageOfId))
                return &rules[(size_t) row];
        }
    return &rules.back();
}

const ParamRule* ParamRule::at (int row) noexcept
{
    return row >= 0 && row < numRules ? &rules[(size_t) row] : nullptr;
}

// Null gives -1. Any other pointer must point into the table itself, as those from find and at do;
// for a copy of a row the subtraction has no defined result.
int ParamRule::indexOf (const ParamRule* rule) noexcept
{
    return rule != nullptr ? (int) (rule - rules.data()) : -1;
}

// Each call runs a full search, as scopeOf does, so code that needs both values can call find once
// and read them from the row. An identifier that only the catch-all accepts yields unclassified.
std::uint32_t ParamRule::classCode (const juce::String& id)
{
    return find (id)->classCodeValue;
}
std::uint32_t ParamRule::scopeOf (const juce::String& id)
{
    return find (id)->scope;
}
// Independent of the class: "c2r1_slew" is stage-bound although its class is excluded, so it is
// not morphed. Identifiers that reach the catch-all have noScope and give false.
bool ParamRule::isStageBound (const juce::String& id)
{
    return scopeOf (id) == stageBound;
}

// Turns the class into the morph class. "c3r1_drive" is blended and "c2r1_scSrc" is switched.
int ParamRule::classOf (const juce::String& id)
{
    switch (classCode (id))
    {
    case curveBound:
        return leftToCurves;
    case continuousStage:
        // The table lists framePos, framePosY, symWarp and qcCollapse as continuous, so the name
        // has to be checked again here: "c3r1_framePos" is left to the curves instead of being
        // blended.
        return isCurveBoundName (id) ? leftToCurves : blended;
    case discreteStage:
        return switched;
    // Takes both excluded and unclassified, so an unknown identifier is not morphed.
    default:
        return notMorphed;
    }
}

// Looks at the stage alone and does not search the table. A bare name has no stage and gives
// false, and so does "c2r1_mix".
bool isGridStageId (const juce::String& id)
{
    return isGridStage (stageFromParamId (id.toRawUTF8()));
}
// Needs the "c3r1_" to "c3r3_" prefix. The bare band-split names of column 3, such as "xover1",
// carry no stage and give false.
bool isColumn3StageId (const juce::String& id)
{
    return isColumn3Stage (stageFromParamId (id.toRawUTF8()));
}

} // namespace shaper
