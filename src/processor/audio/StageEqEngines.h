#pragma once

#include "processor/StageEq.h"
#include "processor/StageFrameState.h"
#include "processor/StageKernelState.h"
#include "processor/Telemetry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace shaper
{

// The stage EQ engines' audio half: the 24 sides as the render path runs them (0-11 the stages'
// main EQs, 12-23 their pre EQs), prepared for the rate and block the stage grid runs at, their
// activity taken afresh after a reset, the pre-EQ activity bits, the request bit the audio side
// raises for a side that wants an engine, and the EQ dirty flag the block's EQ update takes.
// Owned by the audio engine (one per instance, reached as `audioEngine().stageEqEngines()`) and
// run by the audio thread, and by prepare while no block renders. The engines themselves are made
// and published by the EQ-node model (`eqNodes().ensureEqEngine`) on the message thread or in
// prepare; it reads the sides and the rate new engines take here. Nothing the audio thread runs
// here allocates, locks or waits.
class StageEqEngines
{
public:
    static constexpr int eqSides = StageKernelState::eqSides;

    StageEqEngines (StageKernelState& kernelState, StageFrameState& frameState, Telemetry& telemetry) noexcept;

    StageEqEngines (const StageEqEngines&) = delete;
    StageEqEngines& operator= (const StageEqEngines&) = delete;

    /** [audio thread, prepare] Stores the rate and block new engines are prepared for, prepares
        the stage's present engines for them, and clears the stage's EQ flags and its pre-EQ mask
        bit. */
    void prepareStageEqEngines (int stage, double rate, int block) noexcept;
    /** [audio thread, prepare] Raises the EQ revision, resets both engines of the stage and takes
        their activity afresh (with the pre-EQ mask bit). */
    void refreshStageEqActivity (int stage) noexcept;
    /** [audio thread] The stage's pre-EQ activity and its bit in the pre-EQ mask. */
    void setStagePreEqActive (int stage, bool active) noexcept;

    /** [audio thread] The audio entry for a wanted engine: when the side has none and a node is
        on, raises the side's bit in the request mask, which the tick serves
        (`eqNodes().servicePendingEq`). Never makes an engine. */
    void requestStageEqEngine (int side) noexcept;

    /** [any thread] The side has its engine. */
    bool hasStageEqEngine (int side) const noexcept;
    /** [any thread] Bit s: side s waits for its engine. */
    std::uint32_t getPendingEngineMask() const noexcept { return kernel.eqEngineRequestMask.load(); }

    /** [any thread] A side (0-23) as the render path runs it; its maker installs the engine. */
    StageEq& side (int index) noexcept { return kernel.eq[(size_t) index]; }
    const StageEq& side (int index) const noexcept { return kernel.eq[(size_t) index]; }

    /** [any thread] The rate and block size a new engine is prepared for (0 before prepare). */
    double engineRate() const noexcept { return figures.eqRate.load(); }
    int engineBlockSize() const noexcept { return figures.eqBlockSize.load(); }

    /** [message thread, prepare] An engine was installed on a side: counted, and the next EQ update
        takes every side afresh. */
    void noteEngineInstalled() noexcept;

    /** [message thread, the tick] The sides whose engine the audio side asked for, taken in one
        step (0 when none waits). */
    std::uint32_t takeEngineRequests() noexcept;

    /** [any thread] Marks the EQ inputs changed (EQ node values, detail-EQ and channel-angle
        parameters): the engines read them again at their next update. Allocation- and lock-free. */
    void markEqDirty() noexcept { dirty.store (1); }
    /** [any thread] Some EQ input changed since the flag was last taken or cleared. */
    bool isEqDirty() const noexcept { return dirty.load() != 0; }
    void clearEqDirtyForTesting() noexcept { dirty.store (0); }
    /** [audio thread] The flag as a suspended block peeks at it, without taking it. */
    bool eqDirtyPending() const noexcept { return dirty.load (std::memory_order_relaxed) != 0; }
    /** [audio thread] Takes the flag in one step: whether some EQ input changed. */
    bool takeEqDirty() noexcept { return dirty.exchange (0) != 0; }

    /** [message thread, construction and destruction] The listener that marks the EQ dirty on any
        change of the parameters it is added to; allocation- and lock-free. */
    juce::AudioProcessorParameter::Listener& eqDirtyListener() noexcept { return dirtyListener; }

private:
    // Marks the EQ dirty on any change of the parameters it listens to.
    class EqDirtyListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit EqDirtyListener (std::atomic<std::uint8_t>& dirtyFlag) noexcept
            : flag (dirtyFlag)
        {
        }
        void parameterValueChanged (int, float) override { flag.store (1); }
        void parameterGestureChanged (int, bool) override {}

    private:
        std::atomic<std::uint8_t>& flag;
    };

    StageKernelState& kernel;
    StageFrameState& frame;
    Telemetry& figures;
    std::atomic<std::uint8_t> dirty{ 1 };
    EqDirtyListener dirtyListener{ dirty };
};

} // namespace shaper
