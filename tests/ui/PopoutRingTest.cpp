/*
 * Drives a ring of draggable handles around a node through open, press, drag, relayout, cancel and
 * draw, and reads the event kind and state that come back. The fixture's layout() gives one handle
 * on a ring centred at (200, 200); a node radius of 5 makes the base radius 30, so pixel positions
 * in the tests are multiples of 30. A press needs an open ring, and a drag has an effect only
 * after a press that took a handle. The free helper functions are checked at the end, without the
 * fixture.
 */
#include "ui/PopoutRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eqkit::view
{
namespace
{
    class PopoutRingTest : public ::testing::Test
    {
    protected:
        // Runs first because layouts carry the disc's index, and open() refuses a handle shape it
        // cannot use.
        void SetUp() override { disc = (std::uint16_t) nodekit::registerBuiltinShapes (shapes).disc; }

        PopoutRing::Layout layout (float radialValue = 0.5f, float angle = 0.25f) const
        {
            PopoutRing::Layout l;
            l.centre = { 200.0f, 200.0f };
            l.nodeRadius = 5.0f;
            l.area = { 0.0f, 0.0f, 400.0f, 400.0f };
            l.itemCount = 1;
            auto& item = l.items[0];
            item.reach = 1.12f;
            item.radial = true;
            // With a range of 0 to 1, the radial value is the handle's distance from the centre in
            // base radii: 0.5 sits 15 px out.
            item.radialMin = 0.0f;
            item.radialMax = 1.0f;
            item.angle = angle;
            item.radialValue = radialValue;
            item.handleColour = { 1.0f, 1.0f, 1.0f, 1.0f };
            item.ringColour = { 1.0f, 1.0f, 1.0f, 0.5f };
            l.handleShape = disc;
            return l;
        }

        // The point at a fraction of a turn and a multiple of the base radius from the centre.
        PopoutRing::Point polar (float turns, float radial) const
        {
            // Reads the base radius, so call it after open(). Turn 0 is straight up and turns run
            // clockwise: polar (0.25, 0.5) is (215, 200), right on the default handle.
            const float r = ring.baseRadius() * radial;
            return { 200.0f + r * std::sin (6.2831853f * turns), 200.0f - r * std::cos (6.2831853f * turns) };
        }

        nodekit::ShapeRegistry shapes;
        std::uint16_t disc = 0;
        PopoutRing ring;
    };

    TEST_F (PopoutRingTest, RadiiAndExtentFollowTheNodeRadius)
    {
        ASSERT_EQ (ring.open (3, layout(), shapes).kind, PopoutRing::Opened);
        EXPECT_FLOAT_EQ (ring.baseRadius(), 30.0f);
        EXPECT_FLOAT_EQ (ring.handleRadius(), 4.0f);
        EXPECT_FLOAT_EQ (ring.hitRadius(), std::max (2.4f * 4.0f * ring.shapeScale(), 12.0f));
        EXPECT_FLOAT_EQ (ring.hitRadius(), 12.0f);
        // max(1.15, 1.12, 12 / 30 + 1) of the base radius.
        EXPECT_FLOAT_EQ (ring.extent(), 42.0f);
        // Opening an open ring swaps its owner without a close in between, and the event kind
        // tells the two cases apart.
        EXPECT_EQ (ring.open (4, layout(), shapes).kind, PopoutRing::Reopened);
        EXPECT_EQ (ring.owner(), 4);
    }

    TEST_F (PopoutRingTest, ADeadZonePressAwayFromTheHandleStartsNoDrag)
    {
        // The handle sits 24 px right of the centre and the press 1 px, so the gap of 23 px is
        // beyond the 12 px hit radius and the centre takes the press.
        ring.open (1, layout (0.8f, 0.25f), shapes);
        const auto event = ring.press ({ 201.0f, 200.0f }, 0);
        EXPECT_EQ (event.kind, PopoutRing::CentrePressed);
        EXPECT_EQ (ring.state(), PopoutRing::openState);
        EXPECT_EQ (ring.drag ({ 150.0f, 150.0f }, 0).kind, PopoutRing::None);
    }

    TEST_F (PopoutRingTest, AHandleAtTheCentreDragsButKeepsItsAngleInsideTheDeadZone)
    {
        // At value 0 the handle lies on the centre, inside the dead zone, and must win over the
        // centre or it could not be pulled out.
        ring.open (1, layout (0.0f, 0.25f), shapes);
        const auto began = ring.press ({ 201.0f, 200.0f }, 0);
        ASSERT_EQ (began.kind, PopoutRing::DragBegan);
        EXPECT_FLOAT_EQ (began.angle, 0.25f);
        // Still inside the dead zone (0.12 of 30 px): the angle stays.
        const auto inside = ring.drag ({ 200.0f, 197.0f }, 0);
        EXPECT_FLOAT_EQ (inside.angle, 0.25f);
        // Out of it, the angle follows the pointer: straight down is half a turn.
        const auto outside = ring.drag ({ 200.0f, 215.0f }, 0);
        // The pointer went from 1 px to 15 px from the centre, so the value grows by 14 / 30 from
        // 0.
        EXPECT_EQ (outside.kind, PopoutRing::Dragged);
        EXPECT_NEAR (outside.angle, 0.5f, 1e-5f);
        // The radial value moves by how far the pointer went from where it pressed.
        EXPECT_NEAR (outside.radial, 0.5f - 1.0f / 30.0f, 1e-5f);
    }

    TEST_F (PopoutRingTest, DraggingOverTheTopWrapsTheAngle)
    {
        ring.open (1, layout (0.5f, 0.97f), shapes);
        // Pressed 6 px outside the handle, well within the hit radius; the angle is then taken
        // past 1 and must come back into 0 to 1, with 1 excluded.
        ring.press (polar (0.97f, 0.7f), 0);
        const auto before = ring.drag (polar (0.99f, 0.7f), 0);
        EXPECT_NEAR (before.angle, 0.99f, 1e-4f);
        const auto after = ring.drag (polar (0.02f, 0.7f), 0);
        EXPECT_NEAR (after.angle, 0.02f, 1e-4f);
        EXPECT_GE (after.angle, 0.0f);
        EXPECT_LT (after.angle, 1.0f);
    }

    TEST_F (PopoutRingTest, ARelayoutThatChangesTheDraggedRangeIsRefusedAndTheDragGoesOn)
    {
        ring.open (1, layout(), shapes);
        ASSERT_EQ (ring.press (polar (0.25f, 0.5f), 0).kind, PopoutRing::DragBegan);
        auto changed = layout();
        changed.items[0].radialMax = 2.0f;
        EXPECT_EQ (ring.relayout (changed, shapes).kind, PopoutRing::Refused);
        EXPECT_FLOAT_EQ (ring.item (0).radialMax, 1.0f);
        EXPECT_EQ (ring.drag (polar (0.5f, 0.5f), 0).kind, PopoutRing::Dragged);

        // One that keeps the range applies and leaves the live values alone.
        auto moved = layout (0.1f, 0.9f);
        moved.centre = { 200.0f, 200.0f };
        EXPECT_EQ (ring.relayout (moved, shapes).kind, PopoutRing::Relaid);
        // 0.5 comes from the drag above, not the 0.9 in the new layout: a relayout during a drag
        // must not move the handle under the pointer.
        EXPECT_NEAR (ring.item (0).angle, 0.5f, 1e-4f);
        EXPECT_EQ (ring.state(), PopoutRing::draggingState);
    }

    TEST_F (PopoutRingTest, AnOversizedPanelSitsAtTheInsetTopLeft)
    {
        auto l = layout();
        l.panelWidth = 500.0f;
        l.panelHeight = 100.0f;
        ring.open (1, l, shapes);
        EXPECT_FLOAT_EQ (ring.panel().x, 4.0f);
        EXPECT_FLOAT_EQ (ring.panel().y, 4.0f);
    }

    TEST_F (PopoutRingTest, ThePanelGoesBelowTheRingWhenThereIsRoom)
    {
        auto l = layout();
        l.panelWidth = 100.0f;
        l.panelHeight = 50.0f;
        ring.open (1, l, shapes);
        EXPECT_FLOAT_EQ (ring.panel().x, 150.0f);
        // Centre plus the extent plus a gap of 8; the panel ends at 300, inside the area's 400.
        EXPECT_FLOAT_EQ (ring.panel().y, 200.0f + 42.0f + 8.0f);
        EXPECT_EQ (ring.hitTest ({ 160.0f, 260.0f }).kind, PopoutRing::panelHit);
    }

    TEST_F (PopoutRingTest, BadLayoutsAreRefusedWholeAndBadPointersIgnored)
    {
        ASSERT_EQ (ring.open (1, layout(), shapes).kind, PopoutRing::Opened);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // The copies carry angle 0.1 and one broken field each, so an angle still at 0.25 shows
        // that nothing of a refused layout was applied.
        auto cases = std::vector<PopoutRing::Layout> (5, layout (0.3f, 0.1f));
        cases[0].itemCount = 5;
        cases[1].centre.x = nan;
        cases[2].deadZone = 1.0f;
        cases[3].items[0].radialMin = 2.0f;
        cases[4].handleShape = 15;
        for (const auto& bad : cases)
        {
            EXPECT_EQ (ring.open (2, bad, shapes).kind, PopoutRing::Refused);
            EXPECT_EQ (ring.owner(), 1);
            EXPECT_FLOAT_EQ (ring.item (0).angle, 0.25f);
        }
        // An outside press would close the ring, so a point that is not a number must not be taken
        // for one.
        EXPECT_EQ (ring.press ({ nan, 10.0f }, 0).kind, PopoutRing::None);
        EXPECT_EQ (ring.state(), PopoutRing::openState);
    }

    TEST_F (PopoutRingTest, APressOutsideClosesAndPassesTheClickOn)
    {
        ring.open (1, layout(), shapes);
        const auto event = ring.press ({ 10.0f, 10.0f }, 0);
        EXPECT_EQ (event.kind, PopoutRing::Closed);
        EXPECT_EQ (event.passThrough, 1);
        EXPECT_EQ (ring.state(), PopoutRing::closedState);
    }

    TEST_F (PopoutRingTest, CancelRestoresThePressValues)
    {
        ring.open (1, layout (0.5f, 0.25f), shapes);
        ring.press (polar (0.25f, 0.5f), 0);
        ring.drag (polar (0.6f, 0.9f), 0);
        // cancel() puts back the values held at the press and closes the ring as well, not just
        // the drag.
        const auto event = ring.cancel();
        EXPECT_EQ (event.kind, PopoutRing::DragCancelled);
        EXPECT_FLOAT_EQ (ring.item (0).angle, 0.25f);
        EXPECT_FLOAT_EQ (ring.item (0).radialValue, 0.5f);
        EXPECT_EQ (ring.state(), PopoutRing::closedState);
    }

    TEST_F (PopoutRingTest, TheDrawListHoldsBackdropRingSpokeAndHandle)
    {
        auto l = layout();
        l.backdropColour = { 0.0f, 0.0f, 0.0f, 0.5f };
        nodekit::Node items[8];
        nodekit::DrawList list{ items, 8, 0, 0, 0 };
        // Closed, the ring adds nothing, so the later call fills the same list from its first
        // slot.
        EXPECT_EQ (ring.buildDrawList (list, shapes), 0u);
        ring.open (9, l, shapes);
        ASSERT_EQ (ring.buildDrawList (list, shapes), 4u);
        EXPECT_EQ (items[0].style, nodekit::glowDisc);
        EXPECT_FLOAT_EQ (items[0].radius, 30.0f * 1.15f);
        EXPECT_EQ (items[1].style, nodekit::circleOutline);
        EXPECT_EQ (items[2].style, nodekit::directionLine);
        // A quarter turn in 16 bits: 0.25 * 65536.
        EXPECT_EQ (items[2].shapeOrTurn, 16384);
        EXPECT_EQ (items[3].style, nodekit::shapeFill);
        EXPECT_FLOAT_EQ (items[3].x, 215.0f);
        EXPECT_EQ (items[3].node, 9);
        EXPECT_EQ (items[3].layer, 4);

        nodekit::DrawList small{ items, 2, 0, 0, 0 };
        // The return value is the number needed and count the number stored, so a caller can see
        // that two nodes did not fit.
        EXPECT_EQ (ring.buildDrawList (small, shapes), 4u);
        EXPECT_EQ (small.count, 2u);
        EXPECT_EQ (small.overflow, 1);
    }

    TEST (PopoutRingFunctions, WrapAngleAndFilter)
    {
        EXPECT_FLOAT_EQ (wrapUnit (1.25f), 0.25f);
        EXPECT_FLOAT_EQ (wrapUnit (-0.25f), 0.75f);
        EXPECT_FLOAT_EQ (wrapUnit (std::numeric_limits<float>::infinity()), 0.0f);
        EXPECT_FLOAT_EQ (pointerAngle ({ 0.0f, 0.0f }, { 1.0f, 0.0f }), 0.25f);
        EXPECT_FLOAT_EQ (pointerAngle ({ 0.0f, 0.0f }, { 0.0f, -1.0f }), 0.0f);
        PopoutRing::Filter clampTo{ nullptr, 0, 0.2f, 0.8f, false, 0 };
        EXPECT_FLOAT_EQ (applyFilter (std::numeric_limits<float>::quiet_NaN(), clampTo), 0.2f);
        EXPECT_FLOAT_EQ (applyFilter (0.9f, clampTo), 0.8f);
        // With wrapping on, 0.75 doubles to 1.5 and comes back as 0.5; clamping would give 1.
        PopoutRing::Filter doubled{ [] (float v, int, std::uint64_t) { return 2.0f * v; }, 0, 0.0f, 1.0f, true, 0 };
        EXPECT_FLOAT_EQ (applyFilter (0.75f, doubled), 0.5f);
        EXPECT_TRUE (rectContains ({ 0.0f, 0.0f, 2.0f, 2.0f }, { 0.0f, 0.0f }));
        EXPECT_FALSE (rectContains ({ 0.0f, 0.0f, 2.0f, 2.0f }, { 2.0f, 1.0f }));
    }

    TEST (PopoutRingFunctions, InitPopoutStateSetsTheSlotDefaults)
    {
        PopoutRing::Layout l;
        // These fields are first set to other values, so a default seen afterwards was written by
        // the call; slots beyond itemCount are covered too.
        for (auto& item : l.items)
        {
            item.size = 3.0f;
            item.radial = true;
            item.radialValue = 0.1f;
            item.handleColour.alpha = 1.0f;
        }
        initPopoutState (l);
        for (const auto& item : l.items)
        {
            EXPECT_FLOAT_EQ (item.size, 1.0f);
            EXPECT_FLOAT_EQ (item.reach, 1.0f);
            EXPECT_FALSE (item.radial);
            EXPECT_FLOAT_EQ (item.radialMin, 0.25f);
            EXPECT_FLOAT_EQ (item.radialMax, 1.0f);
            EXPECT_FLOAT_EQ (item.radialValue, 0.84f);
            EXPECT_FLOAT_EQ (item.handleColour.alpha, 0.0f);
            EXPECT_EQ (item.angleFilter, nullptr);
        }
    }
} // namespace
} // namespace eqkit::view
