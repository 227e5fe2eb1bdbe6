/*
 * Sets the missing mode bits on construction and puts them back on destruction. Platform
 * differences are confined to mask, readControl and writeControl, and a mask of 0 makes the guard
 * inert. The register belongs to the thread, so a guard must end on the thread that created it,
 * and nested guards in reverse order.
 */
#include "eqkit/DenormalGuard.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define EQKIT_GUARD_X86 1
#elif defined(__aarch64__)
#define EQKIT_GUARD_ARM 1
#endif

namespace eqkit
{

namespace
{
#if EQKIT_GUARD_X86
    constexpr std::uint64_t mask = 0x8040u;
    std::uint64_t readControl() noexcept
    {
        return _mm_getcsr();
    }
    void writeControl (std::uint64_t value) noexcept
    {
        _mm_setcsr (static_cast<unsigned int> (value));
    }
#elif EQKIT_GUARD_ARM
    constexpr std::uint64_t mask = std::uint64_t{ 1 } << 24;
    std::uint64_t readControl() noexcept
    {
        std::uint64_t value = 0;
        asm volatile("mrs %0, fpcr" : "=r"(value));
        return value;
    }
    void writeControl (std::uint64_t value) noexcept
    {
        asm volatile("msr fpcr, %0" : : "r"(value));
    }
#else
    constexpr std::uint64_t mask = 0;
    std::uint64_t readControl() noexcept
    {
        return 0;
    }
    void writeControl (std::uint64_t) noexcept {}
#endif
} // namespace

DenormalGuard::DenormalGuard() noexcept
{
    if constexpr (mask == 0)
        return;
    const std::uint64_t control = readControl();
    // Inside another guard both bits are already set, so changed stays false and the destructor
    // writes nothing.
    if ((control & mask) == mask)
        return;
    // If only FTZ was on, this keeps 0x8000 and the destructor clears DAZ alone.
    savedModeBits = control & mask;
    changed = true;
    writeControl (control | mask);
}

DenormalGuard::~DenormalGuard() noexcept
{
    if (!changed)
        return;
    // Re-read: the body's sticky flags and control changes stay; only the two modes go back.
    writeControl ((readControl() & ~mask) | savedModeBits);
}

std::uint64_t DenormalGuard::currentModeBits() noexcept
{
    return readControl() & mask;
}

std::uint64_t DenormalGuard::modeMask() noexcept
{
    return mask;
}

} // namespace eqkit
