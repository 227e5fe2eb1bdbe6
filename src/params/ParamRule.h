#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace shaper
{

// One row of the ordered rule table that tells what kind of thing an identifier names: its class
// (curve-bound, continuous or discrete stage value, excluded), its scope (stage-bound settings that
// presets and morph cells carry, or global instance settings) and, derived from them, its morph
// class. Any identifier finds a rule, including identifiers of older states that no longer name a
// parameter: the first matching row wins and the last row matches everything. The table is constant
// data; every function is pure and safe on any thread (they compare strings, so keep them off the
// audio thread's per-sample paths).
struct ParamRule
{
    enum class MatchKind : std::int32_t
    {
        exact = 0,
        startsWith = 1,
        warpName = 2,
        column3Name = 3,
        column3NameStart = 4,
        gridName = 5,
        gridNameStart = 6,
        send = 7,
        bandSplit = 8,
        bandListen = 9,
        any = 10
    };

    enum Class : std::uint32_t
    {
        unclassified = 0,
        curveBound = 1,
        continuousStage = 2,
        discreteStage = 3,
        excluded = 4
    };

    enum Scope : std::uint32_t
    {
        noScope = 0,
        stageBound = 1,
        global = 2
    };

    /** Morph classes: how the morph blend treats a parameter. */
    enum MorphClass : int
    {
        notMorphed = 0,
        blended = 1,
        switched = 2,
        leftToCurves = 3
    };

    const char* pattern;
    MatchKind kind;
    std::uint32_t classCodeValue;
    std::uint32_t scope;

    static constexpr int numRules = 151;

    /** Whether this row's test accepts the identifier. */
    bool matches (const juce::String& id) const;

    /** The first row that matches; the catch-all last row when nothing else does. Never null. */
    static const ParamRule* find (const juce::String& id);

    /** The row at a table position 0-150, or null. */
    static const ParamRule* at (int row) noexcept;

    /** The table position of a row of the table. */
    static int indexOf (const ParamRule* rule) noexcept;

    static std::uint32_t classCode (const juce::String& id);
    static std::uint32_t scopeOf (const juce::String& id);
    static bool isStageBound (const juce::String& id);

    /** The morph class: 3 for curve-bound rules; for continuous stage values 3 when the name is
        curve-bound and 1 otherwise; 2 for discrete stage values; 0 otherwise. */
    static int classOf (const juce::String& id);
};

/** The identifier's stage is one of 5-11 (c1r1 to c4r3 past the first five). */
bool isGridStageId (const juce::String& id);

/** The identifier's stage is one of the three rows of column 3 (stages 1-3). */
bool isColumn3StageId (const juce::String& id);

} // namespace shaper
