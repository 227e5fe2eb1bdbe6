/*
 * Opens the pop-out of an EQ node, plays presses, moves, wheel notches and key strokes into it,
 * then reads back the parameters and the names of the undo steps. The SpectrumOverlayPopout tests
 * call the pop-out directly on an overlay in a plain parent component, while the EqSlotMenu tests
 * go through a whole editor with its frame tick, key router and slot menu. Set-up writes are
 * committed as a step named "set up", so whatever a gesture records must appear above that name,
 * and a cancelled gesture must leave it newest.
 */
#include "editor/SpectrumOverlayPopout.h"

#include "editor/EditorFixture.h"
#include "editor/FakeKeyboard.h"
#include "editor/SpectrumOverlayRig.h"

#include <cstring>

namespace shaper::test
{
namespace
{
    // Compares the stored bytes rather than the values, so 0.0 and -0.0 count as different and a
    // NaN matches an identical NaN. This is stricter than ==, and is meant for values that should
    // be put back rather than recomputed.
    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }
} // namespace

// The overlay and its view inside an 800 x 600 parent, as in the editor, so that the pop-out and
// its slider have somewhere to go; the undo history runs on the test's clock.
class SpectrumOverlayPopout : public SpectrumOverlayRig
{
protected:
    using Popout = ui::SpectrumOverlay::EqPopout;

    void SetUp() override
    {
        // The base set-up has to come first: it wires the overlay to the processor whose history
        // and parameters are used below.
        SpectrumOverlayRig::SetUp();
        root.setBounds (0, 0, 800, 600);
        // The view goes in before the overlay, because JUCE places later children in front and the
        // overlay has to lie on top.
        root.addAndMakeVisible (view);
        root.addAndMakeVisible (overlay);
        // Undo timing now moves when a test changes nowMs and at no other time, so a slow machine
        // cannot split steps that should merge.
        processor->history().setUndoClock ([this] { return (std::uint32_t) nowMs; });
        setNode (node, 0, 1000.0f, 0.0f);
        // A known starting placement: phase 90, link 0 and follow 1. The drag tests measure their
        // changes and their restores against these three numbers.
        set (ui::eqtarget::ringPhiId (overlay.getTarget(), node), 90.0f);
        set (ui::eqtarget::linkId (overlay.getTarget(), node), 0.0f);
        set (ui::eqtarget::followId (overlay.getTarget(), node), 1.0f);
        // The base set-up primed the cache before these parameters were written, so it is primed
        // again with the node's values in place.
        overlay.primeValueCache();
        // Closes the writes above into a step of their own. Without it a later gesture could not
        // be told apart from the set-up in stepNames().
        processor->history().commitUndoTransaction ("set up");
    }

    // Opens the pop-out on the test's node and hands back its record. The check is an EXPECT
    // because an ASSERT returns without a value, which a function returning a reference does not
    // allow.
    Popout& openPopout()
    {
        overlay.showEqNodePopout (node);
        auto* record = overlay.eqPopoutRecord();
        EXPECT_NE (record, nullptr);
        return *record;
    }

    // Worked out afresh on each call from the node's current dot. The point is in the overlay's
    // coordinates, and as the overlay sits at the parent's origin it is the same point in the
    // parent.
    juce::Point<float> dotCentre() const { return overlay.nodeDotRect (overlay.getTarget(), node).getCentre(); }

    // Does not own its children: view and overlay are members of the base class and outlive it,
    // and a JUCE component detaches its children when it is destroyed.
    juce::Component root;
    int node = 2;
};

TEST_F (SpectrumOverlayPopout, ARightClickOpensTheRingAroundASixteenPixelDot)
{
    click (dotCentre(), right);
    ASSERT_EQ (overlay.eqPopoutNode(), node);
    const auto& ring = overlay.eqPopoutRecord()->popout.ring();
    // Against a dot 16 pixels wide, the radius is 3 x 16 = 48, the handle 0.4 x 16 = 6.4 and the
    // hit area 2.4 x 6.4 = 15.36.
    EXPECT_FLOAT_EQ (ring.baseRadius(), 48.0f);
    EXPECT_FLOAT_EQ (ring.handleRadius(), 6.4f);
    EXPECT_FLOAT_EQ (ring.hitRadius(), 15.36f);
    // Opening by mouse also selects the node and brings up the amount slider.
    EXPECT_EQ (overlay.selectedNode(), node);
    EXPECT_TRUE (overlay.eqPopoutRecord()->amount.isVisible());
}

TEST_F (SpectrumOverlayPopout, DraggingToRightAtFullAmountWritesThePlacementAsOneStep)
{
    auto& record = openPopout();
    const auto c = dotCentre();
    record.popout.pressAt (c, false, false);
    // 48 pixels is the ring's base radius, so this point lies at full amount straight to the
    // right.
    record.popout.pointerMoved (c + juce::Point<float> (48.0f, 0.0f), false);
    record.popout.releaseAt (c + juce::Point<float> (48.0f, 0.0f));

    EXPECT_FLOAT_EQ (field (node, eqnode::ringPhiKind), 180.0f);
    // 0.75 is the link code for weights 1 and 0, as ui::linkCode (1.0f, 0.0f) gives it. The phase
    // has gone from 90 to 180 while follow keeps its value.
    EXPECT_NEAR (field (node, eqnode::linkKind), 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ (field (node, eqnode::followKind), 1.0f);
    EXPECT_EQ (stepNames()[0], "Adjust EQ stereo placement");
    // With the newest name first, finding "set up" directly below proves that press, move and
    // release together made one step and not several.
    EXPECT_EQ (stepNames()[1], "set up");
    // The release ends the gesture and also closes the pop-out.
    EXPECT_EQ (overlay.eqPopoutNode(), -1);
    EXPECT_FALSE (overlay.isNodeGestureOpen());
}

TEST_F (SpectrumOverlayPopout, ComingBackToTheStartRestoresTheParametersBitForBit)
{
    set (ui::eqtarget::followId (overlay.getTarget(), node), 1.0f);
    // Taken before the pop-out opens, so that the values compared later are the untouched ones.
    const float phase = field (node, eqnode::ringPhiKind), link = field (node, eqnode::linkKind),
                follow = field (node, eqnode::followKind);
    auto& record = openPopout();
    const auto c = dotCentre();
    record.popout.pressAt (c, false, false);
    record.popout.pointerMoved (c + juce::Point<float> (48.0f, 0.0f), false);
    // Shows that the drag did write something. Otherwise the restore below would pass without
    // having been tested.
    EXPECT_FLOAT_EQ (field (node, eqnode::ringPhiKind), 180.0f);
    // Up, inside half the radius: Mid at no amount, which is where it began.
    record.popout.pointerMoved (c + juce::Point<float> (0.0f, -10.0f), false);
    record.popout.releaseAt (c + juce::Point<float> (0.0f, -10.0f));
    // 10 pixels is less than half of 48, so the amount is none. A value recomputed from the angle,
    // or sent through the 0..1 range and back, could be off by a rounding error, hence the
    // comparison by bits.
    EXPECT_TRUE (sameBits (field (node, eqnode::ringPhiKind), phase));
    EXPECT_TRUE (sameBits (field (node, eqnode::linkKind), link));
    EXPECT_TRUE (sameBits (field (node, eqnode::followKind), follow));
}

TEST_F (SpectrumOverlayPopout, TheLinkCodeShowsOffAndStereo)
{
    for (const auto& [code, text] :
         { std::pair{ 0.5f, "Off" }, std::pair{ 0.0f, "Stereo" }, std::pair{ 1.0f, "Stereo" } })
    {
        set (ui::eqtarget::linkId (overlay.getTarget(), node), code);
        // The previous pass leaves its pop-out open, so this also checks that opening again on the
        // same node picks up the new link code.
        auto& record = openPopout();
        EXPECT_EQ (eqkit::view::placementText (record.band.ringphi, record.band.linka, record.band.linkb),
                   juce::String (text))
            << code;
    }
    // One number carries two weights. 0.75 stands for (1, 0), and 0.875, halfway from there to
    // 1.0, stands for (1, 0.5). The last check packs the unpacked pair again and must get the same
    // code.
    EXPECT_NEAR (ui::linkCode (1.0f, 0.0f), 0.75f, 1e-7f);
    const auto [a, b] = ui::linkWeights (0.875f);
    EXPECT_FLOAT_EQ (a, 1.0f);
    EXPECT_FLOAT_EQ (b, 0.5f);
    EXPECT_NEAR (ui::linkCode (a, b), 0.875f, 1e-6f);
}

TEST_F (SpectrumOverlayPopout, ATypeCellAppliesTheTypeAsOneStep)
{
    // The node's values before the press, the panel cell to press, and the type and slope expected
    // afterwards.
    struct Case
    {
        int fromType;
        float blend, slope;
        int cell, type;
        float slopeAfter;
    };
    // Blend and gain go to 0 in both cases. Slope depends on the new type: type 3 keeps the 3 it
    // had, whereas type 5 raises 6 to 12.
    for (const auto& c : { Case{ 0, 0.4f, 3.0f, 3, 3, 3.0f }, Case{ 0, 0.0f, 6.0f, 5, 5, 12.0f } })
    {
        set (ui::eqtarget::typeId (overlay.getTarget(), node), (float) c.fromType);
        set (ui::eqtarget::gainId (overlay.getTarget(), node), 6.0f);
        set (ui::eqtarget::blendId (overlay.getTarget(), node), c.blend);
        set (ui::eqtarget::slopeId (overlay.getTarget(), node), c.slope);
        // Commits this pass's writes, so that "EQ node type" covers the press and nothing else.
        processor->history().commitUndoTransaction ("set up");
        auto& record = openPopout();
        const auto panel = record.popout.panelBounds();
        // Cells run in rows of two. Cell 3 is column 1, row 1, pressed at (170, 88) from the
        // panel's corner; cell 5 is column 1, row 2, at (170, 136).
        const int column = c.cell % 2, row = c.cell / 2;
        // The press alone applies the type; no release follows.
        record.popout.pressAt (
            { panel.getX() + 20.0f + 150.0f * (float) column, panel.getY() + 40.0f + 48.0f * (float) row }, false,
            false);
        EXPECT_EQ (field (node, eqnode::blendKind), 0.0f);
        EXPECT_EQ (field (node, eqnode::gainKind), 0.0f);
        EXPECT_EQ (field (node, eqnode::slopeKind), c.slopeAfter);
        EXPECT_EQ (field (node, eqnode::typeKind), (float) c.type);
        EXPECT_EQ (stepNames()[0], "EQ node type");
        // Choosing a type leaves the pop-out open, unlike the end of a ring drag, so the test
        // closes it before the next case.
        EXPECT_TRUE (record.popout.isOpen());
        overlay.closeEqPopout();
    }
}

TEST_F (SpectrumOverlayPopout, WheelNotchesOnTheAmountWithinTheMergeTimeAreOneStep)
{
    auto& record = openPopout();
    auto& amount = record.amount;
    ASSERT_TRUE (amount.isVisible());
    // Counted after opening, so the difference below belongs to the wheel.
    const int before = stepNames().size();
    for (int notch = 0; notch < 3; ++notch)
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = -0.25f;
        // Built by hand because the rig's event() addresses the overlay and this one has to name
        // the slider. The event times come out as 5000, 5151 and 5302, so no two notches share a
        // time.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(),
                                      amount.getLocalBounds().getCentre().toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &amount, &amount, juce::Time ((juce::int64) (nowMs + notch)), {},
                                      juce::Time ((juce::int64) nowMs), 1, false);
        amount.mouseWheelMove (event, wheel);
        // Moves the undo clock 150 ms between notches. If that gap exceeded the merge time, each
        // notch would become a step of its own.
        nowMs += 150.0;
    }
    EXPECT_LT (field (node, eqnode::weightKind), 1.0f);
    EXPECT_EQ (stepNames().size(), before + 1);
    EXPECT_EQ (stepNames()[0], "Adjust EQ node amount");
}

TEST_F (SpectrumOverlayPopout, AnOutsideClickSelectsTheNodeUnderIt)
{
    const int other = 5;
    setNode (other, 0, 6000.0f, 0.0f);
    overlay.primeValueCache();
    auto& record = openPopout();
    const auto otherDot = overlay.nodeDotRect (overlay.getTarget(), other).getCentre();
    // The premise of the test: a press inside the panel would count as a press on the panel, not
    // as an outside click.
    ASSERT_FALSE (record.popout.panelBounds().contains (otherDot));
    // The press goes to the pop-out, which has to close itself and pass the selection on to the
    // overlay.
    record.popout.pressAt (otherDot, false, false);
    EXPECT_EQ (overlay.eqPopoutNode(), -1);
    EXPECT_EQ (overlay.selectedNode(), other);
    // The record can still be read after closing; its slider is just hidden.
    EXPECT_FALSE (record.amount.isVisible());
}

TEST_F (SpectrumOverlayPopout, ChangingTheTargetOrDisablingTheNodeClosesItOnTheNextSync)
{
    openPopout();
    // A sync with nothing changed must keep it open, or the closings below would prove little.
    overlay.syncEqPopout();
    EXPECT_EQ (overlay.eqPopoutNode(), node);
    overlay.setTarget ({ overlay.getTarget().stage, true });
    overlay.syncEqPopout();
    EXPECT_EQ (overlay.eqPopoutNode(), -1);

    overlay.setTarget ({ overlay.getTarget().stage, false });
    // Opened again with the target settled, so the enabled parameter is the one thing that changes
    // before the next sync.
    openPopout();
    set (ui::eqtarget::enabledId (overlay.getTarget(), node), 0.0f);
    overlay.syncEqPopout();
    EXPECT_EQ (overlay.eqPopoutNode(), -1);
}

TEST_F (SpectrumOverlayPopout, TheSyncFollowsTheNodesValues)
{
    auto& record = openPopout();
    set (ui::eqtarget::linkId (overlay.getTarget(), node), 0.75f);
    overlay.syncEqPopout();
    // Link 0.75 unpacks to weights 1 and 0, so linkb drops to 0.
    EXPECT_FLOAT_EQ (record.popout.band().linkb, 0.0f);
    set (ui::eqtarget::weightId (overlay.getTarget(), node), 0.25f);
    overlay.syncEqPopout();
    // The slider shows percent: a weight of 0.25 reads as 25.
    EXPECT_DOUBLE_EQ (record.amount.getValue(), 25.0);
}

TEST_F (SpectrumOverlayPopout, ADetailFilterNodeOpensNone)
{
    overlay.setTarget ({ ui::SpectrumOverlay::inputDetailStage, false });
    overlay.showEqNodePopout (0);
    EXPECT_EQ (overlay.eqPopoutNode(), -1);
    EXPECT_EQ (overlay.eqPopoutRecord(), nullptr);
}

TEST_F (SpectrumOverlayPopout, EscapeFromTheFrameTickRestoresADrag)
{
    auto& record = openPopout();
    const auto c = dotCentre();
    record.popout.pressAt (c, false, false);
    record.popout.pointerMoved (c + juce::Point<float> (48.0f, 0.0f), false);
    // The drag has not been released here, so dismissing has to put the phase back to 90 and leave
    // no undo step, as well as close.
    overlay.dismissEqPopout();
    EXPECT_EQ (overlay.eqPopoutNode(), -1);
    EXPECT_FLOAT_EQ (field (node, eqnode::ringPhiKind), 90.0f);
    EXPECT_EQ (stepNames()[0], "set up");
}

//==============================================================================
class EqSlotMenu : public EditorFixture
{
};

TEST_F (EqSlotMenu, ANodeWithoutASlotOffersNoReleaseAndChoosingThreeTakesTheThirdSlot)
{
    auto& e = open();
    const int side = 1, node = 4;
    // -1 means that the node holds no slot.
    ASSERT_EQ (processor->pools().eqSlotOf (side, node), -1);
    auto menu = e.eqPanel().buildEqSlotMenu (side, node);
    bool sawRelease = false;
    int items = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        ++items;
        EXPECT_FALSE (item.isTicked) << item.text;
        // Item 100 is the release entry. It stays in the menu without a slot to free, but
        // disabled.
        if (item.itemID == 100)
        {
            sawRelease = true;
            EXPECT_FALSE (item.isEnabled);
            EXPECT_EQ (item.text, "No slot (free this node's)");
        }
    }
    EXPECT_TRUE (sawRelease);
    // The release entry and sixteen others, separators not counted.
    EXPECT_EQ (items, 17);

    int refreshes = 0;
    e.eqPanel().observeSlotChanges ([&refreshes] { ++refreshes; });
    // Feeds in the result as if the item had been chosen, without showing a menu. Item ids start
    // at 1 and slots at 0, so item 3 claims slot 2.
    e.eqPanel().onEqSlotMenuResult (side, node, 3);
    EXPECT_EQ (processor->pools().eqSlotOf (side, node), 2);
    EXPECT_EQ (processor->history().undoManager().getUndoDescriptions()[0], "EQ host slot");
    EXPECT_EQ (refreshes, 1);

    // Built anew, since the first menu keeps the ticks it was built with.
    auto ticked = e.eqPanel().buildEqSlotMenu (side, node);
    for (juce::PopupMenu::MenuItemIterator it (ticked); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID == 3)
        {
            EXPECT_TRUE (item.isTicked);
        }
        if (item.itemID == 100)
        {
            EXPECT_TRUE (item.isEnabled);
        }
    }
    ASSERT_TRUE (processor->history().undo());
    EXPECT_EQ (processor->pools().eqSlotOf (side, node), -1) << "the claim is one undoable step";
    ASSERT_TRUE (processor->history().redo());
    EXPECT_EQ (processor->pools().eqSlotOf (side, node), 2);
    e.eqPanel().onEqSlotMenuResult (side, node, 100);
    EXPECT_EQ (processor->pools().eqSlotOf (side, node), -1);
    // JUCE reports 0 when a menu is dismissed without a choice. The claim and the release make two
    // refreshes; undo, redo and this dismissal are expected to add none.
    e.eqPanel().onEqSlotMenuResult (side, node, 0);
    EXPECT_EQ (refreshes, 2);
}

TEST_F (EqSlotMenu, TheFrameTickClosesThePopoutOnEscapeAndOnASideSwitch)
{
    FakeKeyboard keys;
    auto& e = open();
    auto& overlay = static_cast<ui::SpectrumOverlay&> (e.eqPanel().getSpectrumOverlay());
    const int node = 3;
    auto set = [this] (const juce::String& id, float plain)
    {
        // The ASSERT leaves this lambda, not the test, so a missing parameter is reported and the
        // test goes on.
        auto* parameter = processor->findParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };
    set (ui::eqtarget::enabledId (overlay.getTarget(), node), 1.0f);
    double nowMs = 1000.0;
    auto tick = [&]
    {
        // The clock and the frame length advance together, by a thirtieth of a second.
        nowMs += 1000.0 / 30.0;
        e.tickFrame (1000.0 / 30.0, nowMs);
    };
    // Gives the tick a frame with the key up, so that the later hold counts as a new press.
    tick(); // Escape seen up

    overlay.showEqNodePopout (node);
    ASSERT_EQ (overlay.eqPopoutNode(), node);
    tick();
    EXPECT_EQ (overlay.eqPopoutNode(), node) << "a plain frame keeps it open";
    keys.holdEscape();
    tick();
    EXPECT_EQ (overlay.eqPopoutNode(), -1);
    // The key must be seen up again before the second pop-out opens, or a held Escape could
    // interfere with it.
    keys.releaseAll();
    tick();

    overlay.showEqNodePopout (node);
    ASSERT_EQ (overlay.eqPopoutNode(), node);
    // The switch closes the pop-out at once; no tick runs before the check.
    overlay.onSideChosen (!overlay.getTarget().pre);
    EXPECT_EQ (overlay.eqPopoutNode(), -1);
}

TEST_F (EqSlotMenu, TheEscapeKeyCountsTheOpenPopoutAndCancelsItsDrag)
{
    auto& e = open();
    auto& overlay = static_cast<ui::SpectrumOverlay&> (e.eqPanel().getSpectrumOverlay());
    const int node = 3;
    auto* enabled = processor->findParameter (ui::eqtarget::enabledId (overlay.getTarget(), node));
    ASSERT_NE (enabled, nullptr);
    // Takes the 0..1 form directly: 1 is the top of the range, which is on.
    enabled->setValueNotifyingHost (1.0f);
    const auto phaseId = ui::eqtarget::ringPhiId (overlay.getTarget(), node);
    ASSERT_TRUE (processor->findRawParameterValue (phaseId).exists());
    const float phase = processor->findRawParameterValue (phaseId).get();
    processor->history().commitUndoTransaction ("set up");
    const juce::KeyPress escape{ juce::KeyPress::escapeKey };
    ASSERT_FALSE (e.keyRouter().eqPopoutActive());

    overlay.showEqNodePopout (node);
    auto* record = overlay.eqPopoutRecord();
    ASSERT_NE (record, nullptr);
    ASSERT_EQ (overlay.eqPopoutNode(), node);
    // The test tells the router nothing; it has to find the open pop-out by itself.
    EXPECT_TRUE (e.keyRouter().eqPopoutActive());
    EXPECT_TRUE (e.keyRouter().anyTransientOpen());

    auto& popout = record->popout;
    // The dot is known in the overlay's coordinates and the pop-out expects its own, so the point
    // is converted.
    const auto c = popout.getLocalPoint (&overlay, overlay.nodeDotRect (overlay.getTarget(), node).getCentre());
    popout.pressAt (c, false, false);
    // Uses the ring's own radius, which reaches full amount whatever size the dot has here.
    popout.pointerMoved (c + juce::Point<float> (popout.ring().baseRadius(), 0.0f), false);
    ASSERT_NE (processor->findRawParameterValue (phaseId).get(), phase);

    // One key press does both jobs: it cancels the drag, restoring the phase exactly, and closes
    // the pop-out. True means the key was used up.
    EXPECT_TRUE (e.keyPressed (escape));
    EXPECT_EQ (overlay.eqPopoutNode(), -1);
    EXPECT_FALSE (e.keyRouter().eqPopoutActive());
    EXPECT_EQ (processor->findRawParameterValue (phaseId).get(), phase);
    EXPECT_EQ (processor->history().undoManager().getUndoDescriptions()[0], "set up");
    EXPECT_FALSE (e.keyPressed (escape)) << "nothing is left open";
}

} // namespace shaper::test
