#include "SpectrumOverlayWindowRig.h"

#include "editor/SpectrumOverlayPopout.h"

namespace
{
using Overlay = shaper::ui::SpectrumOverlay;

// The overlay over a prepared spectrum view in an 800 x 600 window, as the editor lays them, so the
// node pop-out and its AMOUNT slider open over the whole window; clicks go through the peer.
class SpectrumOverlayPopoutWindow : public shaper::test::SpectrumOverlayWindowRig
{
protected:
    void SetUp() override
    {
        SpectrumOverlayWindowRig::SetUp();
        for (const auto& [node, hz] : { std::pair{ 2, 1000.0f }, std::pair{ 5, 6000.0f } })
        {
            set (shaper::ui::eqtarget::enabledId (overlay.getTarget(), node), 1.0f);
            set (shaper::ui::eqtarget::typeId (overlay.getTarget(), node), 0.0f);
            set (shaper::ui::eqtarget::freqId (overlay.getTarget(), node), hz);
            set (shaper::ui::eqtarget::gainId (overlay.getTarget(), node), 0.0f);
        }
        open ({ 0, 0, 400, 200 }, { 0, 0, 800, 600 });
    }

    void click (juce::Point<float> at, juce::ModifierKeys button)
    {
        window->move (at);
        window->press (at, button);
        window->release (at);
    }
};

TEST_F (SpectrumOverlayPopoutWindow, TheSliderTakesItsOwnClickAndAnOutsideClickSelectsTheNodeUnderIt)
{
    click (nodeCentre (2), juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (overlay.eqPopoutNode(), 2);
    auto& amount = overlay.eqPopoutRecord()->amount;
    ASSERT_TRUE (amount.isShowing());

    // A drag on the slider lowers the amount and leaves the pop-out open.
    const auto onSlider = amount.getBounds().toFloat().getCentre();
    window->move (onSlider);
    window->press (onSlider, juce::ModifierKeys::leftButtonModifier);
    for (int step = 1; step <= 10; ++step)
        window->send (onSlider - juce::Point<float> (15.0f * (float) step, 0.0f),
                      juce::ModifierKeys::leftButtonModifier);
    window->release (onSlider - juce::Point<float> (150.0f, 0.0f));
    EXPECT_EQ (overlay.eqPopoutNode(), 2);
    EXPECT_LT (processor->findRawParameterValue (shaper::ui::eqtarget::weightId (overlay.getTarget(), 2)).get(), 1.0f);
    EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Adjust EQ node amount");

    // A click on the other node closes the pop-out and selects that node.
    click (nodeCentre (5), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (overlay.eqPopoutNode(), -1);
    EXPECT_EQ (overlay.selectedNode(), 5);
    EXPECT_FALSE (amount.isVisible());
}

} // namespace
