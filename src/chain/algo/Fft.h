#pragma once

namespace shaper::algo
{

/** Length of the twiddle table's period: entry k holds the angle -2 pi k / 8192. */
constexpr int fftTwiddlePeriod = 8192;

/** Largest transform `fft` accepts. */
constexpr int maxFftSize = 4096;

/** [any thread] The shared twiddle table: 4096 values cos(-2 pi k / 8192) followed by 4096 values
    sin(-2 pi k / 8192), k = 0..4095. Filled once at process start-up, read-only afterwards. */
const double* fftTwiddles() noexcept;

/** [any thread] In-place complex radix-2 FFT of n = 2^m <= 4096 points held in `re` and `im`.
    direction -1 is the forward transform (e^-i), +1 the inverse (e^+i), unscaled. Does nothing
    for a null array, an n that is not a power of two in 1..4096, or another direction. Allocates
    nothing. */
void fft (double* re, double* im, int n, int direction) noexcept;

} // namespace shaper::algo
