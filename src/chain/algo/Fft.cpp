/*
 * Computes an in-place complex FFT by reordering the input into bit-reversed order and then
 * combining blocks of doubling size. All sizes share one table of cosines and sines, which is
 * filled once and read with a stride that depends on the block size.
 */
#include "chain/algo/Fft.h"

#include <array>
#include <cmath>
#include <utility>

namespace shaper::algo
{

namespace
{
    constexpr int halfPeriod = fftTwiddlePeriod / 2;

    struct TwiddleTable
    {
        std::array<double, fftTwiddlePeriod> values{};

        TwiddleTable()
        {
            constexpr double twoPi = 6.283185307179586476925286766559;

            for (int k = 0; k < halfPeriod; ++k)
            {
                // The factor is 1/8192, a power of two, so scaling adds no rounding error; k =
                // 1024 gives -pi/4.
                const double angle = (double) k * -twoPi * std::ldexp (1.0, -13);
                values[(std::size_t) k] = std::cos (angle);
                values[(std::size_t) (halfPeriod + k)] = std::sin (angle);
            }
        }
    };

    const TwiddleTable& twiddleTable() noexcept
    {
        static const TwiddleTable table;
        return table;
    }

    // Fill the table while the process starts, so that no bake pays for it later.
    [[maybe_unused]] const TwiddleTable& startupTwiddles = twiddleTable();

    bool isPowerOfTwo (int n) noexcept
    {
        return n > 0 && (n & (n - 1)) == 0;
    }
} // namespace

const double* fftTwiddles() noexcept
{
    return twiddleTable().values.data();
}

void fft (double* re, double* im, int n, int direction) noexcept
{
    if (re == nullptr || im == nullptr || !isPowerOfTwo (n) || n > maxFftSize || (direction != -1 && direction != 1))
        return;

    // Here j counts in bit-reversed order: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6. Swapping only
    // when i < j keeps a pair from being swapped back.
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j |= bit;

        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }

    const double* cosines = fftTwiddles();
    const double* sines = cosines + halfPeriod;
    // The table already holds the sines of negative angles, so the forward transform uses them
    // unchanged.
    const double sineSign = direction == -1 ? 1.0 : -1.0;

    for (int blockSize = 2; blockSize <= n; blockSize <<= 1)
    {
        const int half = blockSize / 2;
        // A block of 8 reads every 1024th entry. Since j stays below half the block, the index
        // stays below 4096, inside each half of the table.
        const int stride = fftTwiddlePeriod / blockSize;

        for (int start = 0; start < n; start += blockSize)
        {
            for (int j = 0; j < half; ++j)
            {
                const double wr = cosines[j * stride];
                const double wi = sineSign * sines[j * stride];
                const int a = start + j;
                const int b = a + half;
                const double tr = wr * re[b] - wi * im[b];
                const double ti = wr * im[b] + wi * re[b];
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
}

} // namespace shaper::algo
