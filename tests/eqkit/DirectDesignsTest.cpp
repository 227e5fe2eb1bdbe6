/*
 * Checks the designs that turn a type, frequency, Q and gain straight into coefficients: one-pole
 * sections, biquads and drive filter records. Section designs are judged in three ways: by exact
 * identity, by the decibel response that sectionMagnitudeDb computes from the coefficients, and by
 * equality with a second design whose inputs sit at a limit. Drive records are read slot by slot,
 * so those tests also fix which index holds which value. Changing a limit, a fallback or the
 * record layout makes them fail.
 */
#include "eqkit/DirectDesigns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eqkit
{
namespace
{
    constexpr double fs = 48000.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Structure numbers for sectionMagnitudeDb. The same coefficients give another response under
    // the wrong one, so each design has to be measured with its own.
    constexpr int onePole = 2, tdf2 = 1;

    // Stricter than leaving the signal unchanged: c0 has to be 0 as well, so a default section
    // with c0 = 1 does not pass.
    bool isIdentitySection (const SectionCoefficients& c)
    {
        return c.c0 == 0.0f && c.c1 == 0.0f && c.c2 == 0.0f && c.c3 == 1.0f && c.c4 == 0.0f && c.c5 == 0.0f;
    }

    // Exact comparison with ==, so a NaN in either section makes the result false. The clamping
    // tests therefore also show that their designs hold no NaN.
    bool sameSection (const SectionCoefficients& a, const SectionCoefficients& b)
    {
        return a.c0 == b.c0 && a.c1 == b.c1 && a.c2 == b.c2 && a.c3 == b.c3 && a.c4 == b.c4 && a.c5 == b.c5;
    }

    TEST (OnePoleDesign, IdentityCases)
    {
        struct Case
        {
            int type;
            double gain;
            bool identity;
        };
        // Types 1, 2 and 8 depend on gain and become the identity at 0 dB, and a NaN gain counts
        // as 0 dB. Types 3 and 4 ignore gain, so they still filter at 0 dB. Types without a
        // one-pole design, -1 among them, give the identity even at 6 dB.
        for (const auto& c : { Case{ 1, 0.0, true }, Case{ 2, 0.0, true }, Case{ 8, 0.0, true }, Case{ 1, nan, true },
                               Case{ 3, 0.0, false }, Case{ 4, 0.0, false }, Case{ 0, 6.0, true }, Case{ 5, 6.0, true },
                               Case{ 15, 6.0, true }, Case{ -1, 6.0, true }, Case{ 1, 6.0, false } })
        {
            SCOPED_TRACE (std::to_string (c.type) + " at " + std::to_string (c.gain) + " dB");
            EXPECT_EQ (isIdentitySection (designOnePoleSection (c.type, 1000.0, c.gain, fs)), c.identity);
        }
    }

    TEST (OnePoleDesign, ResponsesAtTheEnds)
    {
        // Low shelf +12: +12 at DC, 0 at Nyquist-bound highs; tilt +12: -6 low, +6 high (gain 1/f and f).
        const auto shelf = designOnePoleSection (1, 1000.0, 12.0, fs);
        EXPECT_NEAR (sectionMagnitudeDb (onePole, shelf, 0.0, fs), 12.0, 1.0e-4);
        EXPECT_NEAR (sectionMagnitudeDb (onePole, shelf, 24000.0, fs), 0.0, 1.0e-4);
        // A tilt splits its gain between the ends: 12 dB becomes -6 at DC and +6 at 24000 Hz, half
        // the sample rate.
        const auto tilt = designOnePoleSection (8, 1000.0, 12.0, fs);
        EXPECT_NEAR (sectionMagnitudeDb (onePole, tilt, 0.0, fs), -6.0, 1.0e-4);
        EXPECT_NEAR (sectionMagnitudeDb (onePole, tilt, 24000.0, fs), 6.0, 1.0e-4);
        const auto lowPass = designOnePoleSection (3, 1000.0, 0.0, fs);
        // -3.0103 dB is 10 * log10 (0.5), the half-power point that a one-pole cut has at its
        // cutoff.
        EXPECT_NEAR (sectionMagnitudeDb (onePole, lowPass, 1000.0, fs), -3.0103, 1.0e-4);
        const auto highPass = designOnePoleSection (4, 1000.0, 0.0, fs);
        EXPECT_NEAR (sectionMagnitudeDb (onePole, highPass, 1000.0, fs), -3.0103, 1.0e-4);
        // The exact gain at DC is zero, which has no finite decibel value, so the test asks for an
        // upper bound only.
        EXPECT_LT (sectionMagnitudeDb (onePole, highPass, 0.0, fs), -100.0);
    }

    TEST (BiquadDesign, IdentityCases)
    {
        struct Case
        {
            int type;
            double gain;
            bool identity;
        };
        // Types 3, 5 and 7 filter whatever the gain. Type 8 has a one-pole design but no biquad,
        // so here it gives the identity even at 6 dB.
        for (const auto& c :
             { Case{ 0, 0.0, true }, Case{ 1, 0.0, true }, Case{ 2, 0.0, true }, Case{ 1, nan, true },
               Case{ 3, 0.0, false }, Case{ 5, 0.0, false }, Case{ 7, 0.0, false }, Case{ 8, 6.0, true },
               Case{ 12, 6.0, true }, Case{ 15, 6.0, true }, Case{ 63, 6.0, true }, Case{ -1, 6.0, true } })
        {
            SCOPED_TRACE (std::to_string (c.type) + " at " + std::to_string (c.gain) + " dB");
            EXPECT_EQ (isIdentitySection (designBiquadSection (c.type, 1000.0, 0.707, c.gain, fs)), c.identity);
        }
    }

    TEST (BiquadDesign, CookbookValues)
    {
        const double w0 = 2.0 * M_PI * 1000.0 / fs;
        // Q is 1 in this design, so sin (w0) / (2 * Q) reduces to a division by 2.
        const double alpha = std::sin (w0) / 2.0;
        // The cookbook amplitude is 10^(dB / 40), so 24 dB gives 10^0.6, about 3.98. The bell
        // boosts by its square at the centre, which brings back the full 24 dB.
        const double a = std::pow (10.0, 0.6);
        const auto bell = designBiquadSection (0, 1000.0, 1.0, 24.0, fs);
        const double a0 = 1.0 + alpha / a;
        EXPECT_FLOAT_EQ (bell.c3, (float) ((1.0 + alpha * a) / a0));
        EXPECT_FLOAT_EQ (bell.c0, (float) (-2.0 * std::cos (w0) / a0));
        EXPECT_EQ (bell.c2, 0.0f);
        EXPECT_NEAR (sectionMagnitudeDb (tdf2, bell, 1000.0, fs), 24.0, 1.0e-4);

        struct Case
        {
            int type;
            double freqDb, dcDb;
        };
        // A low pass has a gain equal to Q at its cutoff, so a Q of 0.707 gives about -3.01 dB.
        const double halfPower = 20.0 * std::log10 (0.707);
        // The shelf reaches half its 12 dB at the corner frequency and all of it at DC. The -600
        // is a marker for no output at DC and selects the bound in the else branch. Types 3 and 6
        // also receive 12 dB, which has to leave them unchanged.
        for (const auto& c : { Case{ 1, 6.0, 12.0 }, Case{ 3, halfPower, 0.0 }, Case{ 6, 0.0, -600.0 } })
        {
            SCOPED_TRACE (c.type);
            const auto section = designBiquadSection (c.type, 1000.0, 0.707, 12.0, fs);
            EXPECT_NEAR (sectionMagnitudeDb (tdf2, section, 1000.0, fs), c.freqDb, 1.0e-3);
            if (c.dcDb > -600.0)
            {
                EXPECT_NEAR (sectionMagnitudeDb (tdf2, section, 0.0, fs), c.dcDb, 1.0e-4);
            }
            else
            {
                EXPECT_LT (sectionMagnitudeDb (tdf2, section, 0.0, fs), -100.0);
            }
        }
        const auto allpass = designBiquadSection (7, 1000.0, 0.707, 0.0, fs);
        // An allpass changes phase alone, so its level has to be 0 dB below, at and above its
        // frequency.
        for (const double f : { 10.0, 1000.0, 15000.0 })
            EXPECT_NEAR (sectionMagnitudeDb (tdf2, allpass, f, fs), 0.0, 1.0e-4);
    }

    TEST (BiquadDesign, InputsAreClamped)
    {
        // 0.495 * 48000 is 23760 Hz, so a request for 30000 Hz lands there. The lower limit is 10
        // Hz, and Q is held between 0.025 and 40. A sample rate of 0 or NaN falls back to 48000,
        // and a NaN frequency becomes 10 Hz.
        const auto atLimit = designBiquadSection (3, 0.495 * fs, 0.707, 0.0, fs);
        EXPECT_TRUE (sameSection (designBiquadSection (3, 30000.0, 0.707, 0.0, fs), atLimit));
        EXPECT_TRUE (
            sameSection (designBiquadSection (3, -5.0, 0.707, 0.0, fs), designBiquadSection (3, 10.0, 0.707, 0.0, fs)));
        EXPECT_TRUE (sameSection (designBiquadSection (3, 1000.0, 0.0, 0.0, fs),
                                  designBiquadSection (3, 1000.0, 0.025, 0.0, fs)));
        EXPECT_TRUE (sameSection (designBiquadSection (3, 1000.0, 99.0, 0.0, fs),
                                  designBiquadSection (3, 1000.0, 40.0, 0.0, fs)));
        EXPECT_TRUE (sameSection (designBiquadSection (3, 1000.0, 0.707, 0.0, 0.0),
                                  designBiquadSection (3, 1000.0, 0.707, 0.0, fs)));
        EXPECT_TRUE (
            sameSection (designOnePoleSection (3, 30000.0, 0.0, nan), designOnePoleSection (3, 23760.0, 0.0, fs)));
        EXPECT_TRUE (sameSection (designOnePoleSection (3, nan, 0.0, fs), designOnePoleSection (3, 10.0, 0.0, fs)));
    }

    TEST (DriveFilterDesign, ResonanceAndOutputGain)
    {
        struct Case
        {
            int mode;
            double q;
            float k;
        };
        // In mode 1 the rows fit k = 2 - 1 / Q held between 0 and 1.9: Q 1 gives 1, while Q 100
        // would give 1.99 and is cut to 1.9. Modes 0 and 2 start at 0 for Q 0.707 and reach 12 and
        // 3.2 at Q 40, and mode 0 shows that a Q beyond either end adds nothing.
        for (const auto& c :
             { Case{ 0, 0.707, 0.0f }, Case{ 0, 40.0, 12.0f }, Case{ 0, 0.1, 0.0f }, Case{ 0, 400.0, 12.0f },
               Case{ 2, 0.707, 0.0f }, Case{ 2, 40.0, 3.2f }, Case{ 1, 0.5, 0.0f }, Case{ 1, 1.0, 1.0f },
               Case{ 1, 100.0, 1.9f }, Case{ 1, 0.1, 0.0f } })
        {
            SCOPED_TRACE (std::to_string (c.mode) + " at Q " + std::to_string (c.q));
            const auto record = designDriveFilter (c.mode, 1000.0, c.q, 0.0, 6.0, fs);
            EXPECT_EQ (record.r[0], (float) c.mode);
            EXPECT_EQ (record.r[1], 1.0f);
            EXPECT_NEAR (record.r[10], c.k, 1.0e-5f);
            // Modes 0 and 2 multiply the output gain by 1 + k, which makes up for the level that
            // their feedback takes away at DC. Mode 1 uses the plain gain.
            const float expectedGain = (float) std::pow (10.0, 6.0 / 20.0) * (c.mode == 1 ? 1.0f : 1.0f + c.k);
            EXPECT_NEAR (record.r[13], expectedGain, 1.0e-4f);
        }
        const auto quiet = designDriveFilter (0, 1000.0, 0.707, 0.0, -6.0, fs);
        const auto loud = designDriveFilter (0, 1000.0, 40.0, 0.0, -6.0, fs);
        // Both designs share the -6 dB, so it cancels and leaves (1 + 12) / (1 + 0) = 13.
        EXPECT_NEAR (loud.r[13] / quiet.r[13], 13.0f, 1.0e-4f);
        EXPECT_NEAR (quiet.r[13], std::pow (10.0, -6.0 / 20.0), 1.0e-6);
    }

    TEST (DriveFilterDesign, DriveGainStaysWithinItsSpan)
    {
        struct Case
        {
            double driveDb;
            float gain;
        };
        // 20 dB is a factor of 10, and the factor is held between 1.0e-6 and 1.0e6, or 120 dB
        // either way. The limit keeps the reciprocal in r[12] finite and above zero even for
        // infinite drive.
        for (const auto& c : { Case{ 0.0, 1.0f }, Case{ 20.0, 10.0f }, Case{ 500.0, 1.0e6f }, Case{ -500.0, 1.0e-6f },
                               Case{ std::numeric_limits<double>::infinity(), 1.0e6f },
                               Case{ -std::numeric_limits<double>::infinity(), 1.0e-6f } })
        {
            SCOPED_TRACE (c.driveDb);
            for (const int mode : { 0, 1, 2 })
            {
                const auto record = designDriveFilter (mode, 1000.0, 0.707, c.driveDb, 0.0, fs);
                EXPECT_FLOAT_EQ (record.r[11], c.gain);
                EXPECT_FLOAT_EQ (record.r[12], 1.0f / c.gain);
            }
        }
    }

    TEST (DriveFilterDesign, FrequencyLimitsPerMode)
    {
        // The coefficient tan (pi fc / fs) shows the frequency each mode designs at.
        EXPECT_FLOAT_EQ (designDriveFilter (1, 30000.0, 0.707, 0.0, 0.0, fs).r[9], (float) std::tan (M_PI * 0.45));
        // Mode 2 stops at an eighth of the sample rate, 6000 Hz here, much lower than the 0.45 of
        // modes 0 and 1.
        EXPECT_FLOAT_EQ (designDriveFilter (2, 30000.0, 0.707, 0.0, 0.0, fs).r[2], (float) std::tan (M_PI * 0.125));
        // Two fallbacks at once: the negative frequency becomes 10 Hz and the zero sample rate
        // becomes 48000.
        EXPECT_FLOAT_EQ (designDriveFilter (2, -1.0, 0.707, 0.0, 0.0, 0.0).r[2], (float) std::tan (M_PI * 10.0 / fs));
        // Mode 0 stores 1 / (g + 1) in this slot instead of g itself, so r[2] has to be read
        // according to the mode.
        EXPECT_FLOAT_EQ (designDriveFilter (0, 30000.0, 0.707, 0.0, 0.0, fs).r[2],
                         (float) (1.0 / (std::tan (M_PI * 0.45) + 1.0)));
        // The value is 1 / 0.052 rounded to float.
        EXPECT_EQ (designDriveFilter (2, 1000.0, 0.707, 0.0, 0.0, fs).r[9], 19.23077f);
    }
} // namespace
} // namespace eqkit
