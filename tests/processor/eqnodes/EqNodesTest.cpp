// The EQ-node model on its own: what a field change, a host value and a stage reset ask of the
// rest of the instance through EqNodeServices, with a recording stand-in for the processor.

#include "processor/eqnodes/EqNodes.h"

#include "engine/StageId.h"
#include "params/ChangeOrigin.h"
#include "processor/StageFrameState.h"
#include "processor/StageKernelState.h"
#include "processor/Telemetry.h"
#include "processor/audio/StageEqEngines.h"
#include "processor/pools/SlotPools.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace shaper::test
{
namespace
{
    // Field indices as the bank's store and load take them, after the node index. The field
    // table's entry and snap take the same pair of node and field.
    constexpr int gainField = 0;
    constexpr int typeField = 3;
    constexpr int enabledField = 10;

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

    // The stage EQ sides as an audio engine keeps them, bound to the model's banks.
    struct EngineSides
    {
        // Binds each kernel side to the address of the model's own bank, so the engines read what
        // a case stores there without any copying. The model must therefore outlive this object.
        explicit EngineSides (EqNodes& model)
        {
            for (int side = 0; side < StageEqEngines::eqSides; ++side)
                kernel.eq[(size_t) side].bind (&model.eqNodeBank (side), side);
        }

        StageKernelState kernel;
        StageFrameState frame;
        Telemetry telemetry;
        // Built from the three members above it. Members are initialised in the order of their
        // declaration, so this one has to stay last.
        StageEqEngines engines{ kernel, frame, telemetry };
    };

    // Stands in for the processor: answers the thread, link and morph questions as the case sets
    // them and records every request.
    struct RecordingEqServices : EqNodeServices
    {
        void eqChanged() noexcept override { ++dirtyMarks; }
        // Dereferences a pointer that is null until resetServices has set it, so the model must
        // not ask for the engines before then.
        StageEqEngines& stageEqEngines() noexcept override { return sides->engines; }
        void requestClaims (int stage) noexcept override { claimStages.push_back (stage); }
        // Reads and clears in one step, so a second take returns 0. The take is counted even when
        // no bit was waiting, which lets a case tell "not asked" from "asked, nothing there".
        std::uint32_t takeClaimRequests() noexcept override
        {
            ++claimTakes;
            return std::exchange (claimRequests, 0u);
        }
        void ensureLookaheadRings() override { ++ringServices; }
        bool onMessageThread() const noexcept override { return messageThread; }
        bool audioIsRunning() override { return audioRunning; }
        void markStageUserEdited (int stage) override { editedStages.push_back (stage); }
        int filledMorphCells() const noexcept override { return filledCells; }
        void recordMotion (int, int, int, float, float) override { ++motions; }
        bool linksActive() const noexcept override { return linked; }
        // Lists each side in call order but keeps just the latest value. The host variant below
        // shares that value and fills its own list, so the two routes stay distinguishable.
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

        // Not owned. The fixture holds the object and renews this pointer after each reset.
        EngineSides* sides = nullptr;
        bool messageThread = true, audioRunning = false, linked = false;
        int filledCells = 0, dirtyMarks = 0, motions = 0, claimTakes = 0, ringServices = 0;
        std::uint32_t claimRequests = 0;
        float propagatedValue = 0.0f;
        std::vector<int> claimStages, editedStages, propagatedSides, hostSides;
    };

    class EqNodesTest : public ::testing::Test
    {
    protected:
        // The banks are bound before resetServices runs, because that builds the engine sides on
        // top of those same banks.
        void SetUp() override
        {
            eqNodes.bindBanks();
            resetServices();
        }

        // Fresh services and fresh engine sides (an engine, once made, stays with its side).
        void resetServices()
        {
            // Assigns over the object instead of replacing it, so the reference eqNodes holds
            // stays valid. The assignment also nulls the sides pointer, which is why it is set
            // again two lines down. Node values, gesture depths and edit marks live in eqNodes and
            // survive this call; a case that needs them cleared must do it itself.
            services = {};
            sides = std::make_unique<EngineSides> (eqNodes);
            services.sides = sides.get();
        }

        StageEqEngines& engines() { return sides->engines; }

        // Declaration order matters here: pools takes poolServices, and eqNodes takes services and
        // pools. The engine sides come last and so are destroyed first, while the banks they are
        // bound to still exist.
        UnboundPoolServices poolServices;
        SlotPools pools{ poolServices };
        RecordingEqServices services;
        EqNodes eqNodes{ services, pools };
        std::unique_ptr<EngineSides> sides;
    };

    // The first fields set the scene and the expect fields give the outcome. In the cases below a
    // user edit on the message thread leaves an edit mark with two filled morph cells but not with
    // one.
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
        // A stage has two side indices, the stage itself and the stage plus numStages. Engines,
        // marks and propagation speak of the side, while claims and user edits name the stage, so
        // the expectations below use pre for the former and c3r2 for the latter.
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
            resetServices();
            // Edit marks belong to the model, which resetServices leaves alone. Without this the
            // mark from the first case would still be set in the second, which expects none.
            eqNodes.clearEqEditMarks();
            services.messageThread = c.messageThread;
            services.linked = c.linked;
            services.filledCells = c.filledCells;

            // Stores straight into the bank, which reports nothing by itself; the eqNodeChanged
            // call below does the reporting. Later cases store the same 1.0 and 6.0 again and
            // still expect one dirty mark, so the report counts and not a difference in value.
            eqNodes.eqNodeBank (pre).store (4, enabledField, 1.0f);
            eqNodes.eqNodeBank (pre).store (4, gainField, 6.0f);
            eqNodes.eqNodeChanged (pre, 4, gainField, c.origin);

            EXPECT_EQ (services.dirtyMarks, 1);
            // The side's engine is wanted: made at once on the message thread, else asked of the tick.
            EXPECT_EQ (engines().hasStageEqEngine (pre), c.messageThread);
            EXPECT_EQ (services.sides->telemetry.eqEngineCount.load(), c.messageThread ? 1 : 0);
            // The pending mask has one bit per side. A bit stays set while an engine is asked for
            // but not yet made, so the mask is 0 when the message thread made it at once.
            EXPECT_EQ (engines().getPendingEngineMask(), c.messageThread ? 0u : 1u << pre);
            // Only a change off the message thread leaves its claims to the tick.
            EXPECT_EQ (services.claimStages, c.messageThread ? std::vector<int>() : std::vector<int> ({ c3r2 }));
            EXPECT_EQ (services.editedStages, c.expectEdited ? std::vector<int> ({ c3r2 }) : std::vector<int>());
            EXPECT_EQ (eqNodes.eqEditMark (pre, 4, gainField), c.expectMark);
            EXPECT_EQ (eqNodes.eqEditMarksAreSet(), c.expectMark);
            // A change that itself came through a link is not sent on, even with links active;
            // otherwise linked stages could echo one edit back and forth. A change off the message
            // thread is not sent on either.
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
        // Takes the expected value from the model's own table, so the case does not depend on the
        // step the field uses.
        const float snapped = eqNodes.getEqFieldTable().snap (2, gainField, 3.04f);
        EXPECT_EQ (eqNodes.eqNodeBank (side).load (2, gainField), snapped);
        EXPECT_EQ (services.hostSides, std::vector<int> ({ side }));
        EXPECT_EQ (services.propagatedValue, snapped);
        EXPECT_EQ (services.dirtyMarks, 1);

        // The user's drag of the node wins over the host's lane.
        resetServices();
        // A depth above zero means node 2 is being held. The reset above left the bank alone, so
        // the snapped value is still there, and the host's -9 must change neither it nor the dirty
        // count, nor reach the links.
        eqNodes.eqNodeBank (side).gestureDepth[2].store (1);
        eqNodes.applyHostEqValue (side, 2, gainField, -9.0f);
        EXPECT_EQ (eqNodes.eqNodeBank (side).load (2, gainField), snapped);
        EXPECT_TRUE (services.hostSides.empty());
        EXPECT_EQ (services.dirtyMarks, 0);
    }

    TEST_F (EqNodesTest, AStageResetCountsTheFieldsThatMovedAndPutsBothSidesBack)
    {
        const auto& table = eqNodes.getEqFieldTable();
        // One field moves on each side of c2r2 and one on another stage. The reset of c2r2
        // therefore counts 2, and the gain of 5 on c4r3 stays.
        eqNodes.setEqNodeField (c2r2, 0, gainField, 4.0f, EqNodes::morphEqWriteMode);
        eqNodes.setEqNodeField (c2r2 + numStages, 7, typeField, 2.0f, EqNodes::morphEqWriteMode);
        eqNodes.setEqNodeField (c4r3, 1, gainField, 5.0f, EqNodes::morphEqWriteMode);

        EXPECT_EQ (eqNodes.resetEqNodes (c2r2), 2);
        EXPECT_EQ (eqNodes.eqNodeBank (c2r2).load (0, gainField), table.entry (0, gainField).defaultValue);
        EXPECT_EQ (eqNodes.eqNodeBank (c2r2 + numStages).load (7, typeField), table.entry (7, typeField).defaultValue);
        EXPECT_EQ (eqNodes.eqNodeBank (c4r3).load (1, gainField), 5.0f);
        // A second reset finds each field at its default already and counts 0, so the result tells
        // a caller whether anything changed.
        EXPECT_EQ (eqNodes.resetEqNodes (c2r2), 0);
    }

    TEST_F (EqNodesTest, ThePendingEqWorkIsServedOnTheMessageThreadOnly)
    {
        const int side = c2r1 + numStages;
        eqNodes.eqNodeBank (side).store (0, enabledField, 1.0f);
        engines().requestStageEqEngine (side);
        ASSERT_EQ (engines().getPendingEngineMask(), 1u << side);
        // Claim requests carry one bit per stage, unlike the engine mask, which has one per side.
        // That is why numStages is absent from this shift.
        services.claimRequests = 1u << c2r1;

        // Off the message thread (the offline engine step) nothing is taken.
        services.messageThread = false;
        // The refused call must leave both requests standing, so that the next call on the message
        // thread still finds them. Taking the claims here would lose them.
        eqNodes.servicePendingEq();
        EXPECT_EQ (services.ringServices, 0);
        EXPECT_EQ (services.claimTakes, 0);
        EXPECT_EQ (engines().getPendingEngineMask(), 1u << side);
        EXPECT_FALSE (engines().hasStageEqEngine (side));

        services.messageThread = true;
        eqNodes.servicePendingEq();
        EXPECT_EQ (services.ringServices, 1);
        EXPECT_EQ (services.claimTakes, 1);
        EXPECT_EQ (services.claimRequests, 0u);
        EXPECT_EQ (engines().getPendingEngineMask(), 0u);
        EXPECT_TRUE (engines().hasStageEqEngine (side));
        EXPECT_TRUE (engines().side (side).wasMadeOnDemand());
        EXPECT_EQ (sides->telemetry.eqEngineCount.load(), 1);
    }

    struct InheritCase
    {
        const char* name;
        bool sourceEdited;
        bool targetEdited;
        bool expectCopy;
    };

    TEST_F (EqNodesTest, AnUntouchedSideInheritsAnEditedOneAndWantsItsEngine)
    {
        const InheritCase cases[] = {
            { "edited source, untouched target", true, false, true },
            { "untouched source", false, false, false },
            { "edited target keeps its values", true, true, false },
        };
        const int source = c1r1, target = c1r2;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            resetServices();
            // Node values outlive resetServices, so both sides are put back by hand. Otherwise the
            // 5.0 copied in the first case would make the target count as edited in the second.
            eqNodes.resetStageEqNodes (source);
            eqNodes.resetStageEqNodes (target);
            // Drops the marks the two resets may have left, so the count below covers the
            // inheritance alone.
            services.dirtyMarks = 0;
            if (c.sourceEdited)
            {
                eqNodes.eqNodeBank (source).store (3, enabledField, 1.0f);
                eqNodes.eqNodeBank (source).store (3, gainField, 5.0f);
            }
            // One moved gain is enough to count as edited; the node is not even enabled on this
            // side.
            if (c.targetEdited)
                eqNodes.eqNodeBank (target).store (3, gainField, -5.0f);
            services.messageThread = false;

            eqNodes.inheritEqSide (source, target);

            // Three outcomes: 5 when the source was copied, -5 when the target kept its own edit,
            // and 0, the default gain, when neither side was touched.
            const float expectedGain = c.expectCopy ? 5.0f : (c.targetEdited ? -5.0f : 0.0f);
            EXPECT_EQ (eqNodes.eqNodeBank (target).load (3, gainField), expectedGain);
            EXPECT_EQ (services.dirtyMarks, c.expectCopy ? 1 : 0);
            // Off the message thread the engine is only asked for.
            EXPECT_EQ (engines().getPendingEngineMask(), c.expectCopy ? 1u << target : 0u);
            EXPECT_FALSE (engines().hasStageEqEngine (target));
        }
    }
} // namespace
} // namespace shaper::test
