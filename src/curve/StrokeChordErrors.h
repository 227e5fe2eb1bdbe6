#pragma once

#include <vector>

namespace shaper::model
{

struct StrokeSamples;

// Chord errors of a drawn stroke in constant time: three double-precision prefix sums over the
// stroke's range (of v, v^2 and j*v with j counted from lo). Built by the stroke fit's constructor
// and by each search call, and dropped with it. [message thread]
class StrokeChordErrors
{
public:
    explicit StrokeChordErrors (const StrokeSamples& samples);

    /** Sum over a..b of the squared deviations from the chord between samples a < b (never < 0). */
    double chordError (int a, int b) const noexcept;

    /** The squared chord deviations over the interior samples of each segment of an index list,
        summed directly. */
    static double polylineChordError (const StrokeSamples& samples, const std::vector<int>& list) noexcept;

private:
    const StrokeSamples& samples;
    std::vector<double> s1, s2, s3;
};

} // namespace shaper::model
