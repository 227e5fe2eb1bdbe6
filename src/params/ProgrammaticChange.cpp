/*
 * Counts nested scopes per thread, so an inner scope that ends leaves the outer one active; raise
 * and lower must pair up, since lower does not stop at zero.
 */
#include "params/ProgrammaticChange.h"

#include <cstdint>

namespace shaper
{

namespace
{
    thread_local std::int32_t programmaticDepth = 0;
}

ProgrammaticChange::ProgrammaticChange() noexcept
{
    raise();
}
ProgrammaticChange::~ProgrammaticChange()
{
    lower();
}

bool ProgrammaticChange::isActive() noexcept
{
    return programmaticDepth > 0;
}
int ProgrammaticChange::depth() noexcept
{
    return programmaticDepth;
}
void ProgrammaticChange::raise() noexcept
{
    ++programmaticDepth;
}
void ProgrammaticChange::lower() noexcept
{
    --programmaticDepth;
}

} // namespace shaper
