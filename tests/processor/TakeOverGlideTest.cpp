/*
 * Builds one curve with the same content on the message side and the audio side, moves the two
 * apart, merges the message side's version into the audio side's scratch curve and looks at which
 * side each field came from. With no glide running the source replaces the audio model outright;
 * with one running, fields held by lanes, motions or matching glide caches stay as the audio side
 * has them, and the rest comes from the source. The first test goes the whole way through publish,
 * take-over and player, while the others call the merge directly. Nodes are matched by uid
 * throughout, so uids must be assigned before anything is claimed or recorded.
 */
#include "PadRoutingFixture.h"
#include "processor/MotionFixture.h"

#include "support/AllocationGuard.h"
#include "support/CurveTableCompare.h"

#include <cctype>
#include <functional>
#include <string>

namespace shaper::test
{
namespace
{
    // Index of the y lane in a node's slot; lane 0 holds x. Lanes run from 0 to 1 where positions
    // run from -1 to 1, so y = 0.9 is stored as (0.9 + 1) * 0.5 = 0.95.
    constexpr int laneY = 1;

    /** Merges a source curve of c2r2's layer A into the audio side's scratch curve, as a take-over
        does; the merged curve is the scratch curve. */
    bool mergeLayerA (ShaperAudioProcessor& processor, int stage, const model::CurveModel& source)
    {
        // Returns true when the source replaced the curve outright and false when it was merged
        // into a running glide. The tests check this result as well as the curve, since a replaced
        // curve would hold none of the audio side's fields.
        return processor.curveBridge().mergeIntoScratch (
            stage, 0, source, processor.curveBridge().syncScratch()->curves[0], false, source.symW, source.qcColl);
    }

    // A take-over that arrives while a glide runs keeps what the audio side animates. The glides run
    // during a morph of the layer, where edits and lane moves leave the glided positions behind.
    // Layer A of c2r2 has four nodes: the ends, N at index 1 and M at index 2.
    class TakeOverGlideTest : public MotionFixture
    {
    public:
        using MotionFixture::consume;
        static constexpr int nodeN = 1;
        static constexpr int nodeM = 2;

        void SetUp() override
        {
            MotionFixture::SetUp();
            threeNodes (c2r2, 0, -0.4f, -0.2f);
            {
                const ShaperAudioProcessor::EditLock lock (*processor);
                auto& c = curve (c2r2, 0);
                // M has to land at index 2, right of N, because the tests address both nodes by
                // fixed index on the message side.
                ASSERT_EQ (c.insertNode (0.4f, 0.3f), nodeM);
                // Must come before the uids are read below; claims, motions and lookups all go by
                // uid.
                c.ensureNodeUids();
                c.setMorphing (true);
                // Raised under the edit lock together with the change, ahead of the publishCurves
                // call, as in the later edit of M.
                stage (c2r2).curveDirty[0] = true;
            }
            uidN = curve (c2r2, 0).nodes[nodeN].uid;
            uidM = curve (c2r2, 0).nodes[nodeM].uid;
            processor->curveBridge().publishCurves (-1.0f);
            takeOver();
            // Both sides start out equal, so a difference seen later comes from what the test
            // itself changed.
            ASSERT_TRUE (audioModel().equals (curve (c2r2, 0)));
            // Done for the players here so that the pending hand-over which the first test asserts
            // stems from its own take-over and not from this one.
            for (auto& player : stage (c2r2).players)
                player.takeOverReset();
        }

        // A reference to the live model: the cases write the audio side's state straight into it.
        model::CurveModel& audioModel() { return stage (c2r2).audio.audioModels[0]; }

        void takeOver()
        {
            asAudioThread ([this] { processor->curveBridge().takeOverSnapshots(); });
        }

        // Node and segment pools share this key. A segment goes by the uid of the node at its left
        // end, so claiming N in the segment pool covers the segment that starts at N. A negative
        // result means no slot was claimed.
        int claim (pool::SlotPool& slotPool, std::uint32_t uid)
        {
            return slotPool.claim (SlotPools::nodeClaimKey (c2r2, 0, uid));
        }

        /** The message side's layer A as the next record would carry it after an edit of node M
            (left behind by the morph's glide). */
        model::CurveModel editedSource()
        {
            // Works on a copy, so the message side's own curve stays unedited. Because the morph
            // is on, moving M leaves its glide position behind, and that is what makes the merge
            // see a running glide.
            model::CurveModel source (curve (c2r2, 0));
            EXPECT_EQ (source.moveNode (nodeM, 0.5f, -0.5f), nodeM);
            return source;
        }

        // The uid must belong to a node of c, as the index found is used directly.
        const model::CurveNode& nodeOf (const model::CurveModel& c, std::uint32_t uid)
        {
            return c.nodes[(size_t) c.nodeIndexOfUid (uid)];
        }

        // glidePos runs parallel to nodes: the same index gives a node's target and its glided
        // position.
        const model::CurveModel::Point& glideOf (const model::CurveModel& c, std::uint32_t uid)
        {
            return c.glidePos[(size_t) c.nodeIndexOfUid (uid)];
        }

        std::uint32_t uidN = 0;
        std::uint32_t uidM = 0;
    };

    TEST_F (TakeOverGlideTest, ANodeItsLaneGlidesKeepsItsAudioSidePositionThroughAnUnrelatedEdit)
    {
        const int slot = claim (processor->pools().nodePool(), uidN);
        ASSERT_GE (slot, 0);
        setLane (processor->pools().nodePool(), slot, laneY, 0.95f);
        bool moved = false;
        asAudioThread (
            [&]
            {
                processor->model().applyNodeLanes (c2r2, 0, audioModel(), false, false, moved);
                // A single partial step: the node already has the lane's y as its target while the
                // glided position is still on its way, which the assert on gliding.y confirms.
                audioModel().advanceGlide (0.5f, nullptr, 0, 0.5f);
            });
        ASSERT_TRUE (moved);
        const float laneYValue = nodeOf (audioModel(), uidN).y;
        // Copied by value, since the take-over below rewrites the model it is read from.
        const auto gliding = glideOf (audioModel(), uidN);
        ASSERT_NE (gliding.y, laneYValue) << "the lane's move is still gliding on the audio side";

        // The message side has not taken the lane yet; the user moves another node of the curve.
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            ASSERT_EQ (curve (c2r2, 0).moveNode (nodeM, 0.5f, -0.5f), nodeM);
            stage (c2r2).curveDirty[0] = true;
        }
        // Without this difference the later check on N would also pass if the record had simply
        // overwritten the audio model.
        ASSERT_NE (nodeOf (curve (c2r2, 0), uidN).y, laneYValue);
        processor->curveBridge().publishCurves (0.01f);
        // Set just around the take-over and cleared before the test bakes its own comparison
        // tables.
        model::BakeScratch::setThreadRealtime (true);
        {
            // Counts allocations during the take-over, which has to get by with none.
            const ScopedAllocationGuard guard;
            takeOver();
            EXPECT_EQ (guard.count(), 0u);
        }
        model::BakeScratch::setThreadRealtime (false);

        EXPECT_EQ (nodeOf (audioModel(), uidN).y, laneYValue) << "the lane's node keeps its audio-side position";
        EXPECT_EQ (glideOf (audioModel(), uidN).y, gliding.y) << "and its glide";
        EXPECT_EQ (nodeOf (audioModel(), uidM).y, -0.5f) << "the edit arrived";

        auto& player = stage (c2r2).players[0];
        ASSERT_TRUE (player.hasPendingHandOver());
        // Brings the pending hand-over into effect, so the table read next is the one baked for
        // this take-over. The comparison with the message side's curve then shows that the two
        // bakes really differ and the match is no accident.
        player.takeOverReset();
        EXPECT_TRUE (sameTable (*player.getCurrentTable(), bakeOf (audioModel())))
            << "the player plays the audio model";
        EXPECT_FALSE (sameTable (*player.getCurrentTable(), bakeOf (curve (c2r2, 0))))
            << "not the message side's stale node";
    }

    TEST_F (TakeOverGlideTest, WithNoGlideRunningTheRecordReplacesTheAudioModel)
    {
        auto source = editedSource();
        source.setMorphing (false);
        source.syncMirrors(); // every glide at rest
        // Puts the audio side's glide 1 away from the source's, so a glide kept by mistake would
        // show up in the comparison.
        ++audioModel().glidePos[nodeN].y;
        EXPECT_TRUE (mergeLayerA (*processor, c2r2, source));
        EXPECT_TRUE (processor->curveBridge().syncScratch()->curves[0].equals (source));
    }

    // Each case changes the audio side (and, for motions, the lanes), merges an edit of node M that
    // leaves a glide running, and checks one field of the merged curve.
    class KeptFieldTest;
    // The signatures mention the fixture only by reference, so its forward declaration is enough
    // here; the fixture in turn needs this type as its test parameter.
    struct KeptCase
    {
        // Also becomes the test's name suffix, so names must stay distinct after punctuation and
        // spaces have turned into underscores.
        const char* name;
        // Runs before editedSource copies the message curve, so a change made there would reach
        // the source too.
        std::function<void (KeptFieldTest&)> prepare;
        std::function<void (KeptFieldTest&, const model::CurveModel& merged, const model::CurveModel& source)> check;
    };

    // Found by GoogleTest through argument lookup; it prints the case's name in place of the
    // object's raw bytes.
    void PrintTo (const KeptCase& c, std::ostream* out)
    {
        *out << c.name;
    }

    class KeptFieldTest : public TakeOverGlideTest, public ::testing::WithParamInterface<KeptCase>
    {
    public:
        // The case functions are lambdas outside the class, so whatever they use of the fixture
        // has to be public.
        ShaperAudioProcessor& owner() { return *processor; }
        model::CurveModel& messageCurve() { return curve (c2r2, 0); }
    };

    const KeptCase keptCases[] = {
        { "uid-matched glide and mirrors",
          [] (KeptFieldTest& k)
          {
              auto& a = k.audioModel();
              const int m = a.nodeIndexOfUid (k.uidM);
              // Both sides share the same mirror revision here, so the audio side's glide and
              // smoothing for M are carried over although the source has moved M itself.
              a.glidePos[(size_t) m] = { 0.2f, 0.1f };
              a.mirSmooth[(size_t) m] = 0.7f;
          },
          [] (KeptFieldTest& k, const model::CurveModel& merged, const model::CurveModel&)
          {
              EXPECT_EQ (k.glideOf (merged, k.uidM).x, 0.2f);
              EXPECT_EQ (merged.mirSmooth[(size_t) merged.nodeIndexOfUid (k.uidM)], 0.7f);
              EXPECT_EQ (k.nodeOf (merged, k.uidM).y, -0.5f) << "the edited node itself comes from the record";
          } },
        { "another mirror revision keeps the record's caches",
          [] (KeptFieldTest& k)
          {
              auto& a = k.audioModel();
              a.glidePos[(size_t) a.nodeIndexOfUid (k.uidM)] = { 0.2f, 0.1f };
              // Same glide as in the case before, but now the revisions differ: the audio side's
              // cached positions no longer fit the record, and the source's glide wins.
              ++a.restRevision;
          },
          [] (KeptFieldTest& k, const model::CurveModel& merged, const model::CurveModel& source)
          { EXPECT_EQ (k.glideOf (merged, k.uidM).x, k.glideOf (source, k.uidM).x); } },
        { "node-lane fields",
          [] (KeptFieldTest& k)
          {
              // The claim alone makes N's fields count as lane-held; no lane value is written. The
              // fields are then set on the audio model to values the source does not have.
              ASSERT_GE (k.claim (k.owner().pools().nodePool(), k.uidN), 0);
              auto& node = k.audioModel().nodes[(size_t) k.audioModel().nodeIndexOfUid (k.uidN)];
              node.y = 0.6f;
              node.smooth = 0.8f;
              node.tilt = 0.3f;
          },
          [] (KeptFieldTest& k, const model::CurveModel& merged, const model::CurveModel&)
          {
              EXPECT_EQ (k.nodeOf (merged, k.uidN).y, 0.6f);
              EXPECT_EQ (k.nodeOf (merged, k.uidN).smooth, 0.8f);
              EXPECT_EQ (k.nodeOf (merged, k.uidN).tilt, 0.3f);
          } },
        { "segment-lane recipe",
          [] (KeptFieldTest& k)
          {
              // A segment claim protects the recipe stored on the left node, here bendS and
              // foldSpan.
              ASSERT_GE (k.claim (k.owner().pools().segmentPool(), k.uidN), 0);
              auto& node = k.audioModel().nodes[(size_t) k.audioModel().nodeIndexOfUid (k.uidN)];
              node.bendS = 0.5f;
              node.foldSpan = 0.25f;
          },
          [] (KeptFieldTest& k, const model::CurveModel& merged, const model::CurveModel&)
          {
              EXPECT_EQ (k.nodeOf (merged, k.uidN).bendS, 0.5f);
              EXPECT_EQ (k.nodeOf (merged, k.uidN).foldSpan, 0.25f);
          } },
        { "unsettled node motion copies the node whole",
          [] (KeptFieldTest& k)
          {
              // One step of consume leaves the motion from 0.6 to 0.9 under way. Although it moves
              // a single control, the whole node is taken from the audio side: hardness survives
              // too, and y = 0.7 beats the source's -0.5.
              k.owner().motion().recordNodeMotion (c2r2, 0, k.uidM, 1, 0.6f, 0.9f);
              k.consume (1);
              auto& node = k.audioModel().nodes[(size_t) k.audioModel().nodeIndexOfUid (k.uidM)];
              node.y = 0.7f;
              node.hardness = 0.9f;
          },
          [] (KeptFieldTest& k, const model::CurveModel& merged, const model::CurveModel&)
          {
              EXPECT_EQ (k.nodeOf (merged, k.uidM).y, 0.7f) << "over the record's edit";
              EXPECT_EQ (k.nodeOf (merged, k.uidM).hardness, 0.9f);
          } },
        { "settled node motion is snapped",
          [] (KeptFieldTest& k)
          {
              auto& lanes = k.owner().pools().nodePool();
              const int slot = k.claim (lanes, k.uidN);
              ASSERT_GE (slot, 0);
              const float y = k.nodeOf (k.messageCurve(), k.uidN).y;
              // The lanes are set to where the message side already has N, so the motion ends
              // exactly at the record's position. For y = -0.2 the lane is 0.4 and the motion runs
              // from 0.3 to 0.4.
              setLane (lanes, slot, 0, (k.nodeOf (k.messageCurve(), k.uidN).x + 1.0f) * 0.5f);
              setLane (lanes, slot, laneY, (y + 1.0f) * 0.5f);
              k.owner().motion().recordNodeMotion (c2r2, 0, k.uidN, 1, (y + 1.0f) * 0.5f - 0.1f, (y + 1.0f) * 0.5f);
              k.consume (4); // the replay arrives
              auto& a = k.audioModel();
              // Pulls the glide 0.3 below its target after the motion has arrived; the merge must
              // close that gap and not carry it over.
              a.glidePos[(size_t) a.nodeIndexOfUid (k.uidN)].y = y - 0.3f;
          },
          [] (KeptFieldTest& k, const model::CurveModel& merged, const model::CurveModel&)
          {
              EXPECT_EQ (k.glideOf (merged, k.uidN).y, k.nodeOf (merged, k.uidN).y);
              // A negative slot means that no motion is found for this node and control any more.
              EXPECT_LT (k.owner().motion().findMotionSlot (c2r2, 0, MotionCapture::nodeKind, 1, k.uidN), 0)
                  << "the settled motion's slots are dropped";
          } },
        { "segment motion recipe",
          [] (KeptFieldTest& k)
          {
              // Still moving after one step, so bendS comes from the audio side even though no
              // segment slot is claimed.
              k.owner().motion().recordSegmentMotion (c2r2, 0, k.uidM, 0, 0.0f, 0.4f);
              k.consume (1);
              auto& node = k.audioModel().nodes[(size_t) k.audioModel().nodeIndexOfUid (k.uidM)];
              node.bendS = 0.35f;
          },
          [] (KeptFieldTest& k, const model::CurveModel& merged, const model::CurveModel&)
          { EXPECT_EQ (k.nodeOf (merged, k.uidM).bendS, 0.35f); } },
        { "glides re-sorted",
          [] (KeptFieldTest& k)
          {
              auto& a = k.audioModel();
              // Puts the glided positions in the opposite order to the nodes, N at 0.6 and M at
              // -0.6. They have to come out ascending in x.
              a.glidePos[(size_t) a.nodeIndexOfUid (k.uidN)] = { 0.6f, 0.0f };
              a.glidePos[(size_t) a.nodeIndexOfUid (k.uidM)] = { -0.6f, 0.0f };
          },
          [] (KeptFieldTest&, const model::CurveModel& merged, const model::CurveModel&)
          {
              // Compares inner nodes only and leaves out both ends. With four nodes the loop runs
              // once, for i = 2, checking index 1 against index 2.
              for (size_t i = 2; i + 1 < merged.nodes.size(); ++i)
                  EXPECT_LE (merged.glidePos[i - 1].x, merged.glidePos[i].x) << "at " << i;
          } },
    };

    TEST_P (KeptFieldTest, TheMergeKeepsTheAudioSidesField)
    {
        const auto& c = GetParam();
        c.prepare (*this);
        // A fatal assert inside prepare leaves only that lambda, so the test has to stop here
        // itself.
        if (HasFatalFailure())
            return;
        const auto source = editedSource();
        // Starts as true so that the check below fails if the merge never runs.
        bool outright = true;
        asAudioThread ([&] { outright = mergeLayerA (*processor, c2r2, source); });
        EXPECT_FALSE (outright) << "merged into the running glide";
        const auto& merged = processor->curveBridge().syncScratch()->curves[0];
        EXPECT_TRUE (merged.dirty);
        c.check (*this, merged, source);
    }

    INSTANTIATE_TEST_SUITE_P (TakeOverGlideTest, KeptFieldTest, ::testing::ValuesIn (keptCases),
                              [] (const auto& testInfo)
                              {
                                  std::string name = testInfo.param.name;
                                  // GoogleTest accepts only letters, digits and underscores in
                                  // these names: "node-lane fields" becomes "node_lane_fields".
                                  // The cast matters because isalnum is undefined for negative
                                  // char values.
                                  for (auto& ch : name)
                                      if (!std::isalnum ((unsigned char) ch))
                                          ch = '_';
                                  return name;
                              });

    // Op controls that a pad lane or a custom segment binding carries take the audio side's value.
    class LaneBoundControlsTest : public PadRoutingFixture
    {
    protected:
        void SetUp() override
        {
            PadRoutingFixture::SetUp();
            prepare (48000.0, 512);
            layer (c2r2, 0).ensureNodeUids();
        }

        /** The audio side moves one control of an op; the record's curve, gliding, is merged. */
        float mergedControl (std::uint32_t uid, int control, float audioValue)
        {
            auto& audio = processor->stageArea().stage (c2r2).audio.audioModels[0];
            model::CurveModel::HandBack handBack;
            // Starts the audio model from the message side's curve, which leaves the one control
            // set below as the difference under test.
            audio.copyFromRealtime (layer (c2r2, 0), handBack);
            const int k = audio.opSlotIndex (uid);
            EXPECT_GE (k, 0);
            // ASSERT macros need a void function, so a missing op is reported by the EXPECT above
            // and left through this return before the index is used.
            if (k < 0)
                return -1.0f;
            audio.opSlots[(size_t) k].values[control] = audioValue;

            model::CurveModel source (layer (c2r2, 0));
            // With every glide at rest the source would replace the curve outright and the audio
            // side's value would be lost.
            source.glidePos[1].y += 0.25f; // a glide is running
            // The calling thread poses as the audio thread for the merge alone; the identity is
            // handed back right after it.
            processor->setAudioThreadId (currentThreadIdentity());
            {
                const ScopedAllocationGuard guard;
                EXPECT_FALSE (mergeLayerA (*processor, c2r2, source));
                EXPECT_EQ (guard.count(), 0u);
            }
            processor->setAudioThreadId (noThread);
            const auto& merged = processor->curveBridge().syncScratch()->curves[0];
            return merged.opSlots[(size_t) merged.opSlotIndex (uid)].values[control];
        }
    };

    TEST_F (LaneBoundControlsTest, AControlOnAPadLaneTakesTheAudioSidesValue)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, slot::makeSingleSide ("warp.gamma", 5)) }));
        const auto uid = padOpUid (c2r2, "warp.gamma");
        const auto lane = processor->pads().laneRoute (c2r2, 0, 0, 0);
        ASSERT_TRUE (lane.isComplete());
        ASSERT_EQ (lane.uid, uid);
        // The offset of 0.125 keeps the two sides apart, so the merged value tells which one it
        // came from.
        const float recordValue =
            layer (c2r2, 0).opSlots[(size_t) layer (c2r2, 0).opSlotIndex (uid)].values[lane.control];
        const float audioValue = recordValue + 0.125f;
        EXPECT_EQ (mergedControl (uid, lane.control, audioValue), audioValue);
    }

    TEST_F (LaneBoundControlsTest, AControlOnACustomSegmentBindingTakesTheAudioSidesValue)
    {
        auto& curve = layer (c2r2, 0);
        const auto left = curve.nodes[0].uid;
        // The segment starting at the first node gets its slot before the custom routing is set on
        // it.
        ASSERT_GE (processor->pools().segmentPool().claim (SlotPools::nodeClaimKey (c2r2, 0, left)), 0);
        auto routing = defaultPadRoute (slot::Slot::benderId);
        routing.main.custom = true;
        routing.main.instances.add (slot::makeInstance (40, "tame.round", 2));
        // Refers to the instance added above by its id 40. The last argument is the control index,
        // the same 0 that is read from values and passed to mergedControl.
        routing.main.appendAssign (2, 40, 0); // Ctrl X
        ASSERT_TRUE (processor->pads().setSegmentRouting (c2r2, left, curve.nodes[1].uid, routing));

        std::uint32_t uid = 0;
        // Setting the routing has added a node-bound op to this layer's chain; curve is a
        // reference, so the new op is visible here. A uid left at 0 means none was found.
        for (const auto& op : curve.chain->ops)
            if (op.isNodeBound() && op.hasAlgoId ("tame.round"))
                uid = op.uid;
        ASSERT_NE (uid, 0u);
        const float recordValue = curve.opSlots[(size_t) curve.opSlotIndex (uid)].values[0];
        EXPECT_EQ (mergedControl (uid, 0, recordValue + 0.125f), recordValue + 0.125f);
    }
} // namespace
} // namespace shaper::test
