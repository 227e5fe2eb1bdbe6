#pragma once

namespace shaper::ui
{

// What the editor's frame tick remembers from one frame to the next: the counters it last saw, the
// key edges it follows and the last values it broadcast, so that a frame without change does
// nothing. Plain values owned by the editor; message thread only.
struct FrameTickState
{
    // Curve usage display
    double usageAccumulatorMs = 0.0;
    bool usageLive = false;
    /** Whether the stage overview's hover is what the current stage peek shows. */
    bool peekFromOverview = false;
    int usageRepaints = 0; // how often the usage display was marked for a repaint

    // Modifier displays
    bool altDisplay = false;
    bool ctrlDisplay = false;
    bool bendFace = false;

    // Phase 0..1 of the dot that travels on the glide claim's face
    float glidePhase = 0.0f;

    // Counters last seen by the steps that follow them
    bool motionInFlight = false;
    int smoothSyncSeen = 0;
    int editRevisionSeen = 0;
    unsigned overSlopePublicationSeen = 0;
    unsigned curveViewPublicationSeen = 0;

    // Other remembered values
    bool layerBInUse = false;
    double tempoUsed = 0.0;
    int inDetailOn = -1; // -1 not yet seen, else 0 or 1
    int outDetailOn = -1;
    int dcEngagedShown = -1;
};

} // namespace shaper::ui
