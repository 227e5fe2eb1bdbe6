#include "scope/ScopeColumnEngine.h"

namespace scope::kit
{

ScopeColumnEngine::ScopeColumnEngine (SampleFifo& source)
    : fifo (source)
    , ringA (std::make_unique<render::ScopeColumnRing> (initialRingCapacity))
    , ringB (std::make_unique<render::ScopeColumnRing> (initialRingCapacity))
{
}

ScopeColumnEngine::~ScopeColumnEngine() = default;

ScopeColumnEngine::StepResult ScopeColumnEngine::step (const Request&) { return {}; }
void ScopeColumnEngine::reset() {}
void ScopeColumnEngine::clearRings() {}
bool ScopeColumnEngine::ensureRings (int) { return false; }
void ScopeColumnEngine::syncStep (const Request&, int) {}
void ScopeColumnEngine::resetSync() {}
int ScopeColumnEngine::captureAt (std::int64_t, int, int, int) { return 0; }
double ScopeColumnEngine::peakLevel (std::int64_t, std::int64_t) { return 0.0; }
void ScopeColumnEngine::buildColumns (std::int64_t, std::int64_t) {}
bool ScopeColumnEngine::buildInterpolatedColumns (std::int64_t, std::int64_t) { return false; }
void ScopeColumnEngine::combine (const float*, const float*, int, float*, float*) const noexcept {}
void ScopeColumnEngine::triggerSignal (const float*, const float*, int, float*) const noexcept {}
void ScopeColumnEngine::syncTrigger (const Request&, int, std::int64_t) {}
void ScopeColumnEngine::syncCycle (const Request&, int, std::int64_t) {}
void ScopeColumnEngine::freshnessTest (double, double) {}
void ScopeColumnEngine::invalidateCapture() {}

} // namespace scope::kit
