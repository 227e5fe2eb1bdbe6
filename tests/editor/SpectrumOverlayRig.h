#pragma once

#include "editor/CursorLock.h"
#include "editor/SpectrumOverlay.h"
#include "engine/StageId.h"
#include "processor/ShaperAudioProcessor.h"
#include "scope/SpectrumView.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace shaper::test
{

// A real processor under a spectrum overlay laid exactly over a 400 x 200 spectrum view without
// labels (so the plot is the whole view, 20 Hz .. 20 kHz), wired as the editor wires it, with a
// clock of the test's own and a pointer sink that takes the overlay's pointer moves. Events are
// made by hand for the overlay, from the main mouse source.
class SpectrumOverlayRig : public ProcessorFixture
{
protected:
    using Overlay = ui::SpectrumOverlay;
    using Target = Overlay::Target;

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        view.setShowDecibelLabels (false);
        view.setShowFrequencyLabels (false);
        view.setFrequencyRange (20.0f, 20000.0f);
        view.setBounds (0, 0, 400, 200);
        overlay.setBounds (view.getBounds());
        overlay.setProcessor (processor.get());
        overlay.setView (&view);
        overlay.clock = [this] { return nowMs; };
        overlay.onBandSelected = [this] (int band) { selectedBands.add (band); };
        overlay.onBandsChanged = [this] { ++bandChanges; };
        overlay.showMenu = [this] (juce::PopupMenu menu, std::function<void (int)> result)
        {
            menus.add (menu);
            menuResult = std::move (result);
        };
        overlay.primeValueCache();
        overlay.setVisible (true);
        ui::installCursorLockSink (&sink);
    }

    void TearDown() override
    {
        ui::installCursorLockSink (nullptr);
        ProcessorFixture::TearDown();
    }

    /** The stage of a column digit 1-4 and row digit 1-3. */
    static int stageAt (int column, int row)
    {
        for (int stage = 0; stage < numStages; ++stage)
            if (stageColumnDigit (stage) == column && stageRowDigit (stage) == row)
                return stage;
        return -1;
    }

    juce::Rectangle<float> plot() const { return view.getPlotArea(); }

    /** The overlay as the framework sees it, which delivers its mouse events and paints it. */
    juce::Component& component() { return overlay; }

    /** A point at a fraction of the plot's width and a level in dB on the overlay's scale. */
    juce::Point<float> at (float widthFraction, float db) const
    {
        return { plot().getX() + widthFraction * plot().getWidth(), overlay.dbToY (db) };
    }

    juce::Point<float> atHz (float hz, float db) const { return { view.frequencyToX (hz), overlay.dbToY (db) }; }

    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods, int clicks = 1,
                            bool dragged = false) const
    {
        const auto time = juce::Time ((juce::int64) nowMs);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, const_cast<Overlay*> (&overlay), const_cast<Overlay*> (&overlay), time,
                                 pressPoint, time, clicks, dragged);
    }

    void press (juce::Point<float> p, juce::ModifierKeys mods = left, int clicks = 1)
    {
        pressPoint = p;
        component().mouseDown (event (p, mods, clicks));
    }
    void drag (juce::Point<float> p, juce::ModifierKeys mods = left)
    {
        component().mouseDrag (event (p, mods, 1, true));
    }
    void release (juce::Point<float> p, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        component().mouseUp (event (p, mods, clicks, p != pressPoint));
    }
    void click (juce::Point<float> p, juce::ModifierKeys mods = left)
    {
        press (p, mods);
        release (p, mods.withoutMouseButtons());
    }
    /** Both presses and releases of a double click, and the double click itself. */
    void doubleClick (juce::Point<float> p, juce::ModifierKeys mods = left)
    {
        click (p, mods);
        press (p, mods, 2);
        release (p, mods.withoutMouseButtons(), 2);
        component().mouseDoubleClick (event (p, mods.withoutMouseButtons(), 2));
    }
    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        component().mouseWheelMove (event (p, {}), details);
    }
    void hover (juce::Point<float> p) { component().mouseMove (event (p, {})); }

    //==============================================================================
    // Parameters

    float raw (const juce::String& id) const
    {
        const auto value = processor->findRawParameterValue (id);
        return value.exists() ? value.get() : -12345.0f;
    }

    void set (const juce::String& id, float plain)
    {
        auto* parameter = processor->findParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    /** Turns a node of the overlay's target on with these values. */
    void setNode (int node, int type, float hz, float db, float q = 1.0f)
    {
        const auto t = overlay.getTarget();
        set (ui::eqtarget::enabledId (t, node), 1.0f);
        set (ui::eqtarget::typeId (t, node), (float) type);
        set (ui::eqtarget::freqId (t, node), hz);
        set (ui::eqtarget::gainId (t, node), db);
        set (ui::eqtarget::qId (t, node), q);
    }

    float field (int node, int kind) const { return raw (ui::eqtarget::stageKindId (overlay.getTarget(), node, kind)); }

    /** The names of the undo steps recorded so far, newest first. */
    juce::StringArray stepNames() const { return processor->history().undoManager().getUndoDescriptions(); }

    static inline const juce::ModifierKeys left{ juce::ModifierKeys::leftButtonModifier };
    static inline const juce::ModifierKeys right{ juce::ModifierKeys::rightButtonModifier };
    static inline const juce::ModifierKeys alt{ juce::ModifierKeys::altModifier };
    static inline const juce::ModifierKeys ctrl{ juce::ModifierKeys::ctrlModifier };
    static inline const juce::ModifierKeys shift{ juce::ModifierKeys::shiftModifier };

    double nowMs = 5000.0;
    scope::kit::SpectrumView view;
    Overlay overlay;
    ui::CursorLockSink sink;
    juce::Point<float> pressPoint;
    juce::Array<int> selectedBands;
    int bandChanges = 0;
    juce::Array<juce::PopupMenu> menus;
    std::function<void (int)> menuResult;
};

} // namespace shaper::test
