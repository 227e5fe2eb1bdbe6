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
    constexpr BiquadNumerator failedFit{ 0.0, 0.0, 0.0 };

    // What a fit takes from its poles and prototype before it visits any grid point.
    struct FitStart
    {
        double sum, diff; // 1 + p1 + p2 and 1 - p1 + p2
        double s0;        // the numerator's sum b0 + b1 + b2, fixed by the prototype at DC
        double dcTerm;    // the target at DC times the squared denominator there
    };

    FitStart startFit (std::int32_t kind, double q, double linearGain, const BiquadPoles& poles) noexcept
    {
        const double sum = 1.0 + poles.p1 + poles.p2, diff = 1.0 - poles.p1 + poles.p2;
        const double targetDc = prototypeMagnitudeSq (kind, 0.0, q, linearGain);
        return { sum, diff, std::sqrt (std::max (targetDc, 0.0)) * sum, targetDc * sum * sum };
    }

    BiquadNumerator numeratorOrFailed (const FitStart& start, double s1Sq, double p) noexcept
    {
        if (!std::isfinite (s1Sq) || !std::isfinite (p))
            return failedFit;
        return numeratorFromSums (start.s0, s1Sq, p);
    }

    // The free fit's numerator from its five sums (k k, k l, l l, j k, j l).
    BiquadNumerator finishFreeFit (const FitStart& start, const std::array<double, 5>& sums) noexcept
    {
        const double kk = sums[0], kl = sums[1], ll = sums[2], jk = sums[3], jl = sums[4];
        const double det = kk * ll - kl * kl;
        if (det == 0.0 || !std::isfinite (det))
            return failedFit;
        return numeratorOrFailed (start, (jk * ll - kl * jl) / det, (kk * jl - kl * jk) / det);
    }

    // The pinned fit's residue R at the corner (false when the corner's target is unusable): what
    // the numerator's sin^2 terms must give there once the DC term is met.
    bool pinnedResidue (std::int32_t kind, FitCorner& corner, double q, double linearGain, const BiquadPoles& poles,
                        const FitStart& start, double& r) noexcept
    {
        const double omega0 = corner.omega0, phi0 = corner.phi0;
        const double cornerTarget = prototypeMagnitudeSq (kind, 1.0, q, linearGain) * denominatorSqAt (poles, phi0);
        if (!(cornerTarget > 0.0) || !std::isfinite (cornerTarget))
            return false;

        r = cornerTarget - (1.0 - phi0) * start.dcTerm;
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
        return true;
    }

    // The pinned fit's numerator from its residue and its two sums.
    BiquadNumerator finishPinnedFit (const FitStart& start, const FitCorner& corner, double r, double numerator,
                                     double squares) noexcept
    {
        if (!(squares > 0.0) || !std::isfinite (squares))
            return failedFit;
        const double phi0 = corner.phi0;
        const double p = numerator / squares;
        return numeratorOrFailed (start, (r - p * 4.0 * phi0 * (1.0 - phi0)) / phi0, p);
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

    // A row of fits at one corner, one section per lane of Lanes4 (on a machine without AVX the
    // compiler splits each operation in two SSE2 halves). Each lane visits the points in order and
    // does, point by point, the very operations of the loops above, its sums in point order with
    // +0 for a point it leaves out: every lane's fit is its section's own to the last bit. Only for
    // grids whose points the loops above cover whole (a multiple of four).
    struct RowWork
    {
        Lanes4 q, sumSq, diffSq, p2Times4;
        Lanes4 floor, dcTerm, l; // the pinned fit's l, unused by the free fit
        Lanes4 top;              // the largest target per lane
        std::array<Lanes4, FitGrid::capacity> targets;
        std::array<Lanes4, 5> sums;
    };

    // The targets of every point, as cutTargets computes each, and the largest per lane.
    __attribute__ ((always_inline)) inline void rowTargets (RowWork& work, const FitGrid& grid, int count, bool lowPass,
                                                            const double* ratio) noexcept
    {
        using V = Lanes4;
        const V one = (1.0 - V{});
        V top = V{};
        for (int i = 0; i < count; ++i)
        {
            const auto at = (size_t) i;
            const V denominatorSq = work.sumSq * (grid.cosSq[at] - V{}) + work.diffSq * (grid.sinSq[at] - V{}) -
                                    work.p2Times4 * (grid.sin2Sq[at] - V{});
            const V w = (ratio[at] - V{});
            const V rest = one - w * w;
            const V wq = w / work.q;
            const V wqSq = wq * wq;
            const V den = rest * rest + wqSq;
            const V t = (lowPass ? one / den : wqSq / den) * denominatorSq;
            work.targets[at] = t;
            top = top < t ? t : top;
        }
        work.top = top;
    }

    // What both fits read first at a point: its target, whether it takes part (its target above
    // the floor is positive), and its weight.
    struct RowPoint
    {
        Lanes4 target;
        decltype (Lanes4{} > Lanes4{}) usable;
        Lanes4 weight;
    };

    __attribute__ ((always_inline)) inline RowPoint rowPoint (const RowWork& work, size_t at) noexcept
    {
        using V = Lanes4;
        const V t = work.targets[at];
        const V m = t < work.floor ? work.floor : t;
        return { t, m > V{}, (1.0 - V{}) / m };
    }

    // The pinned fit's two sums, as pinnedTerms computes them.
    __attribute__ ((always_inline)) inline void rowPinnedTerms (RowWork& work, const FitGrid& grid, int count,
                                                                double mFactor) noexcept
    {
        using V = Lanes4;
        const V vM = (mFactor - V{});
        V numerator = V{}, squares = V{};
        for (int i = 0; i < count; ++i)
        {
            const auto at = (size_t) i;
            const auto [t, usable, w] = rowPoint (work, at);
            const V sinSq = (grid.sinSq[at] - V{});
            const V basis = (grid.sin2Sq[at] - V{}) - vM * sinSq;
            const V residual = t - work.dcTerm * (grid.cosSq[at] - V{}) - work.l * sinSq;
            numerator += usable ? w * w * residual * basis : V{};
            squares += usable ? w * w * basis * basis : V{};
        }
        work.sums[0] = numerator;
        work.sums[1] = squares;
    }

    // The free fit's five sums, as freeTerms computes them.
    __attribute__ ((always_inline)) inline void rowFreeTerms (RowWork& work, const FitGrid& grid, int count) noexcept
    {
        using V = Lanes4;
        std::array<V, 5> sums{};
        for (int i = 0; i < count; ++i)
        {
            const auto at = (size_t) i;
            const auto [t, usable, w] = rowPoint (work, at);
            const V k = usable ? w * (grid.sinSq[at] - V{}) : V{};
            const V l = usable ? w * (grid.sin2Sq[at] - V{}) : V{};
            const V j = usable ? w * (t - work.dcTerm * (grid.cosSq[at] - V{})) : V{};
            sums[0] += k * k;
            sums[1] += k * l;
            sums[2] += l * l;
            sums[3] += j * k;
            sums[4] += j * l;
        }
        work.sums = sums;
    }

    // Runs the targets and then the terms of the fit over the row; the lanes' floors are set
    // between the two from the largest targets.
    template <bool pinned>
    __attribute__ ((always_inline)) inline void rowPoints (RowWork& work, const FitGrid& grid, int count, bool lowPass,
                                                           const double* ratio, double mFactor,
                                                           std::array<double, fitRowWidth>& largest) noexcept
    {
        rowTargets (work, grid, count, lowPass, ratio);
        for (int lane = 0; lane < fitRowWidth; ++lane)
        {
            largest[(size_t) lane] = std::max (0.0, (double) work.top[lane]);
            work.floor[lane] = relativeFloor * largest[(size_t) lane];
        }
        if constexpr (pinned)
            rowPinnedTerms (work, grid, count, mFactor);
        else
            rowFreeTerms (work, grid, count);
    }

    template <bool pinned>
    __attribute__ ((target ("avx"))) void rowPointsAvx (RowWork& work, const FitGrid& grid, int count, bool lowPass,
                                                        const double* ratio, double mFactor,
                                                        std::array<double, fitRowWidth>& largest) noexcept
    {
        rowPoints<pinned> (work, grid, count, lowPass, ratio, mFactor, largest);
    }

    template <bool pinned>
    void rowPointsPlain (RowWork& work, const FitGrid& grid, int count, bool lowPass, const double* ratio,
                         double mFactor, std::array<double, fitRowWidth>& largest) noexcept
    {
        rowPoints<pinned> (work, grid, count, lowPass, ratio, mFactor, largest);
    }

    // fitNumeratorAt for the LowPass or BandPass sections of Q q[0..count) at the corner held.
    void fitRowAt (const FitGrid& grid, bool pinned, std::int32_t kind, FitCorner& corner, const double* q, int count,
                   double linearGain, const BiquadPoles* poles, BiquadNumerator* out) noexcept
    {
        const int points = std::clamp (grid.count, 0, FitGrid::capacity);
        std::array<FitStart, fitRowWidth> starts{};
        std::array<double, fitRowWidth> residues{};
        std::array<bool, fitRowWidth> usable{};
        RowWork work;
        // Lanes past count repeat the first section; their results are dropped.
        for (int lane = 0; lane < fitRowWidth; ++lane)
        {
            const int i = lane < count ? lane : 0;
            const BiquadPoles& p = poles[i];
            starts[(size_t) lane] = startFit (kind, q[i], linearGain, p);
            const FitStart& start = starts[(size_t) lane];
            work.q[lane] = q[i];
            work.sumSq[lane] = start.sum * start.sum;
            work.diffSq[lane] = start.diff * start.diff;
            work.p2Times4[lane] = 4.0 * p.p2;
            work.dcTerm[lane] = start.dcTerm;
            usable[(size_t) lane] =
                !pinned || pinnedResidue (kind, corner, q[i], linearGain, p, start, residues[(size_t) lane]);
            work.l[lane] = residues[(size_t) lane] / corner.phi0;
        }

        const bool lowPass = kind == lowPassKind;
        const double mFactor = 4.0 * (1.0 - corner.phi0);
        std::array<double, fitRowWidth> largest{};
        const auto run = pinned ? (avxPresent() ? rowPointsAvx<true> : rowPointsPlain<true>)
                                : (avxPresent() ? rowPointsAvx<false> : rowPointsPlain<false>);
        run (work, grid, points, lowPass, corner.ratio.data(), mFactor, largest);

        for (int lane = 0; lane < count; ++lane)
        {
            const FitStart& start = starts[(size_t) lane];
            if (!pinned)
            {
                std::array<double, 5> sums{};
                for (size_t k = 0; k < sums.size(); ++k)
                    sums[k] = work.sums[k][lane];
                out[lane] = finishFreeFit (start, sums);
            }
            else
                out[lane] = usable[(size_t) lane] ? finishPinnedFit (start, corner, residues[(size_t) lane],
                                                                     work.sums[0][lane], work.sums[1][lane])
                                                  : failedFit;
        }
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
        const int count = std::clamp (grid.count, 0, FitGrid::capacity);
        const FitStart start = startFit (kind, q, linearGain, poles);

        PointWork work (grid, count);
        const double largest = fillTargets (work, kind, corner.ratio.data(), q, linearGain, start.sum * start.sum,
                                            start.diff * start.diff, poles.p2);
        const double floor = relativeFloor * largest;

        if (!pinned)
        {
            fillFreeTerms (work, floor, start.dcTerm);
            return finishFreeFit (start, work.sums);
        }
        double r = 0.0;
        if (!pinnedResidue (kind, corner, q, linearGain, poles, start, r))
            return failedFit;
        const double l = r / corner.phi0, mFactor = 4.0 * (1.0 - corner.phi0);
        fillPinnedTerms (work, floor, start.dcTerm, l, mFactor);
        return finishPinnedFit (start, corner, r, work.sums[0], work.sums[1]);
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

namespace
{
    // The section of a design's numerator and poles; a cut is the inverse of the boost it was
    // designed as. Whatever gives no valid, non-silent section falls back to the direct design.
    SectionCoefficients sectionOfFit (BiquadNumerator numerator, const BiquadPoles& poles, bool cut, std::int32_t kind,
                                      double frequencyHz, double q, double gainDb, double sampleRate) noexcept
    {
        // A zero numerator would be a silent section and mute the band: it counts as a failed fit.
        if (isZero (numerator) || !finite (numerator))
            return designDirect (kind, frequencyHz, q, gainDb, sampleRate);

        BiquadPoles finalPoles = poles;
        if (cut)
        {
            const double b0 = numerator.b0;
            finalPoles = { numerator.b1 / b0, numerator.b2 / b0 };
            numerator = { 1.0 / b0, poles.p1 / b0, poles.p2 / b0 };
        }

        SectionCoefficients section;
        if (!svfFromBiquad (numerator, finalPoles, section))
            return designDirect (kind, frequencyHz, q, gainDb, sampleRate);
        return section;
    }
} // namespace

SectionCoefficients designFitted (DesignMode mode, const FitGrid* grid, bool pinned, std::int32_t kind,
                                  double frequencyHz, double q, double gainDb, double sampleRate,
                                  FitCorner* sharedCorner) noexcept
{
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
    return sectionOfFit (numerator, poles, cut, kind, frequencyHz, q, gainDb, sampleRate);
}

namespace
{
    // fitRowAt where its loops cover the grid whole, else fitNumeratorAt section by section.
    void fitRow (const FitGrid& grid, bool pinned, std::int32_t kind, FitCorner& corner, const double* q, int count,
                 double linearGain, const BiquadPoles* poles, BiquadNumerator* out) noexcept
    {
        count = std::clamp (count, 0, fitRowWidth);
#if EQKIT_VECTOR_POINTS
        if (count > 1 && (kind == lowPassKind || kind == bandPassKind) && grid.count % 4 == 0 &&
            grid.count <= FitGrid::capacity)
        {
            fitRowAt (grid, pinned, kind, corner, q, count, linearGain, poles, out);
            return;
        }
#endif
        for (int i = 0; i < count; ++i)
            out[i] = fitNumeratorAt (grid, pinned, kind, corner, q[i], linearGain, poles[i]);
    }
} // namespace

void fitNumeratorRow (const FitGrid& grid, bool pinned, std::int32_t kind, double omega0, const double* q, int count,
                      double linearGain, const BiquadPoles* poles, BiquadNumerator* out) noexcept
{
    FitCorner corner;
    holdCorner (corner, &grid, omega0);
    fitRow (grid, pinned, kind, corner, q, count, linearGain, poles, out);
}

void designFittedRow (DesignMode mode, const FitGrid& grid, bool pinned, std::int32_t kind, double frequencyHz,
                      const double* q, int count, double gainDb, double sampleRate, FitCorner& corner,
                      SectionCoefficients* out) noexcept
{
    count = std::clamp (count, 0, fitRowWidth);
    if ((kind == lowPassKind || kind == bandPassKind) && mode != DesignMode::matched && mode != DesignMode::direct)
    {
        // As designFitted for a kind without gain: no cut to invert, the poles from omega0 and Q.
        const double fs = designSampleRate (sampleRate);
        const double omega0 = 2.0 * M_PI * frequencyHz / fs;
        holdCorner (corner, &grid, omega0);
        const double exponent = gainDb / 20.0;
        const double g = exponent == 0.0 ? 1.0 : std::pow (10.0, exponent);
        std::array<BiquadPoles, fitRowWidth> poles{};
        for (int i = 0; i < count; ++i)
            poles[(size_t) i] = matchedPoles (omega0, 1.0 / (2.0 * q[i]));
        std::array<BiquadNumerator, fitRowWidth> numerators{};
        fitRow (grid, pinned, kind, corner, q, count, g, poles.data(), numerators.data());
        for (int i = 0; i < count; ++i)
            out[i] = sectionOfFit (numerators[(size_t) i], poles[(size_t) i], false, kind, frequencyHz, q[i], gainDb,
                                   sampleRate);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = designFitted (mode, &grid, pinned, kind, frequencyHz, q[i], gainDb, sampleRate, &corner);
}

} // namespace eqkit
