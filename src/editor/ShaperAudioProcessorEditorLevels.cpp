// The editor's level displays, one frame-tick step each: the input and output meters, the
// curve editor's drive glow and dynamics marker, the gain-reduction readout, the ceiling button's glow, the clip overs
// with the two ceiling handles, the handles' flashes and the scroll scope chrome's clip intensities, the centre clip
// bands' fade and the two peak labels. Every display keeps its own decaying hold and repaints only when what it shows
// moves by more than a threshold. The levels come from the peaks the render path publishes per metered block, read
// without a lock.

#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/EditorValues.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace shaper
{
namespace
{
    // Decays are given per reference frame of 33.333 ms and scaled by the real frame time.
    constexpr double referenceFrameMs = 33.333;
    // The share of a meter hold that is left after one reference frame. It is raised to the
    // elapsed frames, so a 66.666 ms tick leaves 0.82 * 0.82, about 0.67, the same as two ticks of
    // 33.333 ms.
    constexpr float meterDecay = 0.82f;
    // The share of the remaining distance that is still left after one reference frame, not the
    // share covered: 0.65 means the readout closes 35 % of the gap.
    constexpr float gainReductionRate = 0.65f;
    constexpr float glowDecay = 0.8f;
    constexpr float flashDecay = 0.9f;
    // Measured on the 0..1 display scale. On a meter that spans 24 dB it is about 0.07 dB.
    constexpr float meterStep = 0.003f;
    constexpr double clipHoldMs = 200.0;
    constexpr double peakHoldMs = 4000.0;

    // Turns a tick's length into reference frames, used as the exponent for the decays: 16.667 ms
    // gives 0.5, so two such ticks decay as far as one of 33.333 ms.
    float frames (double dtMs) noexcept
    {
        return (float) (dtMs / referenceFrameMs);
    }

    // Relaxed order makes each value whole but ties no two of them together, so a left and a right
    // peak read one after the other may belong to different blocks.
    float load (const std::atomic<float>& value) noexcept
    {
        return value.load (std::memory_order_relaxed);
    }

    float loadOr (const std::atomic<float>* value, float absent) noexcept
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : absent;
    }

    /** A peak on the meters' -24..0 dBFS scale, 0..1; nothing at or below 1e-4. */
    float meterLevel (float peak) noexcept
    {
        // Written as a negated comparison so that a NaN peak also ends up as 0 instead of reaching
        // the logarithm.
        if (!(peak > 1.0e-4f))
            return 0.0f;
        // A peak of 0.25 is about -12 dB and gives (-12 + 24) / 24, about 0.5. Peaks at -24 dB or
        // lower show nothing, and those above 0 dBFS stay at 1.
        return std::clamp ((std::max (20.0f * std::log10 (peak), -100.0f) + 24.0f) / 24.0f, 0.0f, 1.0f);
    }

    /** How far a peak goes over a switched-on ceiling, 24 dB = 1; a ceiling at -100 dB or below
        counts as no ceiling at all, so any signal is full excess. */
    float clipExcess (float peak, float ceilingDb, float on) noexcept
    {
        if (!(on > 0.5f))
            return 0.0f;
        // With the ceiling at -6 dB this is about 0.5; a peak of 1.0 is then 6 dB over, and the
        // result is 6 / 24 = 0.25.
        const float ceiling = ceilingDb <= -100.0f ? 0.0f : std::pow (10.0f, ceilingDb / 20.0f);
        if (!(peak > ceiling))
            return 0.0f;
        // Must come before the division below, which has the ceiling as its divisor.
        if (ceiling <= 0.0f)
            return 1.0f;
        return std::clamp (20.0f * std::log10 (peak / ceiling) / 24.0f, 0.0f, 1.0f);
    }

    float larger (const std::atomic<float>& left, const std::atomic<float>& right) noexcept
    {
        return std::max (load (left), load (right));
    }

    // Compares with what was last shown, not with the previous tick. Callers refresh the shown
    // values only after a true result, so a slow drift adds up until it passes the step and is
    // drawn.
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
} // namespace

void ShaperAudioProcessorEditor::bindCeilingHandles()
{
    inCeilingHandle.bind (&processor.parameters(), rawInClipDb);
    outCeilingHandle.bind (&processor.parameters(), rawOutClipDb);
}

// Runs the input and output holds for one tick. Beyond the meters it also keeps the driven peak of
// the shown stage in inputHolds[4], which updateDriveGlow reads, so this has to run first for the
// glow to use the current tick's level.
void ShaperAudioProcessorEditor::updateLevelMeters (double dtMs)
{
    const auto& frame = processor.audioEngine().frameState();
    const float decay = std::pow (meterDecay, frames (dtMs));
    // Rises at once and falls by the decay: a held 0.5 with a silent input drops to 0.41 after one
    // reference frame.
    auto hold = [decay] (float& held, float level) { held = std::max (held * decay, level); };

    const float postGain = larger (frame.postGainPeakLeft, frame.postGainPeakRight);
    const int stage = levelStage();
    // levelStage can yield something that is not a stage, so the id is tested before it indexes
    // the meters. In that case the level is 0 and the hold simply decays.
    const float stageLevel =
        isStageId (stage) ? std::min (load (frame.meters.stages[(size_t) stage].stageDrivenPeak), 1.0f) : 0.0f;
    hold (inputHolds[0], meterLevel (postGain));
    hold (inputHolds[1], meterLevel (larger (frame.preGridPeakLeft, frame.preGridPeakRight)));
    hold (inputHolds[2], clipExcess (postGain, loadOr (rawInClipDb, 0.0f), loadOr (rawInClipOn, 0.0f)));
    hold (inputHolds[3], meterLevel (larger (frame.rawInputPeakLeft, frame.rawInputPeakRight)));
    hold (inputHolds[4], stageLevel);
    // The count is taken from inputShown, so inputHolds needs at least as many entries. Only the
    // first four shown values go to the meter.
    if (movedBeyond (inputHolds.data(), inputShown.data(), inputShown.size(), meterStep))
    {
        std::copy_n (inputHolds.begin(), inputShown.size(), inputShown.begin());
        inputMeter.setLevels ({ inputShown[0], inputShown[1], inputShown[2], inputShown[3] });
    }

    const float postGrid = load (frame.postPeak);
    hold (outputHolds[0], meterLevel (postGrid));
    hold (outputHolds[1], meterLevel (load (frame.outputPeak)));
    // A missing ceiling switch reads as 0, which is off, so the excess is then 0.
    hold (outputHolds[2], clipExcess (postGrid, loadOr (rawOutClipDb, 0.0f), loadOr (rawOutClipOn, 0.0f)));
    if (movedBeyond (outputHolds.data(), outputShown.data(), outputShown.size(), meterStep))
    {
        outputShown = outputHolds;
        outputMeter.setLevels ({ outputShown[0], outputShown[1], outputShown[2] });
    }
}

void ShaperAudioProcessorEditor::updateDriveGlow()
{
    curveEditor.setLevelMarker (std::clamp (inputHolds[4], 0.0f, 1.0f));
}

float ShaperAudioProcessorEditor::shownStageActivity() const
{
    const int stage = levelStage();
    if (!isStageId (stage))
        return 0.0f;
    return std::clamp (load (processor.audioEngine().frameState().meters.stages[(size_t) stage].stageDetectorLevel),
                       0.0f, 1.0f);
}

void ShaperAudioProcessorEditor::updateDynamicsActivity()
{
    curveEditor.aimMarker (shownStageActivity());
}

void ShaperAudioProcessorEditor::updateGainReductionReadout (double dtMs)
{
    const int stage = levelStage();
    const float target =
        isStageId (stage)
            ? load (processor.audioEngine().frameState().meters.stages[(size_t) stage].stageGainReductionDb)
            : 0.0f;
    // Moves towards the target by a share that depends on the elapsed time. From 0 with a target
    // of -6 dB, one reference frame reaches -2.1 dB, and two half frames end at the same point.
    grValue += (1.0f - std::pow (gainReductionRate, frames (dtMs))) * (target - grValue);
    // Values within 0.15 dB of zero count as no change in gain, which keeps the text still while
    // the smoothed value creeps towards zero.
    grState = grValue <= -0.15f ? -1 : (grValue >= 0.15f ? 1 : 0);
    // In the zero state the text is built once, on entry; in the other two it is rebuilt whenever
    // the value differs from the last tick's.
    if (grState != lastGrState || (grState != 0 && grValue != lastGrValue))
        grText = ui::gainReductionText (grValue);
    lastGrState = grState;
    lastGrValue = grValue;

    if (curveTimeGrLabel.getText() != grText)
        curveTimeGrLabel.setText (grText, juce::dontSendNotification);
    // The shared pointer is dereferenced without a test, so grTextShared must hold a string before
    // the first tick.
    if (*sharedGainReductionText() != grText)
    {
        // Publishes a fresh, immutable string by swapping the pointer. A reader that took the old
        // one through sharedGainReductionText keeps it alive and never sees a half-written text.
        std::atomic_store (&grTextShared, std::make_shared<const juce::String> (grText));
        // The null test comes first so that two null pointers cannot count as a match and repaint
        // the gizmo.
        if (dockBroker.activeClaim() != nullptr && dockBroker.activeClaim() == findDockClaim ("ctc"))
            dockedGizmo.repaint();
    }
}

void ShaperAudioProcessorEditor::updateClipGlow (double dtMs)
{
    float target = 0.0f;
    // The level is rounded to a whole number, so anything from 0.5 up counts as a switched-on
    // ceiling. Otherwise the target stays 0 and the glow fades.
    if (std::lround (loadOr (rawCeilLevel, 0.0f)) > 0)
    {
        const float peak = std::max (load (processor.audioEngine().frameState().postPeak), 1.0e-4f);
        const float over = std::max (std::max (20.0f * std::log10 (peak), -100.0f), 0.0f);
        // Full glow is reached 9 dB above 0 dBFS, so 4.5 dB over gives 0.5.
        target = std::clamp (over / 9.0f, 0.0f, 1.0f);
    }
    clipGlow = std::max (clipGlow * std::pow (glowDecay, frames (dtMs)), target);
    // An exponential decay never arrives at zero by itself, so the tail is cut here.
    if (clipGlow < 0.02f)
        clipGlow = 0.0f;

    // The button's property is both the value handed to its painting and the record of what was
    // last shown, so no separate member is kept for the comparison.
    const double shown = (double) ceilBtn.getProperties().getWithDefault ("clipGlow", 0.0);
    if (std::abs (shown - (double) clipGlow) > 0.02)
    {
        ceilBtn.getProperties().set ("clipGlow", (double) clipGlow);
        ceilBtn.repaint();
        scrollScopeChrome.repaint();
    }
}

// Keeps two values per side: clipOvers falls smoothly and feeds the chrome, while clipOverHolds
// stays put for a while and feeds the ceiling handles. Side 0 is the input and side 1 the output
// in every array here.
void ShaperAudioProcessorEditor::updateClipOvers (double dtMs, double nowMs)
{
    // Falls to a tenth every 500 ms: an over of 6 dB reads 0.6 dB half a second later.
    const float decay = (float) std::pow (0.1, dtMs / 500.0);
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
        // An over equal to the hold also enters here and renews its expiry, so a steady over is
        // held without a gap.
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
        // The comparison is with the values last given to the handle, and seen is rewritten only
        // when one of them has moved, so small changes accumulate until they count.
        if (on == seen.on && std::abs (db - seen.db) <= 1.0e-4f && std::abs (clipOverHolds[side] - seen.hold) <= 0.05f)
            continue;
        seen = { on, db, clipOverHolds[side] };
        auto& handle = side == 0 ? inCeilingHandle : outCeilingHandle;
        handle.showStage (on, seen.hold);
        handle.repaint();
        scrollScopeChrome.repaint();
    }
    if (oversMoved)
        scrollScopeChrome.repaint();
}

// Works out the chrome's intensity for each side from the hover flash and the decaying over. It
// reads clipOvers, so updateClipOvers should run earlier in the tick or the intensities lag by
// one.
void ShaperAudioProcessorEditor::updateCeilingFlashes (double dtMs)
{
    const float decay = std::pow (flashDecay, frames (dtMs));
    bool changed = false;
    for (size_t side = 0; side < 2; ++side)
    {
        const auto& handle = side == 0 ? inCeilingHandle : outCeilingHandle;
        const float before = ceilingFlashes[side];
        // Hovering the handle itself, not a child of it, holds the flash at 1; once the mouse
        // leaves, it decays by 0.9 per reference frame.
        float flash = handle.isMouseOver (false) ? 1.0f : before * decay;
        if (flash < 0.004f)
            flash = 0.0f;
        ceilingFlashes[side] = flash;
        changed = changed || std::abs (flash - before) > 0.003f;

        const float c = std::clamp (flash, 0.0f, 1.0f);
        const float low = 0.2f + 0.1f * c;
        const float high = 0.45f + 0.15f * c;
        // Approaches 1 without reaching it, halving the rest for each 12 dB over. At 12 dB it is
        // 0.5, so without a flash the intensity is 0.2 + 0.5 * 0.25 = 0.325.
        const float amount = 1.0f - std::pow (2.0f, -std::max (clipOvers[side], 0.0f) / 12.0f);
        chromeIntensities[side] = std::clamp (low + amount * (high - low), 0.0f, 1.0f);
    }
    if (changed)
        scrollScopeChrome.repaint();
}

// Following restores full opacity at once, while ending it leaves the alpha where it is for
// updateCentreClipBands to fade from. The component's visibility is not changed here.
void ShaperAudioProcessorEditor::setCentreBandsFollowing (bool follow, float first, float second)
{
    centreBandsFollowing = follow;
    centreBandValues = { first, second };
    if (follow)
        centreBandAlpha = 1.0f;
}

void ShaperAudioProcessorEditor::updateCentreClipBands (double dtMs)
{
    if (!centreClipBands.isVisible())
        return;
    if (centreBandsFollowing)
    {
        if (std::abs (centreBandValues[0] - centreBandShown[0]) > meterStep ||
            std::abs (centreBandValues[1] - centreBandShown[1]) > meterStep)
        {
            centreBandShown = centreBandValues;
            centreClipBands.repaint();
        }
        return;
    }
    // A linear fade that takes 250 ms from full opacity: a 25 ms tick removes 0.1.
    centreBandAlpha -= (float) (dtMs / 250.0);
    if (centreBandAlpha <= 0.0f)
    {
        centreBandAlpha = 0.0f;
        // Once hidden, later ticks leave at the visibility test above and cost nothing.
        centreClipBands.setVisible (false);
    }
    else
        centreClipBands.repaint();
}

void ShaperAudioProcessorEditor::updateOutputPeakReadout (double nowMs)
{
    const float peak = load (processor.audioEngine().frameState().outputPeak);
    const float db = std::max (peak > 1.0e-6f ? 20.0f * std::log10 (peak) : -100.0f, -100.0f);
    // A louder peak replaces the hold at once. After 4 s without one, the present level takes over
    // even if it is lower, and the 4 s start again.
    if (db > outPeakHold || nowMs - outPeakHoldMs > peakHoldMs)
    {
        outPeakHold = db;
        outPeakHoldMs = nowMs;
    }
    // Exact comparison is enough because the shown value is a copy of the hold.
    if (outPeakHold != outPeakShown)
    {
        outPeakShown = outPeakHold;
        getPeakLabel (true).setText (outPeakHold <= -99.0f ? juce::String ("-inf") : decibelText (outPeakHold),
                                     juce::dontSendNotification);
    }
}

void ShaperAudioProcessorEditor::updateInputPeakReadout (double nowMs)
{
    float peak = processor.peakHold();
    // Both sides are linear gain, not dB; the small margin keeps rounding noise from renewing the
    // hold time.
    if (peak > inPeakHold + 1.0e-6f)
    {
        inPeakHold = peak;
        inPeakHoldMs = nowMs;
    }
    else if (nowMs - inPeakHoldMs > peakHoldMs)
    {
        // The hold ran out: the processor's running maximum starts again from silence.
        processor.clearPeakHold();
        inPeakHold = 0.0f;
        peak = 0.0f;
        inPeakHoldMs = nowMs;
    }
    if (peak != inPeakShown)
    {
        inPeakShown = peak;
        getPeakLabel (false).setText (peak <= 1.0e-6f ? juce::String ("-inf")
                                                      : decibelText (std::max (20.0f * std::log10 (peak), -100.0f)),
                                      juce::dontSendNotification);
    }
}

// Returns a share in the current text, so the caller's string stays valid even if the next tick
// swaps in a new one.
std::shared_ptr<const juce::String> ShaperAudioProcessorEditor::sharedGainReductionText() const
{
    return std::atomic_load (&grTextShared);
}

} // namespace shaper
