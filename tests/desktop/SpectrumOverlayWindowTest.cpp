/*
 * Checks a node drag and a double click on the spectrum overlay of one stage, sent through the
 * window's peer. The rig supplies the processor, the view and the pointer sink; the fixture picks
 * the stage and opens the window, and the tests then read the node's position, the sink and the
 * undo description.
 */
#include "SpectrumOverlayWindowRig.h"

#include "engine/StageId.h"

namespace
{
using Overlay = shaper::ui::SpectrumOverlay;

// The overlay of stage c3r3 over a 280 x 160 view.
class SpectrumOverlayWindow : public shaper::test::SpectrumOverlayWindowRig
{
protected:
    void SetUp() override
    {
        SpectrumOverlayWindowRig::SetUp();
        // Finds the stage by its column and row digits, so the test does not depend on how stages
        // are numbered. The target is set before open(), which primes the overlay's value cache.
        for (int stage = 0; stage < shaper::numStages; ++stage)
            if (shaper::stageColumnDigit (stage) == 3 && shaper::stageRowDigit (stage) == 3)
                overlay.setTarget ({ stage, false });
        open ({ 0, 0, 280, 160 }, { 0, 0, 280, 160 });
    }

    int enabledNodes() const
    {
        int count = 0;
        for (int node = 0; node < overlay.nodeCount(); ++node)
            count += overlay.fields().nodeEnabled (overlay.getTarget(), node) ? 1 : 0;
        return count;
    }

    const juce::ModifierKeys left{ juce::ModifierKeys::leftButtonModifier };
};

TEST_F (SpectrumOverlayWindow, ANodeDragThroughThePeerMovesTheNodeAndWarpsThePointerToTheSink)
{
    const auto t = overlay.getTarget();
    set (shaper::ui::eqtarget::enabledId (t, 0), 1.0f);
    set (shaper::ui::eqtarget::typeId (t, 0), 0.0f);
    set (shaper::ui::eqtarget::freqId (t, 0), 1000.0f);
    set (shaper::ui::eqtarget::gainId (t, 0), 0.0f);
    // Taken after the parameters are set, since the centre follows from the node's current values.
    const auto start = nodeCentre (0);

    window->move (start);
    window->press (start, left);
    window->send (start + juce::Point<float> (60.0f, 0.0f), left);
    // The pointer is sent 60 pixels to the right and the node follows by 30. The sink then gets
    // one pointer move, in screen coordinates, to the node's new place.
    EXPECT_NEAR (nodeCentre (0).x, start.x + 30.0f, 0.5f);
    EXPECT_EQ (sink.pointerMoveCount, 1);
    EXPECT_NEAR (sink.lastPointerMove.x, (float) window->window.getScreenX() + start.x + 30.0f, 1.0f);
    window->release (start + juce::Point<float> (60.0f, 0.0f));

    EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Adjust EQ");
    EXPECT_EQ (enabledNodes(), 1) << "a drag adds no node";
}

TEST_F (SpectrumOverlayWindow, ADoubleClickOnTheEmptyPlotAddsOneNodeAndKeepsIt)
{
    const juce::Point<float> p{ 140.0f, 50.0f };
    window->move (p);
    window->press (p, left);
    window->release (p);
    window->press (p, left);
    window->release (p);
    // Two would mean that both clicks added a node, and none that the second click removed it
    // again.
    EXPECT_EQ (enabledNodes(), 1);
    EXPECT_EQ (overlay.nodeAt (p), 0);
    EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Add EQ node");
}

} // namespace
