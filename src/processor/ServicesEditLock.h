#pragma once

namespace shaper
{

// Holds the processor's edit lock for a scope through a subsystem's services (their takeEditLock
// and releaseEditLock), for the subsystems that reach the processor only through such an
// interface. The rendering thread takes nothing, and lets go of nothing.
template <typename Services>
class ServicesEditLock
{
public:
    explicit ServicesEditLock (Services& lockServices)
        : services (lockServices)
        , held (lockServices.takeEditLock())
    {
    }
    ~ServicesEditLock()
    {
        if (held)
            services.releaseEditLock();
    }
    ServicesEditLock (const ServicesEditLock&) = delete;
    ServicesEditLock& operator= (const ServicesEditLock&) = delete;

private:
    Services& services;
    const bool held;
};

} // namespace shaper
