#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"

#include <cstring>

namespace shaper
{
namespace
{
    // The overlay is repainted at least this often while nothing it shows changes.
    constexpr int ticksBetweenRepaints = 15;

    struct SignatureHash
    {
        std::uint64_t value = 0xcbf29ce484222325ull;

        void add (float v) noexcept
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &v, sizeof (bits));
            value = (value ^ bits) * 0x100000001b3ull;
        }
    };
} // namespace

void ShaperAudioProcessorEditor::applyOverlayViewState()
{
    spectrumOverlay.historyOn = editorState.waterfall();
    if (editorState.eqDisplayRange() > 0.0f)
        spectrumOverlay.setDbRange (editorState.eqDisplayRange());
}

void ShaperAudioProcessorEditor::advanceOverlayHold()
{
    if (spectrumOverlay.holdArmed)
        spectrumOverlay.advanceBandHold();
}

std::uint64_t ShaperAudioProcessorEditor::overlaySignature (double nowMs) const
{
    const auto& overlay = spectrumOverlay;
    SignatureHash hash;
    const int bands = overlay.bandCount();
    hash.add ((float) bands);
    if (overlay.isStageTarget())
    {
        hash.add (overlay.crossoverFreq (0));
        hash.add (overlay.crossoverFreq (1));
    }
    for (int band = bands - 1; band >= 0; --band)
    {
        hash.add (overlay.bandGain (band));
        hash.add (overlay.isBandSoloed (band) ? 1.0f : 0.0f);
        hash.add (overlay.isBandMuted (band) ? 1.0f : 0.0f);
    }
    hash.add ((float) (overlay.hovering ? overlay.nodeAt (overlay.hoverMouse) : -1));
    hash.add ((float) overlay.target.stage);
    hash.add (overlay.isStageTarget() && overlay.target.pre ? 1.0f : 0.0f);
    if (tickState.motionInFlight)
        hash.add ((float) ((std::uint32_t) nowMs & 0xffffu));

    const auto addNodes = [&hash, &overlay] (ui::SpectrumOverlay::Target t)
    {
        for (int node = 0; node < ui::SpectrumOverlay::nodeCountOf (t); ++node)
        {
            hash.add (overlay.cachedGain (t, node));
            hash.add (overlay.cachedFreq (t, node));
            hash.add (overlay.cachedQ (t, node));
        }
    };
    if (overlay.isStageTarget())
    {
        for (int band = 0; band < bands; ++band)
            if (const int stage = overlay.stageOfBandIndex (band); stage >= 0)
                for (const bool pre : { false, true })
                    addNodes ({ stage, pre });
    }
    // The edited EQ itself, which a detail filter has no band stage for.
    addNodes (overlay.target);
    return hash.value;
}

void ShaperAudioProcessorEditor::refreshSpectrumOverlay (double dtMs, double nowMs)
{
    // An overlay without its processor draws nothing, so there is nothing to bring up to date.
    if (spectrumOverlay.processor == nullptr)
        return;
    if (spectrumOverlay.historyOn)
    {
        // The trails drift between captures, so every frame is drawn.
        spectrumOverlay.captureHistory (dtMs);
        spectrumOverlay.repaint();
        return;
    }
    const auto signature = overlaySignature (nowMs);
    if (signature == overlaySignatureSeen && ++overlayTicksUnchanged < ticksBetweenRepaints)
        return;
    overlaySignatureSeen = signature;
    overlayTicksUnchanged = 0;
    spectrumOverlay.repaint();
}

} // namespace shaper
