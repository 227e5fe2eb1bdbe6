#pragma once

#include "curve/SegmentRecipe.h"

#include <cstdint>

namespace shaper::model
{

// Small records of the curve model: op value slots, per-segment glide caches, glide target
// overrides and the selection of a state adoption. Plain values owned by a CurveModel (or by the
// caller of one of its operations); used on whichever thread owns the curve.

/** One chain operation's uid and its 8 current control values. */
struct OpSlot
{
    std::uint32_t uid = 0;
    float values[8]{};
};

/** A segment's glide cache: the glided rest values of its continuous recipe, the crossfade weight
    of the previous discrete recipe and that recipe, and a mode byte. */
struct SegmentGlide : ContinuousRecipe
{
    static constexpr std::uint8_t modeNormal = 0;
    static constexpr std::uint8_t modeSlow = 1;     // glide at the slower of two rates
    static constexpr std::uint8_t modeCrossing = 2; // shape-staying nodes are crossing during a morph

    float blend = 0.0f;
    float prevTension = 0.0f;
    float prevShapeW0 = 0.0f;
    float prevShapeW1 = 1.0f;
    std::uint8_t prevType = 0;
    std::uint8_t prevCount = 4;
    std::uint8_t prevShapeRev = 0;
    std::uint8_t mode = modeNormal;

    /** Stores a recipe's discrete fields (tension, window, type, count, reversal) as the previous one. */
    void storePrevious (const SegmentRecipe& recipe) noexcept
    {
        prevTension = recipe.tension;
        prevShapeW0 = recipe.shapeW0;
        prevShapeW1 = recipe.shapeW1;
        prevType = recipe.type;
        prevCount = static_cast<std::uint8_t> (recipe.count);
        prevShapeRev = recipe.shapeRev;
    }
};

/** An override of one node's glide target. */
struct GlideTarget
{
    std::uint32_t uid = 0;
    float x = 0.0f;
    float y = 0.0f;
};

/** What adoptStateFrom takes from another curve. */
struct AdoptSelection
{
    const std::uint32_t* uidsA = nullptr; // nodes whose position and shaping values are copied
    int countA = 0;
    const std::uint32_t* uidsB = nullptr; // nodes whose continuous recipe fields are copied
    int countB = 0;
    const std::uint32_t* slotMasks = nullptr; // per op slot, bit v: copy control value v
    bool copySymmetry = false;
    bool slotsOnly = false;
    bool copyValues = false;
    bool copyCaches = true; // matching nodes take the glide, segment-glide and mirror caches
};

} // namespace shaper::model
