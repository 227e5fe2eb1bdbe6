#include "scope/EdgeTrigger.h"

namespace scope::kit
{

EdgeTrigger::Params::Params (double) {}

EdgeTrigger::EdgeTrigger()
    : params (44100.0)
{
}

void EdgeTrigger::setParams (const Params& newParams) noexcept { params = newParams; }
void EdgeTrigger::reset() noexcept {}
bool EdgeTrigger::processSample (float, int) noexcept { return false; }

} // namespace scope::kit
