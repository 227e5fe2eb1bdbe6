// Makes the services each subsystem is constructed with.

#include "processor/ProcessorServices.h"

namespace shaper
{

std::unique_ptr<MotionServices> ShaperAudioProcessor::makeMotionCaptureServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<MotionCaptureServices> (processor);
}

std::unique_ptr<EqNodeServices> ShaperAudioProcessor::makeEqServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<EqServices> (processor);
}

std::unique_ptr<SlotPoolServices> ShaperAudioProcessor::makePoolServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<PoolServices> (processor);
}

std::unique_ptr<HistoryServices> ShaperAudioProcessor::makeUndoServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<UndoServices> (processor);
}

std::unique_ptr<MorphServices> ShaperAudioProcessor::makeMorphCellServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<MorphCellServices> (processor);
}

std::unique_ptr<StageModelServices> ShaperAudioProcessor::makeModelServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<ModelServices> (processor);
}

std::unique_ptr<CurveBridgeServices> ShaperAudioProcessor::makeBridgeServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<BridgeServices> (processor);
}

std::unique_ptr<LinkServices> ShaperAudioProcessor::makeLinkManagerServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<LinkManagerServices> (processor);
}

std::unique_ptr<GridServices> ShaperAudioProcessor::makeGridTopologyServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<GridTopologyServices> (processor);
}

std::unique_ptr<FrameGridServices> ShaperAudioProcessor::makeFrameServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<FrameServices> (processor);
}

std::unique_ptr<PadSystemServices> ShaperAudioProcessor::makePadServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<PadServices> (processor);
}

std::unique_ptr<LiveCurveServices> ShaperAudioProcessor::makeLiveCurveBakerServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<LiveCurveBakerServices> (processor);
}

std::unique_ptr<AudioEngineServices> ShaperAudioProcessor::makeEngineServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<EngineServices> (processor);
}

std::unique_ptr<StateCodecServices> ShaperAudioProcessor::makeCodecServices (ShaperAudioProcessor& processor)
{
    return std::make_unique<CodecServices> (processor);
}

} // namespace shaper
