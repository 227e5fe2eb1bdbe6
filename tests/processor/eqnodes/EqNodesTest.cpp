// The EQ-node model on its own: what a field change, a host value and a stage reset ask of the
// rest of the instance through EqNodeServices, with a recording stand-in for the processor.

#include "processor/eqnodes/EqNodes.h"

#include "engine/StageId.h"
#include "params/ChangeOrigin.h"
#include "processor/pools/SlotPools.h"

#include <gtest/gtest.h>

#include <vector>

namespace shaper::test
{
namespace
{
    constexpr int gainField = 0;
    constexpr int typeField = 3;

    // The pools are only referred to; with no lanes bound no claim is ever made.
    struct UnboundPoolServices : SlotPoolServices
    {
        void eqLaneChanged() noexcept override {}
        void curveLaneChanged() noexcept override {}
        void claimedLaneEdited (int) override {}
        void hostEqValue (int, int, int, float) noexcept override {}
        model::CurveModel& claimedCurve (int, int) override { return curve; }
        bool curveHasNode (int, int, std::uint32_t) override { return false; }
        float eqNodeValue (int, int, int) override { return 0.0f; }
        std::array<float, pool::nodeLaneCount> nodeSlotValues (const model::CurveNode&) override { return {}; }
        std::array<float, pool::segmentLaneCount> segmentSlotValues (int, int, int, const model::CurveModel&,
                                                                     int) override
        {
            return {};
        }
        juce::String boundLaneName (int, int, const juce::String& name) override { return name; }
        void parameterInfoChanged() override {}

        model::CurveModel curve;
    };

    // Stands in for the processor: answers the thread, link and morph questions as the case sets
    // them and records every request.
    struct RecordingEqServices : EqNodeServices
    {
        void eqChanged() noexcept override { ++dirtyMarks; }
        void ensureEqEngine (int side) override { engineSides.push_back (side); }
        void requestClaims (int stage) noexcept override { claimStages.push_back (stage); }
        bool onMessageThread() const noexcept override { return messageThread; }
        bool audioIsRunning() override { return audioRunning; }
        void markStageUserEdited (int stage) override { editedStages.push_back (stage); }
        int filledMorphCells() const noexcept override { return filledCells; }
        void recordMotion (int, int, int, float, float) override { ++motions; }
        bool linksActive() const noexcept override { return linked; }
        void propagateEdit (int side, int, int, float value) override
        {
            propagatedSides.push_back (side);
            propagatedValue = value;
        }
        void propagateHostValue (int side, int, int, float value) noexcept override
        {
            hostSides.push_back (side);
            propagatedValue = value;
        }

        bool messageThread = true, audioRunning = false, linked = false;
        int filledCells = 0, dirtyMarks = 0, motions = 0;
        float propagatedValue = 0.0f;
        std::vector<int> engineSides, claimStages, editedStages, propagatedSides, hostSides;
    };

    class EqNodesTest : public ::testing::Test
    {
    protected:
        void SetUp() override { eqNodes.bindBanks(); }

        UnboundPoolServices poolServices;
        SlotPools pools{ poolServices };
        RecordingEqServices services;
        EqNodes eqNodes{ services, pools };
    };

    struct ChangeCase
    {
        const char* name;
        bool messageThread;
        bool linked;
        int filledCells;
        int origin;
        bool expectEdited;
        bool expectMark;
        bool expectPropagation;
    };

    TEST_F (EqNodesTest, AFieldChangeAsksOnlyWhatItsThreadAndOriginCallFor)
    {
        const int pre = c3r2 + numStages;
        const ChangeCase cases[] = {
            { "user edit, message thread", true, true, 2, ChangeOrigin::userEdit, true, true, true },
            { "user edit, one cell, no links", true, false, 1, ChangeOrigin::userEdit, true, false, false },
            { "link write", true, true, 2, ChangeOrigin::linkPropagation, false, false, false },
            { "off the message thread", false, true, 2, ChangeOrigin::userEdit, false, false, false },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            services = {};
            eqNodes.clearEqEditMarks();
            services.messageThread = c.messageThread;
            services.linked = c.linked;
            services.filledCells = c.filledCells;

            eqNodes.eqNodeBank (pre).store (4, gainField, 6.0f);
            eqNodes.eqNodeChanged (pre, 4, gainField, c.origin);

            EXPECT_EQ (services.dirtyMarks, 1);
            EXPECT_EQ (services.engineSides, std::vector<int> ({ pre }));
            // Only a change off the message thread leaves its claims to the tick.
            EXPECT_EQ (services.claimStages, c.messageThread ? std::vector<int>() : std::vector<int> ({ c3r2 }));
            EXPECT_EQ (services.editedStages, c.expectEdited ? std::vector<int> ({ c3r2 }) : std::vector<int>());
            EXPECT_EQ (eqNodes.eqEditMark (pre, 4, gainField), c.expectMark);
            EXPECT_EQ (eqNodes.eqEditMarksAreSet(), c.expectMark);
            EXPECT_EQ (services.propagatedSides, c.expectPropagation ? std::vector<int> ({ pre }) : std::vector<int>());
            if (c.expectPropagation)
            {
                EXPECT_EQ (services.propagatedValue, 6.0f);
            }
        }
    }

    TEST_F (EqNodesTest, AHostValueIsSnappedStoredAndPassedOnUnlessTheNodeIsHeld)
    {
        const int side = c1r1;
        eqNodes.applyHostEqValue (side, 2, gainField, 3.04f);
        const float snapped = eqNodes.getEqFieldTable().snap (2, gainField, 3.04f);
        EXPECT_EQ (eqNodes.eqNodeBank (side).load (2, gainField), snapped);
        EXPECT_EQ (services.hostSides, std::vector<int> ({ side }));
        EXPECT_EQ (services.propagatedValue, snapped);
        EXPECT_EQ (services.dirtyMarks, 1);

        // The user's drag of the node wins over the host's lane.
        services = {};
        eqNodes.eqNodeBank (side).gestureDepth[2].store (1);
        eqNodes.applyHostEqValue (side, 2, gainField, -9.0f);
        EXPECT_EQ (eqNodes.eqNodeBank (side).load (2, gainField), snapped);
        EXPECT_TRUE (services.hostSides.empty());
        EXPECT_EQ (services.dirtyMarks, 0);
    }

    TEST_F (EqNodesTest, AStageResetCountsTheFieldsThatMovedAndPutsBothSidesBack)
    {
        const auto& table = eqNodes.getEqFieldTable();
        eqNodes.setEqNodeField (c2r2, 0, gainField, 4.0f, EqNodes::morphEqWriteMode);
        eqNodes.setEqNodeField (c2r2 + numStages, 7, typeField, 2.0f, EqNodes::morphEqWriteMode);
        eqNodes.setEqNodeField (c4r3, 1, gainField, 5.0f, EqNodes::morphEqWriteMode);

        EXPECT_EQ (eqNodes.resetEqNodes (c2r2), 2);
        EXPECT_EQ (eqNodes.eqNodeBank (c2r2).load (0, gainField), table.entry (0, gainField).defaultValue);
        EXPECT_EQ (eqNodes.eqNodeBank (c2r2 + numStages).load (7, typeField), table.entry (7, typeField).defaultValue);
        EXPECT_EQ (eqNodes.eqNodeBank (c4r3).load (1, gainField), 5.0f);
        EXPECT_EQ (eqNodes.resetEqNodes (c2r2), 0);
    }
} // namespace
} // namespace shaper::test
