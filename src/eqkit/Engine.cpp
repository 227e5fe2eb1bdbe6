/*
 * Forwards the public calls to Impl and turns its per-band responses into display curves. The
 * response methods read target settings rather than the gliding ones, and the single-curve
 * variants call the two-channel ones with a null second output. There is no locking here, so apart
 * from revision the calls rely on the one-thread rule of the class.
 */
#include "eqkit/Engine.h"
#include "eqkit/BandTraits.h"
#include "eqkit/EngineImpl.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

namespace
{
    float displayDb (double db) noexcept
    {
        // NaN is tested explicitly because it would fail the comparison and reach the display. The
        // floor also applies to sums: two bands at -600 dB add to -1200 and read -600.
        return std::isnan (db) || db <= -600.0 ? -600.0f : (float) db;
    }
} // namespace

Engine::Engine (const EngineConfig& config)
    : impl (std::make_unique<Impl> (config))
{
}

// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
Engine::~Engine() = default;

void Engine::prepare (double sampleRate, std::int32_t blockSize, std::int32_t channels) noexcept
{
    impl->prepare (sampleRate, blockSize, channels);
}

void Engine::setSampleRate (double sampleRate) noexcept
{
    impl->setSampleRate (sampleRate);
}

void Engine::reset() noexcept
{
    impl->reset();
}

void Engine::setBandParams (std::int32_t band, const BandParams& params) noexcept
{
    impl->setBandParams (band, params);
}

void Engine::commitBands() noexcept
{
    impl->commitBands();
}

void Engine::processFrame (float* frame, std::int32_t channels) noexcept
{
    impl->processFrame (frame, channels);
}

bool Engine::isNeutral() const noexcept
{
    return impl->isNeutral();
}

std::int32_t Engine::revision() const noexcept
{
    // The relaxed load yields the number alone; it does not order a reader's view of other engine
    // data.
    return impl->revisionCounter.load (std::memory_order_relaxed);
}

bool Engine::ringAnglesAgree() const noexcept
{
    return eqkit::ringAnglesAgree (impl->settings.data(), (std::int32_t) impl->settings.size());
}

float Engine::bandSlopeDb (std::int32_t band) const noexcept
{
    return impl->bandSlopeDb (band);
}

void Engine::bandResponse (std::int32_t band, const float* frequencies, float* firstOut, float* secondOut,
                           std::int32_t count) const noexcept
{
    if (count < 1)
        return;
    // A bad band index or null frequencies still fills the outputs with 0 dB, whereas
    // stereoResponseDb leaves its outputs untouched for null frequencies.
    const bool inRange = band >= 0 && band < impl->store.bandCount() && frequencies != nullptr;
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (firstOut != nullptr)
            firstOut[i] = inRange ? displayDb (impl->bandChannelResponseDb (band, 0, frequencies[i])) : 0.0f;
        if (secondOut != nullptr)
            secondOut[i] = inRange ? displayDb (impl->bandChannelResponseDb (band, 1, frequencies[i])) : 0.0f;
    }
}

void Engine::bandResponseDb (std::int32_t band, const float* frequencies, float* out, std::int32_t count) const noexcept
{
    if (out == nullptr)
        return;
    bandResponse (band, frequencies, out, nullptr, count);
}

void Engine::stereoResponseDb (const float* frequencies, float* firstOut, float* secondOut,
                               std::int32_t count) const noexcept
{
    if (frequencies == nullptr || count < 1)
        return;
    for (std::int32_t i = 0; i < count; ++i)
    {
        // The bands run in series, so their gains multiply and their dB values add: +6 and -2 give
        // +4. The limit is applied after the sum.
        double first = 0.0, second = 0.0;
        for (std::int32_t b = 0; b < impl->store.bandCount(); ++b)
        {
            first += impl->bandChannelResponseDb (b, 0, frequencies[i]);
            second += impl->bandChannelResponseDb (b, 1, frequencies[i]);
        }
        if (firstOut != nullptr)
            firstOut[i] = displayDb (first);
        if (secondOut != nullptr)
            secondOut[i] = displayDb (second);
    }
}

void Engine::magnitudeResponseDb (const float* frequencies, float* out, std::int32_t count) const noexcept
{
    if (out == nullptr)
        return;
    stereoResponseDb (frequencies, out, nullptr, count);
}

} // namespace eqkit
