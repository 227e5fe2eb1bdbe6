/*
 * Compares fft with a slow direct sum, then checks the forward and inverse round trip, the calls
 * it must refuse and the layout of the twiddle table. The transform works in place on separate
 * real and imaginary arrays, so a test has to take its expected values or copies before calling
 * it.
 */
#include "chain/algo/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace shaper::algo
{
namespace
{
    // Sums every input for every bin, with no scaling, so the outputs must already hold n elements
    // and must not share storage with the inputs.
    void directDft (const std::vector<double>& re, const std::vector<double>& im, int direction,
                    std::vector<double>& outRe, std::vector<double>& outIm)
    {
        const int n = (int) re.size();
        const double twoPi = 6.283185307179586;

        for (int k = 0; k < n; ++k)
        {
            double sumRe = 0.0;
            double sumIm = 0.0;

            for (int j = 0; j < n; ++j)
            {
                // Reducing j * k modulo n keeps the angle within one turn, so rounding does not
                // grow with the product. With n = 4 and j = k = 3, 9 % 4 = 1 gives a quarter turn.
                const double angle = direction * twoPi * (double) ((long long) j * k % n) / n;
                sumRe += re[(std::size_t) j] * std::cos (angle) - im[(std::size_t) j] * std::sin (angle);
                sumIm += re[(std::size_t) j] * std::sin (angle) + im[(std::size_t) j] * std::cos (angle);
            }

            outRe[(std::size_t) k] = sumRe;
            outIm[(std::size_t) k] = sumIm;
        }
    }

    TEST (Fft, MatchesADirectDftBothWays)
    {
        std::mt19937 random (42);
        std::uniform_real_distribution<double> value (-1.0, 1.0);

        for (const int n : { 1, 2, 4, 8, 64, 512, 4096 })
        {
            for (const int direction : { -1, 1 })
            {
                std::vector<double> re ((std::size_t) n), im ((std::size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    re[(std::size_t) i] = value (random);
                    im[(std::size_t) i] = value (random);
                }

                std::vector<double> expectedRe ((std::size_t) n), expectedIm ((std::size_t) n);
                directDft (re, im, direction, expectedRe, expectedIm);
                fft (re.data(), im.data(), n, direction);

                for (int k = 0; k < n; ++k)
                {
                    // The tolerance grows with the number of summed terms, to about 4.1e-6 at n =
                    // 4096.
                    ASSERT_NEAR (re[(std::size_t) k], expectedRe[(std::size_t) k], 1e-9 * n)
                        << n << " dir " << direction << " bin " << k;
                    ASSERT_NEAR (im[(std::size_t) k], expectedIm[(std::size_t) k], 1e-9 * n)
                        << n << " dir " << direction << " bin " << k;
                }
            }
        }
    }

    TEST (Fft, ForwardThenInverseRestoresTimesN)
    {
        constexpr int n = 1024;
        std::vector<double> re (n), im (n);
        for (int i = 0; i < n; ++i)
        {
            re[(std::size_t) i] = std::sin (0.37 * i);
            im[(std::size_t) i] = 0.25 * std::cos (1.1 * i);
        }

        const auto originalRe = re;
        const auto originalIm = im;
        fft (re.data(), im.data(), n, -1);
        fft (re.data(), im.data(), n, 1);

        for (int i = 0; i < n; ++i)
        {
            // Neither direction scales, so the pair returns n times the input. Dividing by 1024 is
            // exact in binary and adds no error.
            EXPECT_NEAR (re[(std::size_t) i] / n, originalRe[(std::size_t) i], 1e-12);
            EXPECT_NEAR (im[(std::size_t) i] / n, originalIm[(std::size_t) i], 1e-12);
        }
    }

    TEST (Fft, RefusesSizesItCannotTransform)
    {
        // 8192 is a power of two but above the accepted sizes. The buffers hold that many samples,
        // so a change anywhere in them shows.
        for (const int n : { 0, 3, 6, 1000, 8192, -4 })
        {
            std::vector<double> re (8192, 0.5), im (8192, -0.25);
            fft (re.data(), im.data(), n, -1);
            EXPECT_EQ (re, std::vector<double> (8192, 0.5)) << n;
            EXPECT_EQ (im, std::vector<double> (8192, -0.25)) << n;
        }

        std::vector<double> re (4, 1.0), im (4, 0.0);
        // A real transform of four ones would give 4, 0, 0, 0, so an unchanged run proves the
        // refusal.
        fft (re.data(), im.data(), 4, 0);
        EXPECT_EQ (re, std::vector<double> (4, 1.0)) << "direction must be -1 or +1";
        // The check here is simply that the call returns.
        fft (nullptr, im.data(), 4, -1);
    }

    TEST (Fft, TwiddleTable)
    {
        // Cosines start at index 0 and sines at 4096, both for the angle -2 pi j / 8192, so j =
        // 2048 is -pi/2.
        const double* table = fftTwiddles();
        EXPECT_EQ (table[0], 1.0);
        EXPECT_EQ (table[4096], 0.0);
        EXPECT_NEAR (table[2048], 0.0, 1e-16) << "cos(-pi/2)";
        EXPECT_NEAR (table[4096 + 2048], -1.0, 1e-16) << "sin(-pi/2)";
        EXPECT_NEAR (table[4096 + 1], std::sin (-6.283185307179586 / 8192.0), 1e-18);
    }
} // namespace
} // namespace shaper::algo
