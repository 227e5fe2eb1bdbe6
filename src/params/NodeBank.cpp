/*
 * Holds the EQ node values of one side in atomics, creates their parameter objects on first
 * lookup, and converts between a side, node and field, the identifier text and a sparse saved
 * tree. A bank must be bound to a field table before its defaults or parameter objects can be
 * used. Sides below numStages are main EQs and the next numStages are pre EQs, a numbering shared
 * by the identifier and tree functions. The atomic overloads copy to or from a plain array and
 * leave the work to the plain versions.
 */
#include "params/NodeBank.h"

#include "chain/TreeValues.h"
#include "engine/StageId.h"
#include "params/EqFields.h"
#include "state/StateTreeKeys.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace shaper::eqnode
{

namespace
{
    // Caps the parsed number at 999, so a long run of digits cannot overflow the int before its
    // range check.
    constexpr int maxNodeDigits = 3;
    using namespace statekeys;
    // Part of the saved format: with this type renamed, children saved earlier would fail the
    // hasType test and their nodes would read as defaults.
    const juce::Identifier nodeType ("N");
    const juce::Identifier indexProperty ("i");
    constexpr float unreadable = std::numeric_limits<float>::quiet_NaN();

    // One lock for every processor of the process: creating a bank's parameters is rare and only
    // ever contended by two threads looking up the same side at once.
    std::mutex& creationMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // With 12 stages, sides 2 and 14 both give stage 2, and isPreSide tells them apart. There is
    // no range check, so the side must be 0-23.
    int stageOfSide (int side) noexcept
    {
        return side < numStages ? side : side - numStages;
    }
    bool isPreSide (int side) noexcept
    {
        return side >= numStages;
    }
} // namespace

// Rebinding destroys the parameter objects, so pointers obtained from parameter() before this call
// must no longer be used. The stored values are left alone; resetToDefaults needs the table and
// therefore has to come after.
void NodeBank::bind (const EqFieldTable* fieldTable, Owner* bankOwner, int sideIndex)
{
    const std::lock_guard<std::mutex> lock (creationMutex());
    created.store (false, std::memory_order_release);
    parameters.reset();
    table = fieldTable;
    owner = bankOwner;
    side = sideIndex;
}

void NodeBank::resetToDefaults()
{
    if (table == nullptr)
        return;

    // Writes straight into the atomics, so no parameter objects are created or called here.
    for (int node = 0; node < numNodes; ++node)
        for (int field = 0; field < numFields; ++field)
            store (node, field, table->entry (node, field).defaultValue);
}

EqNodeParam* NodeBank::parameter (int node, int field)
{
    if (table == nullptr || node < 0 || node >= numNodes || field < 0 || field >= numFields)
        return nullptr;

    // The acquire pairs with the release store below: a thread that reads true also sees the
    // filled array and can skip the mutex.
    if (!created.load (std::memory_order_acquire))
    {
        const std::lock_guard<std::mutex> lock (creationMutex());

        // Another thread may have built the array while this one waited for the mutex. Relaxed is
        // enough here because the mutex already orders the two.
        if (!created.load (std::memory_order_relaxed))
        {
            parameters = std::make_unique<std::array<std::unique_ptr<EqNodeParam>, numNodeValues>>();
            for (int n = 0; n < numNodes; ++n)
                for (int f = 0; f < numFields; ++f)
                    (*parameters)[(size_t) (n * numFields + f)] =
                        std::make_unique<EqNodeParam> (*this, *table, owner, side, n, f);

            // Must stay after the loops; set earlier, it would let a lookup without the lock
            // return a pointer that is not there yet.
            created.store (true, std::memory_order_release);
        }
    }

    // Values and parameters share this row-by-node layout: node 2, field 1 is 2 * 19 + 1 = 39.
    return (*parameters)[(size_t) (node * numFields + field)].get();
}

int fieldIndex (const juce::String& name)
{
    for (int field = 0; field < numFields; ++field)
        if (name == eqfields::fieldId (field))
            return field;
    return -1;
}

const char* fieldKindSuffix (int kind) noexcept
{
    // Indexed by NodeFieldKind, so the order must follow that enum. An entry too few would still
    // compile and leave a null pointer at the end.
    static constexpr std::array<const char*, numNodeFieldKinds> suffixes{
        "Gain",  "Freq", "Q",         "Type",  "Slope", "Enabled", "Structure", "Aux1",   "Aux2",  "Aux3",
        "Drive", "Aux4", "BlendType", "Blend", "Aux5",  "RingPhi", "Link",      "Follow", "Weight"
    };
    return kind >= 0 && kind < numNodeFieldKinds ? suffixes[(size_t) kind] : "";
}

juce::String fieldParamId (EqTarget target, int node, int kind)
{
    const juce::String suffix (fieldKindSuffix (kind));
    if (suffix.isEmpty())
        return {};

    if (target.stage >= 0 && target.stage < numStages)
    {
        // Goes through the name because the two field orders are independent; a suffix therefore
        // has to match a fieldId name exactly, including case.
        const int field = fieldIndex (suffix);
        const int side = target.stage + (target.pre ? numStages : 0);
        return nodeParamId (side, juce::jlimit (0, numNodes - 1, node), field);
    }

    if (target.stage != 12 && target.stage != 13)
        return {};
    // The detail filters are "eqN" + number + suffix with its first letter raised, after "inDp" or
    // "outDp": the processor's own identifiers.
    juce::String id ("eqN");
    // Input filter, node 0, "Gain": id becomes "eqN1Gain", and the return line raises its first
    // letter to give "inDpEqN1Gain".
    id << (juce::jlimit (0, 3, node) + 1) << suffix;
    return (target.stage == 12 ? "inDp" : "outDp") + id.substring (0, 1).toUpperCase() + id.substring (1);
}

juce::String nodeParamId (int side, int node, int field)
{
    juce::String id (stagePrefix (stageOfSide (side)));
    if (isPreSide (side))
        id << "pre_";
    return id << "eqNode" << (node + 1) << eqfields::fieldId (field);
}

juce::String nodeParamName (int side, int node, int field)
{
    juce::String name (stagePrefix (stageOfSide (side)));
    if (isPreSide (side))
        name << " pre";
    return name << " EQ node " << (node + 1) << " " << eqfields::fieldId (field);
}

bool parseEqNodeParamId (const juce::String& id, int& side, int& node, int& field)
{
    // Example: "c1r2_pre_eqNode12Weight" loses its stage prefix, then "pre_", then "eqNode",
    // leaving "12Weight", which gives node 11 and the field named "Weight".
    const int stage = stageFromParamId (id.toRawUTF8());
    if (stage < 0)
        return false;

    juce::String rest = id.substring (stagePrefixLength);
    const bool pre = rest.startsWith ("pre_");
    if (pre)
        rest = rest.substring (4);

    if (!rest.startsWith ("eqNode"))
        return false;

    rest = rest.substring (6);
    int digits = 0, number = 0;
    while (digits < maxNodeDigits && digits < rest.length() && juce::CharacterFunctions::isDigit (rest[digits]))
        number = number * 10 + (int) (rest[digits++] - '0');

    if (digits == 0 || number < 1 || number > numNodes)
        return false;

    // Whatever follows the digits must be a whole field name, so trailing characters make the
    // identifier fail.
    const int f = fieldIndex (rest.substring (digits));
    if (f < 0)
        return false;

    // The outputs are written after the last check, which keeps them untouched on failure.
    side = stage + (pre ? numStages : 0);
    node = number - 1;
    field = f;
    return true;
}

bool nodeAtDefaults (const std::array<float, numNodeValues>& values, const EqFieldTable& table, int node)
{
    for (int field = 0; field < numFields; ++field)
        if (!table.isDefault (node, field, values[(size_t) (node * numFields + field)]))
            return false;
    return true;
}

bool allAtDefaults (const std::array<float, numNodeValues>& values, const EqFieldTable& table)
{
    for (int node = 0; node < numNodes; ++node)
        if (!nodeAtDefaults (values, table, node))
            return false;
    return true;
}

void readEqNodes (std::array<float, numNodeValues>& values, const EqFieldTable& table, const juce::ValueTree& tree)
{
    // Defaults go in first because the tree is sparse: a node or field it leaves out must not keep
    // an older value.
    for (int node = 0; node < numNodes; ++node)
        for (int field = 0; field < numFields; ++field)
            values[(size_t) (node * numFields + field)] = table.entry (node, field).defaultValue;

    if (!tree.isValid())
        return;

    for (const auto& child : tree)
    {
        if (!child.hasType (nodeType))
            continue;

        // The limits -1 and numNodes both lie outside the valid nodes, so an index out of range is
        // skipped by the next test instead of landing on the first or last node. If two children
        // carry the same index, the later one wins for the fields it has.
        const int node = chain::readClampedInt (child[indexProperty], -1, -1, numNodes);
        if (node < 0 || node >= numNodes)
            continue;

        for (int field = 0; field < numFields; ++field)
        {
            const juce::Identifier key (eqfields::fieldId (field));
            // A value that is not a number reads as a non-finite one, which the snap defaults.
            if (child.hasProperty (key))
                values[(size_t) (node * numFields + field)] =
                    table.snap (node, field, chain::readFiniteFloat (child[key], unreadable));
        }
    }
}

juce::ValueTree writeEqNodes (const std::array<float, numNodeValues>& values, const EqFieldTable& table, int side)
{
    if (allAtDefaults (values, table))
        return {};

    juce::ValueTree tree (eqNodesType);
    // The tree stores the stage and a separate pre flag, not the side number; the flag is absent
    // for a main EQ.
    tree.setProperty (eqStageKey, stageOfSide (side), nullptr);
    if (isPreSide (side))
        tree.setProperty (eqPreKey, 1, nullptr);

    for (int node = 0; node < numNodes; ++node)
    {
        if (nodeAtDefaults (values, table, node))
            continue;

        juce::ValueTree child (nodeType);
        child.setProperty (indexProperty, node, nullptr);

        for (int field = 0; field < numFields; ++field)
        {
            const float v = values[(size_t) (node * numFields + field)];
            // Fields left out here come back as defaults in readEqNodes, so reading needs a table
            // with the same defaults.
            if (!table.isDefault (node, field, v))
                child.setProperty (juce::Identifier (eqfields::fieldId (field)), (double) v, nullptr);
        }

        tree.appendChild (child, nullptr);
    }

    return tree;
}

PlainValues plainValues (const AtomicValues& values) noexcept
{
    // Each value is loaded whole, but the array is not one snapshot: a writer running meanwhile
    // can leave old and new values side by side.
    PlainValues plain;
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = values[i].load (std::memory_order_relaxed);
    return plain;
}

bool nodeAtDefaults (const AtomicValues& values, const EqFieldTable& table, int node)
{
    return nodeAtDefaults (plainValues (values), table, node);
}

bool allAtDefaults (const AtomicValues& values, const EqFieldTable& table)
{
    return allAtDefaults (plainValues (values), table);
}

void readEqNodes (AtomicValues& values, const EqFieldTable& table, const juce::ValueTree& tree)
{
    // Decoding into a plain array first means that concurrent readers never see a temporary
    // default for a field the tree sets.
    PlainValues plain;
    readEqNodes (plain, table, tree);
    for (size_t i = 0; i < plain.size(); ++i)
        values[i].store (plain[i], std::memory_order_relaxed);
}

juce::ValueTree writeEqNodes (const AtomicValues& values, const EqFieldTable& table, int side)
{
    return writeEqNodes (plainValues (values), table, side);
}

} // namespace shaper::eqnode
