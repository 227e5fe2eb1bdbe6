/*
 * Keeps a process-wide record of which scope is writing parameters and lets scopes nest. The
 * constructor saves the record in the object and overwrites it, and the destructor puts the saved
 * one back, so scopes must close in reverse order of opening.
 */
#include "params/ChangeOrigin.h"

#include "params/ProgrammaticChange.h"

namespace shaper
{

namespace
{
    struct OriginRecord
    {
        std::atomic<std::int32_t> code{ ChangeOrigin::initial };
        std::atomic<bool> active{ false };
        std::atomic<ThreadIdentity> owner{ noThread };
    };

    // Readers include the audio thread, which must not wait on a lock hidden inside an atomic.
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
    static_assert (std::atomic<bool>::is_always_lock_free);

    OriginRecord& record() noexcept
    {
        static OriginRecord theRecord;
        return theRecord;
    }
} // namespace

ChangeOrigin::ChangeOrigin (int code) noexcept
{
    auto& r = record();
    savedCode = r.code.load (std::memory_order_acquire);
    savedActive = r.active.load (std::memory_order_acquire);
    savedOwner = r.owner.load (std::memory_order_acquire);

    // Owner and code first, the active flag last, so that a reader that sees the scope active also
    // sees whose it is and why.
    r.owner.store (currentThreadIdentity(), std::memory_order_release);
    r.code.store ((std::int32_t) code, std::memory_order_release);
    r.active.store (true, std::memory_order_release);
    ProgrammaticChange::raise();
}

ChangeOrigin::~ChangeOrigin()
{
    auto& r = record();
    // If linkPropagation (2) opens inside stateRestore (5), current gives 2 until the inner scope
    // ends, then 5 again. Active is restored last, so closing the outermost scope clears it after
    // the other fields.
    r.code.store (savedCode, std::memory_order_release);
    r.owner.store (savedOwner, std::memory_order_release);
    r.active.store (savedActive, std::memory_order_release);
    ProgrammaticChange::lower();
}

bool ChangeOrigin::isActiveOnThisThread() noexcept
{
    auto& r = record();
    // Active is read first: its acquire pairs with the constructor's final release, which makes
    // the owner stored before it visible.
    return r.active.load (std::memory_order_acquire) &&
           r.owner.load (std::memory_order_acquire) == currentThreadIdentity();
}

bool ChangeOrigin::isActive() noexcept
{
    return record().active.load (std::memory_order_acquire);
}

int ChangeOrigin::current() noexcept
{
    return record().code.load (std::memory_order_acquire);
}

} // namespace shaper
