/*
 * Computes the shape values of a segment along t: legacy types, folds, bends and the weights that
 * fade folds out near the nodes. Each float and double overload pair runs one shared template, so
 * a formula changed there changes in both precisions at once. The ring reader mixes single fold
 * shapes, while bends, node weight and straight taper are separate steps that the caller combines.
 * Nothing is stored between calls, but the node weight also depends on the calling thread's
 * FoldRunWindow.
 */
#include "curve/SegmentShape.h"

#include "curve/FoldRunWindow.h"
#include "params/EnvSwitches.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace shaper::model
{
namespace
{
    // The single-precision path must reproduce the float constants its tables were tuned with;
    // the double twin uses the exact values.
    template <typename Real>
    struct ShapeConstants;

    template <>
    struct ShapeConstants<float>
    {
        static constexpr float pi = 3.1415927f;
        static constexpr float twoPi = 6.2831855f;
    };

    template <>
    struct ShapeConstants<double>
    {
        static constexpr double pi = 3.14159265358979323846;
        static constexpr double twoPi = 6.28318530717958647692;
    };

    constexpr double bendEaseBase = 18.0; // ease bend reaches x^(1/18) .. x^18
    constexpr double bendSBase = 15.0;    // S-bend reaches |u|^(1/15) .. |u|^15
    constexpr float maxFadeWidth = 0.5f;  // a fold fade never exceeds half the segment
    constexpr float fullFadeShare = 0.3f; // fade width at full smooth and node taper 0.5
    constexpr float fullSmooth = 0.75f;   // smooth at which rounding and fades are complete
    constexpr float straightZone = 0.2f;  // outer share of a segment pulled back to the line
    constexpr float powerRange = 3.0f;    // type 0: exponent 2^(3 k)
    constexpr float sCurveRange = 15.0f;  // type 1: exponent up to 1 + 15 |k|
    constexpr float expRange = 6.0f;      // type 7: rate 6 k
    constexpr float expLinearBelow = 0.001f;

    template <typename Real>
    Real clampValue (Real v, Real lo, Real hi)
    {
        return v < lo ? lo : (v > hi ? hi : v);
    }

    template <typename Real>
    Real smoothStep (Real a)
    {
        return a * a * (Real (3) - Real (2) * a);
    }

    template <typename Real>
    Real signOf (Real v)
    {
        return v > Real (0) ? Real (1) : (v < Real (0) ? Real (-1) : Real (0));
    }

    // Applies the ease bend first, then the S-bend. At e = 1 the exponent is 1/18, which lifts
    // values towards 1; at e = -1 it is 18, which holds them near 0. Positive s likewise pushes
    // values away from 0.5 towards 0 and 1. With both bends zero x comes back exactly, without a
    // trip through pow.
    template <typename Real>
    Real bendShapeImpl (Real x, Real s, Real e)
    {
        if (s == Real (0) && e == Real (0))
            return x;

        const Real pe = std::pow (Real (bendEaseBase), -e);
        const Real ps = std::pow (Real (bendSBase), -s);
        // An odd power keeps fold values below 0 negative.
        const Real c = signOf (x) * std::pow (std::abs (x), pe);
        // The S-bend works on the distance from the middle, so 0.5 stays fixed and both halves
        // bend symmetrically.
        const Real u = Real (2) * c - Real (1);
        return Real (0.5) + Real (0.5) * signOf (u) * std::pow (std::abs (u), ps);
    }

    template <typename Real>
    Real foldShapeImpl (int shapeId, Real t, Real cycles)
    {
        using K = ShapeConstants<Real>;
        // Counts half waves. An odd number makes the cosine shapes start at 0 and end at 1: 2
        // cycles give 3 half waves, and cos (3 pi) = -1 reads as 1.
        const Real oddCycles = Real (2) * cycles - Real (1);

        switch (static_cast<FoldShapeId> (shapeId))
        {
        case FoldShapeId::saw:
        {
            const Real ct = cycles * t;
            // The cap keeps the last ramp from wrapping at the end: with 4 cycles and t = 1, ct is
            // 4, the floor is held at 3 and the result is 1 instead of 0.
            return ct - std::min (std::floor (ct), cycles - Real (1));
        }
        case FoldShapeId::triangle:
            // acos undoes cos only within half a wave, which folds the rising phase into a
            // triangle. The clamp stops a rounding step past 1 from turning acos into NaN.
            return std::acos (clampValue (std::cos (oddCycles * K::pi * t), Real (-1), Real (1))) / K::pi;
        case FoldShapeId::square:
            return std::cos (oddCycles * K::pi * t) <= Real (0) ? Real (1) : Real (0);
        case FoldShapeId::step:
            // Rounding gives half-width first and last treads: 4 cycles yield levels 0, 0.25, 0.5,
            // 0.75 and 1, with level 0 lasting until t = 0.125.
            return std::round (cycles * t) / cycles;
        case FoldShapeId::sine:
        default:
            // Unknown ids read as the sine, like an empty ring.
            return Real (0.5) - Real (0.5) * std::cos (oddCycles * K::pi * t);
        }
    }

    // Mixes up to four shape readings: two neighbouring ring entries, each at two whole cycle
    // counts. With p = 2.25, 3.5 cycles and a ring of four, entry 2 weighs 0.75 and entry 3 weighs
    // 0.25, each taken half at 3 and half at 4 cycles. A non-finite p reads entry 0 alone.
    template <typename Real>
    Real foldRingImpl (Real p, Real t, Real cycles, FoldBankView bank)
    {
        const int n = bank.ringLength();
        int j = 0;
        Real f = 0;

        if (std::isfinite (p))
        {
            // Wrap in floating point so that no out-of-range value is converted to int.
            const Real whole = std::floor (p);
            Real wrapped = std::fmod (whole, Real (n));
            // fmod keeps the sign of its input, so position -1 in a ring of four gives -1 and is
            // lifted to entry 3.
            if (wrapped < 0)
                wrapped += Real (n);
            j = std::clamp (static_cast<int> (wrapped), 0, n - 1);
            f = p - whole;
        }

        const Real wholeCycles = std::floor (cycles);
        const Real c0 = std::max (wholeCycles, Real (1));
        const Real c1 = c0 + Real (1);
        const Real g = cycles - wholeCycles;

        auto valueOf = [&] (int k)
        {
            const int id = bank.shapeAt (k);
            return foldShapeImpl (id, t, c0) * (Real (1) - g) + foldShapeImpl (id, t, c1) * g;
        };

        // The last entry crossfades into the first, and a ring of one crossfades with itself.
        return valueOf ((j + 1) % n) * f + valueOf (j) * (Real (1) - f);
    }

    // Smooth counts up to 0.75 and q scales the width: smooth 0.375 with q = 1 gives 0.15, full
    // smooth gives 0.3, and q = 2 would give 0.6 but is held at 0.5.
    template <typename Real>
    Real fadeWidth (Real smooth, Real q)
    {
        return std::min (std::min (smooth, Real (fullSmooth)) / Real (fullSmooth) * Real (fullFadeShare) * q,
                         Real (maxFadeWidth));
    }

    template <typename Real>
    Real foldNodeWeightImpl (Real t, Real w0, Real w1, Real smoothL, Real smoothR, Real nodeTaper)
    {
        const Real q = Real (2) * nodeTaper;
        // A side fades only where the window reaches the shape's own end. A cut side gets width 0,
        // so the fold keeps its full weight there.
        const Real gL = w0 == Real (0) ? fadeWidth (smoothL, q) : Real (0);
        const Real gR = w1 == Real (1) ? fadeWidth (smoothR, q) : Real (0);

        Real w = 1;
        // The width test also keeps the division away from zero.
        if (gL > 0)
            w = smoothStep (clampValue (t / gL, Real (0), Real (1)));
        if (gR > 0)
            w *= smoothStep (clampValue ((Real (1) - t) / gR, Real (0), Real (1)));

        const FoldRunWindow& run = FoldRunWindow::current();
        if (!run.active)
            return w;

        // Inside a run the fades are measured from the run's start and end instead of 0 and 1, and
        // the window bounds no longer matter.
        const Real left = fadeWidth (Real (run.smoothStart), q);
        const Real right = fadeWidth (Real (run.smoothEnd), q);
        Real w2 = 1;
        if (left > 0)
            w2 = smoothStep (clampValue ((t - Real (run.start)) / left, Real (0), Real (1)));
        if (right > 0)
            w2 *= smoothStep (clampValue ((Real (run.end) - t) / right, Real (0), Real (1)));

        const Real mix = Real (run.mix);
        // A partial mix moves from the segment's own weight to the run's: w = 0.2, w2 = 1 and mix
        // = 0.25 give 0.4.
        return mix >= Real (1) ? w2 : w + (w2 - w) * mix;
    }

    template <typename Real>
    Real foldStraightTaperImpl (Real folded, Real t, Real smoothL, Real smoothR, Real nodeTaper)
    {
        const Real a = std::min (smoothL, Real (fullSmooth)) / Real (fullSmooth);
        const Real b = std::min (smoothR, Real (fullSmooth)) / Real (fullSmooth);
        const Real q = Real (2) * nodeTaper;
        if (q * a <= 0 && q * b <= 0)
            return folded;

        // Each share grows from 0 at the inner edge of its zone to 1 at the node. At t = 0.9 the
        // right share is 0.5, so with full smooth and taper 0.5 the result lies halfway between
        // the folded value and t.
        const Real right = std::max (Real (0), Real (1) - (Real (1) - t) / Real (straightZone));
        const Real left = std::max (Real (0), Real (1) - t / Real (straightZone));
        // The two zones do not overlap; the clamp matters when a taper above 0.5 makes q exceed 1.
        const Real g = clampValue (q * b * right + q * a * left, Real (0), Real (1));
        return folded + (t - folded) * g;
    }

    template <typename Real>
    Real legacyShapeImpl (int type, Real k, int count, bool ascending, Real t, bool atEnd)
    {
        using K = ShapeConstants<Real>;
        const Real n = Real (count);

        switch (type)
        {
        case 0:
        {
            if (k == Real (0))
                return t;
            // Mirroring the power for falling segments makes positive k sag below the line in both
            // directions. With k = 1/3 the exponent is 2, and t = 0.5 gives 0.25 rising or 0.75
            // falling.
            const Real p = std::pow (Real (2), Real (powerRange) * k);
            // A corner or end region may reach a rounding step past the segment's end; a negative
            // base would make the power a NaN, so it is held at 0 there.
            return ascending ? std::pow (std::max (t, Real (0)), p)
                             : Real (1) - std::pow (std::max (Real (1) - t, Real (0)), p);
        }
        case 1:
        {
            // The smoothstep m is the shape at k = 0, and |k| blends it towards an odd power about
            // the middle: exponent 1/16 at k = 1 (steep centre), 16 at k = -1 (flat centre).
            const Real m = t * t * (Real (3) - Real (2) * t);
            const Real u = Real (2) * t - Real (1);
            if (k >= 0)
            {
                const Real v = signOf (u) * std::pow (std::abs (u), Real (1) / (Real (1) + Real (sCurveRange) * k));
                return m + (Real (0.5) + Real (0.5) * v - m) * k;
            }
            const Real v = signOf (u) * std::pow (std::abs (u), Real (1) - Real (sCurveRange) * k);
            return m - (Real (0.5) + Real (0.5) * v - m) * k;
        }
        case 2:
        {
            // At least two steps keep q - 1 from being zero. Four steps give 0, 1/3, 2/3 and 1; at
            // t = 1 the quotient is 4/3, which the clamp brings back to 1.
            const Real q = std::max (n, Real (2));
            return clampValue (std::floor (q * t) / (q - Real (1)), Real (0), Real (1));
        }
        case 3:
            // At the segment's end n * t is whole and its fraction would drop to 0, so atEnd
            // forces the ramp to finish on the right node.
            return atEnd ? Real (1) : n * t - std::floor (n * t);
        case 4:
            // The half cycle taken off makes the wave finish at its top: count 4 runs 3.5 cycles
            // and ends at 1. The triangle below uses the same offset.
            return Real (0.5) - Real (0.5) * std::cos ((n - Real (0.5)) * K::twoPi * t);
        case 5:
            if (atEnd)
                return Real (1);
            return n * t - std::floor (n * t) < Real (0.5) ? Real (0) : Real (1);
        case 6:
        {
            const Real r = (n - Real (0.5)) * t;
            return Real (1) - std::abs (Real (1) - Real (2) * (r - std::floor (r)));
        }
        case 7:
        {
            const Real a = Real (expRange) * k;
            // Near a = 0 the quotient becomes 0 / 0, and its limit is the straight line.
            if (std::abs (a) > Real (expLinearBelow))
                return (std::exp (a * t) - Real (1)) / (std::exp (a) - Real (1));
            return t;
        }
        default:
            return t;
        }
    }
} // namespace

int FoldBankView::shapeAt (int k) const noexcept
{
    if (ids == nullptr || size <= 0)
        return static_cast<int> (FoldShapeId::sine);
    // The second modulo brings negative k into range: k = -1 with size 4 reads entry 3.
    return ids[((k % size) + size) % size];
}

bool foldOnStraightEnabled() noexcept
{
    return env::foldOnStraight;
}

float bendShape (float x, float s, float e) noexcept
{
    return bendShapeImpl (x, s, e);
}
double bendShape (double x, double s, double e) noexcept
{
    return bendShapeImpl (x, s, e);
}

float foldShapeValue (int id, float t, float cycles) noexcept
{
    return foldShapeImpl (id, t, cycles);
}
double foldShapeValue (int id, double t, double cycles) noexcept
{
    return foldShapeImpl (id, t, cycles);
}

float foldRingValue (float p, float t, float cycles, FoldBankView bank) noexcept
{
    return foldRingImpl (p, t, cycles, bank);
}

double foldRingValue (double p, double t, double cycles, FoldBankView bank) noexcept
{
    return foldRingImpl (p, t, cycles, bank);
}

float foldNodeWeight (float t, float w0, float w1, float sL, float sR, float taper) noexcept
{
    return foldNodeWeightImpl (t, w0, w1, sL, sR, taper);
}

double foldNodeWeight (double t, double w0, double w1, double sL, double sR, double taper) noexcept
{
    return foldNodeWeightImpl (t, w0, w1, sL, sR, taper);
}

float foldStraightTaper (float f, float t, float sL, float sR, float taper) noexcept
{
    return foldStraightTaperImpl (f, t, sL, sR, taper);
}

double foldStraightTaper (double f, double t, double sL, double sR, double taper) noexcept
{
    return foldStraightTaperImpl (f, t, sL, sR, taper);
}

float legacyShape (int type, float k, int count, bool ascending, float t, bool atEnd) noexcept
{
    return legacyShapeImpl (type, k, count, ascending, t, atEnd);
}

double legacyShape (int type, double k, int count, bool ascending, double t, bool atEnd) noexcept
{
    return legacyShapeImpl (type, k, count, ascending, t, atEnd);
}

} // namespace shaper::model
