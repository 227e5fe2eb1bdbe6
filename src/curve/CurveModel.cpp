/*
 * Builds, copies, compares and resets the state of a curve and reserves the storage that its
 * evaluation and realtime copies rely on. Node uids and chain ids come from two process-wide
 * atomic counters, so curves can draw them without sharing a lock. The copies differ in what they
 * carry and in how they let go of old references: copyFromRealtime moves the replaced chain and
 * program into a hand-back pair, while copyFrom and copyChainState drop them in place.
 * reserveStorage and preallocate have to run before a realtime copy, so that its assignments find
 * enough capacity. Nodes that enter without a valid, unique uid get one from ensureNodeUids, which
 * resetToDefault calls last.
 */
#include "curve/CurveModel.h"

#include "curve/CurveNodeCompare.h"
#include "curve/NodeShaping.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace shaper::model
{

namespace
{
    // Node uids: one process-wide counter shared by every curve. Values stay within 1..maxNodeUid; the
    // counter may rest at maxNodeUid + 1, which the next mint wraps back to 1.
    std::atomic<std::uint32_t> nodeUidCounter{ 1 };
    // Minting and observing uids must not block, so a platform whose 32-bit atomic needs a lock
    // fails to compile here.
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);

    // Holds the last chain id given out, with 0 for none yet; a curve whose chainId is still 0
    // therefore matches no minted id.
    std::atomic<std::uint64_t> chainIdCounter{ 0 };

    // 0 stands for "no uid yet" and is refused like the values above maxNodeUid: 134217727 is the
    // last valid uid, 134217728 is not.
    bool isValidUid (std::uint32_t uid) noexcept
    {
        return uid != 0 && uid <= CurveModel::maxNodeUid;
    }

    // Keeps later mints from returning `uid` (uid must be valid, so uid + 1 never wraps).
    void observeNodeUid (std::uint32_t uid) noexcept
    {
        auto current = nodeUidCounter.load();
        // A failed exchange reloads current, so the loop ends with the counter at uid + 1 or once
        // another thread has moved it past uid. With the counter at 5, observing 9 sets it to 10
        // and observing 3 leaves it at 5.
        while (uid >= current && !nodeUidCounter.compare_exchange_weak (current, uid + 1))
        {
        }
    }

    // Claims a value by moving the counter one past it and retries when another thread got there
    // first, so concurrent callers get different uids. After a wrap a value can come up again,
    // which is why ensureNodeUids checks each result against its own nodes.
    std::uint32_t mintNodeUid() noexcept
    {
        auto current = nodeUidCounter.load();
        for (;;)
        {
            // A counter resting at maxNodeUid + 1 fails the check, so this call returns 1 and
            // leaves the counter at 2.
            const auto value = isValidUid (current) ? current : 1u;
            if (nodeUidCounter.compare_exchange_weak (current, value + 1))
                return value;
        }
    }

    // The remaining fields keep CurveNode's own defaults, the uid among them; resetToDefault then
    // reuses an old uid or has a new one minted.
    CurveNode makeDefaultNode (float x, float y, float smooth) noexcept
    {
        CurveNode node;
        node.x = x;
        node.y = y;
        node.smooth = smooth;
        return node;
    }

    // Compares bit patterns, so 0.0f and -0.0f differ and a NaN equals an identical NaN. The empty
    // test keeps memcmp away from the null pointer that data() may return for an empty vector.
    template <typename Vector>
    bool sameFloats (const Vector& a, const Vector& b) noexcept
    {
        return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0);
    }

    bool sameBits (float a, float b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }
} // namespace

std::uint64_t nextChainId() noexcept
{
    // fetch_add returns the value before the addition, so the 1 added here makes the first id 1.
    return chainIdCounter.fetch_add (1) + 1;
}

//==================================================================================================

CurveModel::CurveModel()
    : CurveModel (Room::full)
{
}

// The order matters: chain and program are in place before the value slots are synced, and the
// slots exist before reset returns their controls to the defaults. Room::contents skips only the
// reserves for run caches and nodes; the fold ring gets its full capacity either way.
CurveModel::CurveModel (Room room)
{
    mirHardness.fill (0.5f);
    mirTilt.fill (0.5f);
    mirSkew.fill (0.5f);
    mirSqueeze.fill (0.5f);
    foldBank.reserve (foldBankCapacity);
    foldBank.assign (std::begin (defaultFoldBank), std::end (defaultFoldBank));

    chain = chain::catalogueChain();
    program = chain::catalogueProgram();
    syncOpSlots();

    if (room == Room::full)
    {
        runCaches.reserve (maxRunCaches);
        nodes.reserve (maxNodes);
    }
    // The node list is still empty here, so this installs the three default nodes with newly
    // minted uids.
    reset (false);
}

// Chain and program are shared with the source, and slots, being a juce::ValueTree, refers to the
// same underlying tree. A member added to the class needs an entry in this list as well, or copies
// silently start with its default.
CurveModel::CurveModel (const CurveModel& other)
    : slots (other.slots)
    , chain (other.chain)
    , program (other.program)
    , chainFromTree (other.chainFromTree)
    , opSlots (other.opSlots)
    , opSlotCount (other.opSlotCount)
    , lowOpActive (other.lowOpActive)
    , highOpActive (other.highOpActive)
    , gammaHarmonicActive (other.gammaHarmonicActive)
    , stretchSlot (other.stretchSlot)
    , radialSlot (other.radialSlot)
    , skewSlot (other.skewSlot)
    , softEdgeSlot (other.softEdgeSlot)
    , groupKernels (other.groupKernels)
    , pointWarpCount (other.pointWarpCount)
    , pointWarps (other.pointWarps)
    , kernelLists (other.kernelLists)
    , runCaches (other.runCaches)
    ,
    // Borrowed pointers are not carried into a copy: a snapshot may outlive the table the
    // processor published, and must never bake into the scratch another thread uses.
    publishedTable (nullptr)
    , publishedMode (0)
    , publishedGap (-1)
    , attachedScratch (nullptr)
    , nodes (other.nodes)
    , baseTable (other.baseTable)
    , baseRevision (other.baseRevision)
    , frames (other.frames)
    , framesRevision (other.framesRevision)
    , spareBaseTable (other.spareBaseTable)
    , loadRevision (other.loadRevision)
    , restRevision (other.restRevision)
    , chainId (other.chainId)
    , symW (other.symW)
    , symSeed (other.symSeed)
    , qcColl (other.qcColl)
    , foldBank (other.foldBank)
    , controlY (other.controlY)
    , dirty (other.dirty)
    , glidePos (other.glidePos)
    , morphing (other.morphing)
    , evalPos (other.evalPos)
    , effSmooth (other.effSmooth)
    , roundLeft (other.roundLeft)
    , roundRight (other.roundRight)
    , squeezeMask (other.squeezeMask)
    , endTiltActive (other.endTiltActive)
    , mirSmooth (other.mirSmooth)
    , mirHardness (other.mirHardness)
    , mirTilt (other.mirTilt)
    , mirSkew (other.mirSkew)
    , mirSqueeze (other.mirSqueeze)
    , mirBypass (other.mirBypass)
    , segGlide (other.segGlide)
    , segBlendActive (other.segBlendActive)
{
    // Copied vectors get only the capacity of their contents; keep the reserves that let edits and
    // realtime copies stay allocation-free.
    if (runCaches.capacity() < static_cast<size_t> (maxRunCaches))
        runCaches.reserve (maxRunCaches);
    if (nodes.capacity() < static_cast<size_t> (maxNodes))
        nodes.reserve (maxNodes);
    // The two table reserves, about 16 KB each, are repeated only where the source had them, so a
    // copy of a curve that never needed them stays small.
    if (other.spareBaseTable.capacity() >= static_cast<size_t> (baseTableSize))
        spareBaseTable.reserve (baseTableSize);
    if (other.baseTable.capacity() >= static_cast<size_t> (baseTableSize))
        baseTable.reserve (baseTableSize);
    if (foldBank.capacity() < static_cast<size_t> (foldBankCapacity))
        foldBank.reserve (foldBankCapacity);
}

CurveModel::~CurveModel() = default;

//==================================================================================================

void CurveModel::takeChainIdFrom (const CurveModel& other) noexcept
{
    if (chainId == other.chainId)
        return;
    // Chains whose ops compare equal leave this curve its own id, even when they are separate
    // objects; a null chain on either side takes the other id. The test needs the old chain, so
    // callers run it before they replace that.
    if (chain == nullptr || other.chain == nullptr || !chain::opsEqual (chain->ops, other.chain->ops))
        chainId = other.chainId;
}

// Copies what was derived from the chain, but not the chain, the program or the chain id:
// copyFromRealtime has to hand the old references over before replacing them, so those stay with
// the callers.
void CurveModel::copyCoreChainState (const CurveModel& other) noexcept
{
    opSlots = other.opSlots;
    opSlotCount = other.opSlotCount;
    lowOpActive = other.lowOpActive;
    highOpActive = other.highOpActive;
    gammaHarmonicActive = other.gammaHarmonicActive;
    stretchSlot = other.stretchSlot;
    radialSlot = other.radialSlot;
    skewSlot = other.skewSlot;
    softEdgeSlot = other.softEdgeSlot;
    groupKernels = other.groupKernels;
    pointWarpCount = other.pointWarpCount;
    pointWarps = other.pointWarps;
    kernelLists = other.kernelLists;
}

// Assigning over the last reference to the old chain or program destroys it right here, which is
// why the realtime path does not go through this function. A self copy only sets dirty.
void CurveModel::copyChainState (const CurveModel& other)
{
    if (&other != this)
    {
        takeChainIdFrom (other);
        chain = other.chain;
        program = other.program;
        copyCoreChainState (other);
    }
    dirty = true;
}

void CurveModel::copyFrom (const CurveModel& other)
{
    const bool self = &other == this;
    if (!self)
    {
        nodes.assign (other.nodes.begin(), other.nodes.end());
        symW = other.symW;
        symSeed = other.symSeed;
        qcColl = other.qcColl;
        copyChainState (other);
        foldBank.assign (other.foldBank.begin(), other.foldBank.end());
        baseTable.assign (other.baseTable.begin(), other.baseTable.end());
        frames = other.frames;
    }
    // These revisions rise without any comparison, even for a self copy, whereas copyFromRealtime
    // raises baseRevision only for a table that differs.
    ++baseRevision;
    ++framesRevision;
    ++loadRevision;
    dirty = true;
    bakeScope.clear();
    // Glide state is not copied from the source; the mirrors snap to the new nodes, so a glide
    // under way there does not continue here.
    syncMirrors();
}

// Takes the glide positions, mirrors and evaluation caches as they stand, so a glide goes on from
// the same point. The arrays are indexed by node position, so they only make sense together with a
// copy of the source's node list.
void CurveModel::copyNodeCaches (const CurveModel& other) noexcept
{
    glidePos = other.glidePos;
    evalPos = other.evalPos;
    effSmooth = other.effSmooth;
    mirSmooth = other.mirSmooth;
    mirHardness = other.mirHardness;
    mirTilt = other.mirTilt;
    mirSkew = other.mirSkew;
    mirSqueeze = other.mirSqueeze;
    mirBypass = other.mirBypass;
    roundLeft = other.roundLeft;
    roundRight = other.roundRight;
    squeezeMask = other.squeezeMask;
    endTiltActive = other.endTiltActive;
    segGlide = other.segGlide;
    segBlendActive = other.segBlendActive;
}

void CurveModel::copyFromRealtime (const CurveModel& source, HandBack& handBack)
{
    if (&source == this)
        return;

    // Compares the old chain with the source's, so it has to come before the swap below.
    takeChainIdFrom (source);

    // Nothing may be released here: the old references go to the hand-back pair, which the caller
    // empties on the message thread.
    if (chain != source.chain)
    {
        // The pair must arrive empty. Swapping with a filled one would bring its old reference
        // into chain, and the assignment two lines on would release that on this thread.
        jassert (handBack.chain == nullptr);
        handBack.chain.swap (chain);
        chain = source.chain;
    }
    if (program != source.program)
    {
        jassert (handBack.program == nullptr);
        handBack.program.swap (program);
        program = source.program;
    }

    chainFromTree = source.chainFromTree;
    copyCoreChainState (source);

    nodes.assign (source.nodes.begin(), source.nodes.end());

    // An unchanged table keeps its baseRevision, so nothing that depends on the revision sees a
    // change.
    if (!sameFloats (baseTable, source.baseTable))
    {
        baseTable.assign (source.baseTable.begin(), source.baseTable.end());
        ++baseRevision;
    }

    if (foldBank != source.foldBank)
    {
        // clear keeps the capacity, so the insert allocates nothing as long as the ring fits what
        // was reserved.
        foldBank.clear();
        foldBank.insert (foldBank.end(), source.foldBank.begin(), source.foldBank.end());
    }

    symW = source.symW;
    symSeed = source.symSeed;
    qcColl = source.qcColl;
    // The load and rest revisions take the source's values instead of being raised. Saved frames
    // are not touched here; copyFramesFrom carries those.
    loadRevision = source.loadRevision;
    restRevision = source.restRevision;
    morphing = source.morphing;
    copyNodeCaches (source);

    dirty = true;
    bakeScope.clear();
}

void CurveModel::takeFrom (CurveModel& source, HandBack& handBack)
{
    // Without this return a self take would end with the curve's own chain and program null.
    if (&source == this)
        return;
    copyFromRealtime (source, handBack);
    // This curve now shares both objects, so letting go of the source's references frees nothing.
    source.chain.reset();
    source.program.reset();
}

// Carries the nodes with their glide state and the seed flag, and leaves the chain, fold ring,
// base table, symW and qcColl as they are.
void CurveModel::copyNodeStateFrom (const CurveModel& other)
{
    if (&other == this)
        return;
    nodes.assign (other.nodes.begin(), other.nodes.end());
    copyNodeCaches (other);
    symSeed = other.symSeed;
    restRevision = other.restRevision;
    dirty = true;
    bakeScope.clear();
}

void CurveModel::copyBaseTable (const CurveModel& other)
{
    // A table that is equal bit for bit neither raises baseRevision nor sets dirty.
    if (&other == this || sameFloats (baseTable, other.baseTable))
        return;
    baseTable.assign (other.baseTable.begin(), other.baseTable.end());
    ++baseRevision;
    dirty = true;
}

void CurveModel::copyFramesFrom (const CurveModel& other)
{
    if (&other != this)
        frames = other.frames;
    ++framesRevision;
}

// Chain and program are compared as references, so two separate chain objects with equal ops make
// the curves differ. Frames, revisions, the dirty flag and the derived evaluation caches do not
// count.
bool CurveModel::equals (const CurveModel& other) const
{
    if (nodes.size() != other.nodes.size() || opSlotCount != other.opSlotCount || chain != other.chain ||
        program != other.program || !sameBits (symW, other.symW) || !sameBits (qcColl, other.qcColl) ||
        symSeed != other.symSeed || foldBank != other.foldBank)
        return false;

    for (size_t i = 0; i < nodes.size(); ++i)
        if (!nodeFieldsEqual (nodes[i], other.nodes[i], true))
            return false;

    // The per-node arrays hold maxNodes entries, so the bound keeps the index inside them whatever
    // the list's length.
    const int cached = std::min (nodeCount(), maxNodes);
    for (int i = 0; i < cached; ++i)
    {
        // Gathering the eight values into arrays lets a single memcmp compare them bit for bit.
        const float a[] = { glidePos[(size_t) i].x,  glidePos[(size_t) i].y, mirSmooth[(size_t) i],
                            mirHardness[(size_t) i], mirTilt[(size_t) i],    mirSkew[(size_t) i],
                            mirSqueeze[(size_t) i],  mirBypass[(size_t) i] };
        const float b[] = { other.glidePos[(size_t) i].x,  other.glidePos[(size_t) i].y, other.mirSmooth[(size_t) i],
                            other.mirHardness[(size_t) i], other.mirTilt[(size_t) i],    other.mirSkew[(size_t) i],
                            other.mirSqueeze[(size_t) i],  other.mirBypass[(size_t) i] };
        if (std::memcmp (a, b, sizeof (a)) != 0)
            return false;

        const auto& g = segGlide[(size_t) i];
        const auto& h = other.segGlide[(size_t) i];
        if (!g.continuousEquals (h) || !sameBits (g.blend, h.blend))
            return false;

        // The previous recipe matters only during a crossfade, so leftovers are ignored at blend
        // 0. The blends were just found equal, so testing one side is enough.
        if (g.blend != 0.0f)
        {
            if (!sameBits (g.prevTension, h.prevTension) || !sameBits (g.prevShapeW0, h.prevShapeW0) ||
                !sameBits (g.prevShapeW1, h.prevShapeW1) || g.prevType != h.prevType || g.prevCount != h.prevCount ||
                g.prevShapeRev != h.prevShapeRev)
                return false;
        }
    }

    for (int k = 0; k < opSlotCount; ++k)
    {
        const auto& a = opSlots[(size_t) k];
        const auto& b = other.opSlots[(size_t) k];
        if (a.uid != b.uid || std::memcmp (a.values, b.values, sizeof (a.values)) != 0)
            return false;
    }

    return sameFloats (baseTable, other.baseTable);
}

//==================================================================================================

CurveNode CurveModel::defaultNode (int index) noexcept
{
    // The three default nodes lie on the line y = x, at -1, 0 and 1. An index below 0 gives the
    // first node and one above 2 the last.
    if (index <= 0)
        return makeDefaultNode (-1.0f, -1.0f, 0.5f);
    if (index == 1)
        return makeDefaultNode (0.0f, 0.0f, 0.0f);
    return makeDefaultNode (1.0f, 1.0f, 0.5f);
}

void CurveModel::resetToDefault()
{
    symSeed = false;

    CurveNode defaults[] = { defaultNode (0), defaultNode (1), defaultNode (2) };
    constexpr size_t defaultCount = defaultNodeCount;

    // With exactly three nodes present the defaults take over their uids, so whatever names a node
    // by uid still finds it. For any other count the defaults go in without uids and get new ones
    // below.
    if (nodes.size() == defaultCount)
    {
        bool same = true;
        for (size_t i = 0; i < defaultCount; ++i)
        {
            defaults[i].uid = nodes[i].uid;
            same = same && nodeFieldsEqual (nodes[i], defaults[i], true);
        }
        if (!same)
            nodes.assign (std::begin (defaults), std::end (defaults));
    }
    else
    {
        nodes.assign (std::begin (defaults), std::end (defaults));
    }
    // Needed in the three-node case too, since uids taken over from the old nodes may be invalid
    // or repeated.
    ensureNodeUids();
}

// Goes further than resetShape: it also drops the ops bound to nodes and empties the base table.
// With keepFrames set, the frames and their revision stay as they are.
void CurveModel::reset (bool keepFrames)
{
    resetToDefault();
    dropNodeBoundOps();
    resetOpControls();
    baseTable.clear();
    ++baseRevision;
    if (!keepFrames)
    {
        frames.clear();
        ++framesRevision;
    }
    ++loadRevision;
    dirty = true;
    bakeScope.clear();
    syncMirrors();
}

// Keeps the base table, which rebaseShape relies on: it stores the new table first and then resets
// the nodes and op controls on top of it.
void CurveModel::resetShape()
{
    ++loadRevision;
    resetToDefault();
    resetOpControls();
    dirty = true;
    bakeScope.clear();
    syncMirrors();
}

void CurveModel::setBaseTable (const CurveTable& table)
{
    // copyTableFloats fills a plain vector, while baseTable has an aligned allocator and so
    // another type. This temporary allocates on every call, even when baseTable has its reserve.
    std::vector<float> values;
    copyTableFloats (values, table);
    baseTable.assign (values.begin(), values.end());
    ++baseRevision;
    dirty = true;
}

void CurveModel::rebaseShape (const CurveTable& table)
{
    setBaseTable (table);
    resetShape();
}

// Only the change from off to on raises loadRevision; repeating true does nothing. During a morph
// the Follow setters leave rest values behind, so switching off syncs the mirrors with the nodes.
void CurveModel::setMorphing (bool on)
{
    if (on)
    {
        if (!morphing)
        {
            ++loadRevision;
            morphing = true;
        }
        return;
    }
    morphing = false;
    syncMirrors();
}

//==================================================================================================

void CurveModel::reserveStorage()
{
    if (nodes.capacity() < static_cast<size_t> (maxNodes))
        nodes.reserve (maxNodes);
    reserveBaseTable();
    if (foldBank.capacity() < static_cast<size_t> (maxFoldShapes))
        foldBank.reserve (foldBankCapacity);
}

void CurveModel::reserveBaseTable()
{
    if (baseTableNeedsReserve())
        baseTable.reserve (baseTableSize);
}

bool CurveModel::baseTableNeedsReserve() const noexcept
{
    return baseTable.capacity() < static_cast<size_t> (baseTableSize);
}

int CurveModel::evalRunCount() const noexcept
{
    if (program == nullptr)
        return 0;
    constexpr std::uint8_t firstTableKind = 12; // kinds from curve.lp on work on whole tables
    int count = 0;
    // The clamp keeps the loop inside the steps array whatever stepCount says.
    const int steps = std::clamp (program->stepCount, 0, chain::Program::maxSteps);
    // A step counts only with a table kind and a value op: kinds 3, 12 and 14 with value ops 0, -1
    // and 2 give a count of 1.
    for (int i = 0; i < steps && count < maxRunCaches; ++i)
        if (program->steps[i].kind >= firstTableKind && program->steps[i].valueOp >= 0)
            ++count;
    return count;
}

// Each test has its counterpart in preallocate, so the two must change together; a condition added
// only here would keep the answer true and the audio thread would go on skipping the bake.
bool CurveModel::needsPreallocation() const noexcept
{
    if (static_cast<int> (runCaches.size()) < evalRunCount())
        return true;
    if (spareBaseTable.capacity() < static_cast<size_t> (baseTableSize))
        return true;
    if (!frames.empty() && baseTable.capacity() < static_cast<size_t> (baseTableSize))
        return true;
    for (const auto& run : runCaches)
        if (run.table.size() != static_cast<size_t> (runTableSize) ||
            run.input.size() != static_cast<size_t> (runTableSize))
            return true;
    for (const auto& frame : frames)
        if (frame.curve != nullptr && frame.curve->needsPreallocation())
            return true;
    return false;
}

void CurveModel::preallocate()
{
    if (runCaches.capacity() < static_cast<size_t> (maxRunCaches))
        runCaches.reserve (maxRunCaches);
    const auto wanted = static_cast<size_t> (evalRunCount());
    // Records are only added. A program with fewer runs keeps the extra ones, so a later return to
    // the longer program finds them ready.
    while (runCaches.size() < wanted)
        runCaches.emplace_back();

    // Covers the existing records as well, because needsPreallocation checks every one; resize
    // leaves the contents of a table that already has the right size alone.
    for (auto& run : runCaches)
    {
        run.table.resize (runTableSize, 0.0f);
        run.input.resize (runTableSize, 0.0f);
    }

    spareBaseTable.reserve (baseTableSize);
    if (nodes.capacity() < static_cast<size_t> (maxNodes))
        nodes.reserve (maxNodes);
    if (!frames.empty())
        baseTable.reserve (baseTableSize);

    // A frame's curve can be baked too and has buffers of its own, so the call descends into each
    // one.
    for (auto& frame : frames)
        if (frame.curve != nullptr)
            frame.curve->preallocate();
}

// An unset entry is reused before the list grows: set, unset, set gives 1, three set entries give
// 3, and sixteen give -1. A result equal to frames.size() names an entry that does not exist yet,
// so the caller has to add it before use.
int CurveModel::firstFreeFrameSlot() const noexcept
{
    for (size_t i = 0; i < frames.size(); ++i)
        if (!frames[i].set)
            return static_cast<int> (i);
    return frames.size() < static_cast<size_t> (maxFrames) ? static_cast<int> (frames.size()) : -1;
}

void CurveModel::ensureNodeUids()
{
    // Uids outside 1..maxNodeUid (0, or values from a file that a claim key could not hold) are
    // replaced; the valid ones keep the counter above themselves.
    for (const auto& node : nodes)
        if (isValidUid (node.uid))
            observeNodeUid (node.uid);

    // The first node with a repeated uid keeps it and later ones get new values: 7, 7, 0 leaves
    // the first 7 and mints two.
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        bool fresh = !isValidUid (nodes[i].uid);
        for (size_t j = 0; j < i && !fresh; ++j)
            fresh = nodes[j].uid == nodes[i].uid;
        if (!fresh)
            continue;

        // After the counter wrapped a minted value may already be in use here; with at most 32
        // nodes a handful of tries always finds a free one.
        for (;;)
        {
            const auto uid = mintNodeUid();
            bool used = false;
            // Looks at the nodes after i as well, so a minted value cannot take the valid uid of a
            // node the outer loop has not reached yet.
            for (size_t j = 0; j < nodes.size() && !used; ++j)
                used = j != i && nodes[j].uid == uid;
            if (!used)
            {
                nodes[i].uid = uid;
                break;
            }
        }
    }
}

} // namespace shaper::model
