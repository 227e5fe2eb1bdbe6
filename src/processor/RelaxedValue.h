#pragma once

#include <atomic>

namespace shaper
{

// A figure that one thread writes (the audio thread, or prepare while no block renders) and any
// thread reads: meters, the editor and tests see some recent whole value, never a torn one. Loads
// and stores are relaxed; a compound update is a load and a store, which is exact only because
// there is one writer. It reads and assigns like the plain value it replaces.
template <typename T>
class RelaxedValue
{
public:
    constexpr RelaxedValue (T initial = T{}) noexcept
        : value (initial)
    {
    }
    RelaxedValue (const RelaxedValue& other) noexcept
        : value (other.load())
    {
    }
    RelaxedValue& operator= (const RelaxedValue& other) noexcept
    {
        store (other.load());
        return *this;
    }
    RelaxedValue& operator= (T v) noexcept
    {
        store (v);
        return *this;
    }

    operator T() const noexcept { return load(); }
    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T v) noexcept { value.store (v, std::memory_order_relaxed); }

    RelaxedValue& operator+= (T delta) noexcept
    {
        store (load() + delta);
        return *this;
    }
    RelaxedValue& operator-= (T delta) noexcept
    {
        store (load() - delta);
        return *this;
    }
    RelaxedValue& operator++() noexcept
    {
        store (load() + T{ 1 });
        return *this;
    }

private:
    static_assert (std::atomic<T>::is_always_lock_free, "a figure read by any thread must not lock");
    std::atomic<T> value;
};

} // namespace shaper
