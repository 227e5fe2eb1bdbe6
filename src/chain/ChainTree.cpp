/*
 * Writes a list of ops to a juce::ValueTree and reads it back. Each free op becomes a short token
 * in a header property, with a child entry added when its values or ranges differ from the
 * defaults. Pad ops and node-bound ops get a child each, of two different types, with their
 * control values as binary blocks. Reading fills defaults first and lays stored data over them,
 * then returns pad ops, free ops and node-bound ops in that order, whatever order they were
 * written in.
 */
#include "chain/ChainTree.h"

#include "chain/AlgoRegistry.h"
#include "chain/OpUid.h"
#include "chain/TreeValues.h"
#include "state/StateTreeKeys.h"

#include <cstring>
#include <string>

namespace shaper::chain
{

namespace
{
    using namespace statekeys;
    // These short names are part of the saved format; after a rename, values stored under the old
    // name would no longer be found.
    const juce::Identifier leftKey{ "l" };
    const juce::Identifier rightKey{ "r" };
    const juce::Identifier leftIndexKey{ "li" };
    const juce::Identifier rightIndexKey{ "ri" };
    const juce::Identifier edgeKey{ "e" };
    const juce::Identifier rangesKey{ "o" };
    const juce::Identifier laneMaskKey{ "s" };
    // Shares its text with rightKey. The two do not collide, because one is used on segment
    // children and the other on pad entries.
    const juce::Identifier laneRankKey{ "r" };

    constexpr int valuesBytes = Op::controlCount * 4;
    constexpr int rangeRecordBytes = 16;
    // Both block sizes follow from Op::controlCount, and readOpBlobs ignores a block of any other
    // size, so a new count would leave older blocks unread.
    constexpr int rangesBytes = Op::controlCount * rangeRecordBytes;
    constexpr int lastPadSlot = 4;
    constexpr int maxNodeIndex = 1000;
    constexpr float defaultEdge = 0.1f;
    constexpr float maxEdge = 0.5f;
    constexpr int maxRangeMode = 2;

    bool isFree (const Op& op) noexcept
    {
        return op.padSlot == Op::noPad && op.leftNodeUid == 0 && op.leftNodeIndex < 0;
    }
    // The left end alone decides: an op that names just a right node does not count as bound.
    bool isNodeBound (const Op& op) noexcept
    {
        return op.leftNodeUid != 0 || op.leftNodeIndex >= 0;
    }

    // Decides whether the ranges are stored at all. With none enabled, the lo, hi and mode of the
    // op are not written.
    bool anyRangeEnabled (const Op& op) noexcept
    {
        for (const auto& range : op.ranges)
            if (range.enabled)
                return true;
        return false;
    }

    // Writes the lowest byte first on every machine, so saved blocks do not depend on its byte
    // order. 1.0f has the bits 0x3f800000 and is stored as 00 00 80 3f.
    void writeFloat (char* destination, float value) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        for (int byte = 0; byte < 4; ++byte)
            destination[byte] = (char) ((bits >> (8 * byte)) & 0xffu);
    }

    // Gives back whatever the bits say, NaN and infinity included, so callers check the result.
    float readFloat (const char* source) noexcept
    {
        const std::uint32_t bits = juce::ByteOrder::littleEndianInt (source);
        float value = 0.0f;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    // The "uid:id" token of a free op, appended to a header that holds the tokens between blanks.
    // Written into one buffer: a chain is written for every layer of every saved state.
    void appendUidToken (std::string& header, const Op& op)
    {
        if (!header.empty())
            header += ' ';
        header += std::to_string (op.uid);
        header += ':';
        header += op.algoId;
    }

    // An id is usable when the chain writes it back whole (Op::isStorableId); any other would
    // read back as another id, and the op would be made anew on every load.
    bool readId (const juce::String& text, Op& op)
    {
        if (!Op::isStorableId (text.toRawUTF8()))
            return false;
        op.setAlgoId (text.toRawUTF8());
        return true;
    }

    // Looks the defaults up by id, so the id must be set first. When there are none for it, the
    // op's values stay as they are.
    void applyDefaults (Op& op)
    {
        float defaults[Op::controlCount] = {};
        if (algo::defaultControlValues (op.algoId, defaults))
            std::memcpy (op.values, defaults, sizeof (defaults));
    }

    juce::String laneRankText (const Op& op)
    {
        std::string ranks;
        for (auto rank : op.laneRank)
        {
            if (!ranks.empty())
                ranks += ' ';
            ranks += std::to_string ((int) rank);
        }
        return juce::String (ranks.c_str());
    }

    // Missing lanes get -1. "3 9" gives 3 for the first lane, 7 for the second and -1 for the
    // other six. The limit is applied before the cast to 8 bits, where a large number would wrap.
    void readLaneRanks (const juce::String& text, Op& op)
    {
        juce::StringArray tokens;
        tokens.addTokens (text, " ", {});
        for (int lane = 0; lane < 8; ++lane)
            op.laneRank[lane] = (std::int8_t) (
                lane < tokens.size() ? juce::jlimit<std::int64_t> (-1, 7, parseDecimal (tokens[lane])) : -1);
    }

    // Header tokens: "uid:id" per free op at its defaults, in op order.
    std::vector<Op> readHeader (const juce::ValueTree& tree)
    {
        std::vector<Op> header;
        const auto& stored = tree[chainHeaderKey];
        if (!stored.isString())
            return header; // absent, or not a text: no header ops

        const auto text = readText (stored);
        juce::StringArray tokens;
        tokens.addTokens (text, " ", {});
        if (text.isEmpty())
            tokens.add ({});

        for (const auto& token : tokens)
        {
            // Splits at the first colon, so "12:abc" gives uid 12 and id "abc". A token without a
            // colon or with an unusable id is skipped and the rest are still read.
            const int colon = token.indexOfChar (':');
            Op op;
            if (colon < 0 || !readId (token.substring (colon + 1), op))
                continue;

            op.uid = storedOpUid (parseDecimal (token.substring (0, colon)));
            op.padSlot = Op::noPad;
            applyDefaults (op);
            observeOpUid (op.uid);
            header.push_back (op);
        }

        return header;
    }

    // Fails on an unusable id or when no left node is given, and the caller then drops the op.
    // Control values are not touched here; readTree adds them afterwards.
    bool readSegmentOp (const juce::ValueTree& child, Op& op)
    {
        op.uid = storedOpUid (readInt64 (child[opUidKey], 0));
        if (!readId (readText (child[chainAlgoKey]), op))
            return false;

        // Uids are stored as 64-bit integers, so those above the signed 32-bit range survive. The
        // mask keeps the low 32 bits of whatever was stored.
        op.leftNodeUid = (std::uint32_t) ((std::uint64_t) readInt64 (child[leftKey], 0) & 0xffffffffu);
        op.rightNodeUid = (std::uint32_t) ((std::uint64_t) readInt64 (child[rightKey], 0) & 0xffffffffu);
        // -1 stands for no index, and the upper limit keeps the number within 16 bits.
        op.leftNodeIndex = (std::int16_t) readClampedInt (child[leftIndexKey], -1, -1, maxNodeIndex);
        op.rightNodeIndex = (std::int16_t) readClampedInt (child[rightIndexKey], -1, -1, maxNodeIndex);
        op.edge = juce::jlimit (0.0f, maxEdge, readFiniteFloat (child[edgeKey], defaultEdge));
        op.instanceId =
            (std::int32_t) readClampedInt (child[chainInstanceKey], 0, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max());
        return isNodeBound (op);
    }
} // namespace

// Always stores the control values, but the ranges only when at least one is enabled. It does not
// remove a ranges block that is already there, so the child should be a new one, as in writeTree.
void writeOpBlobs (juce::ValueTree& child, const Op& op)
{
    char values[valuesBytes] = {};
    for (int i = 0; i < Op::controlCount; ++i)
        writeFloat (values + 4 * i, op.values[i]);
    child.setProperty (chainValuesKey, juce::var (juce::MemoryBlock (values, sizeof (values))), nullptr);

    if (!anyRangeEnabled (op))
        return;

    char ranges[rangesBytes] = {};
    for (int i = 0; i < Op::controlCount; ++i)
    {
        const auto& range = op.ranges[i];
        // One record is four floats: enabled flag, lo, hi and mode. The record of control 2
        // therefore starts at byte 32.
        char* record = ranges + rangeRecordBytes * i;
        writeFloat (record, range.enabled ? 1.0f : 0.0f);
        writeFloat (record + 4, range.lo);
        writeFloat (record + 8, range.hi);
        writeFloat (record + 12, (float) range.mode);
    }
    child.setProperty (rangesKey, juce::var (juce::MemoryBlock (ranges, sizeof (ranges))), nullptr);
}

// Overwrites only what the child holds in a block of the right size, so the caller sets the
// defaults first. The op's id must be set as well, because the fallback for a non-finite value is
// looked up with it.
void readOpBlobs (const juce::ValueTree& child, Op& op)
{
    if (const auto* block = child[chainValuesKey].getBinaryData();
        block != nullptr && (int) block->getSize() == valuesBytes)
    {
        float defaults[Op::controlCount] = {};
        algo::defaultControlValues (op.algoId, defaults);
        const auto* bytes = static_cast<const char*> (block->getData());

        // A value that is not finite would reach the kernels: it falls back to the control's default.
        for (int i = 0; i < Op::controlCount; ++i)
        {
            const float value = readFloat (bytes + 4 * i);
            op.values[i] = std::isfinite (value) ? value : defaults[i];
        }
    }

    if (const auto* block = child[rangesKey].getBinaryData(); block != nullptr && (int) block->getSize() == rangesBytes)
    {
        const auto* bytes = static_cast<const char*> (block->getData());
        const Op::Range defaults;

        for (int i = 0; i < Op::controlCount; ++i)
        {
            const char* record = bytes + rangeRecordBytes * i;
            auto& range = op.ranges[i];
            range.enabled = readFloat (record) != 0.0f; // a NaN flag counts as enabled
            const float lo = readFloat (record + 4);
            const float hi = readFloat (record + 8);
            const float mode = readFloat (record + 12);
            range.lo = std::isfinite (lo) ? lo : defaults.lo;
            range.hi = std::isfinite (hi) ? hi : defaults.hi;
            // Limited as a float before the cast, since converting a float beyond the int range is
            // undefined. A stored 1e20 becomes 3 and then 2; -7 becomes -1 and then 0.
            range.mode = (std::uint8_t) (
                std::isfinite (mode) ? juce::jlimit (0, maxRangeMode, (int) juce::jlimit (-1.0f, 3.0f, mode)) : 0);
        }
    }
}

juce::ValueTree writeTree (const std::vector<Op>& ops)
{
    juce::ValueTree tree (chainType);

    std::string header;
    // Every free op gets its token here, even one that also gets a child below, so the header
    // alone keeps the order of the free ops.
    for (const auto& op : ops)
        if (isFree (op))
            appendUidToken (header, op);
    if (!header.empty())
        tree.setProperty (chainHeaderKey, juce::String (header.c_str()), nullptr);

    for (const auto& op : ops)
    {
        // Tested before the pad, so an op with both a node and a pad is stored as a segment op and
        // its pad is not written.
        if (isNodeBound (op))
        {
            juce::ValueTree child (chainSegmentType);
            child.setProperty (opUidKey, juce::var ((juce::int64) op.uid), nullptr);
            child.setProperty (chainAlgoKey, juce::String (op.algoId), nullptr);
            // References that are not set are left out; the reader takes a missing uid as 0 and a
            // missing index as -1.
            if (op.leftNodeUid != 0)
                child.setProperty (leftKey, juce::var ((juce::int64) op.leftNodeUid), nullptr);
            if (op.rightNodeUid != 0)
                child.setProperty (rightKey, juce::var ((juce::int64) op.rightNodeUid), nullptr);
            if (op.leftNodeIndex >= 0)
                child.setProperty (leftIndexKey, (int) op.leftNodeIndex, nullptr);
            if (op.rightNodeIndex >= 0)
                child.setProperty (rightIndexKey, (int) op.rightNodeIndex, nullptr);
            child.setProperty (edgeKey, (double) op.edge, nullptr);
            if (op.instanceId != 0)
                child.setProperty (chainInstanceKey, (int) op.instanceId, nullptr);
            writeOpBlobs (child, op);
            tree.appendChild (child, nullptr);
            continue;
        }

        const bool isPadOp = op.padSlot != Op::noPad;
        // An op without a pad that gets this far is free and already has its header token. It
        // needs a child only for what the token cannot say: an enabled range or a changed value.
        if (!isPadOp && !anyRangeEnabled (op))
        {
            // Compared bit for bit, so a stored -0.0 is not taken for a default 0.0.
            float defaults[Op::controlCount] = {};
            // If no defaults are found for the id, the child is written, since the reader could
            // not restore the values otherwise.
            if (algo::defaultControlValues (op.algoId, defaults) &&
                std::memcmp (defaults, op.values, sizeof (defaults)) == 0)
                continue;
        }

        juce::ValueTree child (chainEntryType);
        child.setProperty (opUidKey, juce::var ((juce::int64) op.uid), nullptr);
        child.setProperty (chainAlgoKey, juce::String (op.algoId), nullptr);
        // The reader takes a negative number as a free op, so Op::noPad has to come out of this
        // cast negative.
        child.setProperty (chainPadKey, (int) (std::int8_t) op.padSlot, nullptr);
        if (isPadOp)
        {
            child.setProperty (chainInstanceKey, (int) op.instanceId, nullptr);
            child.setProperty (laneMaskKey, (int) op.laneMask, nullptr);
            child.setProperty (laneRankKey, laneRankText (op), nullptr);
        }
        writeOpBlobs (child, op);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

// Accepts damaged input piece by piece: a tree of another type gives an empty list, while an
// unusable child is skipped without losing its neighbours.
std::vector<Op> readTree (const juce::ValueTree& tree)
{
    if (!tree.isValid() || !tree.hasType (chainType))
        return {};

    // Read before the children, so that the entry of a free op can find the header op it belongs
    // to.
    std::vector<Op> headerOps = readHeader (tree);
    std::vector<Op> padOps;
    std::vector<Op> segmentOps;

    for (const auto& child : tree)
    {
        Op op;

        if (child.hasType (chainSegmentType))
        {
            if (!readSegmentOp (child, op))
                continue;
            // Runs after readSegmentOp has set the id and before the stored block, which would
            // otherwise be overwritten by the defaults.
            applyDefaults (op);
            readOpBlobs (child, op);
            observeOpUid (op.uid);
            // Segment ops beyond the limit are dropped, though their uids have already been passed
            // to observeOpUid.
            if ((int) segmentOps.size() < maxSegmentOps)
                segmentOps.push_back (op);
            continue;
        }

        if (!child.hasType (chainEntryType))
            continue;

        op.uid = storedOpUid (readInt64 (child[opUidKey], 0));
        if (!readId (readText (child[chainAlgoKey]), op))
            continue;

        // A missing pad reads as -1, which means a free op. Numbers that are too high end on the
        // last pad: 9 is limited to 5 here and to 4 below.
        const int pad = readClampedInt (child[chainPadKey], -1, -1, lastPadSlot + 1);
        if (pad >= 0)
        {
            op.padSlot = (std::uint8_t) std::min (pad, lastPadSlot);
            op.instanceId =
                (std::int32_t) readClampedInt (child[chainInstanceKey], 0, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max());
            // One bit for each of the eight lanes; higher bits are discarded.
            op.laneMask = (std::uint8_t) ((std::uint64_t) readInt64 (child[laneMaskKey], 0) & 0xffu);
            readLaneRanks (readText (child[laneRankKey]), op);
            applyDefaults (op);
            readOpBlobs (child, op);
            observeOpUid (op.uid);
            padOps.push_back (op);
            continue;
        }

        // A free op: its values land on the header op of the same algorithm when there is one.
        auto existing = std::find_if (headerOps.begin(), headerOps.end(),
                                      [&op] (const Op& candidate)
                                      { return std::memcmp (candidate.algoId, op.algoId, Op::idLength) == 0; });
        // The match is by id, so the header op keeps its own uid and place and takes only values
        // and ranges from the child. With several header ops of that id, the first one gets them.
        if (existing != headerOps.end())
        {
            readOpBlobs (child, *existing);
            continue;
        }

        // Without a header token the child stands for the op itself and is added behind the free
        // ops found so far. A later child with the same id then lands on it.
        op.padSlot = Op::noPad;
        applyDefaults (op);
        observeOpUid (op.uid);
        readOpBlobs (child, op);
        headerOps.push_back (op);
    }

    // The groups are joined in a fixed order, and each keeps the order in which its ops were read.
    std::vector<Op> ops;
    ops.reserve (padOps.size() + headerOps.size() + segmentOps.size());
    ops.insert (ops.end(), padOps.begin(), padOps.end());
    ops.insert (ops.end(), headerOps.begin(), headerOps.end());
    ops.insert (ops.end(), segmentOps.begin(), segmentOps.end());
    return ops;
}

} // namespace shaper::chain
