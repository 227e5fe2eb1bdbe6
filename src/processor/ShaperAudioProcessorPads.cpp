// The glide of a stage's curves after a routing change under the processor's own name, and what
// the pads' model asks of the processor beyond its public side (its services). The pad routings, pad operations,
// instance controls and live control tables are the pad system's (processor/pads/).

#include "processor/ProcessorServices.h"

namespace shaper
{

// The processor's own name for the glide after a routing change, which the part loads call; the
// glide itself is the curve bridge's.
void ShaperAudioProcessor::glideStageCurves (int stage)
{
    bridge.glideStageCurves (stage);
}

//==============================================================================
// The pads' services

float ShaperAudioProcessor::PadServices::curveSmoothingSeconds() const noexcept
{
    const auto& cached = processor.processorParameters.cached();
    return processor.renderEngine.syncedParameterSeconds (cached.smoothMs, 10.0f, cached.smoothSync);
}

} // namespace shaper
