/*
 * Holds the constant table that ties each part kind to its id, its descriptive texts and its
 * capture, apply and extract functions, with the lookups into it. A part tree is resolved in two
 * steps: kindOf reads the id text from its META and kindFromId turns that into a row number, which
 * kindInfo then uses as an index. Code that handles parts calls through the row's function
 * pointers, so it needs no branch per kind. The table is never written, so the lookups share no
 * changing state.
 */
#include "parts/PartKinds.h"

#include "parts/CurveParts.h"
#include "parts/PadApply.h"
#include "parts/PadParts.h"
#include "parts/PadPayload.h"
#include "parts/SegmentParts.h"
#include "parts/StageParts.h"
#include "state/StateTreeKeys.h"

namespace shaper::parts
{

// Rows must stay in the order of the Kind values, because kindInfo indexes by position while
// kindFromId returns the row's own kind field. The id strings are both the text stored in a part's
// META and the library folder names, so changing one leaves existing files unrecognised and in a
// folder no longer searched. Only warpBank has sub-parts: its extract function yields payloads of
// kind warpPad.
const PartKind kindsTable[kindCount] = {
    { curve, "curve", "Curve",
      "nodes, segment recipes, base table, the frame grid's 16 saved shapes, the fold-shape ring; ONE layer",
      "replaces those fields on the edited layer of the target stage; rebake through the stage edit body",
      "warps, TAME, symmetry scalars, algorithm slots, EQ, dynamics, gains, the other layer", captureCurvePart,
      applyCurvePart, 0, nullptr },
    { segment, "segment", "Segment",
      "one segment's recipe (bend, fold, window, reverse, legacy type) with the fold shape by name, plus its 7 "
      "host lanes",
      "the selected segments of the edited layer (none selected = all); node fields + lanes",
      "node positions, node gravity, other segments, the fold-shape ring itself", captureSegmentPart, applySegmentPart,
      0, nullptr },
    { tame, "tame", "Tame",
      "the TAME pad as a pad part: its routing (SLEW / LP face, SQUEEZE / PULL face) and the values of every "
      "algorithm on it, SLEW and LP included; ONE layer",
      "replaces the target stage's TAME routing and writes those algorithms' values on the edited layer "
      "(displaced ones go to identity)",
      "the four warp pads' routing, curve, symmetry scalars, EQ, dynamics, gains, the other layer", captureTame,
      applyTame, 0, nullptr },
    { stage, "stage", "Stage",
      "every parameter of the stage (both curve layers, warps, TAME, EQ, dynamics, gains) except the node/segment "
      "lanes (rewritten from the curves), plus the stage's four pads' and TAME pad's routing",
      "writes the target stage's parameters, both curve models and its pad routing; restore tail + one rebake",
      "other stages, sends and routing, the plugin-wide slots (bender, macro), workspace, morph bank, lock state",
      captureStagePart, applyStagePart, 0, nullptr },
    { warpPad, "warpPad", "Warp pad",
      "one pad's routing (a bottom pad or TAME; both faces: algorithm instances, axis assignments, range "
      "overrides, seeds, face kind) + the values of every INSTANCE on it, by routing id and rank name",
      "replaces the chosen pad's routing on the target stage with NEW instances (fresh uids) carrying those "
      "values on the target stage and layer; rebakes over SMOOTH when the order changed",
      "the other pads and every instance on them (an algorithm another pad also holds is another instance and "
      "keeps its own value), algorithms on no pad of the part, curve, TAME (unless TAME is the target: its "
      "LOAD's \"..\" row), segments, other stages",
      captureWarpPad, applyWarpPad, 0, nullptr },
    { warpBank, "warpBank", "Warp bank",
      "the four bottom pads' routing + the values of every instance on them, by routing id and rank name",
      "replaces the ticked pads' routing on the target stage with NEW instances (fresh uids) carrying those "
      "values on the target stage and layer; rebakes over SMOOTH when the order changed",
      "curve, TAME, segments, other stages, the bender and TAME lanes' routing; algorithms on none of the four "
      "pads keep their values",
      captureWarpBank, applyWarpBank, warpPad, extractBankPad },
};

const PartKind* allKinds (int& count)
{
    count = kindCount;
    return kindsTable;
}

// The index is not checked, so a -1 from kindFromId or kindOf must be handled before calling this.
const PartKind& kindInfo (int kind)
{
    return kindsTable[kind];
}

int kindFromId (const juce::String& id)
{
    // The match is exact, including case: "warpPad" gives 4, "warppad" gives -1.
    for (const auto& row : kindsTable)
        if (id == row.id)
            return row.kind;
    return -1;
}

int kindOf (const juce::ValueTree& tree)
{
    // Looks only at the root type and META; whether the tree has a payload is not tested here.
    if (!tree.hasType (statekeys::partRootType))
        return -1;
    const auto meta = tree.getChildWithName (statekeys::metaType);
    if (!meta.isValid())
        return -1;
    // A META without the kind property reads as empty text, which equals no row's id and so also
    // gives -1.
    return kindFromId (meta.getProperty (statekeys::partKindKey).toString());
}

} // namespace shaper::parts
