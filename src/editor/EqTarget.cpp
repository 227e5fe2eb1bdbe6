/*
 * Turns an EQ target, node and axis into the numbers and strings the editor needs. Identifier
 * lookups narrow step by step: an axis becomes a field kind, the kind passes the stage-or-detail
 * check in stageKindId, and eqnode::fieldParamId builds the string. An axis or aux index outside
 * the tables ends as an empty string.
 */
#include "editor/EqTarget.h"

namespace shaper::ui::eqtarget
{
namespace
{
    // The numbering is not in aux order: axes 5 to 7 are aux1 to aux3, 8 is drive, and aux4 and
    // aux5 follow at 9 and 10.
    int fieldKindOfAxis (int axis) noexcept
    {
        switch (axis)
        {
        case 1:
            return eqnode::freqKind;
        case 2:
            return eqnode::gainKind;
        case 3:
            return eqnode::qKind;
        case 4:
            return eqnode::slopeKind;
        case 5:
            return eqnode::aux1Kind;
        case 6:
            return eqnode::aux2Kind;
        case 7:
            return eqnode::aux3Kind;
        case 8:
            return eqnode::driveKind;
        case 9:
            return eqnode::aux4Kind;
        case 10:
            return eqnode::aux5Kind;
        default:
            return -1;
        }
    }
} // namespace

int slotOf (Target t) noexcept
{
    if (isStage (t))
        return t.pre ? t.stage + 14 : t.stage;
    // A detail filter ignores pre and keeps its own number; the clamp holds a stray stage inside 0
    // to 27, so -1 gives slot 0.
    return juce::jlimit (0, numSlots - 1, t.stage);
}

int sideOf (Target t) noexcept
{
    if (!isStage (t))
        return -1;
    // Sides leave no gap for the detail filters: the pre EQ of stage 3 is side 15, but slot 17.
    return t.pre ? t.stage + numStageTargets : t.stage;
}

juce::String stageKindId (Target t, int node, int kind)
{
    const bool detailKind = kind == eqnode::gainKind || kind == eqnode::freqKind || kind == eqnode::qKind;
    if (!isStage (t) && !detailKind)
        return {};
    return eqnode::fieldParamId (t, node, kind);
}

juce::String auxId (Target t, int node, int index)
{
    switch (index)
    {
    case 1:
        return stageKindId (t, node, eqnode::aux1Kind);
    case 2:
        return stageKindId (t, node, eqnode::aux2Kind);
    case 3:
        return stageKindId (t, node, eqnode::aux3Kind);
    case 4:
        return stageKindId (t, node, eqnode::aux4Kind);
    case 5:
        return stageKindId (t, node, eqnode::aux5Kind);
    default:
        return {};
    }
}

juce::String eqTypeName (int type)
{
    switch (type)
    {
    case 0:
        return "Bell";
    case 1:
        return "Low Shelf";
    case 2:
        return "High Shelf";
    case 3:
        return "Low Pass";
    case 4:
        return "High Pass";
    case 5:
        return "Notch";
    case 6:
        return "Band Pass";
    case 7:
        return "All Pass";
    case 8:
        return "Tilt Shelf";
    case 12:
        return "Diode";
    case 13:
        return "Sallen-Key";
    case 14:
        return "Transistor";
    case 15:
        return "Vowel Bell";
    default:
        return {};
    }
}

int defaultType (int node) noexcept
{
    return node == 0 ? 1 : node == 3 ? 2 : 0;
}

juce::Range<float> slopeRangeOfType (int type) noexcept
{
    switch (type)
    {
    case 1:
    case 2:
        return { 1.5f, 96.0f };
    case 3:
    case 4:
    case 6:
        return { 0.0f, 96.0f };
    case 8:
        // Start and end coincide, which leaves a Tilt Shelf the single slope 0.
        return { 0.0f, 0.0f };
    default:
        return { 12.0f, 96.0f };
    }
}

juce::String axisName (int axis)
{
    // The empty first entry lets the axis number index the table directly; the bounds below must
    // match its length.
    static const char* const names[]{ "",   "FREQ",   "GAIN",  "Q",     "SLOPE",  "F2",
                                      "F1", "AMOUNT", "DRIVE", "FLOOR", "BALANCE" };
    return axis >= 1 && axis <= 10 ? names[axis] : "";
}

juce::String axisParamId (Target t, int node, int axis)
{
    const auto kind = fieldKindOfAxis (axis);
    return kind < 0 ? juce::String() : stageKindId (t, node, kind);
}

} // namespace shaper::ui::eqtarget
