#pragma once

#include "chain/Chain.h"
#include "chain/KernelLists.h"
#include "chain/Program.h"
#include "curve/AlignedAllocator.h"
#include "curve/BakeScopeState.h"
#include "curve/Breakpoints.h"
#include "curve/CurveFrame.h"
#include "curve/CurveModelTypes.h"
#include "curve/CurveNode.h"
#include "curve/EvalOps.h"
#include "curve/RunCache.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <vector>

namespace shaper
{
class CurveTable;
struct SoftEdge;
} // namespace shaper

namespace shaper::slot
{
struct Slot;
}

namespace shaper::chain
{
struct OpMatch;
}

namespace shaper::model
{

class BakeScratch;

// The transfer curve of one stage layer: 2 to 32 nodes with per-node shaping and segment recipes,
// a chain of curve algorithms with one value slot per chain op, symmetry and quadrant-clip amounts,
// a fold-shape ring, an optional stored base table and up to 16 saved frames, next to the glide
// state and the per-node caches that evaluation reads. Each stage record owns two (layers A and B);
// frames, ghosts, morph cells, undo snapshots and the editor hold copies. Edited on the message
// thread under the processor's edit lock (the model takes no lock itself); the processor's tick may
// run copyFromRealtime, takeFrom and advanceGlide on the audio thread while rendering offline,
// where they allocate and free nothing once reserveStorage / preallocate have run. Methods without a
// thread label are [message thread].
class CurveModel
{
public:
    static constexpr int maxNodes = 32;
    static constexpr int minNodes = 2;
    static constexpr int maxOpSlots = 112;
    static constexpr int maxFrames = 16;
    static constexpr int maxRunCaches = 48;
    static constexpr int maxPointWarps = 8;
    static constexpr int baseTableSize = 4102;
    static constexpr int runTableSize = 2049;
    static constexpr int maxFoldShapes = 8;
    static constexpr int foldBankCapacity = 16;
    static constexpr std::uint8_t noSlot = 255;

    /** Node uids stay within the 27 bits that a slot claim key keeps of them. */
    static constexpr std::uint32_t maxNodeUid = (1u << 27) - 1u;

    /** Replaced chain and program references, handed back for release off the audio thread. */
    struct HandBack
    {
        chain::ChainPtr chain;
        chain::ProgramPtr program;

        bool empty() const noexcept { return chain == nullptr && program == nullptr; }
    };

    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    using TableVector = std::vector<float, AlignedAllocator<float, tableAlignmentBytes>>;
    using RunCacheVector = std::vector<RunCache, AlignedAllocator<RunCache, tableAlignmentBytes>>;

    //==============================================================================================
    // Lifecycle and copies

    /** What a new curve reserves: room for every node and run record that edits and evaluation
        may need, or only what its contents take, for a curve that is never evaluated and is only
        copied into once its owner has called reserveStorage. */
    enum class Room
    {
        full,
        contents
    };

    /** The default curve with the catalogue chain. */
    CurveModel();
    explicit CurveModel (Room room);
    /** Equal to the source in every member, except that the bake scope starts cleared. */
    CurveModel (const CurveModel& other);
    CurveModel& operator= (const CurveModel&) = delete;
    ~CurveModel();

    /** Assignment for frames, ghosts and cells: nodes, symmetry, chain state, fold ring, base table
        and frames; bumps the base, frames and load revisions, sets dirty and snaps the glides. */
    void copyFrom (const CurveModel& other);
    /** Takes the other curve's chain, program, value slots, chain flags and kernel lists. */
    void copyChainState (const CurveModel& other);
    /** [message thread; audio thread while rendering offline] Copies the whole edited and cached
        state without allocating or releasing: replaced chain and program references go into
        handBack. Needs reserveStorage / preallocate to have run on this curve. */
    void copyFromRealtime (const CurveModel& source, HandBack& handBack);
    /** [message thread; audio thread while rendering offline] copyFromRealtime, then the source
        lets go of its chain and program (they become null). */
    void takeFrom (CurveModel& source, HandBack& handBack);
    void copyNodeStateFrom (const CurveModel& other);
    void copyBaseTable (const CurveModel& other);
    void copyFramesFrom (const CurveModel& other);
    /** Content equality, floats compared bit for bit (see the implementation for what counts). */
    bool equals (const CurveModel& other) const;

    void resetToDefault();
    void reset (bool keepFrames);
    void resetShape();
    /** Copies the table's 4102 values into the base table (its fine section completed first when
        the table is not marked valid). */
    void setBaseTable (const CurveTable& table);
    /** The table becomes the base table and the nodes and op controls return to their defaults, so
        that the curve sounds like the table; chain and frames are kept. */
    void rebaseShape (const CurveTable& table);
    void setMorphing (bool on);

    void reserveStorage();
    void reserveBaseTable();
    bool baseTableNeedsReserve() const noexcept;
    /** [any thread] Program steps that need a run cache, at most 48. */
    int evalRunCount() const noexcept;
    /** [audio thread, message thread] Whether a bake of this curve (or of a frame's curve) could
        allocate; the audio thread skips such a bake. */
    bool needsPreallocation() const noexcept;
    void preallocate();
    int firstFreeFrameSlot() const noexcept;
    void ensureNodeUids();

    //==============================================================================================
    // Per-node setters. Each returns false, changing nothing, for an index it does not accept or a
    // value that is not finite: a curve never holds NaN or infinity.

    bool setNodeSmooth (int i, float value);
    bool setNodeHardness (int i, float value);
    bool setNodeTilt (int i, float value);
    bool setNodeSkew (int i, float value);
    bool setNodeSqueeze (int i, float value);
    bool setNodeBypass (int i, int value);
    bool setNodeSmoothFollow (int i, float value);
    bool setNodeHardnessFollow (int i, float value);
    bool setNodeTiltFollow (int i, float value);
    bool setNodeSkewFollow (int i, float value);
    bool setNodeSqueezeFollow (int i, float value);
    bool setNodeBypassFollow (int i, int value);

    static void setNodeXLock (std::vector<CurveNode>& nodeList, int i, bool flag);
    void setNodeShapeStay (int i, bool flag);
    void setNodeLink (int i, int linkId);
    int maxNodeLink() const noexcept;
    int nodeWithLink (int linkId) const noexcept;

    //==============================================================================================
    // Per-segment setters (segment s runs from node s to node s + 1). The writeRest forms set dirty
    // first, even for an invalid s. Non-finite values are refused: the float-returning setter then
    // returns -1, the others false.

    // Each comes in three forms that differ only in when the segment's glide rest value follows the
    // new value: as writeRest says, always (Rest, commit) or unless morphing (Follow). All share one
    // body, setSegmentAs; kept as one table so a form cannot drift from its siblings.

    // clang-format off
    float setSegmentBend (int s, float bendS, float bendEL, bool writeRest) { return setSegmentAs<&CurveModel::setSegmentBendImpl> (restRule (writeRest), s, bendS, bendEL); }
    float setSegmentBendRest (int s, float bendS, float bendEL) { return setSegmentAs<&CurveModel::setSegmentBendImpl> (Follow::always, s, bendS, bendEL); }
    float setSegmentBendFollow (int s, float bendS, float bendEL) { return setSegmentAs<&CurveModel::setSegmentBendImpl> (Follow::unlessMorphing, s, bendS, bendEL); }
    bool setSegmentFoldShape (int s, float shape, float count, bool writeRest) { return setSegmentAs<&CurveModel::setSegmentFoldShapeImpl> (restRule (writeRest), s, shape, count); }
    bool setSegmentFoldShapeRest (int s, float shape, float count) { return setSegmentAs<&CurveModel::setSegmentFoldShapeImpl> (Follow::always, s, shape, count); }
    bool setSegmentFoldShapeFollow (int s, float shape, float count) { return setSegmentAs<&CurveModel::setSegmentFoldShapeImpl> (Follow::unlessMorphing, s, shape, count); }
    bool setSegmentFoldSpan (int s, float span, bool writeRest) { return setSegmentAs<&CurveModel::setSegmentFoldSpanImpl> (restRule (writeRest), s, span); }
    bool commitSegmentFoldSpan (int s, float span) { return setSegmentAs<&CurveModel::setSegmentFoldSpanImpl> (Follow::always, s, span); }
    bool setSegmentFoldSpanFollow (int s, float span) { return setSegmentAs<&CurveModel::setSegmentFoldSpanImpl> (Follow::unlessMorphing, s, span); }
    bool setSegmentFoldHeightTaper (int s, float height, float taper, bool writeRest) { return setSegmentAs<&CurveModel::setSegmentFoldHeightTaperImpl> (restRule (writeRest), s, height, taper); }
    bool setSegmentFoldHeightTaperRest (int s, float height, float taper) { return setSegmentAs<&CurveModel::setSegmentFoldHeightTaperImpl> (Follow::always, s, height, taper); }
    bool setSegmentFoldHeightTaperFollow (int s, float height, float taper) { return setSegmentAs<&CurveModel::setSegmentFoldHeightTaperImpl> (Follow::unlessMorphing, s, height, taper); }
    bool setSegmentNodeTaper (int s, float taper, bool writeRest) { return setSegmentAs<&CurveModel::setSegmentNodeTaperImpl> (restRule (writeRest), s, taper); }
    bool setSegmentNodeTaperRest (int s, float taper) { return setSegmentAs<&CurveModel::setSegmentNodeTaperImpl> (Follow::always, s, taper); }
    bool setSegmentNodeTaperFollow (int s, float taper) { return setSegmentAs<&CurveModel::setSegmentNodeTaperImpl> (Follow::unlessMorphing, s, taper); }
    // clang-format on
    bool setSegmentTension (int s, float tension);
    bool setSegmentType (int s, int segmentType, float tension, int segmentCount);

    //==============================================================================================
    // Node list operations

    /** Moves a node without crossing; false for an invalid index or non-finite coordinates. */
    bool setNodePosition (int i, float x, float y);
    /** Moves a node with crossing; returns its new index, i unchanged for an invalid index, and -1
        (nothing changed) for non-finite coordinates. */
    int moveNode (int i, float x, float y);
    /** Replaces a node's fields (not its uid), crossing allowed; false when nothing counted as a
        change, and false with nothing changed for an invalid index or a node with non-finite fields. */
    bool replaceNode (int i, const CurveNode& node, int& newIndex);
    bool replaceNodeClamped (int i, const CurveNode& node);
    /** Index of the new node, or -1 at 32 nodes or for non-finite coordinates. */
    int insertNode (float x, float y);
    void removeNode (int i);
    /** Replaces the whole list (consumed); false, the curve unchanged, for fewer than 2 or more than
        32 nodes or a node with non-finite fields. */
    bool setNodes (std::vector<CurveNode>&& nodeList);
    int reorderNode (int i);
    void swapAdjacentNodes (int i);
    void restoreNodeOrder();
    int resortGlidePositions (bool withSegments);
    void swapNodeCaches (int i, int j, bool withSegments);
    void copyNodeFrom (const CurveModel& other, std::uint32_t uid);
    void copySegmentRecipeFrom (const CurveModel& other, std::uint32_t uid);
    bool mirrorRightHalf();
    void setFoldBank (const std::uint8_t* ids, int count);

    //==============================================================================================
    // Glides

    /** [message thread; audio thread while rendering offline] One glide step; true when anything moved. */
    bool advanceGlide (float rate, const GlideTarget* overrides, int overrideCount, float slowRate);
    bool glideMirrors (float rate, float slowRate);
    bool advanceSegmentGlides (float rate, float slowRate);
    void beginRecipeBlend (int i, const CurveNode& previous);
    void snapGlide (const std::uint32_t* uids, int count, bool recipesOnly);
    void snapSegmentGlide (int i);
    void snapSegmentGlides();
    void syncMirrors();
    void copySegmentGlide (int i, const CurveModel& other, int j);
    void adoptStateFrom (const CurveModel& other, const AdoptSelection& selection);
    bool segmentGlidesSettled() const noexcept;
    /** The recipe segment i is crossfading from: its effective recipe with the previous discrete
        fields of its glide. */
    SegmentRecipe previousRecipe (int i) const noexcept;

    //==============================================================================================
    // Shape hash, derived state and the node-state cache

    /** [the thread that evaluates or bakes the curve] Hash of everything the node curve's shape
        depends on; never 0. */
    std::uint64_t shapeHash() const noexcept;
    void refreshDerived();
    void dropNodeBoundOps();
    void rebindNodeOps();

    void refreshNodeState (int i);
    void refreshAllNodeStates();
    bool segmentFoldActive (int s) const noexcept;
    bool edgeSegmentOffCentre (int s) const noexcept;
    float effectiveTilt (int i) const noexcept;
    /** The slope leaving the last node: the last segment's slope at the last node's evaluation x,
        turned by its tilt mirror, clamped to 0..1; -1 with fewer than 2 nodes or an untilted (0.5)
        last node. At rest the evaluation x and tilt mirror equal the node's own x and tilt. */
    float lastNodeSlope();
    float effectiveSkew (int i) const noexcept;
    float effectiveSqueeze (int i) const noexcept;

    //==============================================================================================
    // Chain state, lookups and control edits

    /** Installs a chain (null means the catalogue chain), loads the value slots from its ops and
        refreshes the derived state; a structurally different chain gets a new chain id. */
    void setChain (chain::ChainPtr newChain);
    void syncOpSlots();
    void resetOpControls();
    bool setOpSlotControl (int slot, int control, float value);
    int opSlotOfAlgo (const char* algoId) const noexcept;
    /** setOpSlotControl on the slot of the first op with that algorithm id (no clamping). */
    bool setAlgoValue (const char* algoId, int control, float value);
    /** The slot value of the first op with that algorithm id, or the fallback. */
    float algoValue (const char* algoId, int control, float fallback) const noexcept;
    /** Some audio-rate algorithm of the chain ("warp.sub", "noise.breath", "noise.jitter",
        "noise.erode") is away from its inactive value. */
    bool hasActiveAudioRateAlgo() const noexcept;
    /** The curve leaves the signal as it is: the bake writes the identity table and no audio-rate
        algorithm is active. */
    bool isNeutral() const noexcept { return tableSourceKind() == tableSourceIdentity && !hasActiveAudioRateAlgo(); }
    void scanChainFlags();
    void collectGroupKernels (algo::GroupKernelLists& lists) const;
    void collectConstantKernels (algo::ConstantKernelLists& lists) const;

    int nodeIndexOfUid (std::uint32_t uid) const noexcept;
    bool nodeSpanX (std::uint32_t uidA, std::uint32_t uidB, float& x0, float& x1) const noexcept;
    int opSlotIndex (std::uint32_t opUid) const noexcept;
    int opValueSlot (const chain::Op* op) const noexcept;
    float opControlValue (const chain::Op& op, int control) const noexcept;
    std::vector<chain::Op> opsWithLiveValues() const;
    int freeSegmentSlots() const noexcept;
    bool hasUnknownOps() const noexcept;
    float symmetryWeight() const noexcept { return symW; }
    float quadrantCollapse() const noexcept { return qcColl; }

    /** [any thread] The calling thread holds this curve's bake scope (with its lowered chain). */
    bool inBakeScope() const noexcept;

    bool setAlgoControl (const char* algoId, int control, float value);
    bool setOpControl (std::uint32_t opUid, int control, float value);
    bool setOpEdge (std::uint32_t opUid, float width);
    void clearNodeLinks();

    //==============================================================================================
    // Chains from pad and segment routings

    /** Completes a list from buildPadOps (values from the matched value slots or the defaults),
        appends this curve's segment ops and installs the result when it differs; true when a new
        chain was installed. */
    bool installPadChain (std::vector<chain::Op> ops, const std::vector<chain::OpMatch>& matches);
    /** buildPadOps against this curve's chain with an empty mask, then installPadChain. */
    bool applyPadRouting (const std::array<slot::Slot, 5>& bank);
    /** Builds one list (matched against the layer whose chain was just read from a tree, else this
        one) and installs it here and on the partner layer; true when either installed a chain. */
    bool applyChainPair (CurveModel& partner, const std::array<slot::Slot, 5>& bank, std::uint32_t padMask);
    /** Exchanges pads a and b of every op; nothing without a chain or for a == b. */
    void swapPadSlots (int a, int b);
    /** Makes the ops of the segment between the nodes with these uids follow the routing; true when
        a new chain was installed. */
    bool syncSegmentOps (std::uint32_t leftUid, std::uint32_t rightUid, const slot::Slot& routing);

    //==============================================================================================
    // Evaluation pipeline: node curve with the stored base table, the lowered chain's gaps and
    // runs, symmetry, soft edge and quadrant clip. The curve is evaluated or baked by one thread at
    // a time; the inScope flags are true exactly when that thread holds the curve's bake scope.

    /** Table source of a bake: evaluate, the identity line, or a copy of the stored base table. */
    enum TableSource : int
    {
        tableSourceEvaluate = 0,
        tableSourceIdentity = 1,
        tableSourceBase = 2
    };

    /** [message thread] The final transfer at one x. */
    float evaluate (float x);
    /** [the evaluating thread] The lowered ops to evaluate with: the bake scope's when this thread
        holds it (inScope), else a lowering of this curve into local, made only then so that a call
        inside the scope does not clear a record of its own. */
    const EvalOps& scopeOrLocalOps (bool inScope, DeferredEvalOps& local);
    /** [the evaluating thread] The transfer with symmetry, the given soft edge (may be null) and the
        quadrant clip. */
    float evaluateTransfer (const EvalOps& ops, float x, bool inScope, const SoftEdge* softEdge);
    /** [the evaluating thread] The shaped value with the symmetry applied where the transfer needs it. */
    float evaluateSymmetric (const EvalOps& ops, float x, bool inScope);
    /** [message thread] The curve and chain before symmetry, soft edge and quadrant clip. */
    float evaluateShape (float x);
    /** [the evaluating thread] The base value of gap 0: node curve and stored base table. */
    float evaluateBaseLayer (const EvalOps& ops, float x, bool inScope);
    /** [the evaluating thread] The shaped value S(x), clamped to [-1, 1]. */
    float evaluateShaped (const EvalOps& ops, float x, bool inScope);
    /** [the evaluating thread] The value of gap m at x, clamped to [-1, 1]. */
    float evaluateGap (const EvalOps& ops, int gap, float x, bool inScope);
    /** [any thread] The shaped value is the base layer read at x itself with gap 0's y-ops on it
        (no run, no x-op before the base layer): shapedFromBaseLayer then gives evaluateShaped. */
    bool shapeReadsBaseLayerAtX (const EvalOps& ops) const noexcept;
    /** [the evaluating thread] evaluateShaped (ops, x) from the base layer's value at x, where
        shapeReadsBaseLayerAtX holds. */
    float shapedFromBaseLayer (const EvalOps& ops, float x, float base) const noexcept;
    /** [the evaluating thread] shapedFromBaseLayer over count points at once: values holds the
        base layer at xs on entry and the shaped values on return, bit for bit as one by one. */
    void shapedRunFromBaseLayer (const EvalOps& ops, const float* xs, float* values, int count) const noexcept;
    /** shapedRunFromBaseLayer from gap 0's y-op firstOp on (an index into the ops' y list): values
        holds what the ops before it gave. */
    void shapedRunFrom (const EvalOps& ops, int firstOp, const float* xs, float* values, int count) const noexcept;
    /** [any thread] The whole transfer is the shape read from the base layer at x with the point
        symmetry around it: no soft edge, no quadrant clip and shapeReadsBaseLayerAtX. */
    bool transferReadsBaseLayerAtX (const EvalOps& ops) const noexcept;
    /** [the evaluating thread] evaluateTransfer (ops, x, inScope, null), bit for bit, where
        transferReadsBaseLayerAtX holds. */
    float evaluateTransferFromBaseLayer (const EvalOps& ops, float x, bool inScope);
    /** [the evaluating thread] evaluateTransferFromBaseLayer at xs[k] into values[k] for k below
        count, bit for bit, with the chain's y-ops run over the inputs together. */
    void evaluateTransfersFromBaseLayer (const EvalOps& ops, const float* xs, float* values, int count, bool inScope);
    /** [the evaluating thread] The output of run r at x. */
    float runOutput (const EvalOps& ops, int run, float x, bool inScope);
    /** [the evaluating thread] The value fed into run r, with the symmetry where it belongs. */
    float runInput (const EvalOps& ops, int run, float x, bool inScope);
    /** [the evaluating thread] Brings the caches of runs 0..lastRun up to date from this pipeline's gaps. */
    void refreshPipelineRuns (const EvalOps& ops, int lastRun, bool inScope);
    /** [message thread] y with the stored base table's level taken out (display mapping). */
    float removeBaseLevel (float x, float y) const noexcept;
    /** [message thread] Inserts a node on the drawn curve; its index, or -1 when refused. */
    int insertNodeOnCurve (float x);
    /** [any thread] Which source a bake would fill the table from. */
    int tableSourceKind() const noexcept;
    /** [audio thread] Bakes the base layer into table entries from..to-1 (at most 4101). */
    void bakeRange (CurveTable& table, int from, int to, BakeScratch* scratch);
    /** [audio thread] Hash of what the table depends on; never 0. */
    std::uint64_t evalHash (const EvalOps& ops) const noexcept;

    //==============================================================================================
    // Bake, base table and frames

    /** [audio thread, message thread] Fills the table from the curve; never fails, always finite. */
    void bake (CurveTable& table, BakeScratch* scratch);
    /** [the baking thread] Fills all 4102 entries from the ops and runs the post pass. */
    void fillTable (const EvalOps& ops, CurveTable& table);
    /** [the baking thread] Post pass: symmetry, soft edge and quadrant clip. */
    void finishTable (CurveTable& table, const SoftEdge& softEdge, bool tableRun) const noexcept;
    /** [the baking thread] The identity or the stored base table, then the post pass. */
    void fillNeutralTable (CurveTable& table, BakeScratch* scratch);
    /** Bakes as if the base table held the given 4102 values; the stored one is kept. */
    void bakeWithBase (const float* values, CurveTable& table, BakeScratch* scratch);
    /** [any thread] Linear lookup in the stored base table, which must not be empty. */
    float baseAt (float x) const noexcept;
    /** [any thread] The nodes form the plain identity line. */
    bool isIdentityLine() const noexcept;
    /** [any thread] The bake would write the identity table. */
    bool tableIsIdentity() const noexcept { return tableSourceKind() == tableSourceIdentity; }
    /** [any thread] No base table and the nodes form the identity line. */
    bool isNeutralLine() const noexcept { return baseTable.empty() && isIdentityLine(); }
    /** [audio thread] The curve's breakpoints, count 0 when it does not qualify; allocates nothing. */
    void collectBreakpoints (Breakpoints& out) const noexcept;

    CurveFrame* frameAt (int n);
    bool storeFrame (int n, const CurveTable& source);
    bool setFrame (int n, const CurveModel& curve, const CurveTable& source);
    bool appendFrame (const CurveModel& curve, const CurveTable& source);
    bool copyFrame (int from, int to);
    bool swapFrames (int from, int to);
    void clearFrame (int n);
    void eraseFrame (int n);
    void trimFrames();
    const float* frameTable (int n);
    const CurveModel* frameCurve (int n) const noexcept;
    bool hasFrames() const noexcept;
    int frameCount() const noexcept;
    bool hasFrame (int n) const noexcept;

    //==============================================================================================
    // The "CURVE" tree

    /** The destination becomes this curve's "CURVE" tree; frame snapshots never carry uids. */
    void toTree (juce::ValueTree& destination, bool writeUids) const;

    /** How this curve's tree without uids compares with the tree of a copy of it after reset
        (false), a copy that carries no value-slot tree. */
    enum class ResetMatch
    {
        same,
        different,
        unknown // a value-slot tree or a node-bound op is there: only the copy itself can tell
    };
    /** The comparison without the copy: only what a reset changes (the seed flag, the nodes and
        the op controls with defaults) is compared, as the two trees would write it. */
    ResetMatch matchWithResetCopy() const;
    /** Reads a "CURVE" tree; false leaves the curve as it was except for loadRevision. */
    bool fromTree (const juce::ValueTree& source);

    //==============================================================================================
    // Members (the names every part of the curve model uses)

    juce::ValueTree slots;
    chain::ChainPtr chain;
    chain::ProgramPtr program;
    bool chainFromTree = false;
    std::array<OpSlot, maxOpSlots> opSlots{};
    std::int32_t opSlotCount = 0;
    bool lowOpActive = false;
    bool highOpActive = false;
    bool gammaHarmonicActive = false;
    std::uint8_t stretchSlot = noSlot;
    std::uint8_t radialSlot = noSlot;
    std::uint8_t skewSlot = noSlot;
    std::uint8_t softEdgeSlot = noSlot;
    algo::GroupKernelLists groupKernels{};
    std::int32_t pointWarpCount = 0;
    std::array<algo::GroupKernel, maxPointWarps> pointWarps{};
    algo::ConstantKernelLists kernelLists{};
    RunCacheVector runCaches;
    const CurveTable* publishedTable = nullptr; // published by the processor, not owned
    std::int32_t publishedMode = 0;
    std::int32_t publishedGap = -1;
    BakeScratch* attachedScratch = nullptr;
    BakeScopeState bakeScope;
    std::vector<CurveNode> nodes;
    TableVector baseTable;
    std::int32_t baseRevision = 0;
    std::vector<CurveFrame> frames;
    std::int32_t framesRevision = 0;
    TableVector spareBaseTable;
    std::int32_t loadRevision = 0;
    std::uint32_t restRevision = 0;
    std::uint64_t chainId = 0;
    float symW = 1.0f;
    bool symSeed = false;
    float qcColl = 0.0f;
    std::vector<std::uint8_t> foldBank;
    std::array<float, maxNodes> controlY{};
    bool dirty = true;
    std::array<Point, maxNodes> glidePos{};
    bool morphing = false;
    std::array<Point, maxNodes> evalPos{};
    std::array<float, maxNodes> effSmooth{};
    std::array<float, maxNodes> roundLeft{};
    std::array<float, maxNodes> roundRight{};
    std::uint32_t squeezeMask = 0;
    bool endTiltActive = false;
    std::array<float, maxNodes> mirSmooth{};
    std::array<float, maxNodes> mirHardness{};
    std::array<float, maxNodes> mirTilt{};
    std::array<float, maxNodes> mirSkew{};
    std::array<float, maxNodes> mirSqueeze{};
    std::array<float, maxNodes> mirBypass{};
    std::array<SegmentGlide, maxNodes> segGlide{};
    bool segBlendActive = false;

private:
    /** evaluateBaseLayer without the bake scope's memo of base-layer values. */
    float evaluateBaseLayerDirect (const EvalOps& ops, float x, bool inScope);

    enum class Follow
    {
        always, // write the mirror / rest value
        unlessMorphing,
        never
    };

    int nodeCount() const noexcept { return static_cast<int> (nodes.size()); }
    bool isInterior (int i) const noexcept { return i > 0 && i < nodeCount() - 1; }
    int foldRingSize() const noexcept;
    bool writesRest (Follow follow) const noexcept;
    static Follow restRule (bool writeRest) noexcept { return writeRest ? Follow::always : Follow::never; }

    /** The one body of every form of a per-segment setter: the setter's implementation with the
        form's rule for the rest value. */
    template <auto setter, typename... Values>
    auto setSegmentAs (Follow follow, int s, Values... values) -> decltype ((this->*setter) (s, values..., follow))
    {
        return (this->*setter) (s, values..., follow);
    }

    bool setNodeShaping (int i, float value, bool interiorOnly, int field, Follow follow);
    bool setNodeBypassImpl (int i, int value, Follow follow);
    float setSegmentBendImpl (int s, float bendS, float bendEL, Follow follow);
    bool setSegmentFoldShapeImpl (int s, float shape, float count, Follow follow);
    bool setSegmentFoldSpanImpl (int s, float span, Follow follow);
    bool setSegmentFoldHeightTaperImpl (int s, float height, float taper, Follow follow);
    bool setSegmentNodeTaperImpl (int s, float taper, Follow follow);

    /** Node i takes node's fields at newX, keeping its uid; when its position or shaping changed,
        marks the curve dirty and (outside a morph) snaps its glides. True when it changed. */
    bool overwriteNode (int i, const CurveNode& node, float newX);
    void snapNodeCachesTo (int i) noexcept;
    void copyNodeCaches (const CurveModel& other) noexcept;
    void copyNodeCachesAt (const CurveModel& other, int from, int to) noexcept;
    void copyCoreChainState (const CurveModel& other) noexcept;
    void takeChainIdFrom (const CurveModel& other) noexcept;
    float bypassPulled (float mirrorValue, int i) const noexcept;

    /** Node `index` (0 to 2) of the default curve, uid 0. */
    static CurveNode defaultNode (int index) noexcept;
    static constexpr int defaultNodeCount = 3;

    bool readTree (const juce::ValueTree& source, bool withFrames);
    void applySymmetryToTable (CurveTable& table) const noexcept;
    void applyQuadrantClipToTable (CurveTable& table) const noexcept;
    void applySoftEdgeToTable (CurveTable& table, const SoftEdge& softEdge) const noexcept;
    bool nodesAtNeutralLine() const noexcept;
};

/** Copies a table's 4102 values, completing its fine section first when its valid flag is clear. */
void copyTableFloats (std::vector<float>& destination, const CurveTable& source);

/** A fresh value from the process-wide 64-bit chain id counter (never 0). */
std::uint64_t nextChainId() noexcept;

/** Fills out[0..512] with the transfer at x = i / 256 - 1 of a copy of the curve with pads a and b
    swapped; the curve itself is not touched. Nothing for a null array. [message thread] */
void previewSlotSwap (const CurveModel& curve, int a, int b, float* out);

} // namespace shaper::model
