#pragma once

#include "editor/SpectrumOverlay.h"

#include <vector>

namespace shaper::ui
{

// The overlay's private state and steps as its tests read and drive them: the press mode, the band
// hold, the node drag's axes, the marks of a click, the history rows and the drawn response. Tests
// only.
struct SpectrumOverlayTestAccess
{
    static int pressMode (const SpectrumOverlay& overlay) noexcept { return overlay.press.mode; }
    static int lastAddedNode (const SpectrumOverlay& overlay) noexcept { return overlay.press.lastAddedNode; }
    static bool dragsQ (const SpectrumOverlay& overlay) noexcept { return overlay.nodeGesture.qMode; }
    static bool dragsVowel (const SpectrumOverlay& overlay) noexcept { return overlay.vowelGesture.active; }
    static bool bandCurvesCached (const SpectrumOverlay& overlay) noexcept { return overlay.bandCurveCacheValid; }
    static bool holdArmed (const SpectrumOverlay& overlay) noexcept { return overlay.hold.armed; }
    static float holdProgress (const SpectrumOverlay& overlay) noexcept { return overlay.hold.progress; }

    /** The history rows themselves, so a test can fill them as a shown overlay would. */
    static SpectrumHistory& history (SpectrumOverlay& overlay) noexcept { return overlay.historyRing; }

    /** The private geometry of the hit tests and the painting. */
    static float pixelsPerDb (const SpectrumOverlay& overlay) { return overlay.pixelsPerDb(); }
    static float yToDb (const SpectrumOverlay& overlay, float y) { return overlay.yToDb (y); }
    static int edgeZone (const SpectrumOverlay& overlay, juce::Point<float> p) { return overlay.edgeZone (p); }
    static float bandLeftX (const SpectrumOverlay& overlay, int band) { return overlay.bandLeftX (band); }
    static float bandRightX (const SpectrumOverlay& overlay, int band) { return overlay.bandRightX (band); }
    static juce::Rectangle<float> dividerHandleRect (const SpectrumOverlay& overlay, int i)
    {
        return overlay.dividerHandleRect (i);
    }
    static juce::Rectangle<float> addBandPlusRect (const SpectrumOverlay& overlay) { return overlay.addBandPlusRect(); }
    static int bandAtX (const SpectrumOverlay& overlay, float x) { return overlay.bandAtX (x); }
    static bool addBandShown (const SpectrumOverlay& overlay) { return overlay.addBandShown(); }
    static juce::String tooltipAt (SpectrumOverlay& overlay, juce::Point<float> p) { return overlay.tooltipAt (p); }
    /** How often the band curves were built (a cache check). */
    static int bandCurveBuilds (const SpectrumOverlay& overlay) noexcept { return overlay.bandCurveBuildCount; }

    /** The response the overlay draws for a target: its sample frequencies and summed dB. */
    static void responseFrequencies (const SpectrumOverlay& overlay, SpectrumOverlay::Target t,
                                     juce::Rectangle<float> area, int n, std::vector<float>& out)
    {
        overlay.responseFrequencies (t, area, n, out);
    }
    static void summedResponseDb (SpectrumOverlay& overlay, SpectrumOverlay::Target t, const float* frequencies,
                                  float* out, int count)
    {
        overlay.summedResponseDb (t, frequencies, out, count);
    }

    /** A press-and-hold on a band, begun at startMs, as a press on the plot arms it. */
    static void holdBand (SpectrumOverlay& overlay, int band, double startMs) noexcept
    {
        overlay.press.mode = SpectrumOverlay::bandHold;
        overlay.hold.band = band;
        overlay.hold.startMs = startMs;
        overlay.hold.armed = true;
    }

    /** Stands for a node drag's open gesture, as a drag elsewhere would leave it. */
    static void setNodeGestureOpen (SpectrumOverlay& overlay, bool open) noexcept { overlay.nodeGesture.open = open; }
};

} // namespace shaper::ui
