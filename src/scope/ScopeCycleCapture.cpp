#include "scope/ScopeCycleCapture.h"

#include "scope/StereoHistory.h"

namespace scope::render
{

ScopeCycleCapture::ScopeCycleCapture (float pre)
    : preFraction (pre)
{
}

ScopeCycleCapture::~ScopeCycleCapture() = default;

void ScopeCycleCapture::setTraces (TraceFunction, TraceFunction) noexcept {}
bool ScopeCycleCapture::capture (std::int64_t, int, const kit::StereoHistory&) { return false; }
bool ScopeCycleCapture::captureInterpolated (std::int64_t, std::int64_t, int, const kit::StereoHistory&, bool)
{
    return false;
}
void ScopeCycleCapture::setColumns (int) {}
void ScopeCycleCapture::invalidate() noexcept {}
ScopeColumn ScopeCycleCapture::primaryAt (int) const noexcept { return {}; }
ScopeColumn ScopeCycleCapture::secondaryAt (int) const noexcept { return {}; }
bool ScopeCycleCapture::fail (int) noexcept { return false; }

} // namespace scope::render
