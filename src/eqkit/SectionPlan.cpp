/*
 * Turns a band's kind, frequency, Q, gain and slope into a cascade of section settings, and
 * evaluates the magnitude response of such a cascade. planSections limits the inputs, sectionCount
 * turns the slope into a real-valued order and a whole number of sections, and a branch per kind
 * shares out Q and gain. Fractional cuts are then retuned by putting the filled plan through the
 * response functions. Two constant tables, the second built from the first during static
 * initialisation, spare repeated evaluation; the only state carried between calls is the caller's
 * optional memo.
 */
#include "eqkit/SectionPlan.h"
#include "eqkit/SampleRate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eqkit
{

namespace
{
    constexpr double rollOffDbPerOctave = 12.041199826559248; // one second-order section, 40 log10 2
    constexpr double halfPowerDb = -3.0102999566398121;       // 10 log10 1/2
    constexpr double butterworthQ2 = 0.7071067811865476;
    constexpr double maxSlope = 96.0;
    // Absorbs rounding in section counts: an order of 2 + 1e-13 still makes two sections, not
    // three. It also serves as the floor for orders used as divisors.
    constexpr double countTolerance = 1.0e-12;
    constexpr double minFreqHz = 10.0;
    constexpr double nyquistFactor = 0.495;
    constexpr double minQ = 0.025, maxQ = 40.0;
    // The level given to a magnitude of 0, such as a full notch at its centre, so that dB sums
    // over a cascade stay finite.
    constexpr double silenceDb = -600.0;

    constexpr int gentleShelfMaxSections = 9;
    constexpr double dbPerGentleShelfSection = 3.0;
    constexpr int vowelSections = 7;
    // The slope readout of a shelf: the response difference across an eighth of an octave.
    constexpr double slopeProbeOctaves = 1.0 / 16.0;
    constexpr double probesPerOctave = 8.0;
    // The cutoff correction: a far probe that tells whether the cut reaches its depth, and Newton's
    // method on the octave shift of all sections.
    constexpr double farProbeRatio = 4096.0;
    constexpr int newtonSteps = 3;
    constexpr double newtonTolerance = 1.0e-9;
    constexpr double newtonDelta = 1.0e-4;
    constexpr double flatDerivative = 1.0e-12;
    constexpr double maxShiftOctaves = 2.0;

    bool isShelf (std::int32_t kind) noexcept
    {
        return kind == lowShelfKind || kind == highShelfKind;
    }

    bool isCut (std::int32_t kind) noexcept
    {
        return kind == lowPassKind || kind == highPassKind;
    }

    bool isDrive (std::int32_t kind) noexcept
    {
        return kind == diodeKind || kind == sallenKeyKind || kind == transistorKind;
    }

    double toDb (double magnitude) noexcept
    {
        return magnitude > 0.0 ? 20.0 * std::log10 (magnitude) : silenceDb;
    }

    // Scales a section's Q by the user's Q relative to 0.7071: a user Q of 1 turns 1.3066 into
    // 1.848. The exact comparison hands userQ through without rounding, and works because
    // butterworthQFormula returns this same constant for a second-order alignment.
    double scaledQ (double butterworth, double userQ) noexcept
    {
        return butterworth == butterworthQ2 ? userQ : std::clamp (userQ * butterworth / butterworthQ2, minQ, maxQ);
    }

    // Every section but the last takes gain / order and the last takes what remains, so the dB
    // values add up to gain. For 10 dB at order 2.5, three sections get 4, 4 and 2 dB.
    void distributeGain (SectionPlan& plan, double gain, double order) noexcept
    {
        const double u = std::max (order, countTolerance);
        for (int i = 0; i < plan.count; ++i)
        {
            auto& s = plan.sections[(size_t) i];
            s.gainDb = i == plan.count - 1 ? (u - (plan.count - 1)) * gain / u : gain / u;
            s.mix = 1.0;
            s.skip = s.gainDb == 0.0;
        }
    }

    // With c the frequency ratio and d = c / q, mix blends the numerator from a copy of the
    // denominator (0, magnitude 1) to the pure shape (1). halfOrderMorph adds a first-order zero
    // to the cuts: at mix 1, morph 1 and Q 0.5 it cancels one of two equal poles and leaves a
    // first-order roll-off.
    double sectionResponseMagnitude (const SectionSpec& s, std::int32_t kind, double x) noexcept
    {
        if (isShelf (kind))
            return shelfSectionMagnitude (s, kind, std::pow (10.0, s.gainDb / 20.0), x);

        const double f0 = s.freq > 0.0 ? s.freq : minFreqHz;
        const double q = s.q > 0.0 ? s.q : minQ;
        const double c = x / f0, d = c / q, e = s.mix, h = s.halfOrderMorph;
        double re = 0.0, im = 0.0;
        switch (kind)
        {
        case highPassKind:
            re = 1.0 - e - c * c;
            im = (1.0 - e) * d + h * e * c;
            break;
        case notchKind:
            re = 1.0 - c * c;
            im = (1.0 - e) * d;
            break;
        case bandPassKind:
            re = (1.0 - e) * (1.0 - c * c);
            im = d;
            break;
        default:
            re = (1.0 - e) * (1.0 - c * c) + e;
            im = (1.0 - e) * d + h * e * c;
            break;
        }
        const double den = d * d + (1.0 - c * c) * (1.0 - c * c);
        return den > 0.0 ? std::sqrt ((re * re + im * im) / den) : 1.0;
    }

    void planShelf (SectionPlan& plan, std::int32_t kind, const SectionCount& c, double f, double q, double gain,
                    double fmax) noexcept
    {
        // Besides giving a flat band one skipped section, this keeps a zero or NaN gain away from
        // the divisions by gain further down.
        if (std::isnan (gain) || gain == 0.0)
        {
            plan.count = 1;
            plan.sections[0].skip = true;
            plan.measuredSlope = 0.0;
            plan.lastSectionFull = true;
            return;
        }
        plan.count = c.count;
        if (c.gentleShelf)
        {
            if (plan.count == 1)
            {
                plan.sections[0].gainDb = gain;
                plan.sections[0].skip = gain == 0.0;
            }
            else
            {
                const double u = std::max (c.order, countTolerance);
                const double unit = gain / u;
                // The inner sections take a full unit and the two outer ones split the rest
                // equally, which keeps the cascade symmetric. For 12 dB at order 2.5 the unit is
                // 4.8 dB and the three sections get 3.6, 4.8 and 3.6 dB.
                const double outer = std::clamp ((u - (plan.count - 2)) / 2.0, 0.0, 1.0) * unit;
                for (int i = 0; i < plan.count; ++i)
                {
                    auto& s = plan.sections[(size_t) i];
                    s.gainDb = i == 0 || i == plan.count - 1 ? outer : unit;
                    s.mix = 1.0;
                    s.skip = s.gainDb == 0.0;
                }
            }

            // Sections that share the gain flatten the slope; spread them in frequency by what the
            // single shelf of the whole gain would lose against the shared ones.
            const auto shelfSlope = [] (double db)
            {
                const double b = std::pow (10.0, std::abs (db) / 20.0);
                return (b - 1.0) * rollOffDbPerOctave / (b + 1.0);
            };
            // The single-shelf slope is scaled by the requested slope over 12, so a gentler
            // request asks for a wider spread.
            const double single = shelfSlope (gain) * (plan.nominalSlope / 12.0);
            double total = 0.0;
            for (int i = 0; i < plan.count; ++i)
                total += shelfSlope (plan.sections[(size_t) i].gainDb);
            // Gain divided by slope is a transition width in octaves. The spread is the wanted
            // width less the width the shared sections already have; 12 dB at 6 dB per octave
            // gives about 3.33 - 1.47 = 1.86 octaves.
            const double c1 = single > 0.0 ? std::abs (gain) / single : 0.0;
            const double c2 = total > 0.0 ? std::abs (gain) / total : 0.0;
            const double spread = c1 > c2 ? c1 - c2 : 0.0;

            if (plan.count > 1)
            {
                double running = 0.0;
                for (int i = 0; i < plan.count; ++i)
                {
                    auto& s = plan.sections[(size_t) i];
                    // Each section sits at the midpoint of its own share of the accumulated gain.
                    // Shares of 3.6, 4.8 and 3.6 dB give positions 0.15, 0.5 and 0.85, so the
                    // middle one stays at f. The sign of the gain cancels out, so cuts and boosts
                    // spread alike.
                    const double position = (s.gainDb / 2.0 + running) / gain;
                    s.freq = std::clamp (f * std::pow (2.0, (position - 0.5) * spread), minFreqHz, fmax);
                    running += s.gainDb;
                }
            }
            for (int i = 0; i < plan.count; ++i)
                plan.sections[(size_t) i].q = q;
        }
        else
        {
            distributeGain (plan, gain, c.order);
            for (int i = 0; i < plan.count; ++i)
            {
                plan.sections[(size_t) i].freq = f;
                // Twice the order is passed unrounded, so with an unchanged section count the Q
                // values follow the slope continuously.
                plan.sections[(size_t) i].q = scaledQ (butterworthQ (i + 1, std::max (2.0 * c.order, 1.0)), q);
            }
        }

        double lower = 0.0, upper = 0.0;
        if (f > 0.0)
        {
            for (int i = 0; i < plan.count; ++i)
            {
                const auto& s = plan.sections[(size_t) i];
                if (s.skip)
                    continue;
                const double g = std::pow (10.0, s.gainDb / 20.0);
                lower += toDb (shelfSectionMagnitude (s, kind, g, f * std::pow (2.0, -slopeProbeOctaves)));
                upper += toDb (shelfSectionMagnitude (s, kind, g, f * std::pow (2.0, slopeProbeOctaves)));
            }
        }
        // The two probes lie an eighth of an octave apart, so their difference times 8 is in dB
        // per octave.
        plan.measuredSlope = f > 0.0 ? probesPerOctave * std::abs (upper - lower) : 0.0;
        plan.lastSectionFull = c.order - (plan.count - 1) >= 1.0;
    }

    // A fractional cut moves all its sections by one octave shift so that it stays at half power at f.
    void correctCutoff (SectionPlan& plan, std::int32_t kind, double f, double fmax) noexcept
    {
        // Needs every section's mix, morph and Q in place, and cutoffWeight set, since it
        // evaluates the plan as it stands.
        const double weight = std::clamp (plan.cutoffWeight, 0.0, 1.0);
        const double farProbe = kind == lowPassKind ? f * farProbeRatio : f / farProbeRatio;
        // A cut that is mixed in only slightly levels off above half power, so no shift could
        // bring f to that level. At order 0.1 the mix is 0.2 and the far response stays near -1.9
        // dB, so the sections are left alone.
        if (!(f > 0.0) || !(weight > 0.0) || !(planResponseDb (plan, kind, farProbe) <= halfPowerDb))
            return;

        double shift = 0.0;
        for (int step = 0; step < newtonSteps; ++step)
        {
            const double error = planResponseDbShifted (plan, kind, f, shift) - halfPowerDb;
            if (std::abs (error) < newtonTolerance)
                break;
            // The slope of the response against the shift comes from a central difference; a
            // nearly flat one ends the search before it is used as a divisor.
            const double derivative = (planResponseDbShifted (plan, kind, f, shift + newtonDelta) -
                                       planResponseDbShifted (plan, kind, f, shift - newtonDelta)) /
                                      (2.0 * newtonDelta);
            if (std::abs (derivative) <= flatDerivative)
                break;
            // The limit keeps a step taken on a shallow part of the curve from throwing the
            // sections more than two octaves away.
            shift = std::clamp (shift - error / derivative, -maxShiftOctaves, maxShiftOctaves);
        }
        // The weight scales the shift in octaves, not the frequency, so a weight of 0.5 turns a
        // one-octave shift into a factor of 1.414.
        const double factor = std::pow (2.0, weight * shift);
        if (factor != 1.0)
            for (auto& s : plan.sections)
                s.freq = std::clamp (s.freq * factor, minFreqHz, fmax);
    }

    // Tells how far the two neighbouring whole-order prototypes miss half power at f. A deviation
    // of 0.1 dB leaves a weight of 0.6, and 0.25 dB or more leaves 0, so a user Q that
    // deliberately raises or lowers the corner is not corrected away.
    double cutoffWeight (std::int32_t kind, int order, double f, double q) noexcept
    {
        const double deviation = std::max (std::abs (prototypeCutoffDb (kind, order, f, q) - halfPowerDb),
                                           std::abs (prototypeCutoffDb (kind, order + 1, f, q) - halfPowerDb));
        return 1.0 - std::clamp (4.0 * deviation, 0.0, 1.0);
    }

    void planFilter (SectionPlan& plan, std::int32_t kind, const SectionCount& c, double f, double q, double fmax,
                     CutoffWeightMemo* memo) noexcept
    {
        // A slope of 0 passes the signal unchanged: one section with mix 0, marked to be skipped.
        if (!(c.order > 0.0))
        {
            plan.count = 1;
            plan.sections[0].mix = 0.0;
            plan.sections[0].skip = true;
            plan.measuredSlope = 0.0;
            plan.lastSectionFull = true;
            return;
        }
        plan.count = c.count;
        const double remainder = c.order - (plan.count - 1);
        const double butterworthOrder = std::max (2.0 * c.order, 1.0);
        const int order = (int) std::floor (2.0 * c.order);
        // f is finite and at least minFreqHz here, where the prototype figures read the ratio 1.
        if (memo == nullptr)
            plan.cutoffWeight = cutoffWeight (kind, order, f, q);
        else
        {
            // The frequency is no part of the key because the weight does not depend on it, so a
            // cutoff sweep at constant kind, order and Q reuses the stored value.
            if (memo->kind != kind || memo->order != order || memo->q != q)
                *memo = { kind, order, q, cutoffWeight (kind, order, f, q) };
            plan.cutoffWeight = memo->weight;
        }

        for (int i = 0; i < plan.count; ++i)
        {
            auto& s = plan.sections[(size_t) i];
            const double butterworth = butterworthQ (i + 1, butterworthOrder);
            // The user's Q shapes the first section alone; the others keep their Butterworth
            // values.
            s.q = i == 0 ? scaledQ (butterworth, q) : butterworth;
            s.mix = 1.0;
            s.halfOrderMorph = 0.0;
            if (i == plan.count - 1)
            {
                if (isCut (kind))
                {
                    // Up to a first-order roll-off by mix, then on to the full section by morph.
                    const double r2 = 2.0 * remainder;
                    s.mix = r2 <= 1.0 ? std::clamp (r2, 0.0, 1.0) : 1.0;
                    // For order 1.25 the last section has mix 0.5 and morph 1, for 1.5 mix 1 and
                    // morph 1 (first order), for 1.75 mix 1 and morph 0.5. The two ranges meet at
                    // r2 = 1, so nothing jumps there.
                    s.halfOrderMorph = r2 <= 1.0 ? 1.0 : 1.0 - std::clamp (r2 - 1.0, 0.0, 1.0);
                }
                else
                    s.mix = std::clamp (remainder, 0.0, 1.0);
            }
            s.skip = s.mix == 0.0;
        }
        plan.measuredSlope = plan.nominalSlope;

        const auto& last = plan.sections[(size_t) (plan.count - 1)];
        // A whole second-order section, or for cuts an exact first-order one, is a prototype in
        // its own right and needs no frequency correction.
        if (remainder >= 1.0 || (isCut (kind) && last.mix >= 1.0 && last.halfOrderMorph == 1.0))
        {
            plan.lastSectionFull = true;
            return;
        }
        plan.lastSectionFull = false;
        if (isCut (kind))
            correctCutoff (plan, kind, f, fmax);
    }
} // namespace

// Shelves accept 1.5 to 96 dB per octave, cuts and band pass 0 to 96, the remaining kinds 12 to
// 96. A NaN slope fails the comparison and yields the lower limit.
double clampSlope (std::int32_t kind, double slope) noexcept
{
    double lower = 12.0;
    if (isShelf (kind))
        lower = 1.5;
    else if (isCut (kind) || kind == bandPassKind)
        lower = 0.0;
    return slope >= lower ? std::min (slope, maxSlope) : lower;
}

std::int32_t clampSectionCount (double x) noexcept
{
    const double count = std::ceil (x - countTolerance);
    // The negated test sends NaN to 1 as well as values below 1, so the conversion to an integer
    // below sees an ordinary number.
    if (!(count >= 1.0))
        return 1;
    return (std::int32_t) std::min (count, (double) SectionPlan::maxSections);
}

// The order is the slope in units of 12 dB per octave and may be fractional; the count is that
// order rounded up. Shelves below 12 are the exception, where the gain also decides how many
// sections share the work.
SectionCount sectionCount (std::int32_t kind, double gainDb, double slope) noexcept
{
    const double s = clampSlope (kind, slope);
    const double d = s / 12.0;
    SectionCount result;

    if (isShelf (kind))
    {
        const double a = std::abs (gainDb);
        if (std::isnan (a) || a == 0.0)
            return result;
        if (s >= 12.0)
        {
            result.order = d;
            result.count = clampSectionCount (d);
            return result;
        }
        const int e = clampSectionCount (a / dbPerGentleShelfSection);
        // 12 dB at 6 dB per octave gives e = 4 and an order of 0.5 x 3 + 1 = 2.5. As the slope
        // nears 12 the order falls to 1, which meets the steep branch above at a single section.
        result.order = (1.0 - d) * (e < SectionPlan::maxSections ? e - 1 : 8) + 1.0;
        const double j = std::ceil ((result.order - 1.0) / 2.0 - countTolerance);
        // The count is always odd, leaving one section in the middle and pairs around it: order
        // 2.5 gives j = 1 and three sections.
        result.count = j <= 0.0 ? 1 : std::min (2 * (int) j + 1, gentleShelfMaxSections);
        result.gentleShelf = true;
        return result;
    }
    if (kind == tiltShelfKind || isDrive (kind))
        return result;
    if (kind == allpassKind)
    {
        // An allpass has whole sections only, so the order is rounded to the nearest: a slope of
        // 18 makes two.
        result.order = std::max (std::floor (d + 0.5), 1.0);
        result.count = clampSectionCount (result.order);
        return result;
    }
    if (kind == vowelBellKind)
    {
        result.order = vowelSections;
        result.count = vowelSections;
        return result;
    }
    if (!(d > 0.0))
    {
        result.order = 0.0;
        result.count = 1;
        return result;
    }
    result.order = d;
    result.count = clampSectionCount (d);
    return result;
}

namespace
{
    double butterworthQFormula (int i, double n) noexcept
    {
        // Returned as a constant because the sine could differ in the last bit, and scaledQ
        // compares with this value exactly.
        if (i == 1 && n == 2.0)
            return butterworthQ2;
        const double b = std::sin ((2.0 * std::max (i, 1) - 1.0) * M_PI / (2.0 * std::max (n, 0.5)));
        // A sine near 0 would divide towards infinity, so the section takes the highest Q allowed.
        // A negative sine ends at minQ through the clamp below.
        if (std::abs (b) <= 1.0e-12)
            return maxQ;
        return std::clamp (1.0 / (2.0 * b), minQ, maxQ);
    }

    // The Q of every section of the whole-order cascades a plan can hold (orders 1 to 21),
    // worked out by the formula itself before main: a gliding band replans every control
    // interval, and the sine of each section's angle is the same every time.
    constexpr int tabulatedOrders = 2 * SectionPlan::maxSections + 1;

    struct ButterworthTable
    {
        std::array<std::array<double, SectionPlan::maxSections>, tabulatedOrders + 1> q{};
        bool built = false; // false until the dynamic initialisation, for a plan made before it

        static ButterworthTable build() noexcept
        {
            ButterworthTable table;
            table.built = true;
            for (int n = 1; n <= tabulatedOrders; ++n)
                for (int i = 1; i <= SectionPlan::maxSections; ++i)
                    table.q[(size_t) n][(size_t) (i - 1)] = butterworthQFormula (i, (double) n);
            return table;
        }
    };

    // Must stay defined ahead of prototypeTable, whose build reads it through butterworthQ:
    // dynamic initialisation within one source file follows the order of definition.
    const ButterworthTable butterworthTable = ButterworthTable::build();

    // The cuts, band pass and notch whose prototype response prototypeCutoffDb evaluates at the
    // cascade's own corner.
    constexpr std::int32_t firstPrototypeKind = lowPassKind, lastPrototypeKind = bandPassKind;

    // A prototype section set at f and read at f sees the frequency ratio exactly 1, so its
    // response depends on the kind, the order and the section alone; only the first section
    // carries the user's Q. The others' dB values, computed by the same evaluation at one
    // frequency before main, serve every frequency to the last bit.
    struct PrototypeTable
    {
        std::array<std::array<std::array<double, SectionPlan::maxSections>, tabulatedOrders + 1>,
                   lastPrototypeKind - firstPrototypeKind + 1>
            db{};
        bool built = false; // false until the dynamic initialisation, for a plan made before it

        static SectionSpec section (int i, int n, int sections, double frequencyHz, double firstQ) noexcept
        {
            const double butterworth = butterworthQ (i + 1, n);
            SectionSpec s{
                frequencyHz, i == 0 ? scaledQ (butterworth, firstQ) : butterworth, 0.0, 1.0, 0.0, 1.0, false
            };
            // An odd order ends in a first-order section, expressed as a second-order one with the
            // morph at 1.
            if (n % 2 == 1 && i == sections - 1)
                s.halfOrderMorph = 1.0;
            return s;
        }

        static PrototypeTable build() noexcept
        {
            constexpr double anyFrequency = 1000.0;
            PrototypeTable table;
            table.built = true;
            for (std::int32_t kind = firstPrototypeKind; kind <= lastPrototypeKind; ++kind)
                for (int n = 1; n <= tabulatedOrders; ++n)
                {
                    const int sections = std::min ((n + 1) / 2, (int) SectionPlan::maxSections);
                    // Starts at 1 because the first section's value depends on the caller's Q;
                    // entry 0 is not read.
                    for (int i = 1; i < sections; ++i)
                        table.db[(size_t) (kind - firstPrototypeKind)][(size_t) n][(size_t) i] = toDb (
                            sectionResponseMagnitude (section (i, n, sections, anyFrequency, 0.0), kind, anyFrequency));
                }
            return table;
        }
    };
} // namespace

double butterworthQ (int i, double n) noexcept
{
    // Only whole orders within the table are looked up. Fractional orders, and a NaN that fails
    // the range test, go to the formula, which gives the same values for the tabulated ones.
    if (butterworthTable.built && i >= 1 && i <= SectionPlan::maxSections && n >= 1.0 &&
        n <= (double) tabulatedOrders && n == std::floor (n))
        return butterworthTable.q[(size_t) n][(size_t) (i - 1)];
    return butterworthQFormula (i, n);
}

namespace
{
    const PrototypeTable prototypeTable = PrototypeTable::build();
} // namespace

SectionPlan planSections (std::int32_t kind, double frequencyHz, double q, double gainDb, double slope,
                          double sampleRate, CutoffWeightMemo* memo) noexcept
{
    SectionPlan plan;
    plan.nominalSlope = clampSlope (kind, slope);
    const auto c = sectionCount (kind, gainDb, slope);

    const double fs = designSampleRate (sampleRate);
    const double fmax = std::max (nyquistFactor * fs, minFreqHz);
    // NaN fails these comparisons, so a NaN frequency becomes 10 Hz and a NaN Q becomes minQ. From
    // here on f lies between minFreqHz and fmax.
    const double f = frequencyHz >= minFreqHz ? std::min (fmax, frequencyHz) : minFreqHz;
    const double userQ = q >= minQ ? std::min (q, maxQ) : minQ;
    // All entries are filled, not just the first count, because correctCutoff rescales the whole
    // array.
    for (auto& s : plan.sections)
        s = { f, userQ, 0.0, 1.0, 0.0, 1.0, false };

    if (kind == tiltShelfKind)
    {
        plan.count = 1;
        plan.sections[0].gainDb = gainDb;
        plan.measuredSlope = 0.0;
    }
    else if (kind == vowelBellKind)
    {
        plan.count = vowelSections;
        for (int i = 0; i < vowelSections; ++i)
        {
            // Mix 0 and skip keep these seven sections out of the response sums, so such a plan
            // reads as 0 dB.
            plan.sections[(size_t) i].mix = 0.0;
            plan.sections[(size_t) i].skip = true;
        }
        plan.measuredSlope = 0.0;
    }
    else if (isDrive (kind))
    {
        plan.count = 1;
        plan.measuredSlope = 0.0;
    }
    else if (kind == allpassKind)
    {
        plan.count = c.count;
        // The whole section count sets the Butterworth order, so two sections take the
        // fourth-order values 1.3066 and 0.5412 before the user's Q scales them.
        for (int i = 0; i < plan.count; ++i)
            plan.sections[(size_t) i].q = scaledQ (butterworthQ (i + 1, 2.0 * plan.count), userQ);
        plan.measuredSlope = plan.count * rollOffDbPerOctave;
    }
    else if (kind == bellKind)
    {
        plan.count = c.count;
        distributeGain (plan, gainDb, c.order);
        const double order = std::max (2.0 * c.order, 1.0);
        for (int i = 0; i < plan.count; ++i)
            plan.sections[(size_t) i].q = scaledQ (butterworthQ (i + 1, order), userQ);
        plan.measuredSlope = plan.nominalSlope;
        plan.lastSectionFull = c.order - (plan.count - 1) >= 1.0;
    }
    else if (isShelf (kind))
        planShelf (plan, kind, c, f, userQ, gainDb, fmax);
    else
        planFilter (plan, kind, c, f, userQ, fmax, memo);
    return plan;
}

void SectionPlan::build (std::int32_t kind, double frequencyHz, double q, double gainDb, double slope,
                         double sampleRate, std::int32_t minimumCount, CutoffWeightMemo* memo) noexcept
{
    *this = planSections (kind, frequencyHz, q, gainDb, slope, sampleRate, memo);
    // Drive kinds keep their single section whatever the minimum asks for.
    if (isDrive (kind) || count >= minimumCount)
        return;
    const int target = std::min (minimumCount, (std::int32_t) maxSections);
    const auto last = sections[(size_t) (count - 1)];
    // The padding is neutral (gain 0, mix 0, skipped) and sits at the last section's frequency and
    // Q, after any cutoff correction, so the added slots hold usable values without altering the
    // response.
    for (int i = count; i < target; ++i)
        sections[(size_t) i] = { last.freq, last.q, 0.0, 0.0, 0.0, 1.0, true };
    count = target;
}

double planResponseDb (const SectionPlan& plan, std::int32_t kind, double frequencyHz) noexcept
{
    return planResponseDbShifted (plan, kind, frequencyHz, 0.0);
}

double planResponseDbShifted (const SectionPlan& plan, std::int32_t kind, double frequencyHz, double octaves) noexcept
{
    if (!(frequencyHz > 0.0))
        return 0.0;
    const double factor = std::pow (2.0, octaves);
    double db = 0.0;
    for (int i = 0; i < std::min (plan.count, (std::int32_t) SectionPlan::maxSections); ++i)
    {
        // Works on a copy, so correctCutoff can try out shifts without touching the plan.
        auto s = plan.sections[(size_t) i];
        if (s.skip)
            continue;
        s.freq *= factor;
        db += toDb (sectionResponseMagnitude (s, kind, frequencyHz));
    }
    return db;
}

// Level of the Butterworth cascade of order n at its own corner. For a third-order low pass with Q
// 0.7071 the first section has Q 1 and gives 0 dB, the first-order one gives -3.01 dB, and the sum
// is half power.
double prototypeCutoffDb (std::int32_t kind, int n, double frequencyHz, double q) noexcept
{
    if (n < 1)
        return 0.0;
    const int sections = (n + 1) / 2;
    // This return also bounds the table index below: n cannot exceed twice maxSections past this
    // point.
    if (sections > SectionPlan::maxSections)
        return halfPowerDb;

    // The sum runs in section order as planResponseDb's does; the sections after the first come
    // from the table when the ratio of frequency to corner is exactly 1.
    if (prototypeTable.built && kind >= firstPrototypeKind && kind <= lastPrototypeKind && frequencyHz > 0.0 &&
        std::isfinite (frequencyHz))
    {
        const auto& db = prototypeTable.db[(size_t) (kind - firstPrototypeKind)][(size_t) n];
        double sum = 0.0;
        sum += toDb (
            sectionResponseMagnitude (PrototypeTable::section (0, n, sections, frequencyHz, q), kind, frequencyHz));
        for (int i = 1; i < sections; ++i)
            sum += db[(size_t) i];
        return sum;
    }

    // Reached when the table is not built yet or the kind or frequency lies outside its use; the
    // full evaluation follows the same section order.
    SectionPlan plan;
    plan.count = sections;
    for (int i = 0; i < sections; ++i)
        plan.sections[(size_t) i] = PrototypeTable::section (i, n, sections, frequencyHz, q);
    return planResponseDb (plan, kind, frequencyHz);
}

// The magnitude is 1 far on the flat side, linearGain far on the shelf side and its square root at
// the section's frequency: a gain of 4 reads 2 there, half the dB.
double shelfSectionMagnitude (const SectionSpec& section, std::int32_t kind, double linearGain,
                              double frequencyHz) noexcept
{
    if (!(linearGain > 0.0))
        return 1.0;
    const double f0 = section.freq > 0.0 ? section.freq : minFreqHz;
    const double q = section.q > 0.0 ? section.q : minQ;
    // The low shelf is the high shelf with the frequency ratio inverted, so one formula serves
    // both.
    const double w = kind == lowShelfKind ? f0 / frequencyHz : frequencyHz / f0;
    const double a = std::sqrt (linearGain);
    const double k2 = 1.0 / (q * q) - 2.0;
    const double w2 = w * w, w4 = w2 * w2;
    // Squared magnitudes multiplied out, with k2 joining the damping term and the cross term of
    // the square. Rounding at a high Q could bring either one to 0 or below, hence the test before
    // the root.
    const double num = 1.0 + a * k2 * w2 + linearGain * w4;
    const double den = 1.0 + k2 * w2 / a + w4 / linearGain;
    return num > 0.0 && den > 0.0 ? std::sqrt (num / den) : 1.0;
}

} // namespace eqkit
