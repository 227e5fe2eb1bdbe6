// Makes the services each subsystem is constructed with, and hands each subsystem its own.

#include "processor/ProcessorServices.h"

namespace shaper
{

// The pointer carries its own deleter type, so code that holds or destroys it does not need the
// full definition of Services.
std::unique_ptr<ShaperAudioProcessor::Services, ShaperAudioProcessor::ServicesDeleter>
ShaperAudioProcessor::makeServices (ShaperAudioProcessor& processor)
{
    // std::make_unique would return a pointer with the default deleter, hence the plain new.
    return std::unique_ptr<Services, ServicesDeleter> (new Services (processor));
}

void ShaperAudioProcessor::ServicesDeleter::operator() (Services* services) const noexcept
{
    // Deleting needs the complete type, which ProcessorServices.h supplies here.
    delete services;
}

// The body is visible in this file alone, so other files link against the explicit instantiations
// below. A new interface needs its own line there, or its callers fail to link.
template <typename Interface>
Interface& ShaperAudioProcessor::servicesFor() noexcept
{
    // The implicit conversion from Services to Interface& selects the interface. services is
    // dereferenced unchecked, so it has to be set before a subsystem asks.
    return *services;
}

// The interfaces the subsystems are made with; each is answered by one member of Services.
template MotionServices& ShaperAudioProcessor::servicesFor<MotionServices>() noexcept;
template EqNodeServices& ShaperAudioProcessor::servicesFor<EqNodeServices>() noexcept;
template SlotPoolServices& ShaperAudioProcessor::servicesFor<SlotPoolServices>() noexcept;
template HistoryServices& ShaperAudioProcessor::servicesFor<HistoryServices>() noexcept;
template MorphServices& ShaperAudioProcessor::servicesFor<MorphServices>() noexcept;
template StageModelServices& ShaperAudioProcessor::servicesFor<StageModelServices>() noexcept;
template CurveBridgeServices& ShaperAudioProcessor::servicesFor<CurveBridgeServices>() noexcept;
template LinkServices& ShaperAudioProcessor::servicesFor<LinkServices>() noexcept;
template GridServices& ShaperAudioProcessor::servicesFor<GridServices>() noexcept;
template FrameGridServices& ShaperAudioProcessor::servicesFor<FrameGridServices>() noexcept;
template PadSystemServices& ShaperAudioProcessor::servicesFor<PadSystemServices>() noexcept;
template LiveCurveServices& ShaperAudioProcessor::servicesFor<LiveCurveServices>() noexcept;
template AudioEngineServices& ShaperAudioProcessor::servicesFor<AudioEngineServices>() noexcept;
template StateCodecServices& ShaperAudioProcessor::servicesFor<StateCodecServices>() noexcept;

} // namespace shaper
