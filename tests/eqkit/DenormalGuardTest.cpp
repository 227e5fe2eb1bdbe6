#include "eqkit/DenormalGuard.h"

#include <gtest/gtest.h>

#include <cfloat>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace eqkit
{
namespace
{
    // Multiplies through a volatile so the compiler cannot fold it at build time.
    float runtimeProduct (float a, float b)
    {
        volatile float x = a;
        volatile float y = b;
        return x * y;
    }

    TEST (DenormalGuard, SetsTheModesForItsScopeAndPutsThemBack)
    {
        if (DenormalGuard::modeMask() == 0)
            GTEST_SKIP() << "no flush-to-zero control on this processor";
        ASSERT_EQ (DenormalGuard::currentModeBits(), 0u) << "tests start with gradual underflow";

        EXPECT_GT (runtimeProduct (FLT_MIN, 0.5f), 0.0f);
        {
            DenormalGuard guard;
            EXPECT_EQ (DenormalGuard::currentModeBits(), DenormalGuard::modeMask());
            EXPECT_EQ (runtimeProduct (FLT_MIN, 0.5f), 0.0f) << "a denormal result flushes";
        }
        EXPECT_EQ (DenormalGuard::currentModeBits(), 0u);
        EXPECT_GT (runtimeProduct (FLT_MIN, 0.5f), 0.0f);
    }

#if defined(__x86_64__) || defined(_M_X64)
    // Restores a whole MXCSR value when the test ends, whatever it changed.
    struct ControlRestore
    {
        unsigned int saved = _mm_getcsr();
        ~ControlRestore() { _mm_setcsr (saved); }
    };

    TEST (DenormalGuard, LeavesAPresetModeAndTheOtherBitsAlone)
    {
        struct Case
        {
            unsigned int before, inside, after;
        };
        // Neither set, FTZ only, DAZ only, both preset: inside always both; after as before.
        for (const Case c : { Case{ 0x0000u, 0x8040u, 0x0000u },
                              { 0x8000u, 0x8040u, 0x8000u },
                              { 0x0040u, 0x8040u, 0x0040u },
                              { 0x8040u, 0x8040u, 0x8040u } })
        {
            ControlRestore restore;
            _mm_setcsr ((_mm_getcsr() & ~0x8040u) | c.before);
            {
                DenormalGuard guard;
                EXPECT_EQ (_mm_getcsr() & 0x8040u, c.inside) << std::hex << c.before;
            }
            EXPECT_EQ (_mm_getcsr() & 0x8040u, c.after) << std::hex << c.before;
        }
    }

    TEST (DenormalGuard, TheBodysStickyFlagsAndRoundingSurvive)
    {
        ControlRestore restore;
        _mm_setcsr (_mm_getcsr() & ~(0x8040u | 0x3fu)); // modes off, sticky flags clear
        {
            DenormalGuard guard;
            volatile float zero = 0.0f;
            volatile float quotient = 1.0f / zero; // raises the divide-by-zero flag (bit 2)
            (void) quotient;
            _mm_setcsr (_mm_getcsr() | 0x6000u); // the body switches to round toward zero
        }
        EXPECT_NE (_mm_getcsr() & 0x4u, 0u) << "divide-by-zero flag kept";
        EXPECT_EQ (_mm_getcsr() & 0x6000u, 0x6000u) << "rounding left as the body left it";
        EXPECT_EQ (_mm_getcsr() & 0x8040u, 0u);
    }
#endif
} // namespace
} // namespace eqkit
