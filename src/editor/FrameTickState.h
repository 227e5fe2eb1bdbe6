#pragma once

#include <cstdint>

namespace shaper::ui
{

// What the editor's frame tick remembers from one frame to the next: the counters it last saw, the
// key edges it is following and the last values it broadcast, so that a frame without change does
// nothing. Plain values owned by the editor; message thread only.
struct FrameTickState
{
    // Curve motion boost
    std::uint32_t lastPublicationCount = 0;
    double publicationMs = 0.0;

    // Curve usage display
    double usageAccumulatorMs = 0.0;
    bool usageLive = false;

    // Spectrum overlay repaint
    std::uint64_t overlaySignature = 0;
    int overlayQuietTicks = 0;

    // Modifier displays
    bool altDisplay = false;
    bool ctrlDisplay = false;
    bool padsSeeThrough = false;
    bool bendFace = false;

    // The "B" key
    bool drawKeyHeld = false;

    // Glide dot of the smoothing claim, 0..1
    float glidePhase = 0.0f;

    // Counters last seen by the steps that follow them
    int smoothSyncSeen = 0;
    int editRevisionSeen = 0;
    std::uint32_t overSlopePublicationSeen = 0;
    std::uint32_t curveViewPublicationSeen = 0;

    // Other remembered values
    int linkGroupShown = 0;
    bool layerBInUse = false;
    bool startupShown = false;
    bool startupPending = false;
    double tempoUsed = 0.0;
    int inDetailOn = -1; // -1 not yet seen, else 0 or 1
    int outDetailOn = -1;
    int dcEngagedShown = -1;
};

} // namespace shaper::ui
