#pragma once

#include "engine/StageId.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace shaper
{

class CurveBridge;
class FiniteParameterReader;
class LiveCurveBaker;
class MotionCapture;
class StageArea;
class StageModel;
struct CachedParameters;
struct Telemetry;

namespace analysis
{
    struct TapFeed;
}

// What the audio engine asks of the rest of the instance beyond the parts it is handed at
// construction: the host's side (buses, play head, rendering mode), the rendering thread's mark,
// the construction switches, the requests other threads leave for the next block, the routing
// queries on the current parameters and the stage EQ engines. The processor implements it; every
// function is called on the audio thread from a block (or from prepare, before any block) and
// none allocates, locks or waits.
class AudioEngineServices
{
public:
    using CellFlags = std::array<bool, numColumns * numRows>;

    virtual ~AudioEngineServices() = default;

    /** The main input bus's channel count, and the enabled sidechain bus's (0 without one). */
    virtual int mainInputChannels() const noexcept = 0;
    virtual int sidechainChannels() const noexcept = 0;
    /** The host's play head (may be null). */
    virtual juce::AudioPlayHead* playHead() const noexcept = 0;
    /** The host's non-realtime flag. */
    virtual bool renderingOffline() const noexcept = 0;
    /** The calling thread renders a block from now on, until `endRendering`. */
    virtual void beginRendering() noexcept = 0;
    virtual void endRendering() noexcept = 0;
    /** The block's rendering mode, which the tick reads (a changed mode restarts the tick's model
        clock), and the realtime samples rendered since the tick last took them. */
    virtual void noteRenderingMode (bool offline, bool modeChanged) noexcept = 0;
    virtual void advanceOfflineClock (int numSamples) noexcept = 0;
    /** A block with samples was rendered (the block counters). */
    virtual void blockRendered() noexcept = 0;

    /** The block size prepare was given (0 before prepare), and the latency tests add. */
    virtual int maximumBlockSize() const noexcept = 0;
    virtual int additionalLatency() const noexcept = 0;
    /** The construction switches: the older smoothing and the older idle gate. */
    virtual bool legacySmoothing() const noexcept = 0;
    virtual bool legacyIdleGate() const noexcept = 0;
    /** The linear level under which the idle gate treats input as silence. */
    virtual float silenceThreshold() const noexcept = 0;

    /** What grid operations left for the next block, taken (cleared) in one step: bit i makes send
        i jump; bit s makes stage s's mix fade in from silence. */
    virtual std::uint64_t takeSendChangeMask() noexcept = 0;
    virtual std::uint32_t takeMixSnapMask() noexcept = 0;

    /** The routing queries: whether the grid carries signal only along simple paths (with the one
        split column and its band count), whether a stage leaves every sample unchanged, the cells
        a resolution routes with these band counts, the grid's and a stage's lookahead, and the
        band count a column's parameter asks for. */
    virtual bool isSimpleGrid (int& splitColumn, int& splitBands) const noexcept = 0;
    virtual bool isStageNeutral (int stage) const noexcept = 0;
    virtual void resolveGrid (CellFlags& routed, const int* bandCounts) const noexcept = 0;
    virtual int gridLookaheadSamples (const CellFlags& routed) const noexcept = 0;
    virtual int stageLookaheadSamples (int stage) const noexcept = 0;
    virtual int requestedBandCount (int column) const noexcept = 0;
};

// The parts of the instance the engine works on directly, bound at construction: the parameters'
// addresses and their reader, the telemetry it writes, the analysis feed, the stage records, and
// the subsystems whose audio halves run inside a block.
struct AudioEngineParts
{
    const CachedParameters& parameters;
    const FiniteParameterReader& reader;
    Telemetry& telemetry;
    analysis::TapFeed& tapFeed;
    StageArea& stageArea;
    CurveBridge& bridge;
    StageModel& model;
    MotionCapture& motion;
    LiveCurveBaker& liveCurves;
};

} // namespace shaper
