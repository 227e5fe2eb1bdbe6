#pragma once

#include <cstdint>

namespace eqkit
{

// Flush-to-zero and denormals-are-zero for one scope of the calling thread, so that decaying
// filter states never fall into denormal arithmetic. The modes are set only when they are not
// both set already, and on leaving only those two bits go back as they were: the body's sticky
// exception flags and any other control bit it changed are left alone (a whole-register restore
// would wipe them, and writing the register every time costs a pipeline flush on some cores).
// x86-64: MXCSR bits 0x8040 (FTZ, DAZ); aarch64: FPCR.FZ, which covers both; elsewhere inert.
// [audio thread, or whichever thread runs an engine]; allocates nothing.
class DenormalGuard
{
public:
    DenormalGuard() noexcept;
    ~DenormalGuard() noexcept;

    DenormalGuard (const DenormalGuard&) = delete;
    DenormalGuard& operator= (const DenormalGuard&) = delete;

    /** The mode bits of this thread's floating-point control register (0 where unsupported). */
    static std::uint64_t currentModeBits() noexcept;

    /** The bits this guard sets: 0x8040 on x86-64, 1 << 24 on aarch64, 0 elsewhere. */
    static std::uint64_t modeMask() noexcept;

private:
    std::uint64_t savedModeBits = 0;
    bool changed = false;
};

} // namespace eqkit
