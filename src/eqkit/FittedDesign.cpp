#include "eqkit/FittedDesign.h"
#include "eqkit/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

namespace
{
    // The grid's lowest point: 2.5 Hz at 48 kHz, normalised to the sample rate.
    constexpr double lowestNu = 2.5 / 48000.0;
    constexpr double highestNu = 0.495;
    constexpr double relativeFloor = 1.0e-6;
    // Below this warp the pinned low pass takes R from its series: the direct difference cancels.
    constexpr double seriesOmegaLimit = 0.05;

    bool finite (const BiquadNumerator& n) noexcept
    {
        return std::isfinite (n.b0) && std::isfinite (n.b1) && std::isfinite (n.b2);
    }

    bool isZero (const BiquadNumerator& n) noexcept
    {
        return n.b0 == 0.0 && n.b1 == 0.0 && n.b2 == 0.0;
    }

    double denominatorSqAt (const BiquadPoles& poles, double phi) noexcept
    {
        const double sum = 1.0 + poles.p1 + poles.p2, diff = 1.0 - poles.p1 + poles.p2;
        return sum * sum * (1.0 - phi) + diff * diff * phi - 16.0 * poles.p2 * phi * (1.0 - phi);
    }

    // 0 dB at DC, exactly G at the centre and a flat magnitude there.
    BiquadNumerator bellNumerator (const BiquadPoles& poles, double phi0, double g) noexcept
    {
        const double sum = 1.0 + poles.p1 + poles.p2, diff = 1.0 - poles.p1 + poles.p2;
        const double a0Sq = denominatorSqAt (poles, phi0);
        const double slope = diff * diff - sum * sum - 16.0 * poles.p2 * (1.0 - 2.0 * phi0);
        const double g2 = g * g;
        const double p = (g2 * a0Sq - phi0 * g2 * slope - sum * sum) / (4.0 * phi0 * phi0);
        const double s1Sq = sum * sum + g2 * slope - 4.0 * p * (1.0 - 2.0 * phi0);
        return numeratorFromSums (sum, s1Sq, p);
    }

    // A double zero at DC with the analog gain Q at the corner.
    BiquadNumerator highPassNumerator (const BiquadPoles& poles, double phi0, double q) noexcept
    {
        const double u = q * std::sqrt (std::max (denominatorSqAt (poles, phi0), 0.0)) / (4.0 * phi0);
        return { u, -2.0 * u, u };
    }

    BiquadPoles designPoles (std::int32_t kind, double omega0, double n, double q, double g) noexcept
    {
        if (kind == lowShelfKind || kind == highShelfKind)
            return shelfPoles (n, g, kind == highShelfKind);
        if (kind == bellKind)
            return matchedPoles (omega0, 1.0 / (2.0 * std::sqrt (g) * q));
        return matchedPoles (omega0, 1.0 / (2.0 * q));
    }
    // The per-point work of the fit runs over whole arrays so that it vectorises: several points
    // per vector register, two with SSE2, four where the processor runs AVX (chosen when the fit
    // runs; the shipped build assumes no more than SSE2). Each lane does the very operations of
    // the plain loop, and the sums over the points stay in point order, so the fit is the same to
    // the last bit whichever path computes the points.
    using PointArray = std::array<double, FitGrid::capacity>;

    // fitNumerator with the corner's values at hand, held for this grid and omega0.
    BiquadNumerator fitNumeratorAt (const FitGrid& grid, bool pinned, std::int32_t kind, FitCorner& corner, double q,
                                    double linearGain, const BiquadPoles& poles) noexcept;

    // Makes corner hold the values of grid (null for a design without one) and omega0.
    void holdCorner (FitCorner& corner, const FitGrid* grid, double omega0) noexcept
    {
        if (corner.grid == grid && corner.omega0 == omega0)
            return;
        const double halfSine = std::sin (omega0 / 2.0);
        corner.phi0 = halfSine * halfSine;
        corner.omega0 = omega0;
        corner.grid = grid;
        corner.sixthHeld = false;
        if (grid == nullptr)
            return;
        const double nu0 = omega0 / (2.0 * M_PI);
        const int count = std::clamp (grid->count, 0, FitGrid::capacity);
        for (int i = 0; i < count; ++i)
            corner.ratio[(size_t) i] = grid->nu[(size_t) i] / nu0;
    }

    // The inputs and outputs of the point loops: the targets, then the fit's sums over the points,
    // each taken in point order (the pinned fit uses the first two).
    struct PointWork
    {
        PointWork (const FitGrid& g, int n) noexcept
            : grid (g)
            , count (n)
        {
        }

        const FitGrid& grid;
        int count;
        PointArray targets; // written for the grid's points before any is read
        std::array<double, 5> sums{};
    };

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define EQKIT_VECTOR_POINTS 1
    typedef double Lanes2 __attribute__ ((vector_size (16)));
    typedef double Lanes4 __attribute__ ((vector_size (32)));
    // The same vectors as seen at any double in the point arrays: unaligned, aliasing the doubles.
    typedef double Lanes2At __attribute__ ((vector_size (16), aligned (8), may_alias));
    typedef double Lanes4At __attribute__ ((vector_size (32), aligned (8), may_alias));

    template <typename V>
    struct Unaligned;
    template <>
    struct Unaligned<Lanes2>
    {
        using type = Lanes2At;
    };
    template <>
    struct Unaligned<Lanes4>
    {
        using type = Lanes4At;
    };

    // The lanes from p on, by reference, so that no vector passes a function boundary by value:
    // the loops below are inlined into the functions compiled for their vector width.
    template <typename V>
    __attribute__ ((always_inline)) inline const typename Unaligned<V>::type& lanes (const double* p) noexcept
    {
        return *reinterpret_cast<const typename Unaligned<V>::type*> (p);
    }

    template <typename V>
    __attribute__ ((always_inline)) inline typename Unaligned<V>::type& lanesOut (double* p) noexcept
    {
        return *reinterpret_cast<typename Unaligned<V>::type*> (p);
    }

    // In the loops below, x - V{} puts x in every lane, -0 included, and "usable ? v : V{}" keeps
    // the lanes of the points the fit uses and makes the others +0.

    // The targets of the low-pass or band-pass prototype over the points from i on, the largest
    // of them folded into largest; returns the first point not done.
    template <typename V>
    __attribute__ ((always_inline)) inline int cutTargets (PointWork& work, int i, bool lowPass, const double* ratio,
                                                           double q, double sumSq, double diffSq, double p2,
                                                           double& largest) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (double));
        const FitGrid& grid = work.grid;
        const V one = 1.0 - V{}, vQ = q - V{};
        const V vSum = sumSq - V{}, vDiff = diffSq - V{}, vP2 = (4.0 * p2) - V{};
        V top = V{};
        for (; i + width <= work.count; i += width)
        {
            const auto at = (size_t) i;
            const V denominatorSq = vSum * lanes<V> (&grid.cosSq[at]) + vDiff * lanes<V> (&grid.sinSq[at]) -
                                    vP2 * lanes<V> (&grid.sin2Sq[at]);
            const V w = lanes<V> (&ratio[at]);
            const V rest = one - w * w;
            const V wq = w / vQ;
            const V wqSq = wq * wq;
            const V den = rest * rest + wqSq;
            const V t = (lowPass ? one / den : wqSq / den) * denominatorSq;
            lanesOut<V> (&work.targets[at]) = t;
            top = top < t ? t : top; // std::max (top, t): a NaN target is passed over
        }
        for (int lane = 0; lane < width; ++lane)
            largest = std::max (largest, (double) top[lane]);
        return i;
    }

    // The pinned fit's sums from point i on, of w^2 (target - dc - l sin^2) basis and of
    // w^2 basis^2 with w = 1 / max (target, floor), 0 for a point the fit leaves out.
    template <typename V>
    __attribute__ ((always_inline)) inline int pinnedTerms (PointWork& work, int i, double floor, double dcTerm,
                                                            double l, double mFactor) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (double));
        const FitGrid& grid = work.grid;
        const V vFloor = floor - V{}, one = 1.0 - V{}, zero = V{};
        const V vDc = dcTerm - V{}, vL = l - V{}, vM = mFactor - V{};
        double numerator = work.sums[0], squares = work.sums[1];
        for (; i + width <= work.count; i += width)
        {
            const auto at = (size_t) i;
            const V t = lanes<V> (&work.targets[at]);
            const V m = t < vFloor ? vFloor : t; // std::max (t, floor)
            const auto usable = m > zero;
            const V w = one / m;
            const V sinSq = lanes<V> (&grid.sinSq[at]);
            const V basis = lanes<V> (&grid.sin2Sq[at]) - vM * sinSq;
            const V residual = t - vDc * lanes<V> (&grid.cosSq[at]) - vL * sinSq;
            const V numerators = usable ? w * w * residual * basis : V{};
            const V squareTerms = usable ? w * w * basis * basis : V{};
            for (int lane = 0; lane < width; ++lane)
            {
                numerator += numerators[lane];
                squares += squareTerms[lane];
            }
        }
        work.sums[0] = numerator;
        work.sums[1] = squares;
        return i;
    }

    // The free fit's sums from point i on, of k k, k l, l l, j k and j l with the weighted basis
    // values k = w sin^2, l = w sin^2 (2x) and j = w (target - dc), 0 for a point the fit leaves
    // out.
    template <typename V>
    __attribute__ ((always_inline)) inline int freeTerms (PointWork& work, int i, double floor, double dcTerm) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (double));
        const FitGrid& grid = work.grid;
        const V vFloor = floor - V{}, one = 1.0 - V{}, zero = V{}, vDc = dcTerm - V{};
        auto sums = work.sums;
        for (; i + width <= work.count; i += width)
        {
            const auto at = (size_t) i;
            const V t = lanes<V> (&work.targets[at]);
            const V m = t < vFloor ? vFloor : t; // std::max (t, floor)
            const auto usable = m > zero;
            const V w = one / m;
            const V k = usable ? w * lanes<V> (&grid.sinSq[at]) : V{};
            const V l = usable ? w * lanes<V> (&grid.sin2Sq[at]) : V{};
            const V j = usable ? w * (t - vDc * lanes<V> (&grid.cosSq[at])) : V{};
            const V kk = k * k, kl = k * l, ll = l * l, jk = j * k, jl = j * l;
            for (int lane = 0; lane < width; ++lane)
            {
                sums[0] += kk[lane];
                sums[1] += kl[lane];
                sums[2] += ll[lane];
                sums[3] += jk[lane];
                sums[4] += jl[lane];
            }
        }
        work.sums = sums;
        return i;
    }

    // The same loops four points at a time, compiled for AVX and run only where it is present.
    __attribute__ ((target ("avx"))) int cutTargetsAvx (PointWork& work, bool lowPass, const double* ratio, double q,
                                                        double sumSq, double diffSq, double p2,
                                                        double& largest) noexcept
    {
        return cutTargets<Lanes4> (work, 0, lowPass, ratio, q, sumSq, diffSq, p2, largest);
    }

    __attribute__ ((target ("avx"))) int pinnedTermsAvx (PointWork& work, double floor, double dcTerm, double l,
                                                         double mFactor) noexcept
    {
        return pinnedTerms<Lanes4> (work, 0, floor, dcTerm, l, mFactor);
    }

    __attribute__ ((target ("avx"))) int freeTermsAvx (PointWork& work, double floor, double dcTerm) noexcept
    {
        return freeTerms<Lanes4> (work, 0, floor, dcTerm);
    }

    bool avxPresent() noexcept
    {
        return __builtin_cpu_supports ("avx");
    }
#endif

    // The target of each point, the prototype's squared magnitude times the denominator's, and
    // the largest of them. The kind is decided once, outside the point loop.
    double fillTargets (PointWork& work, std::int32_t kind, const double* ratio, double q, double linearGain,
                        double sumSq, double diffSq, double p2) noexcept
    {
        int i = 0;
        double largest = 0.0;
#if EQKIT_VECTOR_POINTS
        if (kind == lowPassKind || kind == bandPassKind)
        {
            const bool lowPass = kind == lowPassKind;
            if (avxPresent())
                i = cutTargetsAvx (work, lowPass, ratio, q, sumSq, diffSq, p2, largest);
            i = cutTargets<Lanes2> (work, i, lowPass, ratio, q, sumSq, diffSq, p2, largest);
        }
#endif
        const FitGrid& grid = work.grid;
        for (; i < work.count; ++i)
        {
            const auto at = (size_t) i;
            const double denominatorSq = sumSq * grid.cosSq[at] + diffSq * grid.sinSq[at] - 4.0 * p2 * grid.sin2Sq[at];
            work.targets[at] = prototypeMagnitudeSq (kind, ratio[at], q, linearGain) * denominatorSq;
            largest = std::max (largest, work.targets[at]);
        }
        return largest;
    }

    // The pinned fit's two sums into sums[0] and sums[1].
    void fillPinnedTerms (PointWork& work, double floor, double dcTerm, double l, double mFactor) noexcept
    {
        int i = 0;
#if EQKIT_VECTOR_POINTS
        if (avxPresent())
            i = pinnedTermsAvx (work, floor, dcTerm, l, mFactor);
        i = pinnedTerms<Lanes2> (work, i, floor, dcTerm, l, mFactor);
#endif
        const FitGrid& grid = work.grid;
        for (; i < work.count; ++i)
        {
            const auto at = (size_t) i;
            const double m = std::max (work.targets[at], floor);
            if (!(m > 0.0))
                continue;
            const double w = 1.0 / m;
            const double basis = grid.sin2Sq[at] - mFactor * grid.sinSq[at];
            work.sums[0] += w * w * (work.targets[at] - dcTerm * grid.cosSq[at] - l * grid.sinSq[at]) * basis;
            work.sums[1] += w * w * basis * basis;
        }
    }

    // The free fit's five sums into sums[0] to sums[4].
    void fillFreeTerms (PointWork& work, double floor, double dcTerm) noexcept
    {
        int i = 0;
#if EQKIT_VECTOR_POINTS
        if (avxPresent())
            i = freeTermsAvx (work, floor, dcTerm);
        i = freeTerms<Lanes2> (work, i, floor, dcTerm);
#endif
        const FitGrid& grid = work.grid;
        for (; i < work.count; ++i)
        {
            const auto at = (size_t) i;
            const double m = std::max (work.targets[at], floor);
            if (!(m > 0.0))
                continue;
            const double w = 1.0 / m;
            const double k = w * grid.sinSq[at], l = w * grid.sin2Sq[at];
            const double j = w * (work.targets[at] - dcTerm * grid.cosSq[at]);
            work.sums[0] += k * k;
            work.sums[1] += k * l;
            work.sums[2] += l * l;
            work.sums[3] += j * k;
            work.sums[4] += j * l;
        }
    }
} // namespace

FitGrid FitGrid::build (int n) noexcept
{
    FitGrid grid;
    grid.count = std::clamp (n, 2, capacity);
    const double logLow = std::log (lowestNu), logHigh = std::log (highestNu);
    for (int i = 0; i < grid.count; ++i)
    {
        const double nu = std::exp (logLow + (double) i / (grid.count - 1) * (logHigh - logLow));
        const double s = std::sin (M_PI * nu), c = std::cos (M_PI * nu), s2 = std::sin (2.0 * M_PI * nu);
        grid.nu[(size_t) i] = nu;
        grid.cosSq[(size_t) i] = c * c;
        grid.sinSq[(size_t) i] = s * s;
        grid.sin2Sq[(size_t) i] = s2 * s2;
    }
    return grid;
}

// Built once before main; the designs on the audio thread only read them.
const FitGrid fitGrid12 = FitGrid::build (12);
const FitGrid fitGrid24 = FitGrid::build (24);
const FitGrid fitGrid48 = FitGrid::build (48);

BiquadPoles matchedPoles (double omega0, double zeta) noexcept
{
    const double r = std::exp (-zeta * omega0);
    const double c = zeta <= 1.0 ? std::cos (std::sqrt (1.0 - zeta * zeta) * omega0)
                                 : std::cosh (std::sqrt (zeta * zeta - 1.0) * omega0);
    return { -2.0 * r * c, r * r };
}

BiquadPoles shelfPoles (double n, double linearGain, bool high) noexcept
{
    constexpr double unityTolerance = 1.0e-6;
    constexpr double nearUnityGain = 1.00001;
    double g = high ? linearGain : 1.0 / linearGain;
    if (std::abs (1.0 - g) < unityTolerance)
        g = nearUnityGain;

    const double n4 = n * n * n * n;
    const auto target = [g, n4] (double x)
    {
        const double x4 = x * x * x * x;
        return (x4 * g + n4) / (x4 / g + n4);
    };
    const auto phiOf = [] (double x)
    {
        const double s = std::sin (M_PI * x / 2.0);
        return s * s;
    };

    // The shelf matches the analog one at Nyquist and at two auxiliary frequencies below it.
    const double gN = target (1.0);
    const double x1 = n / std::sqrt (1.543 * n * n + 0.16), g1 = target (x1), phi1 = phiOf (x1);
    const double x2 = n / std::sqrt (3.806 * n * n + 0.947), g2 = target (x2), phi2 = phiOf (x2);

    const double u = (1.0 - phi1) * (g1 - 1.0);
    const double a = (1.0 - phi2) * (g2 - 1.0);
    const double v = phi2 * phi2 * (gN - g2);
    const double l = phi1 * phi1 * (gN - g1);
    const double r = (v * u - a * l) / (phi2 * a * l - phi1 * u * v);
    const double y = u * (1.0 + r * phi1) / l;
    const double d = (1.0 + std::sqrt (std::max (y, 0.0))) / 2.0;
    const double e = d * d + (r - y) / 4.0;
    const double j = 2.0 / (std::sqrt (std::max (e, 0.0)) + d);
    return { (1.0 - d) * j, -(r - y) * j * j / 16.0 };
}

double prototypeMagnitudeSq (std::int32_t kind, double w, double q, double linearGain) noexcept
{
    const double w2 = w * w;
    const double a = std::sqrt (linearGain);
    switch (kind)
    {
    case lowShelfKind:
    {
        const double num = (1.0 - w2 / a) * (1.0 - w2 / a) + 2.0 * w2 / a;
        const double den = (1.0 - a * w2) * (1.0 - a * w2) + 2.0 * a * w2;
        return linearGain * linearGain * num / den;
    }
    case highShelfKind:
    {
        const double num = (1.0 - a * w2) * (1.0 - a * w2) + 2.0 * a * w2;
        const double den = (1.0 - w2 / a) * (1.0 - w2 / a) + 2.0 * w2 / a;
        return num / den;
    }
    case lowPassKind:
        return 1.0 / ((1.0 - w2) * (1.0 - w2) + (w / q) * (w / q));
    case bandPassKind:
        return (w / q) * (w / q) / ((1.0 - w2) * (1.0 - w2) + (w / q) * (w / q));
    default:
        return 1.0;
    }
}

BiquadNumerator numeratorFromSums (double s0, double s1Sq, double p) noexcept
{
    const double d = std::sqrt (std::max (s1Sq, 0.0));
    const double e = (s0 + d) / 2.0;
    const double b0 = (e + std::sqrt (std::max (e * e + p, 0.0))) / 2.0;
    const double b1 = (s0 - d) / 2.0;
    const double b2 = b0 == 0.0 ? 0.0 : -p / (4.0 * b0);
    return { b0, b1, b2 };
}

BiquadNumerator fitNumerator (const FitGrid& grid, bool pinned, std::int32_t kind, double omega0, double q,
                              double linearGain, const BiquadPoles& poles) noexcept
{
    FitCorner corner;
    holdCorner (corner, &grid, omega0);
    return fitNumeratorAt (grid, pinned, kind, corner, q, linearGain, poles);
}

namespace
{
    BiquadNumerator fitNumeratorAt (const FitGrid& grid, bool pinned, std::int32_t kind, FitCorner& corner, double q,
                                    double linearGain, const BiquadPoles& poles) noexcept
    {
        const double omega0 = corner.omega0, phi0 = corner.phi0;
        constexpr BiquadNumerator failed{ 0.0, 0.0, 0.0 };
        const int count = std::clamp (grid.count, 0, FitGrid::capacity);
        const double sum = 1.0 + poles.p1 + poles.p2, diff = 1.0 - poles.p1 + poles.p2;

        const double targetDc = prototypeMagnitudeSq (kind, 0.0, q, linearGain);
        const double s0 = std::sqrt (std::max (targetDc, 0.0)) * sum;
        const double dcTerm = targetDc * sum * sum;

        PointWork work (grid, count);
        const double largest =
            fillTargets (work, kind, corner.ratio.data(), q, linearGain, sum * sum, diff * diff, poles.p2);
        const double floor = relativeFloor * largest;

        double s1Sq = 0.0, p = 0.0;
        if (!pinned)
        {
            fillFreeTerms (work, floor, dcTerm);
            const double kk = work.sums[0], kl = work.sums[1], ll = work.sums[2], jk = work.sums[3], jl = work.sums[4];
            const double det = kk * ll - kl * kl;
            if (det == 0.0 || !std::isfinite (det))
                return failed;
            s1Sq = (jk * ll - kl * jl) / det;
            p = (kk * jl - kl * jk) / det;
        }
        else
        {
            const double cornerTarget = prototypeMagnitudeSq (kind, 1.0, q, linearGain) * denominatorSqAt (poles, phi0);
            if (!(cornerTarget > 0.0) || !std::isfinite (cornerTarget))
                return failed;

            double r = cornerTarget - (1.0 - phi0) * dcTerm;
            if (kind == lowPassKind && omega0 < seriesOmegaLimit)
            {
                if (!corner.sixthHeld)
                {
                    corner.omegaSixth = std::pow (omega0, 6.0);
                    corner.sixthHeld = true;
                }
                const double m = corner.omegaSixth;
                r = m / 12.0 - m * omega0 / (12.0 * q) + (19.0 / (360.0 * q * q) - 11.0 / 360.0) * m * omega0 * omega0;
            }
            const double l = r / phi0, mFactor = 4.0 * (1.0 - phi0);
            fillPinnedTerms (work, floor, dcTerm, l, mFactor);
            const double numerator = work.sums[0], squares = work.sums[1];
            if (!(squares > 0.0) || !std::isfinite (squares))
                return failed;
            p = numerator / squares;
            s1Sq = (r - p * 4.0 * phi0 * (1.0 - phi0)) / phi0;
        }
        if (!std::isfinite (s1Sq) || !std::isfinite (p))
            return failed;
        return numeratorFromSums (s0, s1Sq, p);
    }

} // namespace

bool svfFromBiquad (const BiquadNumerator& n, const BiquadPoles& poles, SectionCoefficients& section) noexcept
{
    const double sum = 1.0 + poles.p1 + poles.p2, diff = 1.0 - poles.p1 + poles.p2;
    if (!(sum > 0.0) || !(diff > 0.0))
        return false;
    const double g = std::sqrt (sum / diff);
    if (!(g > 0.0))
        return false;
    const double gk = 2.0 * (1.0 - poles.p2) / diff;
    const double k = gk / g;
    if (!(k > 0.0))
        return false;

    const double m0 = (n.b0 - n.b1 + n.b2) / diff;
    const double m1 = (4.0 * (n.b0 - n.b2) / diff - 2.0 * gk * m0) / (2.0 * g);
    const double m2 = (n.b0 + n.b1 + n.b2) / sum - m0;
    if (std::isnan (m0) || std::isnan (m1) || std::isnan (m2))
        return false;

    const double a1 = 1.0 / (1.0 + g * (g + k));
    section = { (float) a1, (float) (a1 * g), (float) (a1 * g * g), (float) m0, (float) m1, (float) m2 };
    return true;
}

SectionCoefficients designFitted (DesignMode mode, const FitGrid* grid, bool pinned, std::int32_t kind,
                                  double frequencyHz, double q, double gainDb, double sampleRate,
                                  FitCorner* sharedCorner) noexcept
{
    const auto direct = [&] { return designDirect (kind, frequencyHz, q, gainDb, sampleRate); };
    const bool hasGain = kind == bellKind || kind == lowShelfKind || kind == highShelfKind;
    const bool cut = hasGain && gainDb < 0.0;
    const double fs = designSampleRate (sampleRate);
    const double omega0 = 2.0 * M_PI * frequencyHz / fs;
    FitCorner ownCorner;
    FitCorner& corner = sharedCorner != nullptr ? *sharedCorner : ownCorner;
    holdCorner (corner, grid, omega0);
    const double phi0 = corner.phi0;
    const double n = frequencyHz / (fs / 2.0);
    // A cut is designed as the boost of the same size and inverted, so it undoes the boost exactly.
    const double exponent = (hasGain ? std::abs (gainDb) : gainDb) / 20.0;
    // 10^0 is exactly 1: the cuts and band passes, whose gain is 0, spare the call.
    const double g = exponent == 0.0 ? 1.0 : std::pow (10.0, exponent);

    const BiquadPoles poles = designPoles (kind, omega0, n, q, g);
    BiquadNumerator numerator{ 0.0, 0.0, 0.0 };
    if (mode == DesignMode::matched && kind == bellKind)
        numerator = bellNumerator (poles, phi0, g);
    else if (mode == DesignMode::matched && kind == highPassKind)
        numerator = highPassNumerator (poles, phi0, q);
    else if (mode != DesignMode::matched && mode != DesignMode::direct && grid != nullptr)
        numerator = fitNumeratorAt (*grid, pinned, kind, corner, q, g, poles);

    // A zero numerator would be a silent section and mute the band: it counts as a failed fit.
    if (isZero (numerator) || !finite (numerator))
        return direct();

    BiquadPoles finalPoles = poles;
    if (cut)
    {
        const double b0 = numerator.b0;
        finalPoles = { numerator.b1 / b0, numerator.b2 / b0 };
        numerator = { 1.0 / b0, poles.p1 / b0, poles.p2 / b0 };
    }

    SectionCoefficients section;
    if (!svfFromBiquad (numerator, finalPoles, section))
        return direct();
    return section;
}

} // namespace eqkit
