#pragma once

#include "eqkit/Engine.h"
#include "processor/StageEq.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The EQ engines the spectrum overlay draws responses from. The processor's stage engines belong
// to the audio thread, which changes their bands at any moment, so the overlay never asks them:
// it keeps a mirror engine per side, made on first use from the stage configuration and filled
// from that side's node values, and one single-band engine for the readouts' measured slopes.
// Message thread only; nothing here is shared with another thread but the node values it reads.
class EqDisplayEngines
{
public:
    static constexpr int sides = 24;

    EqDisplayEngines();
    ~EqDisplayEngines();

    /** The rate the display engines run at: the rate the processor's EQ engines are prepared
        for, 48000 before the first prepare. */
    static double eqRate (const ShaperAudioProcessor& processor) noexcept;

    /** The mirror of a side (0-11 the stages' main EQs, 12-23 their pre EQs) with that side's
        current node values pushed, or null while the processor's side has no engine of its own
        (the responses then come from plain filters) or for a side out of range. */
    const eqkit::Engine* sideEngine (ShaperAudioProcessor& processor, int side);

    /** The single-band engine's summed response in dB at frequencies[0], written to outDb[0], for
        a band of these settings (type clamped to 0-15); false without a processor. */
    bool displayResponse (const ShaperAudioProcessor* processor, int type, float freq, float gain, float q, float slope,
                          const float* frequencies, float* outDb, float aux1, float aux2, float aux3, float drive,
                          float aux4, float aux5);

    /** The measured slope in dB per octave of one band of these settings (evaluated at 1 kHz);
        0 when `displayResponse` fails. */
    float displaySlope (const ShaperAudioProcessor* processor, int type, float freq, float gain, float q, float slope);

private:
    struct Mirror
    {
        std::unique_ptr<eqkit::Engine> engine;
        StageEq feed;
        double rate = 0.0;
    };

    std::array<std::unique_ptr<Mirror>, sides> mirrors;
    std::unique_ptr<eqkit::Engine> oneBand;
    double oneBandRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (EqDisplayEngines)
};

} // namespace shaper::ui
