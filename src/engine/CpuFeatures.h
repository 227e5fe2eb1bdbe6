#pragma once

// Whether the code may take its AVX2 forms, compiled in beside the SSE2 ones where GCC or Clang
// can target them function by function. The CPU is asked once, while the library loads, and the
// answer kept: the audio thread then reads a flag.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QUORVANEL_AVX2_FORMS 1
#else
#define QUORVANEL_AVX2_FORMS 0
#endif

namespace shaper
{

namespace detail
{
    /** The CPU model may not have been read yet while static objects are constructed, hence the
        explicit init. */
    inline bool askCpuForAvx2() noexcept
    {
#if QUORVANEL_AVX2_FORMS
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
#else
        return false;
#endif
    }
} // namespace detail

/** The CPU runs AVX2 and the AVX2 forms are compiled in: one answer for the whole library. */
inline const bool cpuHasAvx2 = detail::askCpuForAvx2();

} // namespace shaper
