#pragma once

#include <cstdint>

namespace eqkit
{

// One smoothed design value of a band, stepped once per control tick: a linear ramp of a ramp
// point toward the target over a number of ticks, and a one-pole lag of the current value behind
// the ramp point. Frequency and Q move in logarithmic domains, so a sweep is even in octaves.
// Idle once the ramp is over and the current value is within epsilon of the target.
// [the engine's thread]; allocates nothing.
class ParamSmoother
{
public:
    enum class Mode : std::uint8_t
    {
        linear = 0,
        log2 = 1,
        ln = 2
    };

    ParamSmoother() = default;
    ParamSmoother (Mode modeIn, double epsilonIn) noexcept
        : mode (modeIn)
        , epsilon (epsilonIn)
    {
    }

    /** A plain value as the new target, ramping over rampTicks; true when the target changed. */
    bool setTarget (double value, std::int32_t rampTicks) noexcept;

    /** A domain value as the new target; true when the target changed (a NaN always changes). */
    bool setTargetDomain (double domainTarget, std::int32_t rampTicks) noexcept;

    /** One control tick with the lag coefficient; true when anything moved. */
    bool advance (double coefficient) noexcept;

    /** Current value and ramp point jump to the target; the smoother goes idle. */
    void snap() noexcept;

    /** Every domain value and plain value := value, no ramp, idle (the start of a channel weight). */
    void restAt (double value) noexcept;

    double toDomain (double value) const noexcept;
    double toPlain (double domainValue) const noexcept;

    Mode mode = Mode::linear;
    double current = 0.0;
    double target = 0.0;
    double value = 0.0;
    double targetValue = 0.0;
    double rampPoint = 0.0;
    double rampStep = 0.0;
    std::int32_t rampStepsLeft = 0;
    double epsilon = 0.0;
    bool active = false;
};

/** The one-pole lag coefficient per control tick for a time constant: 1 - exp(-interval / (rate x
    timeConstant)), or 1 when the time constant is not above 0, the rate below 1 or the interval
    below 1. Pure; any thread. */
double smoothingCoefficient (std::int32_t interval, double sampleRate, double timeConstant) noexcept;

/** The longest ramp in control ticks: the smaller of floor(limit x rate / interval) and
    floor(2 timeConstant x rate / interval), each 1 when its inputs are out of range or it falls
    below 1. 45 and 90 ticks at 48 kHz with the default times. Pure; any thread. */
std::int32_t rampTickLimit (double limitSeconds, double timeConstant, std::int32_t interval,
                            double sampleRate) noexcept;

} // namespace eqkit
