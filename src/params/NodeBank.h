#pragma once

#include "params/EqFieldTable.h"
#include "params/EqNodeParam.h"

#include <array>
#include <atomic>
#include <memory>

namespace shaper::eqnode
{

class Owner;

/** The 228 field values of one side as the bank holds them: each read and written whole by any
    thread without a lock. */
using AtomicValues = std::array<std::atomic<float>, numNodeValues>;
using PlainValues = std::array<float, numNodeValues>;

/** A plain copy of a side's values (relaxed loads). */
PlainValues plainValues (const AtomicValues& values) noexcept;

// The 12 x 19 plain field values of one EQ side (a stage's main or pre EQ) and their parameter
// objects, which are created together on first lookup. Each stage record holds two banks. Values
// are written on the message thread (and by the parameters, on whatever thread sets them) and
// read by the audio thread without locks.
class NodeBank
{
public:
    NodeBank() = default;
    NodeBank (const NodeBank&) = delete;
    NodeBank& operator= (const NodeBank&) = delete;

    /** [message thread] Keeps the table, owner and side; drops any parameter objects. */
    void bind (const EqFieldTable* table, Owner* owner, int side);

    /** [message thread] Every value to its table default. */
    void resetToDefaults();

    /** [any thread] The parameter object of a node 0-11 and field 0-18, creating all 228 on first
        use under a process-wide mutex. Null before the bank is bound. */
    EqNodeParam* parameter (int node, int field);

    /** [any thread] Whether the parameter objects exist. */
    bool hasParameters() const noexcept { return created.load (std::memory_order_acquire); }

    std::atomic<float>& value (int node, int field) noexcept { return values[(size_t) (node * numFields + field)]; }
    float value (int node, int field) const noexcept { return load (node, field); }

    /** [any thread] One field's value, read and written whole without a lock. */
    float load (int node, int field) const noexcept
    {
        return values[(size_t) (node * numFields + field)].load (std::memory_order_relaxed);
    }
    void store (int node, int field, float v) noexcept
    {
        values[(size_t) (node * numFields + field)].store (v, std::memory_order_relaxed);
    }

    /** [message thread] Every value from another bank. */
    void copyValuesFrom (const NodeBank& other) noexcept
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i].store (other.values[i].load (std::memory_order_relaxed), std::memory_order_relaxed);
    }

    int getSide() const noexcept { return side; }
    const EqFieldTable* getTable() const noexcept { return table; }

    /** [any thread] Open change gestures of a node's parameters. */
    int gestureDepthOf (int node) const noexcept { return gestureDepth[(size_t) node].load(); }

    AtomicValues values{};
    std::array<std::atomic<int>, numNodes> gestureDepth{};

private:
    friend class EqNodeParam;

    // Made with the parameters on first use: most sides never get theirs, and a table of 228 empty
    // pointers per side would otherwise sit in every instance.
    std::unique_ptr<std::array<std::unique_ptr<EqNodeParam>, numNodeValues>> parameters;
    const EqFieldTable* table = nullptr;
    Owner* owner = nullptr;
    int side = 0;
    std::atomic<bool> created{ false };

    static_assert (std::atomic<int>::is_always_lock_free);
    static_assert (std::atomic<float>::is_always_lock_free);
};

/** The index 0-18 of a field name (exact, case-sensitive), or -1. */
int fieldIndex (const juce::String& name);

/** "c2r1_eqNode3Freq", "c1r2_pre_eqNode12Weight": stage prefix of the side, "pre_" for sides 12-23,
    "eqNode", the node number from 1 and the field name. */
juce::String nodeParamId (int side, int node, int field);

// The EQ the spectrum overlay edits: a stage's main EQ (0-11), its pre EQ (`pre`), or one of the
// four-node detail filters at the input (12) and the output (13), where `pre` is ignored.
struct EqTarget
{
    int stage = 1;
    bool pre = false;

    bool operator== (const EqTarget& other) const noexcept
    {
        return stage == other.stage && (pre == other.pre || stage > 11);
    }
    bool operator!= (const EqTarget& other) const noexcept { return !(*this == other); }
};

// The overlay's node field kinds, in its own order; fieldParamId finds the processor's field by
// the suffix, so this order and the processor's never meet.
enum NodeFieldKind : int
{
    gainKind = 0,
    freqKind,
    qKind,
    typeKind,
    slopeKind,
    enabledKind,
    structureKind,
    aux1Kind,
    aux2Kind,
    aux3Kind,
    driveKind,
    aux4Kind,
    blendTypeKind,
    blendKind,
    aux5Kind,
    ringPhiKind,
    linkKind,
    followKind,
    weightKind,
    numNodeFieldKinds
};

/** The identifier suffix of a field kind ("Gain" ... "Weight"); empty outside 0-18. */
const char* fieldKindSuffix (int kind) noexcept;

/** The parameter identifier of a field of a target's node: "c2r1_pre_eqNode1Freq" for a stage
    (node clamped to 0-11), "inDpEqN1Gain" / "outDpEqN4Q" for the detail filters (node clamped to
    0-3; their other kinds name no parameter). Empty for a stage outside 0-13 or a kind outside
    0-18. */
juce::String fieldParamId (EqTarget target, int node, int kind);

/** The parameter name: "c2r1_ EQ node 3 Freq", "c1r2_ pre EQ node 12 Weight". */
juce::String nodeParamName (int side, int node, int field);

/** Parses an EQ-node identifier; false (outputs untouched) for anything else. */
bool parseEqNodeParamId (const juce::String& id, int& side, int& node, int& field);

/** All 19 fields of the node are at their defaults. */
bool nodeAtDefaults (const std::array<float, numNodeValues>& values, const EqFieldTable& table, int node);

bool nodeAtDefaults (const AtomicValues& values, const EqFieldTable& table, int node);

/** All 12 nodes are at their defaults. */
bool allAtDefaults (const std::array<float, numNodeValues>& values, const EqFieldTable& table);
bool allAtDefaults (const AtomicValues& values, const EqFieldTable& table);

/** Fills the values from an "EQNODES" tree; an invalid tree gives all defaults. */
void readEqNodes (std::array<float, numNodeValues>& values, const EqFieldTable& table, const juce::ValueTree& tree);
void readEqNodes (AtomicValues& values, const EqFieldTable& table, const juce::ValueTree& tree);

/** The "EQNODES" tree of a side's values, or an invalid tree when every value is at its default. */
juce::ValueTree writeEqNodes (const std::array<float, numNodeValues>& values, const EqFieldTable& table, int side);
juce::ValueTree writeEqNodes (const AtomicValues& values, const EqFieldTable& table, int side);

} // namespace shaper::eqnode
