#pragma once

#include <vector>

namespace scope::kit
{

// Measures the period of a short stretch of signal by normalised autocorrelation. It takes the
// first strong repeat rather than the strongest one, so that it does not lock onto a multiple of
// the period, refines the lag with a parabola and says how clear the repetition is. Message thread;
// only setMaxLag allocates.
class PeriodDetector
{
public:
    struct Result
    {
        double frequencyHz = 0.0;
        double periodSamples = 0.0; // in input samples, with a fraction
        float clarity = 0.0f;       // 0 .. 1
        bool valid = false;
    };

    /** Reversed frequency bounds are swapped; a decimation below 1 becomes 1. */
    PeriodDetector (double minHz, double maxHz, float clarityMin, int decimation);

    /** The most input samples analysed; resizes and zeroes the work arrays. */
    void setMaxLag (int n);
    int getMaxLag() const noexcept { return maxLag; }

    /** Analyses n samples, oldest first. A result with nothing found is all zero. */
    Result detect (const float* signal, int n, double sampleRate) noexcept;

private:
    double minHz;
    double maxHz;
    float clarityMin;
    int decimation;
    int maxLag = 0;
    std::vector<float> decimated;
    std::vector<float> nsdf;
    std::vector<int> keyLags;
    std::vector<float> keyValues;
};

} // namespace scope::kit
