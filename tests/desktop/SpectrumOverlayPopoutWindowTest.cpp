#include "DesktopWindow.h"

#include "editor/CursorLock.h"
#include "editor/SpectrumOverlayPopout.h"
#include "processor/ShaperAudioProcessor.h"
#include "scope/SpectrumView.h"

#include <gtest/gtest.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using shaper::ShaperAudioProcessor;
using Overlay = shaper::ui::SpectrumOverlay;

// The overlay over a prepared spectrum view in an 800 x 600 window, as the editor lays them, so the
// node pop-out and its AMOUNT slider open over the whole window; clicks go through the peer.
class SpectrumOverlayPopoutWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shaper::ui::installCursorLockSink (&sink);
        processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        view.setShowDecibelLabels (false);
        view.setShowFrequencyLabels (false);
        view.setFrequencyRange (20.0f, 20000.0f);
        view.prepare (48000.0, 512);
        holder.addAndMakeVisible (view);
        holder.addAndMakeVisible (overlay);
        view.setBounds (0, 0, 400, 200);
        overlay.setBounds (view.getBounds());
        overlay.processor = processor.get();
        overlay.view = &view;
        overlay.clock = [] { return 1000.0; };
        window = std::make_unique<shaper::test::DesktopWindow> (holder, juce::Rectangle<int> (0, 0, 800, 600));
        window->window.setSize (800, 600);
        for (const auto& [node, hz] : { std::pair{ 2, 1000.0f }, std::pair{ 5, 6000.0f } })
        {
            set (Overlay::enabledId (overlay.target, node), 1.0f);
            set (Overlay::typeId (overlay.target, node), 0.0f);
            set (Overlay::freqId (overlay.target, node), hz);
            set (Overlay::gainId (overlay.target, node), 0.0f);
        }
        overlay.primeValueCache();
    }

    void TearDown() override
    {
        window.reset();
        processor.reset();
        shaper::ui::installCursorLockSink (nullptr);
    }

    void set (const juce::String& id, float plain)
    {
        auto* parameter = processor->findParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    void click (juce::Point<float> at, juce::ModifierKeys button)
    {
        window->move (at);
        window->press (at, button);
        window->release (at);
    }

    juce::Point<float> nodeCentre (int node) const { return overlay.nodeDotRect (overlay.target, node).getCentre(); }

    shaper::ui::CursorLockSink sink;
    std::unique_ptr<ShaperAudioProcessor> processor;
    juce::Component holder;
    scope::kit::SpectrumView view;
    Overlay overlay;
    std::unique_ptr<shaper::test::DesktopWindow> window;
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
    EXPECT_LT (processor->findRawParameterValue (Overlay::weightId (overlay.target, 2)).get(), 1.0f);
    EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Adjust EQ node amount");

    // A click on the other node closes the pop-out and selects that node.
    click (nodeCentre (5), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (overlay.eqPopoutNode(), -1);
    EXPECT_EQ (overlay.selectedNode(), 5);
    EXPECT_FALSE (amount.isVisible());
}

} // namespace
