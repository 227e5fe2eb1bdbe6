// Slot::Side: deriving assigns, conforming to the face, lookups within one side.

#include "state/Slot.h"

#include "chain/algo/AlgoRegistry.h"
#include "state/DefaultPadRoutes.h"

namespace shaper::slot
{

namespace
{
    constexpr int axisX = 0;
    constexpr int axisY = 1;
    constexpr int ringRadius = 1;
    constexpr int maxFoldCodes = 8;

    bool holdsUid (const juce::Array<AlgoInstance>& instances, int uid)
    {
        for (const auto& instance : instances)
            if (instance.uid == uid)
                return true;
        return false;
    }
} // namespace

// Numbers the instances by array order, then settles the assigns. Custom ones stay as long as at
// least one names a present instance; otherwise they are derived. A ring binds axis 1 to the first
// instance's control 0. A pad binds x to that control and y to control 0 of the second instance,
// or to control 1 of a lone instance with two axes.
void Slot::Side::normalise()
{
    for (int i = 0; i < instances.size(); ++i)
        instances.getReference (i).pos = i;

    if (custom)
    {
        // Runs backwards so that a removal does not shift entries still to be visited.
        for (int i = assigns.size(); --i >= 0;)
            if (!holdsUid (instances, assigns.getReference (i).inst))
                assigns.remove (i);
        if (!assigns.isEmpty())
            return;
        custom = false;
    }

    assigns.clearQuick();
    if (instances.isEmpty())
        return;

    const auto& first = instances.getReference (0);
    if (kind == ringFace)
    {
        appendAssign (ringRadius, first.uid, 0);
        return;
    }

    appendAssign (axisX, first.uid, 0);
    if (instances.size() >= 2)
    {
        appendAssign (axisY, instances.getReference (1).uid, 0);
        return;
    }

    const auto* desc = first.descriptor();
    if (desc != nullptr && desc->axisCount >= 2)
        appendAssign (axisY, first.uid, 1);
}

void Slot::Side::conformToFace (const Side& fallback)
{
    bool changed = false;
    // Going backwards keeps i equal to the instance's original place, which is also its place in
    // the fallback. Instances without a descriptor stay as they are.
    for (int i = instances.size(); --i >= 0;)
    {
        auto& instance = instances.getReference (i);
        const auto* desc = instance.descriptor();
        if (desc == nullptr || admitsOnFace (*desc, kind))
            continue;

        changed = true;
        if (i < fallback.instances.size())
        {
            // The uid is not reassigned here, so custom assigns can still find the instance. The
            // old values and overrides belonged to another algorithm's controls and are cleared
            // first.
            instance.algoId = fallback.instances.getReference (i).algoId;
            instance.unknown = false;
            instance.values.clearQuick();
            instance.overrides.clearQuick();
            instance.resetToDefaults();
        }
        else
        {
            instances.remove (i);
        }
    }

    // Without a replacement or removal, positions and assigns stay untouched.
    if (changed)
        normalise();
}

AlgoInstance* Slot::Side::findInstance (int uid)
{
    for (auto& instance : instances)
        if (instance.uid == uid)
            return &instance;
    return nullptr;
}

const AlgoInstance* Slot::Side::findInstance (int uid) const
{
    return const_cast<Side*> (this)->findInstance (uid);
}

juce::String Slot::Side::axisControlName (int axis) const
{
    // An assign whose instance or control can't be found does not end the search; a later one for
    // the same axis may still give the name.
    for (const auto& assign : assigns)
    {
        if (!assign.bound || assign.axis != axis)
            continue;
        const auto* instance = findInstance (assign.inst);
        const auto* desc = instance != nullptr ? instance->descriptor() : nullptr;
        if (desc != nullptr && assign.rank >= 0 && assign.rank < juce::jmin (desc->controlCount, algo::maxControls))
            return desc->controls[(size_t) assign.rank].name;
    }
    return {};
}

void Slot::Side::appendAssign (int axis, int inst, int rank)
{
    assigns.add (Assign (axis, inst, rank));
}

std::vector<std::uint8_t> Slot::Side::foldShapeCodes() const
{
    std::vector<std::uint8_t> codes;
    for (const auto& instance : instances)
    {
        const int code = foldShapeCode (instance.algoId.toRawUTF8());
        if (code < 0)
            continue;
        // The limit counts codes, so instances without one do not use it up.
        if ((int) codes.size() >= maxFoldCodes)
            break;
        codes.push_back ((std::uint8_t) code);
    }
    return codes;
}

} // namespace shaper::slot
