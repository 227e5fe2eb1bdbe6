#pragma once

#include "DesktopWindow.h"

#include "editor/CursorLock.h"
#include "editor/SpectrumOverlay.h"
#include "processor/ShaperAudioProcessor.h"
#include "scope/SpectrumView.h"

#include <gtest/gtest.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{

// A prepared spectrum view with the overlay laid over it in a window of their own, over a real
// processor, driven through the window's peer so the framework decides what is a click, a drag and
// a double click. The overlay's clock stands still, so every drag moves at a scale of 1; its
// pointer moves go to the sink. A test opens the window with open() once its target is set.
class SpectrumOverlayWindowRig : public ::testing::Test
{
protected:
    using Overlay = ui::SpectrumOverlay;

    void SetUp() override
    {
        ui::installCursorLockSink (&sink);
        processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        view.setShowDecibelLabels (false);
        view.setShowFrequencyLabels (false);
        view.setFrequencyRange (20.0f, 20000.0f);
        view.prepare (48000.0, 512);
        holder.addAndMakeVisible (view);
        holder.addAndMakeVisible (overlay);
        overlay.setProcessor (processor.get());
        overlay.setView (&view);
        overlay.clock = [] { return 1000.0; };
    }

    void TearDown() override
    {
        window.reset();
        processor.reset();
        ui::installCursorLockSink (nullptr);
    }

    /** Lays the view and the overlay at viewBounds and puts them in a window of windowSize. */
    void open (juce::Rectangle<int> viewBounds, juce::Rectangle<int> windowSize)
    {
        view.setBounds (viewBounds);
        overlay.setBounds (view.getBounds());
        overlay.primeValueCache();
        window = std::make_unique<DesktopWindow> (holder, windowSize);
        window->window.setSize (windowSize.getWidth(), windowSize.getHeight());
    }

    void set (const juce::String& id, float plain)
    {
        auto* parameter = processor->findParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    juce::Point<float> nodeCentre (int node) const
    {
        return overlay.nodeDotRect (overlay.getTarget(), node).getCentre();
    }

    ui::CursorLockSink sink;
    std::unique_ptr<ShaperAudioProcessor> processor;
    juce::Component holder;
    scope::kit::SpectrumView view;
    Overlay overlay;
    std::unique_ptr<DesktopWindow> window;
};

} // namespace shaper::test
