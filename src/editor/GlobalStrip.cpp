/*
 * Turns the peaks the audio engine publishes into meter levels, readouts, handle states and glows,
 * and turns quality menu choices and ceiling clicks into parameter writes. On a frame tick the
 * update methods load atomics, run them through decaying or timed holds, and touch a component
 * only when the result differs enough from what was last shown. Elapsed time goes into every
 * decay, so the fall speed does not depend on the tick rate. The clip overs are shared state:
 * updateClipOvers writes them and updateCeilingFlashes derives the chrome intensities from them,
 * so running them in that order keeps both in the same frame. On the menu side, item ids encode a
 * group base plus a choice index, which the result handler decodes again.
 */
#include "editor/GlobalStrip.h"

#include "editor/EditorState.h"
#include "editor/EditorValues.h"
#include "processor/QualityPreset.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/skin/Palette.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // Decays are given per reference frame of 33.333 ms and scaled by the real frame time.
    constexpr double referenceFrameMs = 33.333;
    // The decay factors are what is left of a value after one reference frame. For the gain
    // reduction the rate is the share of the distance to the target still left after one, so a
    // smaller number reacts faster.
    constexpr float meterDecay = 0.82f;
    constexpr float gainReductionRate = 0.65f;
    constexpr float glowDecay = 0.8f;
    constexpr float flashDecay = 0.9f;
    // Smallest move on the meters' 0..1 scale that redraws them; over 24 dB it is about 0.07 dB.
    constexpr float meterStep = 0.003f;
    constexpr double clipHoldMs = 200.0;
    constexpr double peakHoldMs = 4000.0;
    // The output peak readout's value for silence, shown as "-inf".
    constexpr float silentPeakDb = -100.0f;

    // Elapsed time as a count of reference frames, meant as the exponent of a decay factor. A
    // 16.667 ms tick gives about 0.5, and two such ticks multiply to the same decay as one of
    // 33.333 ms.
    float frames (double dtMs) noexcept
    {
        return (float) (dtMs / referenceFrameMs);
    }

    // Relaxed order is enough because each level is used on its own; two loads may therefore come
    // from different audio blocks.
    float load (const std::atomic<float>& value) noexcept
    {
        return value.load (std::memory_order_relaxed);
    }

    // Raw parameter pointers can be null when the parameter is absent, so callers name the value
    // that stands for "absent".
    float loadOr (const std::atomic<float>* value, float absent) noexcept
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : absent;
    }

    /** A peak on the meters' -24..0 dBFS scale, 0..1; nothing at or below 1e-4. */
    float meterLevel (float peak) noexcept
    {
        // Written as a negated comparison so that NaN also ends up as 0 and never reaches the
        // logarithm.
        if (!(peak > 1.0e-4f))
            return 0.0f;
        // -12 dBFS (a peak of about 0.251) gives (-12 + 24) / 24 = 0.5; -24 dBFS and below give 0,
        // and anything over 0 dBFS stays at 1.
        return std::clamp ((std::max (20.0f * std::log10 (peak), -100.0f) + 24.0f) / 24.0f, 0.0f, 1.0f);
    }

    /** How far a peak goes over a switched-on ceiling, 24 dB = 1; a ceiling at -100 dB or below
        counts as no ceiling at all, so any signal is full excess. */
    float clipExcess (float peak, float ceilingDb, float on) noexcept
    {
        if (!(on > 0.5f))
            return 0.0f;
        // The -100 dB end of the range maps to a true zero, not to the tiny gain the formula would
        // give, which is what the full-excess case below tests for.
        const float ceiling = ceilingDb <= -100.0f ? 0.0f : std::pow (10.0f, ceilingDb / 20.0f);
        if (!(peak > ceiling))
            return 0.0f;
        // The peak is already known to be above zero here; returning now also keeps the ratio
        // below from dividing by zero.
        if (ceiling <= 0.0f)
            return 1.0f;
        // A peak of 1.0 against a -6 dB ceiling (about 0.501) is 6 dB over and gives 6 / 24 =
        // 0.25.
        return std::clamp (20.0f * std::log10 (peak / ceiling) / 24.0f, 0.0f, 1.0f);
    }

    float larger (const std::atomic<float>& left, const std::atomic<float>& right) noexcept
    {
        return std::max (load (left), load (right));
    }

    // True when at least one value has drifted more than step from what is on screen. The
    // comparison is with the last shown values, not the previous frame, so a slow fall adds up
    // until it is drawn instead of being missed step by step.
    bool movedBeyond (const float* held, const float* shown, size_t count, float step) noexcept
    {
        for (size_t i = 0; i < count; ++i)
            if (std::abs (held[i] - shown[i]) > step)
                return true;
        return false;
    }

    juce::String decibelText (float db)
    {
        return juce::String (db, 1) + " dB";
    }
    // The position in each name table is the index written to the parameter, so entries must keep
    // the order of the parameter's choices. Reordering for display needs a separate order table,
    // as the clamp modes have.
    constexpr const char* qualityNames[]{
        "Bad", "Cheap", "Economy", "Good", "Great", "High", "Excellent", "Immaculate"
    };
    constexpr const char* oversamplingNames[]{ "Off", "2x", "4x", "8x", "16x", "32x", "64x" };
    constexpr const char* clampModeNames[]{ "OFF",  "ADAA",    "OS4",     "OS4+AA",   "OS8", "OS8+AA",
                                            "OS16", "OS16+AA", "OS8 LIN", "OS16 LIN", "OS2", "OS2+AA" };
    // The clamp modes in rising order of cost; the two 2x modes came last and keep their indexes.
    constexpr int clampModeOrder[]{ 0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9 };
    constexpr const char* clampLimitNames[]{ "Hard", "Bypass", "Lim", "Lim+LA16", "Lim+LA32" };
    constexpr const char* hqFilterNames[]{ "Cheap", "Steep", "Deeper", "Rate A", "Rate B (<=16x)", "Rate D" };
    constexpr const char* interpolationNames[]{ "Linear", "Cubic", "Lanczos-3", "Monotone" };

    // Each submenu owns a range of ids starting at its base, and the presets take 1 to 8. The
    // ranges must not overlap, since handleQualityMenuResult tells the groups apart by id alone; a
    // table may grow only until it reaches the next base. Id 400 is "Off" and the HQ filters
    // follow directly from 401.
    constexpr int oversamplingBase = 100;
    constexpr int clampModeBase = 200;
    constexpr int clampLimitBase = 300;
    constexpr int hqOffId = 400;
    constexpr int hqFilterBase = 401;
    constexpr int adaaId = 500;
    constexpr int interpolationBase = 600;

    // Indexes into qualityNames: 6 is "Excellent" and 3 is "Good".
    constexpr int excellentQuality = 6;
    constexpr int defaultQuality = 3;

    // Builds a menu with one item per name, ids counting up from base and the current index
    // ticked. The length comes from the array type, so a table can grow without a separate count;
    // a current index outside the table ticks nothing.
    template <size_t n>
    juce::PopupMenu listMenu (const char* const (&names)[n], int base, int current)
    {
        juce::PopupMenu menu;
        for (int i = 0; i < (int) n; ++i)
            menu.addItem (base + i, names[i], true, i == current);
        return menu;
    }
} // namespace

// The raw value pointers are looked up once here and read on later ticks, which avoids a lookup by
// id per frame. One that is absent stays null, hence the null-tolerant reads elsewhere.
GlobalStrip::GlobalStrip (ShaperAudioProcessor& owner, const EditorState& editorState, Wiring toldParts,
                          LevelControls::Wiring controlsWiring)
    : processor (owner)
    , state (editorState)
    , wiring (std::move (toldParts))
    , rawInClipDb (owner.parameterSet().rawParameterValue ("inClipDb"))
    , rawInClipOn (owner.parameterSet().rawParameterValue ("inClipOn"))
    , rawOutClipDb (owner.parameterSet().rawParameterValue ("outClipDb"))
    , rawOutClipOn (owner.parameterSet().rawParameterValue ("outClipOn"))
    , rawCeilLevel (owner.parameterSet().rawParameterValue ("ceilLevel"))
    , rawQuality (owner.parameterSet().rawParameterValue ("quality"))
    , levelControls (owner, editorState, std::move (controlsWiring))
{
    // The handles were constructed with their parameter ids only; this connects them to the live
    // parameters and to the ceiling value of their own side.
    inCeilingHandle.bind (&processor.parameters(), rawInClipDb);
    outCeilingHandle.bind (&processor.parameters(), rawOutClipDb);
}

GlobalStrip::~GlobalStrip() = default;

// The final refresh writes the first caption: qualityShown starts at -1, which differs from the
// valid quality indexes.
void GlobalStrip::wireHeaderButtons()
{
    levelControls.osBox().onClick = [this] { showQualityMenu(); };
    levelControls.ceilBtn().onClick = [this] { cycleCeilingLevel(); };
    refreshQualityBox();
}

// Reads the fader's present bounds and 0 dB position, so the fader must be laid out first and this
// must run again whenever it moves or resizes.
void GlobalStrip::placeAtFader (bool output, const juce::Slider& fader)
{
    // The meters mark 0 dB where the faders beside them have it.
    const auto unityY = (float) fader.getPositionOfValue (0.0);
    if (output)
    {
        // The meter takes exactly the fader's bounds, which makes the fader's local y for 0 dB
        // valid in the meter's own coordinates too.
        outputMeter.setBounds (fader.getBounds());
        outputMeter.setUnityY (unityY);
    }
    else
    {
        inputMeter.setBounds (fader.getBounds());
        inputMeter.setUnityY (unityY);
    }
    auto& handle = getCeilingHandle (output);
    // A fader at x 100 and 30 px wide gets a handle from x 60 to 170, so the handle reaches over
    // both edges.
    handle.setBounds (fader.getX() - 40, fader.getY(), fader.getWidth() + 80, fader.getHeight());
    // The handle overlaps the fader and has to lie in front to be seen and to get the mouse; false
    // leaves the keyboard focus where it is.
    handle.toFront (false);
}

void GlobalStrip::updateLevelMeters (double dtMs)
{
    const auto& frame = processor.audioEngine().frameState();
    const float decay = std::pow (meterDecay, frames (dtMs));
    // Rises are taken at once and falls are limited by the decay, so a short peak stays visible
    // for several frames.
    auto hold = [decay] (float& held, float level) { held = std::max (held * decay, level); };

    const float postGain = larger (frame.postGainPeakLeft, frame.postGainPeakRight);
    const int stage = state.peekedOrEditedStage();
    // The stage level is a linear peak capped at 1, not a position on the decibel scale. With no
    // valid stage the target is 0, so the hold fades out instead of dropping.
    const float stageLevel =
        isStageId (stage) ? std::min (load (frame.meters.stages[(size_t) stage].stageDrivenPeak), 1.0f) : 0.0f;
    hold (inputHolds[0], meterLevel (postGain));
    hold (inputHolds[1], meterLevel (larger (frame.preGridPeakLeft, frame.preGridPeakRight)));
    // Uses the undecayed peak of this tick; the hold then decays the excess itself, separately
    // from the level.
    hold (inputHolds[2], clipExcess (postGain, loadOr (rawInClipDb, 0.0f), loadOr (rawInClipOn, 0.0f)));
    hold (inputHolds[3], meterLevel (larger (frame.rawInputPeakLeft, frame.rawInputPeakRight)));
    hold (inputHolds[4], stageLevel);
    // The count is that of inputShown, four, so the fifth hold (the stage level) neither triggers
    // a meter update nor is copied; it is read through getStageLevelHold.
    if (movedBeyond (inputHolds.data(), inputShown.data(), inputShown.size(), meterStep))
    {
        std::copy_n (inputHolds.begin(), inputShown.size(), inputShown.begin());
        inputMeter.setLevels ({ inputShown[0], inputShown[1], inputShown[2], inputShown[3] });
    }

    const float postGrid = load (frame.postPeak);
    hold (outputHolds[0], meterLevel (postGrid));
    hold (outputHolds[1], meterLevel (load (frame.outputPeak)));
    hold (outputHolds[2], clipExcess (postGrid, loadOr (rawOutClipDb, 0.0f), loadOr (rawOutClipOn, 0.0f)));
    if (movedBeyond (outputHolds.data(), outputShown.data(), outputShown.size(), meterStep))
    {
        outputShown = outputHolds;
        outputMeter.setLevels ({ outputShown[0], outputShown[1], outputShown[2] });
    }
}

// Smooths towards the shown stage's gain reduction, or towards 0 when no stage is shown. Switching
// stages therefore glides from the old value to the new one.
void GlobalStrip::updateGainReductionReadout (double dtMs)
{
    const int stage = state.peekedOrEditedStage();
    const float target =
        isStageId (stage)
            ? load (processor.audioEngine().frameState().meters.stages[(size_t) stage].stageGainReductionDb)
            : 0.0f;
    // One reference frame covers 35 % of the remaining distance: from 0 towards -6 dB the value
    // becomes -2.1 dB, then about -3.47 dB.
    grValue += (1.0f - std::pow (gainReductionRate, frames (dtMs))) * (target - grValue);
    // Values within 0.15 dB of zero count as no gain reduction. Inside that band the text is
    // rebuilt only on entering it, so the last tiny smoothing steps cost no string work.
    grState = grValue <= -0.15f ? -1 : (grValue >= 0.15f ? 1 : 0);
    if (grState != lastGrState || (grState != 0 && grValue != lastGrValue))
        grText = ui::gainReductionText (grValue);
    lastGrState = grState;
    lastGrValue = grValue;

    if (wiring.gainReductionLabel.getText() != grText)
        wiring.gainReductionLabel.setText (grText, juce::dontSendNotification);
    // Compares text, not the value, so changes too small to alter the readout publish nothing.
    if (*sharedGainReductionText() != grText)
    {
        // A new string replaces the old one whole, so a reader holding the previous pointer keeps
        // a valid text. The store comes before the callback so that a listener fetching the text
        // gets the new one.
        std::atomic_store (&grTextShared, std::make_shared<const juce::String> (grText));
        if (wiring.gainReductionTextChanged != nullptr)
            wiring.gainReductionTextChanged();
    }
}

void GlobalStrip::updateClipGlow (double dtMs)
{
    float target = 0.0f;
    // The glow belongs to a switched-on ceiling; at level 0 the target stays 0 and an existing
    // glow fades out.
    if (std::lround (loadOr (rawCeilLevel, 0.0f)) > 0)
    {
        const float peak = std::max (load (processor.audioEngine().frameState().postPeak), 1.0e-4f);
        // Only the part above 0 dBFS counts. 4.5 dB over gives a target of 0.5, and 9 dB or more
        // gives the full glow.
        const float over = std::max (std::max (20.0f * std::log10 (peak), -100.0f), 0.0f);
        target = std::clamp (over / 9.0f, 0.0f, 1.0f);
    }
    clipGlow = std::max (clipGlow * std::pow (glowDecay, frames (dtMs)), target);
    // An exponential decay never reaches zero by itself; the cut-off ends it.
    if (clipGlow < 0.02f)
        clipGlow = 0.0f;

    // The button's own property doubles as the record of the last shown glow, so no extra member
    // is needed to decide on a repaint.
    const double shown = (double) levelControls.ceilBtn().getProperties().getWithDefault ("clipGlow", 0.0);
    if (std::abs (shown - (double) clipGlow) > 0.02)
    {
        levelControls.ceilBtn().getProperties().set ("clipGlow", (double) clipGlow);
        levelControls.ceilBtn().repaint();
        wiring.repaintScopeChrome();
    }
}

void GlobalStrip::updateClipOvers (double dtMs, double nowMs)
{
    // Overs fall to a tenth in 500 ms, however long the frames are: 6 dB becomes 0.6 dB.
    const float decay = (float) std::pow (0.1, dtMs / 500.0);
    // Side 0 is the input and side 1 the output here and in the other two-element arrays, as the
    // getters expect.
    const std::array<float, 2> fresh{ processor.inputOverCeilingDb(), processor.outputOverCeilingDb() };
    bool oversMoved = false;
    for (size_t side = 0; side < 2; ++side)
    {
        const float before = clipOvers[side];
        float over = std::max (before * decay, fresh[side]);
        clipOvers[side] = over < 0.05f ? 0.0f : over;
        oversMoved = oversMoved || std::abs (clipOvers[side] - before) > 0.03f;

        // A new over at or above the hold takes it for 200 ms; after that the hold follows.
        auto& hold = clipOverHolds[side];
        // An equal over renews the 200 ms as well, so a steady over keeps its hold. A lower one
        // waits for the expiry and then replaces the hold directly, without decay.
        if (fresh[side] >= hold)
        {
            hold = fresh[side];
            clipOverHoldExpiry[side] = nowMs + clipHoldMs;
        }
        else if (nowMs > clipOverHoldExpiry[side])
            hold = fresh[side];
        if (hold < 0.05f)
            hold = 0.0f;
    }

    const std::array<std::pair<const std::atomic<float>*, const std::atomic<float>*>, 2> settings{
        std::pair{ rawInClipOn, rawInClipDb }, std::pair{ rawOutClipOn, rawOutClipDb }
    };
    for (size_t side = 0; side < 2; ++side)
    {
        const bool on = loadOr (settings[side].first, 0.0f) > 0.5f;
        const float db = loadOr (settings[side].second, 0.0f);
        auto& seen = clipSeen[side];
        // Compares with what the handle last showed, with a small tolerance. The initial -999 dB
        // in clipSeen makes the first tick pass for ordinary ceiling values, so the handles get
        // their state once even when nothing is moving.
        if (on == seen.on && std::abs (db - seen.db) <= 1.0e-4f && std::abs (clipOverHolds[side] - seen.hold) <= 0.05f)
            continue;
        seen = { on, db, clipOverHolds[side] };
        auto& handle = side == 0 ? inCeilingHandle : outCeilingHandle;
        handle.showStage (on, seen.hold);
        handle.repaint();
        wiring.repaintScopeChrome();
    }
    // The chrome also draws the decaying overs, which can move while the hold and the settings
    // stand still.
    if (oversMoved)
        wiring.repaintScopeChrome();
}

void GlobalStrip::updateCeilingFlashes (double dtMs)
{
    const float decay = std::pow (flashDecay, frames (dtMs));
    bool changed = false;
    for (size_t side = 0; side < 2; ++side)
    {
        const auto& handle = side == 0 ? inCeilingHandle : outCeilingHandle;
        const float before = ceilingFlashes[side];
        // Hovering sets the flash to full at once; after the mouse leaves it decays.
        float flash = handle.isMouseOver (false) ? 1.0f : before * decay;
        if (flash < 0.004f)
            flash = 0.0f;
        ceilingFlashes[side] = flash;
        changed = changed || std::abs (flash - before) > 0.003f;

        const float c = std::clamp (flash, 0.0f, 1.0f);
        const float low = 0.2f + 0.1f * c;
        const float high = 0.45f + 0.15f * c;
        // The over saturates gently: 0 dB gives 0, 12 dB gives 0.5, 24 dB gives 0.75. Without a
        // flash, 12 dB yields 0.2 + 0.5 * 0.25 = 0.325; while hovering, low and high rise to 0.3
        // and 0.6 and it yields 0.45.
        const float amount = 1.0f - std::pow (2.0f, -std::max (clipOvers[side], 0.0f) / 12.0f);
        chromeIntensities[side] = std::clamp (low + amount * (high - low), 0.0f, 1.0f);
    }
    // Only flash changes ask for a repaint here; moves of the overs are already reported by
    // updateClipOvers.
    if (changed)
        wiring.repaintScopeChrome();
}

void GlobalStrip::updateOutputPeakReadout (double nowMs)
{
    const float peak = load (processor.audioEngine().frameState().outputPeak);
    // The guard keeps log10 away from zero, and the outer max sets the same -100 dB floor for very
    // small peaks.
    const float db = std::max (peak > 1.0e-6f ? 20.0f * std::log10 (peak) : -100.0f, -100.0f);
    // A higher peak takes the hold at once and restarts the 4 s. When they run out, the present
    // peak takes over even if lower: -3 dB held since 1000 ms gives way to a -10 dB peak on the
    // first tick after 5000 ms.
    if (db > outPeakHold || nowMs - outPeakHoldMs > peakHoldMs)
    {
        outPeakHold = db;
        outPeakHoldMs = nowMs;
    }
    if (outPeakHold != outPeakShown)
    {
        outPeakShown = outPeakHold;
        wiring.outputPeakLabel.setText (outPeakHold <= -99.0f ? juce::String ("-inf") : decibelText (outPeakHold),
                                        juce::dontSendNotification);
    }
}

// The processor keeps the maximum; this side only remembers when it last rose, so that it can time
// the reset.
void GlobalStrip::updateInputPeakReadout (double nowMs)
{
    float peak = processor.peakHold();
    // The small margin keeps rounding-sized rises from restarting the 4 s.
    if (peak > inPeakHold + 1.0e-6f)
    {
        inPeakHold = peak;
        inPeakHoldMs = nowMs;
    }
    else if (nowMs - inPeakHoldMs > peakHoldMs)
    {
        // The hold ran out: the processor's running maximum starts again from silence.
        processor.clearPeakHold();
        // The local copies are zeroed along with the processor's maximum, so the label shows
        // "-inf" in this same tick and the next signal counts as a rise.
        inPeakHold = 0.0f;
        peak = 0.0f;
        inPeakHoldMs = nowMs;
    }
    if (peak != inPeakShown)
    {
        inPeakShown = peak;
        wiring.inputPeakLabel.setText (peak <= 1.0e-6f ? juce::String ("-inf")
                                                       : decibelText (std::max (20.0f * std::log10 (peak), -100.0f)),
                                       juce::dontSendNotification);
    }
}

std::shared_ptr<const juce::String> GlobalStrip::sharedGainReductionText() const
{
    // The atomic load pairs with the atomic store in updateGainReductionReadout; the returned
    // pointer keeps its text alive after a later replacement.
    return std::atomic_load (&grTextShared);
}

void GlobalStrip::resetOutputPeak()
{
    // Setting the shown value too stops the next silent tick from writing the same label again.
    // Any peak above -100 dB then takes the hold immediately.
    outPeakHold = outPeakShown = silentPeakDb;
    wiring.outputPeakLabel.setText ("-inf", juce::dontSendNotification);
}

int GlobalStrip::rawIndex (const char* id, int fallback) const
{
    const auto* raw = processor.parameterSet().rawParameterValue (id);
    // The raw value of a choice parameter is its index held as a float, so it is rounded, not
    // truncated.
    return raw != nullptr ? (int) std::lround (raw->load (std::memory_order_relaxed)) : fallback;
}

bool GlobalStrip::rawSwitch (const char* id) const
{
    const auto* raw = processor.parameterSet().rawParameterValue (id);
    return raw != nullptr && raw->load (std::memory_order_relaxed) >= 0.5f;
}

// Parameters take values normalised to 0..1, so the index has to be converted by kind: with 8
// choices, index 3 becomes 3 / 7. An unknown id or another parameter kind returns without a write.
void GlobalStrip::writeQualityParameter (const char* id, int index)
{
    auto* parameter = processor.parameters().getParameter (id);
    if (parameter == nullptr)
        return;
    float normalised = 0.0f;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        normalised = choice->convertTo0to1 ((float) index);
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        normalised = index != 0 ? 1.0f : 0.0f;
    else
        return;
    parameter->setValueNotifyingHost (normalised);
}

// Reads the parameters afresh on each call, so the ticks match the state at the moment of opening.
juce::PopupMenu GlobalStrip::buildQualityMenu()
{
    const int quality = rawIndex ("quality", defaultQuality);
    const bool hqOn = rawSwitch ("osHQ");
    const int hqFilter = rawIndex ("hqFilter", 0);

    juce::PopupMenu clampModes;
    // The order table changes only the position on screen. "OS2" is mode 10 and appears third, yet
    // its id is 210 and decodes back to 10.
    for (const int mode : clampModeOrder)
        clampModes.addItem (clampModeBase + mode, clampModeNames[mode], true, mode == rawIndex ("clampMode", 0));

    juce::PopupMenu hq;
    // Two parameters share one submenu: the switch decides between "Off" and a filter, so a stored
    // filter index is not ticked while the switch is off.
    hq.addItem (hqOffId, "Off", true, !hqOn);
    for (int i = 0; i < (int) std::size (hqFilterNames); ++i)
        hq.addItem (hqFilterBase + i, hqFilterNames[i], true, hqOn && hqFilter == i);

    juce::PopupMenu custom;
    custom.addSubMenu ("Oversampling", listMenu (oversamplingNames, oversamplingBase, rawIndex ("osFactor", 0)));
    custom.addSubMenu ("Clamp mode", clampModes);
    custom.addSubMenu ("Clamp limit", listMenu (clampLimitNames, clampLimitBase, rawIndex ("clampLim", 0)));
    custom.addSubMenu ("HQ filter", hq);
    custom.addItem (adaaId, "ADAA", true, rawSwitch ("clipAdaa"));
    custom.addSubMenu ("Curve interpolation",
                       listMenu (interpolationNames, interpolationBase, rawIndex ("lutInterp", 1)));

    // Preset ids start at 1 because 0 is the menu's result for no choice.
    juce::PopupMenu menu = listMenu (qualityNames, 1, quality);
    menu.addSeparator();
    menu.addSubMenu ("Custom", custom);
    return menu;
}

void GlobalStrip::showQualityMenu()
{
    wiring.showMenu (buildQualityMenu(), levelControls.osBox(), [this] (int id) { handleQualityMenuResult (id); });
}

void GlobalStrip::handleQualityMenuResult (int id)
{
    if (id < 1)
        return;
    // The upper end is exclusive, which keeps each group to exactly the ids its name table
    // produced.
    const auto inRange = [id] (int base, int count) { return id >= base && id < base + count; };
    if (inRange (1, (int) std::size (qualityNames)))
        writeQualityParameter ("quality", id - 1);
    else if (inRange (oversamplingBase, (int) std::size (oversamplingNames)))
        writeQualityParameter ("osFactor", id - oversamplingBase);
    else if (inRange (clampModeBase, (int) std::size (clampModeNames)))
        writeQualityParameter ("clampMode", id - clampModeBase);
    else if (inRange (clampLimitBase, (int) std::size (clampLimitNames)))
        writeQualityParameter ("clampLim", id - clampLimitBase);
    else if (id == hqOffId)
        writeQualityParameter ("osHQ", 0);
    else if (inRange (hqFilterBase, (int) std::size (hqFilterNames)))
    {
        // Picking a filter also switches HQ on, since the filter index alone would leave "Off"
        // ticked. Id 403 writes the switch as 1 and the filter index as 2.
        writeQualityParameter ("osHQ", 1);
        writeQualityParameter ("hqFilter", id - hqFilterBase);
    }
    else if (id == adaaId)
        writeQualityParameter ("clipAdaa", rawSwitch ("clipAdaa") ? 0 : 1);
    else if (inRange (interpolationBase, (int) std::size (interpolationNames)))
        writeQualityParameter ("lutInterp", id - interpolationBase);
    // Updates the caption right away; it returns early when the quality did not change.
    refreshQualityBox();
}

void GlobalStrip::cycleCeilingLevel()
{
    const int quality = rawIndex ("quality", defaultQuality);
    // "Bad" and "Cheap" have no ceiling; "Excellent" offers only "Off" and "Soft".
    if (quality == 0 || quality == 1)
        return;
    // The usual cycle is 0, 1, 2, 0; with "Excellent" it is 0, 1, 0. A level of 2 left over from
    // another quality steps to (2 + 1) % 2 = 1, back inside the offered levels.
    const int levels = quality == excellentQuality ? 2 : 3;
    writeQualityParameter ("ceilLevel", (rawIndex ("ceilLevel", 1) + 1) % levels);
    refreshCeilingButton();
    refreshQualityBox();
}

void GlobalStrip::refreshCeilingButton()
{
    if (rawQuality == nullptr || rawCeilLevel == nullptr)
        return;
    const int quality = (int) std::lround (rawQuality->load (std::memory_order_relaxed));
    const int level = std::clamp ((int) std::lround (rawCeilLevel->load (std::memory_order_relaxed)), 0, 2);
    // "Bad" and "Cheap" have no ceiling to choose.
    const bool hasCeiling = quality >= 2;
    // Set before the colour check below, because the button can need enabling or disabling while
    // its face colour stays the same.
    levelControls.ceilBtn().setEnabled (hasCeiling);

    static const ui::skin::Palette builtIn;
    juce::Colour face = builtIn.buttonOff;
    if (hasCeiling && level == 1)
        face = builtIn.amber;
    else if (hasCeiling && level == 2)
        face = builtIn.clip;
    // The colour already on the button tells whether the look is current, which saves a repaint
    // when this is called repeatedly.
    if (levelControls.ceilBtn().findColour (juce::TextButton::buttonColourId) == face)
        return;
    levelControls.ceilBtn().setColour (juce::TextButton::buttonColourId, face);
    levelControls.ceilBtn().setColour (juce::TextButton::textColourOffId,
                                       level == 0 ? juce::Colours::white.withAlpha ((juce::uint8) 0xcc)
                                                  : juce::Colours::black);
    levelControls.ceilBtn().repaint();
}

void GlobalStrip::refreshQualityBox()
{
    // An absent parameter counts as quality 3, the same value as defaultQuality.
    const int quality = rawQuality != nullptr ? (int) std::lround (rawQuality->load (std::memory_order_relaxed)) : 3;
    if (quality == qualityShown)
        return;
    qualityShown = quality;
    juce::String caption = "CUSTOM";
    // Only a value that isPreset accepts is used as an index into the choice names; otherwise, or
    // if the parameter is not a choice, the caption stays "CUSTOM".
    if (QualityPreset::isPreset (quality))
        if (auto* choice =
                dynamic_cast<juce::AudioParameterChoice*> (processor.parameterSet().findParameter ("quality")))
            caption = choice->choices[quality].toUpperCase();
    levelControls.osBox().setButtonText (caption);
}

} // namespace shaper::ui
