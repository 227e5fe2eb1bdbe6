#include "processor/FiniteParameterReader.h"

namespace shaper
{

float FiniteParameterReader::defaultFor (const std::atomic<float>* address, float absent) const noexcept
{
    // find never allocates, so this stays safe on the audio thread.
    const auto found = defaultByAddress.find (address);
    return found != defaultByAddress.end() ? found->second : absent;
}

} // namespace shaper
