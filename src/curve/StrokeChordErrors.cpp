/*
 * Measures how far a stroke strays from straight chords between its samples. The constructor
 * builds prefix sums, chordError combines them without visiting the samples in between, and
 * polylineChordError adds up the deviations one by one as a direct measure.
 */
#include "curve/StrokeChordErrors.h"

#include "curve/StrokeFit.h"

namespace shaper::model
{

// The samples are held by reference and must outlive this object.
StrokeChordErrors::StrokeChordErrors (const StrokeSamples& strokeSamples)
    : samples (strokeSamples)
{
    // Each sum has a leading zero so that a range a..b reads as s[b - lo + 1] - s[a - lo].
    const size_t span = size_t (samples.span());
    s1.assign (span + 1, 0.0);
    s2.assign (span + 1, 0.0);
    s3.assign (span + 1, 0.0);
    for (size_t j = 0; j < span; ++j)
    {
        const double v = samples.values[samples.lo + (int) j];
        s1[j + 1] = s1[j] + v;
        s2[j + 1] = s2[j] + v * v;
        s3[j + 1] = s3[j] + double (j) * v;
    }
}

double StrokeChordErrors::chordError (int a, int b) const noexcept
{
    const int lo = samples.lo;
    const int n = b - a;
    if (n <= 0 || a < lo || b > samples.hi)
        return 0.0;
    const double va = samples.values[a];
    const double m = (double (samples.values[b]) - va) / double (n);
    const size_t from = size_t (a - lo), to = size_t (b - lo + 1);
    const double sumV = s1[to] - s1[from];
    const double sumSq = s2[to] - s2[from];
    const double sumJV = s3[to] - s3[from];
    const double dn = n;
    // Expands the sum of (v - va - m * t)^2 over t = 0..n; subtracting (a - lo) * sumV makes the
    // j-weighted sum count from a. Values 0, 1, 0 give m = 0 and e = 1.
    const double e = sumSq - 2.0 * va * sumV - 2.0 * m * (sumJV - double (a - lo) * sumV) + (dn + 1.0) * va * va +
                     va * m * dn * (dn + 1.0) + m * m * dn * (dn + 1.0) * (2.0 * dn + 1.0) / 6.0;
    // Rounding in the differences of the sums can leave a tiny negative e, which becomes 0.
    return e > 0.0 ? e : 0.0;
}

double StrokeChordErrors::polylineChordError (const StrokeSamples& samples, const std::vector<int>& list) noexcept
{
    double total = 0.0;
    for (size_t k = 0; k + 1 < list.size(); ++k)
    {
        const int a = list[k], b = list[k + 1];
        const double va = samples.values[a], vb = samples.values[b];
        for (int i = a + 1; i < b; ++i)
        {
            const double dev = double (samples.values[i]) - (va + double (i - a) * (vb - va) / double (b - a));
            total += dev * dev;
        }
    }
    return total;
}

} // namespace shaper::model
