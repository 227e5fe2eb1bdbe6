/*
 * Checks the two steps that turn vowel inputs into filter sections: buildVowelDesign places the
 * formants and derives every frequency, Q and gain, and planVowel scales that design into a
 * section plan. Both index sections the same way: 0, 2 and 4 are the formant bells, 1 and 3 the
 * valleys between them, 5 the low shelf and 6 the high shelf. Many expected values are recomputed
 * from the formant frequencies and widths the design exposes, so those tests follow wherever the
 * formants land. The rest pin clamping, padding, skipping and the handling of bad numbers.
 */
#include "eqkit/VowelDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace eqkit
{
namespace
{
    constexpr double fs = 48000.0;
    const VowelOptions allOn;

    // aux1 = aux2 = 0 in the wide vowel space: F1 200 Hz, F2 500 Hz, F3 far above; no pair merges.
    VowelDesign apart (double floor, double balance)
    {
        // F2 / F1 is 500 / 200 = 2.5, well above the 1.6 where merging starts, so floor and
        // balance are left as the only influences on the valleys and shelves.
        return buildVowelDesign (0.0, 0.0, 500.0, 0.707, floor, balance, fs, allOn);
    }

    // With floor 0 both shelves are flat and are dropped from the plan, which leaves the three
    // formants and two valleys. Each valley keeps a basic depth of -6 dB even then.
    TEST (VowelDesign, FloorZeroPlansFiveSectionsWithPlainValleys)
    {
        const auto d = apart (0.0, 0.5);
        ASSERT_EQ (d.merge[0], 0.0);
        ASSERT_EQ (d.merge[1], 0.0);
        EXPECT_EQ (d.gainDb[1], -6.0);
        EXPECT_EQ (d.gainDb[3], -6.0);
        EXPECT_EQ (d.gainDb[5], 0.0);
        EXPECT_EQ (d.gainDb[6], 0.0);
        // Amount 0.5 halves the gains in dB, so -6 becomes -3, while frequency, Q and mix stay as
        // designed. With the third argument false, the empty solve passed after it is not used.
        const auto plan = planVowel (d, 0.5, false, {}, 0.0, 0);
        EXPECT_EQ (plan.count, 5);
        EXPECT_EQ (plan.nominalSlope, 0.0);
        EXPECT_EQ (plan.measuredSlope, 0.0);
        EXPECT_DOUBLE_EQ (plan.sections[1].gainDb, -3.0);
        EXPECT_DOUBLE_EQ (plan.sections[3].gainDb, -3.0);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (plan.sections[(size_t) i].freq, d.freq[(size_t) i]);
            EXPECT_EQ (plan.sections[(size_t) i].q, d.q[(size_t) i]);
            EXPECT_EQ (plan.sections[(size_t) i].mix, 1.0);
        }
    }

    TEST (VowelDesign, FloorAndBalanceSetShelvesAndValleys)
    {
        struct Case
        {
            double floor, balance;
            double valley1, valley2, lowShelf, highShelf;
        };
        // The figures fit a weight per side: min(1, 2 * (1 - balance)) for the first valley and
        // low shelf, min(1, 2 * balance) for the second valley and high shelf. A valley is -6 - 24
        // * floor * weight, a shelf -40 * floor * weight. For floor 0.5 and balance 0.75 the low
        // side weighs 0.5, giving -6 - 6 = -12 dB and -10 dB, while the high side weighs 1, giving
        // -18 dB and -20 dB.
        const Case cases[] = {
            { 0.5, 0.5, -18.0, -18.0, -20.0, -20.0 }, { 0.5, 0.0, -18.0, -6.0, -20.0, 0.0 },
            { 1.0, 0.0, -30.0, -6.0, -30.0, 0.0 }, // the shelf stops at -30 dB
            { 0.5, 1.0, -6.0, -18.0, 0.0, -20.0 },    { 0.5, 0.75, -12.0, -18.0, -10.0, -20.0 },
            { 2.0, -1.0, -30.0, -6.0, -30.0, 0.0 }, // clamped to floor 1, balance 0
        };
        for (const auto& c : cases)
        {
            const auto d = apart (c.floor, c.balance);
            SCOPED_TRACE (::testing::Message() << "floor " << c.floor << " balance " << c.balance);
            EXPECT_DOUBLE_EQ (d.gainDb[1], c.valley1);
            EXPECT_DOUBLE_EQ (d.gainDb[3], c.valley2);
            EXPECT_DOUBLE_EQ (d.gainDb[5], c.lowShelf);
            EXPECT_DOUBLE_EQ (d.gainDb[6], c.highShelf);
            // The count stays at seven even in the cases where one shelf is at 0 dB, because it
            // depends on the floor and not on the shelf gains.
            EXPECT_EQ (planVowel (d, 1.0, false, {}, 0.0, 0).count, 7);
        }
    }

    TEST (VowelDesign, SectionsSitOnAndBetweenTheFormants)
    {
        const auto d = apart (0.5, 0.5);
        for (size_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ (d.freq[2 * k], d.formantFreq[k]);
            EXPECT_NEAR (d.q[2 * k], d.formantFreq[k] / d.formantWidth[k], 1.0e-12);
        }
        const double lo = d.formantFreq[0], hi = d.formantFreq[1];
        // The geometric mean puts the valley midway between the two formants on a log frequency
        // axis.
        EXPECT_NEAR (d.freq[1], std::sqrt (lo * hi), 1.0e-9);
        // The valley's bandwidth is half the distance between its formants. From 200 to 500 Hz is
        // 1.32 octaves, so the valley is 0.66 octaves wide, and the usual bandwidth-to-Q formula
        // on the next line gives about 2.16.
        const double octaves = std::log2 (hi / lo) / 2.0;
        EXPECT_NEAR (d.q[1], 1.0 / (2.0 * std::sinh (std::log (2.0) / 2.0 * octaves)), 1.0e-12);
        // The shelves sit half an octave outside the formants, here 200 / 1.414 = 141 Hz for the
        // low one. The min and max matter when neighbouring formants are not in rising order.
        EXPECT_NEAR (d.freq[5], std::min (d.formantFreq[0], d.formantFreq[1]) / std::sqrt (2.0), 1.0e-9);
        EXPECT_NEAR (d.freq[6], std::max (d.formantFreq[1], d.formantFreq[2]) * std::sqrt (2.0), 1.0e-9);
        EXPECT_EQ (d.q[5], 0.7071067811865476);

        // At a low rate the high shelf stays below Nyquist.
        const auto low = buildVowelDesign (1.0, 1.0, 2000.0, 0.707, 0.5, 0.5, 8000.0, allOn);
        // The limit is 3960 Hz here, just under the Nyquist frequency of 4000 Hz.
        EXPECT_DOUBLE_EQ (low.freq[6], 0.495 * 8000.0);
    }

    TEST (VowelDesign, FormantGainsFollowTheirInteraction)
    {
        const auto d = apart (0.0, 0.5);
        // Magnitude of a two-pole resonator centred on formant j. It is 1 at 0 Hz and reaches
        // formantFreq / formantWidth at the centre.
        const auto resonance = [&] (size_t j, double f)
        {
            const double wj = 2.0 * M_PI * d.formantFreq[j], w = 2.0 * M_PI * f;
            return wj * wj / std::abs (std::complex<double> (wj * wj - w * w, 2.0 * M_PI * d.formantWidth[j] * w));
        };
        double strongest = -1.0e9;
        std::array<double, 3> lift{};
        for (size_t i = 0; i < 3; ++i)
        {
            for (size_t j = 0; j < 3; ++j)
                if (j != i)
                {
                    // Far above its centre a resonator falls off with the square of the frequency
                    // ratio. Dividing by ratio * ratio for a lower neighbour removes that slope,
                    // so a distant neighbour on either side adds close to 0 dB and what remains is
                    // the lift from being near.
                    const double ratio = d.formantFreq[j] / d.formantFreq[i];
                    lift[i] += 20.0 * std::log10 (resonance (j, d.formantFreq[i]) / std::min (1.0, ratio * ratio));
                }
            EXPECT_NEAR (d.interaction[i], lift[i], 1.0e-9);
            strongest = std::max (strongest, lift[i]);
        }
        // The formant lifted most by its neighbours gets 18 dB, and each other one gets less by
        // the difference in lift, down to 0 dB. One lifted 5 dB less than the strongest ends at 13
        // dB.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (d.gainDb[2 * i], std::max (0.0, 18.0 - (strongest - lift[i])), 1.0e-9);
    }

    // Valleys between formants closer than 1.3 vanish; from 1.3 to 1.6 they fade along a smoothstep.
    TEST (VowelDesign, CloseFormantsMergeTheirValley)
    {
        // These counters prove that the sweep reached all three branches; without them the test
        // could pass while one of them went unchecked.
        int merged = 0, fading = 0, separate = 0;
        for (int a = 0; a <= 40; ++a)
            for (int b = 0; b <= 40; ++b)
            {
                const auto d = buildVowelDesign (a / 40.0, b / 40.0, 500.0, 0.707, 0.0, 0.5, fs, allOn);
                for (size_t gap = 0; gap < 2; ++gap)
                {
                    // Ordering the two frequencies first keeps the ratio at 1 or more, even if the
                    // formants have crossed.
                    const double lo = std::min (d.formantFreq[gap], d.formantFreq[gap + 1]);
                    const double hi = std::max (d.formantFreq[gap], d.formantFreq[gap + 1]);
                    const double ratio = hi / lo;
                    double u = 0.0;
                    if (ratio <= 1.3)
                    {
                        u = 1.0;
                        ++merged;
                    }
                    else if (ratio < 1.6)
                    {
                        // On a log scale t runs from 0 at ratio 1.6 to 1 at ratio 1.3. At 1.442,
                        // the geometric middle, t is 0.5, u is (3 - 1) * 0.25 = 0.5 and the valley
                        // is -3 dB.
                        const double t = std::log (1.6 / ratio) / std::log (1.6 / 1.3);
                        u = (3.0 - 2.0 * t) * t * t;
                        ++fading;
                    }
                    else
                        ++separate;
                    EXPECT_NEAR (d.merge[gap], u, 1.0e-12) << ratio;
                    EXPECT_NEAR (d.gainDb[2 * gap + 1], u >= 1.0 ? 0.0 : -6.0 * (1.0 - u), 1.0e-12) << ratio;
                }
            }
        EXPECT_GT (merged, 10);
        EXPECT_GT (fading, 10);
        EXPECT_GT (separate, 10);

        // With merging off, a position where F1 and F2 would otherwise merge keeps its full -6 dB
        // valley.
        VowelOptions noMerge;
        noMerge.mergeFormants = false;
        const auto d = buildVowelDesign (0.0, 0.5, 500.0, 0.707, 0.0, 0.5, fs, noMerge);
        EXPECT_EQ (d.merge[0], 0.0);
        EXPECT_EQ (d.gainDb[1], -6.0);
    }

    TEST (VowelDesign, AmountZeroLeavesOnlyTheGainSection)
    {
        const auto d = apart (0.5, 0.5);
        // A negative or NaN amount has to behave exactly like 0.
        for (const double amount : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
        {
            const auto flat = planVowel (d, amount, false, {}, 0.0, 0);
            for (int i = 0; i < flat.count; ++i)
                EXPECT_TRUE (flat.sections[(size_t) i].skip) << i;
            // With an overall gain to apply, section 4 must stay active although its bell is flat,
            // because it carries that gain: 10^(-4 / 20) = 10^-0.2, about 0.631. The others can
            // still be skipped.
            const auto gained = planVowel (d, amount, false, {}, -4.0, 0);
            for (int i = 0; i < gained.count; ++i)
                EXPECT_EQ (gained.sections[(size_t) i].skip, i != 4) << i;
            EXPECT_EQ (gained.sections[4].gainDb, 0.0);
            EXPECT_NEAR (gained.sections[4].outScale, std::pow (10.0, -0.2), 1.0e-12);
        }
    }

    TEST (VowelDesign, GainScalesTheThirdFormantAndSolvedGainsReplaceTheFormants)
    {
        const auto d = apart (0.5, 0.5);
        const VowelSolve solve{ { 11.0, -7.0, 3.5 } };
        // Solved gains are used as they stand, without scaling by the amount, while valleys and
        // shelves keep their design gains times the amount. The output factor goes on section 4
        // alone, so it is applied once.
        const auto plan = planVowel (d, 1.0, true, solve, 6.0, 0);
        EXPECT_NEAR (plan.sections[4].outScale, 1.9952623149688795, 1.0e-12);
        EXPECT_EQ (plan.sections[0].gainDb, 11.0);
        EXPECT_EQ (plan.sections[2].gainDb, -7.0);
        EXPECT_EQ (plan.sections[4].gainDb, 3.5);
        EXPECT_EQ (plan.sections[1].gainDb, d.gainDb[1]);
        EXPECT_EQ (plan.sections[0].outScale, 1.0);
        // With the solved flag false the solve is ignored and the formants fall back to amount
        // times design gain. An infinite output gain is replaced by a factor of 1.
        const auto unsolved = planVowel (d, 0.5, false, solve, std::numeric_limits<double>::infinity(), 0);
        EXPECT_EQ (unsolved.sections[0].gainDb, 0.5 * d.gainDb[0]);
        EXPECT_EQ (unsolved.sections[4].outScale, 1.0);
    }

    TEST (VowelDesign, MinimumCountAddsSkippedCopiesOfTheLastSection)
    {
        const auto d = apart (0.0, 0.5);
        // Five sections are planned and four are added. They repeat the frequency and Q of section
        // 4 but not its gain or its 6 dB output factor, which would otherwise be repeated in every
        // copy.
        const auto plan = planVowel (d, 1.0, false, {}, 6.0, 9);
        ASSERT_EQ (plan.count, 9);
        for (int i = 5; i < 9; ++i)
        {
            const auto& s = plan.sections[(size_t) i];
            EXPECT_TRUE (s.skip);
            EXPECT_EQ (s.freq, d.freq[4]);
            EXPECT_EQ (s.q, d.q[4]);
            EXPECT_EQ (s.gainDb, 0.0);
            EXPECT_EQ (s.mix, 0.0);
            EXPECT_EQ (s.outScale, 1.0);
        }
        // A plan holds at most 10 sections, so a request for 40 stops there. On the next line a
        // minimum below the natural count of seven changes nothing.
        EXPECT_EQ (planVowel (d, 1.0, false, {}, 0.0, 40).count, 10);
        EXPECT_EQ (planVowel (apart (0.5, 0.5), 1.0, false, {}, 0.0, 6).count, 7);
    }

    TEST (VowelDesign, SectionCountFollowsTheFloor)
    {
        // Any floor above zero counts, however small, so 1e-9 already brings in both shelves. NaN
        // is handled like zero.
        const std::pair<double, int> cases[] = { { 0.0, 5 },    { -1.0, 5 },
                                                 { 1.0e-9, 7 }, { 1.0, 7 },
                                                 { 5.0, 7 },    { std::numeric_limits<double>::quiet_NaN(), 5 } };
        for (const auto& [floor, count] : cases)
            EXPECT_EQ (vowelSectionCount (floor), count) << floor;
    }

    TEST (VowelDesign, BadInputsStillPlanFiniteSections)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaN floor and balance both become 0, so this is the five-section case, and the NaN
        // output gain passed to planVowel must not spoil the sections either.
        const auto d = buildVowelDesign (nan, nan, nan, nan, nan, nan, nan, allOn);
        EXPECT_EQ (d.floor, 0.0);
        EXPECT_EQ (d.balance, 0.0);
        const auto plan = planVowel (d, 1.0, false, {}, nan, 0);
        EXPECT_EQ (plan.count, 5);
        for (int i = 0; i < plan.count; ++i)
        {
            EXPECT_TRUE (std::isfinite (plan.sections[(size_t) i].freq)) << i;
            EXPECT_TRUE (std::isfinite (plan.sections[(size_t) i].q)) << i;
            EXPECT_TRUE (std::isfinite (plan.sections[(size_t) i].gainDb)) << i;
        }
        // A rate below 1 designs at 48 kHz.
        const auto slow = buildVowelDesign (1.0, 1.0, 20000.0, 0.707, 0.5, 0.5, 0.5, allOn);
        const auto usual = buildVowelDesign (1.0, 1.0, 20000.0, 0.707, 0.5, 0.5, 48000.0, allOn);
        EXPECT_EQ (slow.freq, usual.freq);
        EXPECT_EQ (slow.gainDb, usual.gainDb);
    }

    TEST (VowelDesign, KeepsItsInputsAsGiven)
    {
        // The design stores floor and balance twice: as given, 3.0 and -2.0, and as used after
        // clamping, 1.0 and 0.0.
        const auto d = buildVowelDesign (0.25, 0.75, 640.0, 1.5, 3.0, -2.0, 44100.0, allOn);
        EXPECT_EQ (d.aux1, 0.25);
        EXPECT_EQ (d.aux2, 0.75);
        EXPECT_EQ (d.frequencyHz, 640.0);
        EXPECT_EQ (d.inputQ, 1.5);
        EXPECT_EQ (d.inputFloor, 3.0);
        EXPECT_EQ (d.inputBalance, -2.0);
        EXPECT_EQ (d.sampleRate, 44100.0);
        EXPECT_EQ (d.floor, 1.0);
        EXPECT_EQ (d.balance, 0.0);
    }
} // namespace
} // namespace eqkit
