#pragma once

#include "curve/CurveModel.h"
#include "engine/StageId.h"
#include "params/PoolKind.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace shaper
{

/*  A node bound to a "node" pool slot for a drag: its stage, layer and index, the slot's lane
    parameters (a change gesture is open on every non-null one while the record lives) and, for a
    node bound because it is linked to a directly bound node of the other layer, that node. */
struct NodeBinding
{
    int stage = -1;
    std::uint8_t layer = 0;
    int node = -1;
    std::array<juce::RangedAudioParameter*, pool::nodeLaneCount> lanes{};
    int partnerLayer = -1;
    int partnerNode = -1;
};

/*  One motion point handed to the recorder by a node lane, a segment lane or a pad control: stage,
    layer, kind (live slot 0-111, segment 129, node 254), the lane or control index, the uid, old and
    new values and, for nodes, old and new coordinates (-1..1); else the raw old value and target. */
struct MotionPoint
{
    static constexpr int nodeKind = 254;
    static constexpr int segmentKind = 129;

    int stage = -1;
    int layer = 0;
    int kind = nodeKind;
    int control = 0;
    std::uint32_t uid = 0;
    float oldValue = 0.0f;
    float newValue = 0.0f;
    float oldPlain = 0.0f;
    float newPlain = 0.0f;
};

/*  What the mode-2 synchronisation hands back to the model side for one stage: copies of both
    audio-side curves and what happened to them (bit 1: layer B was split from A, bit 2: a curve was
    mirrored). Written by the audio thread while not ready, read by the message thread while ready. */
struct AudioSyncResult
{
    static constexpr std::uint8_t splitBit = 1u << 1;
    static constexpr std::uint8_t mirrorBit = 1u << 2;

    std::array<model::CurveModel, 2> curves{ { model::CurveModel (model::CurveModel::Room::contents),
                                               model::CurveModel (model::CurveModel::Room::contents) } };
    std::uint8_t bits = 0;
    std::atomic<bool> ready{ false };
    /** [audio thread] Bits of changes not yet handed back. */
    std::uint8_t pending = 0;
};

/*  The per-stage bookkeeping of curve commits, lanes and the engine model synchronisation. Message
    thread unless a field says otherwise. */
struct StageEditState
{
    /** The node counts last pushed to "nodeCount" and "nodeCountB" (-1: none yet). */
    std::array<float, 2> lastPushedCount{ -1.0f, -1.0f };
    bool userEdited = false;
    /** [any thread] Pad-lane write-back requests, consumed with the pad lanes. */
    std::atomic<bool> writeBackPending{ false };
    std::atomic<bool> writeBackForced{ false };
    /** [any thread] Per layer the glide of the last timed commit: the time is stored first, then
        the counter is incremented with release order, so a reader that sees the counter move
        (acquire) reads the matching time. */
    std::array<std::atomic<float>, 2> pendingGlide{};
    std::array<std::atomic<std::int32_t>, 2> glideCounter{};
    bool overSlopeManual = false;
    bool overSlopeFromCurve = false;
    /** Curve Split was above 0 at the model side's last run, and at the audio side's. */
    bool splitActive = false;
    bool audioSplitActive = false;
    /** The symmetry and collapse amounts the model side glides from (negative: take at once);
        they start at the amounts a new curve has, which the parameters' defaults give. */
    float symW = 1.0f;
    float qcColl = 0.0f;
    /** [any thread] Bit 0: layer A plays its own curve; 1: exact cell pending; 2: morph blending. */
    std::atomic<std::uint8_t> stageFlags{ 1 };
    /** [any thread] Pad-lane value changes for the model poll and for the audio poll. */
    std::atomic<bool> lanesDirtyModel{ false };
    std::atomic<bool> lanesDirtyAudio{ false };
    /** [any thread] Asks copyFramesToLayerB to give layer B a copy of layer A's frames. */
    std::atomic<bool> frameRequest{ false };
    AudioSyncResult result;
    /** The stage's ghost curve (owned by its frame record; null without a ghost) and its revision. */
    model::CurveModel* ghost = nullptr;
    std::int32_t ghostRevision = 0;
    bool ghostCaptureRequest = false;
    /** Revision of the captured live control values, per layer. */
    std::array<std::int32_t, 2> controlValuesRevision{};
};

/*  The processor's level histogram of the selected stage and its display. The audio thread writes
    every field; the editor reads them, so each is a relaxed atomic. */
struct LevelMeters
{
    static constexpr int bins = 256;

    std::atomic<int> selectedStage{ -1 };
    std::array<std::atomic<float>, bins> raw{};
    std::array<std::array<std::atomic<float>, bins>, numStages> display{};
    std::array<std::atomic<float>, numStages> displayPeak{};
    std::atomic<bool> active{ false };
    std::atomic<int> builtFor{ -1 };
};

/*  Everything curve commits, node drags, lane pushes and the engine model synchronisation keep per
    processor. Owned by the processor; message thread unless a field says otherwise. */
struct CurveEditState
{
    static constexpr int numEqSides = 2 * numStages;
    static constexpr int segmentSlots = 8;

    CurveEditState()
    {
        bindings.reserve (64);
        segmentGestures.reserve (pool::segmentLaneCount);
        unwrap.fill (std::numeric_limits<float>::quiet_NaN());
        // The audio side copies into the result records, so their storage is made here, once. A
        // copy fills the nodes, the base table and the fold bank only; a result curve is never
        // evaluated, so it holds no run records.
        for (auto& stage : stages)
            for (auto& curve : stage.result.curves)
                curve.reserveStorage();
    }

    std::array<StageEditState, numStages> stages;
    std::vector<NodeBinding> bindings;
    std::vector<juce::RangedAudioParameter*> segmentGestures;
    int dragStage = -1;
    std::uint8_t dragLayer = 0;
    std::array<float, segmentSlots> unwrap{};
    int nodeDragDepth = 0;
    bool restoring = false;
    /** [any thread] Curve Split changed, for the model side (0) and the audio side (1). */
    std::array<std::atomic<bool>, 2> curveSplitChanged{};
    /** Set while the constructor runs the mode-0 synchronisation: no glides. */
    bool constructionGuard = false;
    LevelMeters levels;
    MotionPoint lastMotion;
    int motionCount = 0;
};

} // namespace shaper
