/*
 * Plays presses, drags, releases, clicks and wheel turns on the overlay and checks what they do to
 * parameters, selection, dB range and undo steps. SetUp chooses a stage first, because the node
 * helpers work on the current target. A gesture goes through the overlay to the processor's
 * parameters, and the tests read the result back through the cached fields. stepNames() lists the
 * undo steps with the newest first. During a drag the overlay also moves the pointer, which the
 * rig's sink records, so a test that continues such a drag has to start from the recorded place.
 */
#include "editor/SpectrumOverlayRig.h"
#include "editor/SpectrumOverlayTestAccess.h"

#include "editor/CursorLock.h"

#include <cmath>

namespace shaper::test
{

class SpectrumOverlayGestures : public SpectrumOverlayRig
{
protected:
    // The rig has to be set up before the overlay can be given a target. Tests that need a detail
    // filter replace this target themselves.
    void SetUp() override
    {
        SpectrumOverlayRig::SetUp();
        overlay.setTarget ({ stageAt (3, 3), false });
    }

    // Counts on the current target, so a change of target between two calls changes what is
    // counted.
    int enabledNodes() const
    {
        int count = 0;
        for (int node = 0; node < overlay.nodeCount(); ++node)
            count += overlay.fields().nodeEnabled (overlay.getTarget(), node) ? 1 : 0;
        return count;
    }

    // Asks the overlay for the dot anew on each call, so during a drag it gives the node's present
    // place and not where it started.
    juce::Point<float> nodeCentre (int node) const
    {
        return overlay.nodeDotRect (overlay.getTarget(), node).getCentre();
    }
};

TEST_F (SpectrumOverlayGestures, AClickAddsTheNodeTypeOfItsZone)
{
    struct Case
    {
        float fraction, db;
        int type;
        float gain;
    };
    // The side of the plot and the sign of the gain choose the type. Near the left edge, -4 dB
    // gives a High Pass and +4 dB a Low Shelf; near the right edge, -4 dB gives a Low Pass; the
    // middle gives a Bell. The pass filters ignore the clicked level and start at 0 dB.
    const Case cases[]{
        { 0.05f, -4.0f, 4, 0.0f }, { 0.5f, 6.0f, 0, 6.0f }, { 0.95f, -4.0f, 3, 0.0f }, { 0.05f, 4.0f, 1, 4.0f }
    };
    int node = 0;
    for (const auto& c : cases)
    {
        click (at (c.fraction, c.db));
        EXPECT_TRUE (overlay.fields().nodeEnabled (overlay.getTarget(), node)) << node;
        EXPECT_EQ (overlay.fields().nodeType (overlay.getTarget(), node), c.type) << node;
        EXPECT_NEAR (overlay.fields().cachedGain (overlay.getTarget(), node), c.gain, 0.05f) << node;
        // The allowed error grows with the frequency, half a hertz plus a thousandth: 1.5 Hz at
        // 1000 Hz.
        EXPECT_NEAR (overlay.fields().cachedFreq (overlay.getTarget(), node),
                     view.xToFrequency (at (c.fraction, c.db).x),
                     0.5f + 0.001f * overlay.fields().cachedFreq (overlay.getTarget(), node))
            << node;
        EXPECT_EQ (overlay.selectedNode(), node);
        EXPECT_EQ (stepNames()[0], "Add EQ node");
        ++node;
    }
    // The first click also made the stage's cell, as a step of its own.
    EXPECT_EQ (stepNames().joinIntoString (","), "Add EQ node,Add EQ node,Add EQ node,Add EQ node,Create cell");
}

TEST_F (SpectrumOverlayGestures, AFullTargetAddsNoNode)
{
    // Fills all twelve nodes at -20 dB, from 30 Hz to 11030 Hz, which leaves the spot clicked at
    // +8 dB empty.
    for (int node = 0; node < 12; ++node)
        setNode (node, 0, 30.0f + 1000.0f * (float) node, -20.0f);
    const auto before = stepNames().size();
    click (at (0.5f, 8.0f));
    EXPECT_EQ (enabledNodes(), 12);
    // A refused click must not leave an empty undo step behind either.
    EXPECT_EQ (stepNames().size(), before);
}

TEST_F (SpectrumOverlayGestures, ADoubleClickOnEmptyPlotAddsOneNodeAndKeepsIt)
{
    const auto p = at (0.5f, 3.0f);
    doubleClick (p);
    EXPECT_EQ (enabledNodes(), 1);
    EXPECT_EQ (overlay.nodeAt (p), 0);
    // Nothing of the first gesture may linger here. The same double click at the same point comes
    // next, and it has to treat the node as one that was there before.
    EXPECT_EQ (ui::SpectrumOverlayTestAccess::lastAddedNode (overlay), -1);

    doubleClick (p);
    EXPECT_EQ (enabledNodes(), 0) << "a double click on a node that was there deletes it";
    EXPECT_EQ (stepNames()[0], "Delete EQ node");
    EXPECT_EQ (overlay.selectedNode(), -1);
}

TEST_F (SpectrumOverlayGestures, MovingMoreThanFourPixelsMakesAClickNoClick)
{
    // The order matters: the 5 px case adds nothing and leaves the plot empty for the 4 px case.
    // The other way round, the node from the 4 px click would still be counted. Exactly 4 px is
    // still a click.
    for (const auto& [distance, adds] : { std::pair{ 5.0f, false }, std::pair{ 4.0f, true } })
    {
        const auto p = at (0.4f, 2.0f);
        press (p);
        drag (p + juce::Point<float> (distance, 0.0f));
        release (p + juce::Point<float> (distance, 0.0f));
        EXPECT_EQ (enabledNodes(), adds ? 1 : 0) << distance;
    }
}

TEST_F (SpectrumOverlayGestures, ABellFollowsHalfTheTravelAcrossAndAQuarterUp)
{
    setNode (0, 0, 1000.0f, 0.0f);
    const auto start = nodeCentre (0);
    press (start);
    drag (start + juce::Point<float> (100.0f, 0.0f));
    // Half of the 100 px travelled. The pointer is now 50 px ahead of the node, which is why the
    // overlay puts it back.
    EXPECT_NEAR (nodeCentre (0).x, start.x + 50.0f, 0.5f);
    EXPECT_NEAR (overlay.fields().cachedGain (overlay.getTarget(), 0), 0.0f, 0.05f);
    EXPECT_GT (sink.pointerMoveCount, 0) << "the pointer is put back on the node";
    EXPECT_NEAR (sink.lastPointerMove.x, ui::pointOnScreen (overlay, nodeCentre (0)).x, 0.5f);

    // Continues from where the pointer was put, turned from screen into overlay coordinates.
    // Starting from the old pointer place would add the 50 px gap to the movement. Going up 40 px
    // moves the node by a quarter, 10 px.
    drag (overlay.getLocalPoint (nullptr, sink.lastPointerMove) + juce::Point<float> (0.0f, -40.0f));
    release (nodeCentre (0));
    EXPECT_NEAR (overlay.fields().cachedGain (overlay.getTarget(), 0),
                 ui::SpectrumOverlayTestAccess::yToDb (overlay, start.y - 10.0f), 0.05f);
    EXPECT_NEAR (nodeCentre (0).x, start.x + 50.0f, 0.5f);
    ASSERT_FALSE (stepNames().isEmpty());
    EXPECT_EQ (stepNames()[0], "Adjust EQ");
    EXPECT_EQ (stepNames().size(), 1) << "one step for the whole drag";
}

TEST_F (SpectrumOverlayGestures, AltMidDragSwitchesToQAndSlopeWithoutAJumpAndBack)
{
    setNode (0, 3, 1000.0f, 0.0f, 1.0f);
    set (ui::eqtarget::slopeId (overlay.getTarget(), 0), 12.0f);
    const auto start = nodeCentre (0);
    press (start);
    drag (start + juce::Point<float> (40.0f, 0.0f));
    const float hz = overlay.fields().cachedFreq (overlay.getTarget(), 0);
    // The pointer's place after the overlay moved it. The drags below are measured from here, so
    // that each one holds just the movement named in the test.
    const auto here = overlay.getLocalPoint (nullptr, sink.lastPointerMove);

    // Same place, with Alt now down: this event changes the mode and nothing else, so any change
    // of value would be a jump.
    drag (here, left.withFlags (juce::ModifierKeys::altModifier));
    EXPECT_TRUE (ui::SpectrumOverlayTestAccess::dragsQ (overlay));
    EXPECT_EQ (overlay.fields().cachedFreq (overlay.getTarget(), 0), hz) << "no jump on the switch";
    drag (here + juce::Point<float> (0.0f, -50.0f), left.withFlags (juce::ModifierKeys::altModifier));
    // Q grows by a factor of e to the 0.006 per pixel upwards: from 1.0, 50 px give exp (0.3),
    // about 1.35.
    EXPECT_NEAR (overlay.fields().cachedQ (overlay.getTarget(), 0), std::exp (0.006f * 50.0f), 0.01f);
    EXPECT_EQ (overlay.fields().cachedFreq (overlay.getTarget(), 0), hz) << "Q mode leaves the frequency";

    const float q = overlay.fields().cachedQ (overlay.getTarget(), 0);
    // Alt is released at the place where the Q drag ended. The 50 px upwards belong to Q and must
    // not be applied to the node when it starts moving again.
    drag (here + juce::Point<float> (0.0f, -50.0f));
    EXPECT_FALSE (ui::SpectrumOverlayTestAccess::dragsQ (overlay));
    EXPECT_NEAR (overlay.fields().cachedFreq (overlay.getTarget(), 0), hz, 1.0f) << "back without a jump";
    drag (here + juce::Point<float> (20.0f, -50.0f));
    // 20 px to the right at half speed are 10 px for the node.
    EXPECT_NEAR (nodeCentre (0).x, view.frequencyToX (hz) + 10.0f, 0.5f) << "resumed from where the node was";
    EXPECT_NEAR (overlay.fields().cachedQ (overlay.getTarget(), 0), q, 1.0e-4f);
    release (nodeCentre (0));
    EXPECT_EQ (stepNames().size(), 1);
    EXPECT_EQ (stepNames()[0], "Adjust EQ");
}

TEST_F (SpectrumOverlayGestures, SlopeDragsStepBySixAndHoldWithinFourPointTwo)
{
    struct Case
    {
        // The slope follows sideways movement, and Q follows movement up and down.
        float dx;
        float slope;
    };
    // 0.24 dB/oct per pixel from 12: 17 px is 4.08 (held), 20 px 4.8 (the next step of 6).
    for (const auto& c : { Case{ 17.0f, 12.0f }, Case{ 20.0f, 18.0f }, Case{ 60.0f, 24.0f }, Case{ -50.0f, 0.0f } })
    {
        // Each case starts again from 12, as the slope left by the case before would shift its
        // result. 60 px are 14.4, so 26.4 goes to the nearest step, 24; -50 px are -12 and end at
        // 0.
        setNode (0, 3, 1000.0f, 0.0f);
        set (ui::eqtarget::slopeId (overlay.getTarget(), 0), 12.0f);
        const auto start = nodeCentre (0);
        const auto mods = left.withFlags (juce::ModifierKeys::altModifier);
        press (start, mods);
        drag (start + juce::Point<float> (c.dx, 0.0f), mods);
        // By the time of the release the left button is no longer down, so just Alt is passed.
        release (start + juce::Point<float> (c.dx, 0.0f), juce::ModifierKeys (juce::ModifierKeys::altModifier));
        EXPECT_EQ (field (0, eqnode::slopeKind), c.slope) << c.dx;
    }
}

TEST_F (SpectrumOverlayGestures, TheWheelStepsSlopesBySixAndQByAFactor)
{
    struct Case
    {
        int type;
        float slope;
        float delta;
        float expected;
    };
    // A step goes to the next multiple of 6 in the direction of the wheel, so 17 becomes 18
    // upwards and 12 downwards, not 23 or 11. At 96, the top of the range, the slope stays.
    for (const auto& c : { Case{ 3, 12.0f, 1.0f, 18.0f }, Case{ 3, 17.0f, 1.0f, 18.0f }, Case{ 3, 17.0f, -1.0f, 12.0f },
                           Case{ 4, 96.0f, 1.0f, 96.0f } })
    {
        setNode (0, c.type, 1000.0f, 0.0f);
        set (ui::eqtarget::slopeId (overlay.getTarget(), 0), c.slope);
        wheel (nodeCentre (0), c.delta);
        EXPECT_EQ (field (0, eqnode::slopeKind), c.expected) << c.slope << " " << c.delta;
        EXPECT_EQ (stepNames()[0], "Adjust EQ slope");
    }

    setNode (1, 0, 300.0f, 0.0f, 1.0f);
    wheel (nodeCentre (1), 0.5f);
    // The factor is exp (0.28 * delta), so half a notch gives exp (0.14), about 1.15.
    EXPECT_NEAR (overlay.fields().cachedQ (overlay.getTarget(), 1), std::exp (0.14f), 1.0e-3f);
    EXPECT_EQ (stepNames()[0], "Adjust EQ Q");
    EXPECT_EQ (overlay.selectedNode(), 1);

    setNode (2, 8, 5000.0f, 0.0f, 1.0f);
    const auto steps = stepNames().size();
    const float q = overlay.fields().cachedQ (overlay.getTarget(), 2);
    wheel (nodeCentre (2), 1.0f);
    // A wheel turn that can't change anything must leave no undo step, which is why the steps are
    // counted as well.
    EXPECT_EQ (overlay.fields().cachedQ (overlay.getTarget(), 2), q) << "Tilt Shelf: fixed Q";
    EXPECT_EQ (stepNames().size(), steps);

    overlay.setDbRange (12.0f);
    wheel (at (0.3f, -8.0f), 1.0f);
    // Away from the nodes the wheel scales the dB range by 1.08 a notch: 12 becomes about 11.11,
    // and a notch the other way brings it back.
    EXPECT_FLOAT_EQ (overlay.getDbRange(), 12.0f / 1.08f);
    wheel (at (0.3f, -8.0f), -1.0f);
    EXPECT_NEAR (overlay.getDbRange(), 12.0f, 1.0e-5f);
}

TEST_F (SpectrumOverlayGestures, AnAltClickOnBandsSelectsTheBandAndKeepsTheRange)
{
    // Two splits, at 500 Hz and 4000 Hz, make three bands. The press at 1500 Hz falls in the
    // middle one, band 1.
    processor->grid().addBand (overlay.bands().columnDigit() - 1, 500.0f);
    processor->grid().addBand (overlay.bands().columnDigit() - 1, 4000.0f);
    ASSERT_EQ (overlay.bands().bandCount(), 3);
    overlay.setDbRange (12.0f);
    const juce::Point<float> p{ view.frequencyToX (1500.0f), plot().getY() + 40.0f };
    const auto mods = left.withFlags (juce::ModifierKeys::altModifier);
    press (p, mods);
    // The press already starts a zoom drag. Whether it was a click is known at the release, after
    // 3 px of travel here, so that small movement must not change the range.
    ASSERT_EQ (ui::SpectrumOverlayTestAccess::pressMode (overlay), Overlay::zoomDrag);
    drag (p + juce::Point<float> (0.0f, 3.0f), mods);
    release (p + juce::Point<float> (0.0f, 3.0f), juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_EQ (selectedBands, juce::Array<int> ({ 1 }));
    EXPECT_EQ (overlay.getDbRange(), 12.0f);
    EXPECT_EQ (enabledNodes(), 0);

    press (p, mods);
    drag (p + juce::Point<float> (0.0f, 60.0f), mods);
    release (p + juce::Point<float> (0.0f, 60.0f), juce::ModifierKeys (juce::ModifierKeys::altModifier));
    // 60 px down at 12 px a decibel add 5 dB to the 12. The band selected before stays selected.
    EXPECT_EQ (overlay.getDbRange(), 17.0f) << "a zoom drag: 12 px a decibel";
    EXPECT_EQ (selectedBands.size(), 1);
}

TEST_F (SpectrumOverlayGestures, OnADetailFilterClicksAddNothingAndADoubleClickZeroesTheGain)
{
    overlay.setTarget ({ 12, false });
    set ("inDpEqN2Freq", 1000.0f);
    set ("inDpEqN2Gain", 6.0f);
    set ("inDpEqN2Q", 2.0f);
    // A detail filter has a fixed set of nodes, so there is none to add, and no undo step may
    // appear.
    click (at (0.2f, -6.0f));
    EXPECT_TRUE (stepNames().isEmpty());

    doubleClick (atHz (1000.0f, 6.0f));
    // On a stage this gesture deletes the node. Here the node can't be switched off, so just the
    // gain goes to 0 while frequency and Q keep their values.
    EXPECT_EQ (raw ("inDpEqN2Gain"), 0.0f);
    EXPECT_EQ (raw ("inDpEqN2Freq"), 1000.0f);
    EXPECT_NEAR (raw ("inDpEqN2Q"), 2.0f, 1.0e-4f);
}

TEST_F (SpectrumOverlayGestures, DeletingAStageNodeResetsEveryField)
{
    // Type, gain and Q all start away from their defaults, so that a reset can be told from a node
    // that was merely switched off. Values left behind would come back when the slot is used
    // again.
    setNode (4, 5, 3000.0f, 9.0f, 3.0f);
    overlay.setSelectedNode (4);
    doubleClick (nodeCentre (4));
    EXPECT_FALSE (overlay.fields().nodeEnabled (overlay.getTarget(), 4));
    EXPECT_EQ (overlay.fields().nodeType (overlay.getTarget(), 4), 0) << "type back to its default";
    EXPECT_EQ (overlay.fields().cachedGain (overlay.getTarget(), 4), 0.0f);
    EXPECT_EQ (overlay.selectedNode(), -1);
}

TEST_F (SpectrumOverlayGestures, AVowelBellDragMovesItsFormantPadAndTheWheelItsAmount)
{
    setNode (0, 15, 700.0f, 0.0f);
    const auto t = overlay.getTarget();
    set (ui::eqtarget::auxId (t, 0, 1), 0.5f);
    set (ui::eqtarget::auxId (t, 0, 2), 0.25f);
    set (ui::eqtarget::auxId (t, 0, 3), 0.5f);
    // Gives the pad a span of 200 px, so the movement of 20 px across and 10 px up is worth 0.1
    // and 0.05.
    overlay.vowelSpan = [] { return 200.0f; };
    const auto start = nodeCentre (0);
    press (start);
    ASSERT_TRUE (ui::SpectrumOverlayTestAccess::dragsVowel (overlay));
    drag (start + juce::Point<float> (20.0f, -10.0f));
    // 1/200 of the pad a pixel: across moves the F1 axis (Aux2), up the F2 axis (Aux1).
    EXPECT_NEAR (field (0, eqnode::aux2Kind), 0.25f + 0.1f, 1.0e-3f);
    EXPECT_NEAR (field (0, eqnode::aux1Kind), 0.5f + 0.05f, 1.0e-3f);
    EXPECT_NEAR (overlay.fields().cachedFreq (t, 0), 700.0f, 1.0f) << "the pad leaves the frequency";

    // The button is still down, so this wheel turn belongs to the drag. It shares the drag's one
    // undo step, checked after the release.
    wheel (start, 1.0f);
    EXPECT_NEAR (field (0, eqnode::aux3Kind), 0.55f, 1.0e-3f);
    release (start + juce::Point<float> (20.0f, -10.0f));
    EXPECT_EQ (stepNames().size(), 1);
    EXPECT_EQ (stepNames()[0], "Adjust EQ");

    // With no drag under way, the same wheel turn makes a step with a name of its own.
    wheel (start, -1.0f);
    EXPECT_NEAR (field (0, eqnode::aux3Kind), 0.5f, 1.0e-3f);
    EXPECT_EQ (stepNames()[0], "Adjust vowel amount");
}

TEST_F (SpectrumOverlayGestures, ShiftDoubleClickResetsTheStageEqAndADoubleClickedBandHandleZeroesItsGain)
{
    int resets = 0;
    // The overlay doesn't reset the EQ itself but calls this hook. Counting the calls shows that
    // the two clicks together trigger it once.
    overlay.onResetEq = [&resets] { ++resets; };
    doubleClick (at (0.5f, 5.0f), left.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (resets, 1);
    EXPECT_EQ (enabledNodes(), 0);

    processor->grid().addBand (overlay.bands().columnDigit() - 1, 1000.0f);
    overlay.bands().setBandGain (1, 9.0f);
    // Closes the step that holds the new band and its 9 dB. Otherwise the double click's change
    // could join it and not appear as a step of its own.
    processor->history().commitUndoTransaction ("set up");
    doubleClick (overlay.bandHandleRect (1).getCentre());
    EXPECT_EQ (overlay.bands().bandGain (1), 0.0f);
    EXPECT_EQ (stepNames()[0], "Band gain");
    EXPECT_EQ (enabledNodes(), 0);
}

TEST_F (SpectrumOverlayGestures, WithoutAProcessorOrViewNothingIsHandled)
{
    // Taking away the view is enough: without it a position can't be turned into a frequency, so
    // neither the nodes nor the range may change.
    overlay.setView (nullptr);
    click (at (0.5f, 0.0f));
    wheel (at (0.5f, 0.0f), 1.0f);
    EXPECT_EQ (enabledNodes(), 0);
    EXPECT_EQ (overlay.getDbRange(), 12.0f);
}

} // namespace shaper::test
