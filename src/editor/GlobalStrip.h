#pragma once

#include "editor/CeilingHandle.h"
#include "editor/GainMeter.h"
#include "editor/LevelControls.h"
#include "editor/OutMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{
class EditorState;

// The editor's global controls around the gain faders: the level side's controls (`LevelControls`:
// the faders, the ceiling, mix and detail knobs, the level switches, the quality box and the
// ceiling button), the input and output meters behind the faders, the two ceiling handles over
// them, the quality menu and the ceiling level's cycle, and the level displays the frame tick steps once a frame (the
// meters, the gain-reduction readout, the ceiling button's glow, the clip overs with their holds, the handles' flashes
// and the scroll scope chrome's clip intensities, the two peak labels). Each display keeps its own decaying hold and
// repaints only when what it shows moves by more than a threshold; the levels are the peaks the render path publishes
// per metered block, read without a lock. Owned by the editor, which puts the meters and handles into its content
// beside the faders and adds the controls in its own order (so the strip itself is never shown); message thread only.
class GlobalStrip final : public juce::Component
{
public:
    /** What the displays write into or tell, owned by the rest of the editor. */
    struct Wiring
    {
        /** The gain-reduction readout under the curve editor, which the stage panel builds after this. */
        std::function<juce::Label&()> gainReductionLabel;
        juce::Label& inputPeakLabel;
        juce::Label& outputPeakLabel;
        /** Shows a menu at a target; the choice (0 for none) comes back while the editor lives. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)> showMenu;
        /** The scroll scope chrome draws the clip overs and intensities. */
        std::function<void()> repaintScopeChrome;
        /** The gain-reduction text changed (the docked control may show it). */
        std::function<void()> gainReductionTextChanged;
    };

    GlobalStrip (ShaperAudioProcessor& processor, const EditorState& state, Wiring wiring,
                 LevelControls::Wiring controlsWiring);
    ~GlobalStrip() override;

    /** The level side's controls, their bindings, looks and callbacks. */
    LevelControls& controls() noexcept { return levelControls; }
    const LevelControls& controls() const noexcept { return levelControls; }
    /** The input (false) or output (true) peak readout. */
    juce::Label& getPeakLabel (bool output) noexcept { return output ? wiring.outputPeakLabel : wiring.inputPeakLabel; }
    juce::Label& getGainReductionLabel() { return wiring.gainReductionLabel(); }
    /** The ceiling button: its colour shows the ceiling level, a click steps it, and it glows
        while the output goes over 0 dBFS before the ceiling. */
    juce::Button& getCeilingButton() noexcept { return levelControls.ceilBtn(); }

    GainMeter& getGainMeter() noexcept { return inputMeter; }
    OutMeter& getOutMeter() noexcept { return outputMeter; }
    CeilingHandle& getCeilingHandle (bool output) noexcept { return output ? outCeilingHandle : inCeilingHandle; }

    /** The quality box opens the quality menu and the ceiling button steps the ceiling level;
        the box shows the quality. Called once the buttons are made. */
    void wireHeaderButtons();

    /** The meter and ceiling handle of a side take the fader's place (the handle 40 px wider on
        each side, in front) and mark 0 dB where the fader has it. */
    void placeAtFader (bool output, const juce::Slider& fader);

    //==============================================================================
    // The quality menu and the ceiling level

    /** The quality presets, then "Custom" with every detail of the quality, each ticked as set. */
    juce::PopupMenu buildQualityMenu();
    /** Opens the quality menu at the quality box; its choice reaches handleQualityMenuResult. */
    void showQualityMenu();
    void handleQualityMenuResult (int id);
    /** Steps "ceilLevel" through the levels the quality offers; nothing at "Bad" and "Cheap". */
    void cycleCeilingLevel();
    /** The ceiling button's colour from the ceiling level, disabled where the quality has none. */
    void refreshCeilingButton();
    /** The quality box's caption: the preset's name in capitals, or "CUSTOM". */
    void refreshQualityBox();

    //==============================================================================
    // Frame-tick steps (dtMs the frame's elapsed time, nowMs the clock)

    /** Input and output meters and the shown stage's held level, from the published peaks. */
    void updateLevelMeters (double dtMs);
    /** The smoothed gain reduction of the shown stage and its readout text. */
    void updateGainReductionReadout (double dtMs);
    /** The ceiling button's glow from how far the output went over 0 dBFS before the ceiling. */
    void updateClipGlow (double dtMs);
    /** The clip stages' decaying overs, their 200 ms holds and the two ceiling handles. */
    void updateClipOvers (double dtMs, double nowMs);
    /** The handles' hover flashes and the scroll scope chrome's two clip intensities. */
    void updateCeilingFlashes (double dtMs);
    /** The output peak label, held 4 s or until a higher peak. */
    void updateOutputPeakReadout (double nowMs);
    /** The input peak label from the processor's running input maximum, held 4 s. */
    void updateInputPeakReadout (double nowMs);
    /** A click on the output peak label: its hold starts again from silence. */
    void resetOutputPeak();

    juce::String getGainReductionText() const { return grText; }
    /** The readout text the docked control's painter reads (replaced whole, never edited). */
    std::shared_ptr<const juce::String> sharedGainReductionText() const;
    float getGainReductionDb() const noexcept { return grValue; }
    float getClipGlow() const noexcept { return clipGlow; }
    float getClipOver (bool output) const noexcept { return clipOvers[output ? 1 : 0]; }
    float getClipOverHold (bool output) const noexcept { return clipOverHolds[output ? 1 : 0]; }
    float getChromeIntensity (bool output) const noexcept { return chromeIntensities[output ? 1 : 0]; }
    float getCeilingFlash (bool output) const noexcept { return ceilingFlashes[output ? 1 : 0]; }
    /** The shown stage's held level (the curve editor's drive glow). */
    float getStageLevelHold() const noexcept { return inputHolds[4]; }

private:
    /** A quality parameter's raw value rounded, or the fallback when it is absent. */
    int rawIndex (const char* id, int fallback) const;
    /** A bool parameter's raw value: on from 0.5, off when absent. */
    bool rawSwitch (const char* id) const;
    /** Writes a choice index or a bool (0 / 1) with host notification; other kinds are left alone. */
    void writeQualityParameter (const char* id, int index);

    ShaperAudioProcessor& processor;
    const EditorState& state;
    Wiring wiring;
    const std::atomic<float>* rawInClipDb;
    const std::atomic<float>* rawInClipOn;
    const std::atomic<float>* rawOutClipDb;
    const std::atomic<float>* rawOutClipOn;
    const std::atomic<float>* rawCeilLevel;
    const std::atomic<float>* rawQuality;
    LevelControls levelControls;

    GainMeter inputMeter;
    OutMeter outputMeter;
    CeilingHandle outCeilingHandle{ "outClipOn", "outClipDb", "ceilingHandle.tooltip" };
    CeilingHandle inCeilingHandle{ "inClipOn", "inClipDb", "inCeilingHandle.tooltip" };

    // Decaying holds and what was last shown
    std::array<float, 5> inputHolds{};
    std::array<float, 4> inputShown{};
    std::array<float, 3> outputHolds{};
    std::array<float, 3> outputShown{};
    float grValue = 0.0f;
    int grState = 0;
    float lastGrValue = 0.0f;
    int lastGrState = 0;
    juce::String grText{ "GR --" };
    std::shared_ptr<const juce::String> grTextShared = std::make_shared<const juce::String> ("GR --");
    float clipGlow = 0.0f;
    std::array<float, 2> clipOvers{};
    std::array<float, 2> clipOverHolds{};
    std::array<double, 2> clipOverHoldExpiry{};
    struct ClipSeen
    {
        bool on = false;
        float db = -999.0f;
        float hold = 0.0f;
    };
    std::array<ClipSeen, 2> clipSeen;
    std::array<float, 2> ceilingFlashes{};
    std::array<float, 2> chromeIntensities{};
    float outPeakHold = -100.0f;
    double outPeakHoldMs = 0.0;
    float inPeakHold = 0.0f;
    double inPeakHoldMs = 0.0;
    float outPeakShown = 1.0e30f;
    float inPeakShown = 1.0e30f;
    int qualityShown = -1;

    JUCE_DECLARE_NON_COPYABLE (GlobalStrip)
};

} // namespace shaper::ui
