#include "scope/StereoHistory.h"

namespace scope::kit
{

void StereoHistory::push (const float*, int) noexcept {}
int StereoHistory::read (float*, float*, std::int64_t, int) const noexcept { return 0; }
void StereoHistory::clear() noexcept {}
void StereoHistory::setCapacity (int) {}

void resampleColumns (const float*, int, double, double, int, float*, int) noexcept {}

} // namespace scope::kit
