#pragma once

#include "editor/CometSlider.h"
#include "editor/DockClaim.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zemra
{
class DualXYControl;
}

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{
class DockBroker;

// The glide (smoothing) claim: the GLIDE knob with its "smoothMs" binding, text and sync steps, the
// "smoothSync" menu, what the docked control does and shows under the "smooth" claim, and the glide
// time the processor smooths with. Owned by the docked control's set (`DockedControl`); the editor
// adds the knob to its content and places it. Message thread only.
class GlideClaim final
{
public:
    /** What the claim drives and reads; only references are taken. */
    struct Wiring
    {
        ShaperAudioProcessor& processor;
        DockClaim& claim;
        zemra::DualXYControl& dockedControl;
        DockBroker& broker;
        /** Shows a menu at the mouse with the target's look; the choice alone comes back. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)> showMenuAtMouse;
    };

    explicit GlideClaim (Wiring wiring);

    /** The 15 sync-division choices in menu order. */
    static const std::vector<int>& syncDivisionMenuOrder();
    /** "1.00 s" from 999.95 ms, whole milliseconds from 10 ms, else one decimal. */
    static juce::String glideTimeText (double milliseconds);
    /** The GLIDE knob's text for a time: the sync choice's name while synced; else whole
        milliseconds from 999.95 ms, one decimal below, followed by " ms". */
    juce::String glideKnobText (double milliseconds);
    /** The "smoothSync" choice index, 0 ("Off") when it is absent. */
    int smoothSyncIndex();
    /** The knob's sync hooks and the claim's callbacks, readout, backdrop and menu. */
    void wireGlideControls();
    /** Binds the knob to "smoothMs" (again: one binding is held) and hands it to bound (its no-glide
        hooks); its text names the note length while synced, and a double click returns the glide to
        its parameter's default. */
    void attachKnob (const std::function<void (VelocitySlider&)>& bound);
    /** The knob holds its parameter binding. */
    bool isKnobAttached() const noexcept { return smoothMsAttachment != nullptr; }
    /** The GLIDE knob (the smoothing knob). */
    CometSlider& knob() noexcept { return smoothKnob; }
    /** Moves the sync choice by delta places of the menu order, never onto "Off". */
    void stepSmoothSync (int delta);
    juce::PopupMenu buildSmoothSyncMenu();
    void showSmoothSyncMenu();
    void handleSmoothSyncMenuResult (int id);
    /** The glide backdrop's big line (note name or time) and its line below. */
    std::pair<juce::String, juce::String> glideReadoutLines();
    void paintGlideReadout (juce::Graphics& g, juce::Rectangle<float> area);
    /** The glide time the smoothing knob gives, in seconds, at least a millisecond. */
    float glideSeconds();

private:
    Wiring wiring;
    ShaperAudioProcessor& processor;
    CometSlider smoothKnob;
    // After the knob it binds: destroyed first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> smoothMsAttachment;

    JUCE_DECLARE_NON_COPYABLE (GlideClaim)
};

} // namespace shaper::ui
