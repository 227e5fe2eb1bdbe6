#include "DesktopWindow.h"

#include "editor/CursorLock.h"
#include "editor/SpectrumOverlay.h"
#include "engine/StageId.h"
#include "processor/ShaperAudioProcessor.h"
#include "scope/SpectrumView.h"

#include <gtest/gtest.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using shaper::ShaperAudioProcessor;
using Overlay = shaper::ui::SpectrumOverlay;

// A prepared spectrum view with the overlay laid over it in a window of their own, over a real
// processor, driven through the window's peer so the framework decides what is a click, a drag and
// a double click. The overlay's clock stands still, so every drag moves at a scale of 1; its
// pointer moves go to the sink.
class SpectrumOverlayWindow : public ::testing::Test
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
        view.setBounds (0, 0, 280, 160);
        overlay.setBounds (view.getBounds());
        overlay.processor = processor.get();
        overlay.view = &view;
        overlay.clock = [] { return 1000.0; };
        overlay.primeValueCache();
        for (int stage = 0; stage < shaper::numStages; ++stage)
            if (shaper::stageColumnDigit (stage) == 3 && shaper::stageRowDigit (stage) == 3)
                overlay.target = { stage, false };
        window = std::make_unique<shaper::test::DesktopWindow> (holder, juce::Rectangle<int> (0, 0, 280, 160));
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

    int enabledNodes() const
    {
        int count = 0;
        for (int node = 0; node < overlay.nodeCount(); ++node)
            count += overlay.nodeEnabled (overlay.target, node) ? 1 : 0;
        return count;
    }

    juce::Point<float> nodeCentre (int node) const { return overlay.nodeDotRect (overlay.target, node).getCentre(); }

    const juce::ModifierKeys left{ juce::ModifierKeys::leftButtonModifier };
    shaper::ui::CursorLockSink sink;
    std::unique_ptr<ShaperAudioProcessor> processor;
    juce::Component holder;
    scope::kit::SpectrumView view;
    Overlay overlay;
    std::unique_ptr<shaper::test::DesktopWindow> window;
};

TEST_F (SpectrumOverlayWindow, ANodeDragThroughThePeerMovesTheNodeAndWarpsThePointerToTheSink)
{
    const auto t = overlay.target;
    set (Overlay::enabledId (t, 0), 1.0f);
    set (Overlay::typeId (t, 0), 0.0f);
    set (Overlay::freqId (t, 0), 1000.0f);
    set (Overlay::gainId (t, 0), 0.0f);
    const auto start = nodeCentre (0);

    window->move (start);
    window->press (start, left);
    window->send (start + juce::Point<float> (60.0f, 0.0f), left);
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
    EXPECT_EQ (enabledNodes(), 1);
    EXPECT_EQ (overlay.nodeAt (p), 0);
    EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Add EQ node");
}

} // namespace
