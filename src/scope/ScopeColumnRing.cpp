#include "scope/ScopeColumnRing.h"

#include <cmath>

namespace scope::kit
{
const float columnSilenceLevel = std::pow (10.0f, -3.0f);
} // namespace scope::kit

namespace scope::render
{

ScopeColumnRing::ScopeColumnRing (int capacity)
    : slots ((size_t) (capacity < 2 ? 1 : capacity))
{
}

ScopeColumn ScopeColumnRing::columnAt (int) const noexcept { return {}; }
void ScopeColumnRing::clear() noexcept {}
void ScopeColumnRing::pushSamples (const float*, int, std::int64_t, int) noexcept {}
void ScopeColumnRing::pushColumn (float, float) noexcept {}
void ScopeColumnRing::pushPoints (const float*, int) noexcept {}

} // namespace scope::render
