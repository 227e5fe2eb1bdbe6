// How long ShaperAudioProcessor's output can go on after its input has stopped: derived from the
// current parameter values only (atomics), so that any thread may ask, cheaply and without a lock.

#include "processor/ShaperAudioProcessor.h"

#include "processor/OversamplerSet.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    // Every part of the tail is counted until it has fallen by 90 dB: an exponential with time
    // constant tau takes ln (10^4.5) tau for that.
    constexpr double decayTimeConstants = 10.3616;

    // The output-side fades that can still be moving when the input stops (bypass 10 ms, delta
    // and the DC switch 20 ms, idle fade 10 ms), and the ring of the oversamplers' half-band filters
    // beyond their latency, which their latency figure does not cover.
    constexpr double fadeSeconds = 0.02;
    constexpr double filterRingSeconds = 0.005;

    // The DC blocker's pole sits at 3 Hz: its time constant is 1 / (2 pi 3) seconds.
    constexpr double dcBlockerTimeConstant = 1.0 / (6.0 * M_PI);

    // A stage EQ band rings like a second-order section: its envelope decays with the time
    // constant Q / (pi f). Frequencies below 10 Hz and Q below 1/sqrt 2 are taken at those limits.
    double bandTimeConstant (float frequency, float q) noexcept
    {
        const double f = std::isfinite (frequency) ? std::max (10.0, (double) frequency) : 10.0;
        const double quality = std::isfinite (q) ? std::clamp ((double) q, 0.7071, 40.0) : 40.0;
        return quality / (M_PI * f);
    }
} // namespace

double ShaperAudioProcessor::getTailLengthSeconds() const
{
    const auto& p = processorParameters.cached();
    const double rate = std::max (1.0, telemetryState.baseSampleRate.load());

    // Longest exponential after the input stops: the release of a stage's dynamics (its envelope
    // falls by its release time constant and keeps shaping the next sound until it has settled),
    // an enabled stage EQ band, the DC blocker when it runs.
    double timeConstant = 0.0;
    double lookaheadSeconds = 0.0;
    for (int stage = 0; stage < numStages; ++stage)
    {
        if (!gridTopology.cellExists (stage))
            continue;
        const auto& s = p.stages[(size_t) stage];
        const float releaseMs = read (s.time, 0.0f);
        if (releaseMs > 0.0f)
            timeConstant = std::max (timeConstant, 0.001 * (double) releaseMs);
        lookaheadSeconds = std::max (lookaheadSeconds, 0.001 * (double) std::max (0.0f, read (s.look, 0.0f)));

        for (const int side : { stage, stage + numStages })
        {
            const auto& bank = eqNodeModel.eqNodeBank (side);
            for (int node = 0; node < eqnode::numNodes; ++node)
                if (bank.load (node, StageEq::enabled) > 0.5f)
                    timeConstant = std::max (
                        timeConstant, bandTimeConstant (bank.load (node, StageEq::freq), bank.load (node, StageEq::q)));
        }
    }
    // The DC blocker runs while it is on and some stage's dynamics are asymmetric.
    bool asymmetric = bridge.isAnyStageAsymmetric();
    for (int stage = 0; stage < numStages && !asymmetric; ++stage)
    {
        const auto& s = p.stages[(size_t) stage];
        asymmetric = read (s.asym, 0.0f) > 0.0f && (read (s.time, 0.0f) > 0.0f || read (s.atk, 0.0f) > 0.0f);
    }
    if (asymmetric && processorParameters.reader().readSwitch (p.dcBlockOn, true))
        timeConstant = std::max (timeConstant, dcBlockerTimeConstant);

    // The delays: what the host is told (oversamplers, ceiling, grid lookahead, clip stages), and
    // the filters behind it ringing once more for as long, or for as long as the chosen oversampler's
    // latency when the renderer has not reported that choice yet. Only atomics are read: the
    // ceiling's own oversamplers are replaced whole by a prepare, so their figure comes in through
    // the reported latency.
    const int factorIndex = processorParameters.reader().readChoice (p.osFactor, 0, OversamplerSet::numFactors) - 1;
    const auto& oversamplers = renderEngine.oversamplers();
    const double chainLatency =
        (double) std::max (oversamplers.latencyOf (factorIndex, false), oversamplers.latencyOf (factorIndex, true));
    const double reported = (double) std::max (0, telemetryState.reportedLatency.load());
    const double delaySeconds = (reported + std::max (reported, chainLatency)) / rate;

    return delaySeconds + lookaheadSeconds + decayTimeConstants * timeConstant + filterRingSeconds + fadeSeconds;
}

} // namespace shaper
