#include "curve/CurveModel.h"

#include "chain/ChainTree.h"
#include "chain/CurveTable.h"
#include "chain/TreeValues.h"
#include "curve/CurveNodeCompare.h"
#include "curve/NodeShaping.h"
#include "curve/OpDefaults.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The "CURVE" tree: how a curve is stored in states, presets, parts, morph cells and undo
// snapshots. Reading accepts anything: values are clamped or defaulted, tables made finite.

namespace shaper::model
{

namespace
{
    using namespace statekeys;
    const juce::Identifier frameType{ "FRAME" };

    const juce::Identifier symWKey{ "symW" };
    const juce::Identifier symSeedKey{ "symSeed" };
    const juce::Identifier qcCollKey{ "qcColl" };
    const juce::Identifier dataKey{ "data" };

    const juce::Identifier xKey{ "x" }, yKey{ "y" }, tensionKey{ "tension" }, smoothKey{ "smooth" },
        hardnessKey{ "hardness" }, tiltKey{ "tilt" }, skewKey{ "skew" }, squeezeKey{ "squeeze" }, bypassKey{ "bypass" },
        linkKey{ "link" }, xlockKey{ "xlock" }, bendSKey{ "bendS" }, bendELKey{ "bendEL" }, foldCountKey{ "foldCount" },
        foldSpanKey{ "foldSpan" }, foldHeightKey{ "foldHeight" }, foldTaperKey{ "foldTaper" },
        foldNodeTaperKey{ "foldNodeTaper" }, shapeW0Key{ "shapeW0" }, shapeW1Key{ "shapeW1" },
        shapeStayKey{ "shapeStay" }, uidKey{ "uid" };

    constexpr int tableFloats = CurveModel::baseTableSize;
    constexpr size_t tableBytes = size_t (tableFloats) * sizeof (float); // 16408
    constexpr int maxNodeType = 7;
    constexpr int minSegmentCount = 1;
    constexpr int maxSegmentCount = 16;
    constexpr float maxFoldCount = 16.0f;
    constexpr int maxBypass = 2;
    constexpr float neutralKnob = 0.5f;

    juce::var floatBlock (const float* values, int count)
    {
        juce::MemoryBlock block (size_t (count) * sizeof (float));
        auto* bytes = static_cast<std::uint8_t*> (block.getData());
        for (int i = 0; i < count; ++i)
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, values + i, sizeof (bits));
            for (int b = 0; b < 4; ++b)
                bytes[size_t (i) * 4 + size_t (b)] = std::uint8_t (bits >> (8 * b));
        }
        return juce::var (std::move (block));
    }

    /** Reads a 4102-float block; false (out untouched) unless it is exactly 16408 bytes. A value that
        is not finite becomes the identity line's value there, so a table read from a file always
        plays finite. With baked set the values are those of a baked table, which never leave
        [-1, 1]; a crafted block is held to that so that no interpolator can overflow. */
    template <typename Vector>
    bool readTableBlock (const juce::var& value, Vector& out, bool baked)
    {
        const auto* block = value.getBinaryData();
        if (block == nullptr || block->getSize() != tableBytes)
            return false;

        out.resize (size_t (tableFloats));
        const auto* bytes = static_cast<const std::uint8_t*> (block->getData());
        for (int i = 0; i < tableFloats; ++i)
        {
            std::uint32_t bits = 0;
            for (int b = 0; b < 4; ++b)
                bits |= std::uint32_t (bytes[size_t (i) * 4 + size_t (b)]) << (8 * b);
            float v = 0.0f;
            std::memcpy (&v, &bits, sizeof (v));
            if (!std::isfinite (v))
                v = CurveTable::pointInput (i);
            out[size_t (i)] = baked ? std::clamp (v, -1.0f, 1.0f) : v;
        }
        return true;
    }

    float readFloat (const juce::ValueTree& tree, const juce::Identifier& key, float fallback, float lo, float hi)
    {
        return std::clamp (chain::readFiniteFloat (tree[key], fallback), lo, hi);
    }

    bool readBool (const juce::ValueTree& tree, const juce::Identifier& key)
    {
        return chain::readInt64 (tree[key], 0) != 0;
    }

    bool isDefaultFoldBank (const std::vector<std::uint8_t>& bank)
    {
        return bank.size() == size_t (defaultFoldBankSize) &&
               std::equal (bank.begin(), bank.end(), std::begin (defaultFoldBank));
    }

    /** The ids of a "foldBank" text: pieces between spaces, each a decimal integer (0 when it is not
        one), low byte kept. */
    int parseFoldBank (const juce::String& text, std::uint8_t* ids, int capacity)
    {
        juce::StringArray pieces;
        pieces.addTokens (text, " ", "");
        pieces.removeEmptyStrings();
        int count = 0;
        for (const auto& piece : pieces)
        {
            if (count >= capacity)
                break;
            const auto trimmed = piece.trimStart();
            const auto body = trimmed.startsWithChar ('+') ? trimmed.substring (1) : trimmed;
            ids[count++] = std::uint8_t (std::uint64_t (chain::parseDecimal (body)) & 0xffu);
        }
        return count;
    }

    void writeNode (juce::ValueTree& tree, const CurveNode& n, bool withUid)
    {
        tree.setProperty (xKey, double (n.x), nullptr);
        tree.setProperty (yKey, double (n.y), nullptr);
        tree.setProperty (nodeTypeKey, int (n.type), nullptr);
        tree.setProperty (tensionKey, double (n.tension), nullptr);
        tree.setProperty (nodeCountKey, int (n.count), nullptr);
        tree.setProperty (smoothKey, double (n.smooth), nullptr);
        if (n.hardness != neutralKnob)
            tree.setProperty (hardnessKey, double (n.hardness), nullptr);
        if (n.tilt != neutralKnob)
            tree.setProperty (tiltKey, double (n.tilt), nullptr);
        if (n.skew != neutralKnob)
            tree.setProperty (skewKey, double (n.skew), nullptr);
        if (n.squeeze != neutralKnob)
            tree.setProperty (squeezeKey, double (n.squeeze), nullptr);
        if (n.bypass != 0)
            tree.setProperty (bypassKey, int (n.bypass), nullptr);
        tree.setProperty (linkKey, int (n.link), nullptr);
        tree.setProperty (xlockKey, n.xlock != 0, nullptr);
        tree.setProperty (bendSKey, double (n.bendS), nullptr);
        tree.setProperty (bendELKey, double (n.bendEL), nullptr);
        tree.setProperty (foldShapeKey, double (n.foldShape), nullptr);
        tree.setProperty (foldCountKey, double (n.foldCount), nullptr);
        tree.setProperty (foldSpanKey, double (n.foldSpan), nullptr);
        tree.setProperty (foldHeightKey, double (n.foldHeight), nullptr);
        tree.setProperty (foldTaperKey, double (n.foldTaper), nullptr);
        if (n.foldNodeTaper != neutralKnob)
            tree.setProperty (foldNodeTaperKey, double (n.foldNodeTaper), nullptr);
        tree.setProperty (shapeW0Key, double (n.shapeW0), nullptr);
        tree.setProperty (shapeW1Key, double (n.shapeW1), nullptr);
        tree.setProperty (shapeRevKey, n.shapeRev != 0, nullptr);
        if (n.shapeStay != 0)
            tree.setProperty (shapeStayKey, true, nullptr);
        if (withUid && n.uid != 0)
            tree.setProperty (uidKey, juce::var (juce::int64 (n.uid)), nullptr);
    }

    /** True when the setters would leave x where it is beside a left neighbour at left: the gap is
        at least the margin measured from either side (float rounding makes the two tests differ
        by one ulp, and a setter may have produced either). */
    bool keepsGap (float left, float x)
    {
        return x >= left + nodeGapMargin || x - nodeGapMargin >= left;
    }

    /** Spreads the interior of a sorted node list, ends pinned to -1 and 1, so that every node is
        at least the margin from its neighbours, as the position setters keep it. Node i first
        moves into the room the fixed ends leave it (i margins from the left end, count - 1 - i
        from the right), then a node closer than the margin to its left neighbour moves right
        onto that neighbour plus the margin, the setters' own lower bound; order is never changed.
        Every node count a curve may hold fits: 31 margins take 31/512 of the width of 2, so the
        room never runs out and a crowd at an end is pushed inward. A list already spaced stays
        bit for bit as it was. */
    void spreadNodeGaps (std::vector<CurveNode>& nodes)
    {
        static_assert ((CurveModel::maxNodes - 1) * nodeGapMargin < 2.0f, "the margins must fit between the ends");
        const int count = int (nodes.size());
        for (int i = 1; i < count - 1; ++i)
        {
            const float lowest = -1.0f + float (i) * nodeGapMargin;
            const float highest = 1.0f - float (count - 1 - i) * nodeGapMargin;
            float x = std::clamp (nodes[size_t (i)].x, lowest, highest);
            const float left = nodes[size_t (i) - 1].x;
            if (!keepsGap (left, x))
                x = left + nodeGapMargin; // at most highest, as left is at most its own highest
            nodes[size_t (i)].x = x;
        }
    }

    /** One node with every field in range; foldShape and foldSpan are fitted to the fold bank later. */
    CurveNode readNode (const juce::ValueTree& t)
    {
        CurveNode n;
        n.x = readFloat (t, xKey, 0.0f, -1.0f, 1.0f);
        n.y = readFloat (t, yKey, 0.0f, -1.0f, 1.0f);
        n.type = std::uint8_t (chain::readClampedInt (t[nodeTypeKey], 0, 0, maxNodeType));
        n.tension = readFloat (t, tensionKey, 0.0f, -1.0f, 1.0f);
        n.count = chain::readClampedInt (t[nodeCountKey], 4, minSegmentCount, maxSegmentCount);
        n.smooth = readFloat (t, smoothKey, 0.5f, 0.0f, 1.0f);
        n.hardness = readFloat (t, hardnessKey, 0.5f, 0.0f, 1.0f);
        n.tilt = readFloat (t, tiltKey, 0.5f, 0.0f, 1.0f);
        n.skew = readFloat (t, skewKey, 0.5f, 0.0f, 1.0f);
        n.squeeze = readFloat (t, squeezeKey, 0.5f, 0.0f, 1.0f);
        n.bypass = std::uint8_t (chain::readClampedInt (t[bypassKey], 0, 0, maxBypass));
        n.link = (std::int32_t) chain::readInt64 (t[linkKey], 0);
        n.xlock = readBool (t, xlockKey) ? 1 : 0;
        n.bendS = readFloat (t, bendSKey, 0.0f, -1.0f, 1.0f);
        n.bendEL = readFloat (t, bendELKey, 0.0f, -1.0f, 1.0f);
        n.foldShape = chain::readFiniteFloat (t[foldShapeKey], 0.0f);
        n.foldCount = readFloat (t, foldCountKey, 0.0f, 0.0f, maxFoldCount);
        n.foldSpan = chain::readFiniteFloat (t[foldSpanKey], 0.0f);
        n.foldHeight = readFloat (t, foldHeightKey, 1.0f, -1.0f, 1.0f);
        n.foldTaper = readFloat (t, foldTaperKey, 0.0f, -1.0f, 1.0f);
        n.foldNodeTaper = readFloat (t, foldNodeTaperKey, 0.5f, 0.0f, 1.0f);
        n.shapeW0 = readFloat (t, shapeW0Key, 0.0f, 0.0f, 1.0f);
        n.shapeW1 = readFloat (t, shapeW1Key, 1.0f, 0.0f, 1.0f);
        if (n.shapeW0 >= n.shapeW1)
        {
            n.shapeW0 = 0.0f;
            n.shapeW1 = 1.0f;
        }
        n.shapeRev = readBool (t, shapeRevKey) ? 1 : 0;
        n.shapeStay = readBool (t, shapeStayKey) ? 1 : 0;
        n.uid = std::uint32_t (std::uint64_t (chain::readInt64 (t[uidKey], 0)) & 0xffffffffu);
        return n;
    }

} // namespace

void CurveModel::toTree (juce::ValueTree& destination, bool writeUids) const
{
    destination = juce::ValueTree (curveType);
    destination.setProperty (symWKey, double (symW), nullptr);
    destination.setProperty (symSeedKey, symSeed, nullptr);
    destination.setProperty (qcCollKey, double (qcColl), nullptr);

    if (!isDefaultFoldBank (foldBank))
    {
        juce::StringArray ids;
        for (auto id : foldBank)
            ids.add (juce::String (int (id)));
        destination.setProperty (foldBankKey, ids.joinIntoString (" "), nullptr);
    }

    if (!baseTable.empty())
        destination.setProperty (curveBaseKey, floatBlock (baseTable.data(), int (baseTable.size())), nullptr);

    if (slots.isValid())
        destination.appendChild (slots.createCopy(), nullptr);

    if (!frames.empty())
    {
        juce::ValueTree framesTree (framesType);
        for (const auto& frame : frames)
        {
            juce::ValueTree frameTree (frameType);
            if (frame.set)
            {
                frameTree.setProperty (dataKey, floatBlock (frame.table.data(), int (frame.table.size())), nullptr);
                if (frame.curve != nullptr)
                {
                    juce::ValueTree snapshot;
                    frame.curve->toTree (snapshot, false);
                    frameTree.appendChild (snapshot, nullptr);
                }
            }
            framesTree.appendChild (frameTree, nullptr);
        }
        destination.appendChild (framesTree, nullptr);
    }

    for (const auto& node : nodes)
    {
        juce::ValueTree nodeTree (nodeType);
        writeNode (nodeTree, node, writeUids);
        destination.appendChild (nodeTree, nullptr);
    }

    if (chain != nullptr && !chain->ops.empty())
    {
        std::vector<chain::Op> ops (chain->ops);
        const size_t live = std::min (size_t (std::max (opSlotCount, 0)), ops.size());
        for (size_t k = 0; k < live; ++k)
        {
            std::copy (std::begin (opSlots[k].values), std::end (opSlots[k].values), std::begin (ops[k].values));
            if (!writeUids)
                ops[k].uid = 0;
        }
        for (size_t k = live; k < ops.size() && !writeUids; ++k)
            ops[k].uid = 0;

        for (auto& op : ops)
        {
            if (op.leftNodeUid == 0 && op.leftNodeIndex < 0)
                continue; // not bound to a segment

            const auto indexOf = [this] (std::uint32_t uid)
            { return std::int16_t (uid == 0 ? -1 : nodeIndexOfUid (uid)); };
            op.leftNodeIndex = indexOf (op.leftNodeUid);
            op.rightNodeIndex = indexOf (op.rightNodeUid);
            if (!writeUids)
            {
                op.leftNodeUid = 0;
                op.rightNodeUid = 0;
            }
        }
        destination.appendChild (chain::writeTree (ops), nullptr);
    }
}

CurveModel::ResetMatch CurveModel::matchWithResetCopy() const
{
    // A reset keeps the symmetry weight, the quadrant clip, the fold bank and the chain's ops, and
    // the copy takes them from this curve: those parts of the two trees are the same. The base
    // table and the frames always write and a reset drops them.
    if (!baseTable.empty() || !frames.empty())
        return ResetMatch::different;
    if (slots.isValid())
        return ResetMatch::unknown;
    if (chain != nullptr &&
        std::any_of (chain->ops.begin(), chain->ops.end(), [] (const chain::Op& op) { return op.isNodeBound(); }))
        return ResetMatch::unknown;

    if (symSeed)
        return ResetMatch::different;

    // The reset's nodes are the default three; another count gives the trees another child list.
    if (nodes.size() != static_cast<size_t> (defaultNodeCount))
        return ResetMatch::different;
    for (int i = 0; i < defaultNodeCount; ++i)
    {
        const auto reset = defaultNode (i);
        const auto& node = nodes[(size_t) i];
        if (nodeFieldsEqual (node, reset, false))
            continue;
        juce::ValueTree written (nodeType), writtenReset (nodeType);
        writeNode (written, node, false);
        writeNode (writtenReset, reset, false);
        if (!written.isEquivalentTo (writtenReset))
            return ResetMatch::different;
    }

    // The reset puts every live op with defaults back on them. The chain tree writes an op's
    // values bit for bit (and leaves out a plain op at its defaults), so any other bits differ.
    if (chain != nullptr)
    {
        const size_t live = std::min (size_t (std::max (opSlotCount, 0)), chain->ops.size());
        for (size_t k = 0; k < live; ++k)
        {
            float defaults[chain::Op::controlCount] = {};
            if (chainOpDefaults (*chain, k, defaults) &&
                std::memcmp (defaults, opSlots[k].values, sizeof (defaults)) != 0)
                return ResetMatch::different;
        }
    }
    return ResetMatch::same;
}

bool CurveModel::fromTree (const juce::ValueTree& source)
{
    return readTree (source, true);
}

bool CurveModel::readTree (const juce::ValueTree& source, bool withFrames)
{
    if (!source.isValid() || !source.hasType (curveType) || source.getNumChildren() <= 1)
        return false;

    ++loadRevision;

    std::vector<CurveNode> read;
    for (const auto& child : source)
    {
        if (!child.hasType (nodeType))
            continue;
        if (read.size() > size_t (maxNodes))
            break; // already too many: the read fails below
        read.push_back (readNode (child));
    }
    if (read.size() < size_t (minNodes) || read.size() > size_t (maxNodes))
        return false;

    std::stable_sort (read.begin(), read.end(), [] (const CurveNode& a, const CurveNode& b) { return a.x < b.x; });
    read.front().x = -1.0f;
    read.back().x = 1.0f;
    // A file may hold nodes closer than any edit leaves them (coincident ones make the node curve
    // unsolvable); it is read as the editor would have made it.
    spreadNodeGaps (read);

    symW = readFloat (source, symWKey, 1.0f, 0.0f, 1.0f);
    qcColl = readFloat (source, qcCollKey, 0.0f, 0.0f, 1.0f);

    std::uint8_t ids[foldBankCapacity]{};
    const int idCount = parseFoldBank (chain::readText (source[foldBankKey]), ids, foldBankCapacity);
    setFoldBank (ids, idCount);

    // The ring size the fold setters allow is the span range too, so a saved span reads back as it was.
    const int ringSize = foldRingSize();
    const auto ring = float (ringSize);
    const auto shapes = float (std::max<size_t> (foldBank.size(), 1));
    for (auto& node : read)
    {
        float wrapped = std::fmod (node.foldShape, shapes);
        if (wrapped < 0.0f)
            wrapped += shapes;
        node.foldShape = wrapped < shapes ? wrapped : 0.0f;
        node.foldSpan = std::clamp (node.foldSpan, -ring, ring);
    }

    symSeed = readBool (source, symSeedKey);

    baseTable.clear();
    ++baseRevision;
    readTableBlock (source[curveBaseKey], baseTable, false);

    slots = source.getChildWithName (slotsType).createCopy();

    frames.clear();
    ++framesRevision;
    const auto framesTree = source.getChildWithName (framesType);
    if (withFrames && framesTree.isValid())
    {
        for (const auto& frameTree : framesTree)
        {
            if (!frameTree.hasType (frameType))
                continue;
            if (frames.size() >= size_t (maxFrames))
                break;

            frames.emplace_back();
            auto& frame = frames.back();
            if (readTableBlock (frameTree[dataKey], frame.table, true))
            {
                frame.set = true;
                frame.baked = true;
                if (frameTree.getNumChildren() > 0)
                {
                    // A snapshot never has frames: its own "FRAMES" child is not even read, so
                    // a crafted file cannot nest snapshots deeper than one level.
                    auto snapshot = std::make_unique<CurveModel>();
                    if (snapshot->readTree (frameTree.getChild (0), false))
                    {
                        snapshot->frames.clear();
                        snapshot->framesRevision = 0;
                        frame.curve = std::move (snapshot);
                    }
                }
            }
        }
        trimFrames();
    }

    // A chain that yields no op reads as an absent one: the writer leaves an empty chain out, so
    // holding one would make the curve read back other than it was written.
    auto ops = chain::readTree (source.getChildWithName (chainType));
    if (!ops.empty())
    {
        setChain (chain::makeChain (std::move (ops)));
        chainFromTree = true;
    }
    else
    {
        resetOpControls();
    }

    nodes = std::move (read);
    ensureNodeUids();
    rebindNodeOps();
    refreshDerived();
    dirty = true;
    syncMirrors();
    return true;
}

} // namespace shaper::model
