#pragma once

#include "support/ProcessorFixture.h"

namespace shaper::test
{

// A processor prepared at 44.1 kHz whose audio clock the test drives block by block from the test
// thread, which then stands for the audio thread.
class AudioClockFixture : public ProcessorFixture
{
protected:
    static constexpr double rate = 44100.0;
    static constexpr int block = 441; // the step is 490 samples at this rate

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        prepare (rate, block);
    }

    void runBlocks (int count, int length = block, bool offline = false)
    {
        for (int b = 0; b < count; ++b)
            processor->curveBridge().advanceAudioClock (length, offline);
    }

    StageRecord& stage (int id) { return processor->stageArea().stage (id); }

    /** Asks for a rebake of the stage's layers with a glide, as a take-over would. */
    void requestRebake (int id, bool layerA, bool layerB, float glideSeconds)
    {
        stage (id).audio.rebakeRequested = { std::uint8_t (layerA ? 1 : 0), std::uint8_t (layerB ? 1 : 0) };
        processor->curveBridge().scheduleStageRebake (id, glideSeconds, glideSeconds);
    }

    int waitingFrames (int id, int layer) const
    {
        int count = 0;
        for (int k = 0; k < TimedFrame::perLayer; ++k)
            count += processor->curveBridge().timedFrame (id, layer, k).waiting;
        return count;
    }

    /** Runs a call as the rendering thread would: recorded as the audio thread while it runs. */
    template <typename Call>
    void asAudioThread (Call&& call)
    {
        processor->setAudioThreadId (currentThreadIdentity());
        call();
        processor->setAudioThreadId (noThread);
    }

    void setChanInd (int id, float value)
    {
        auto* parameter = processor->parameters().getParameter (juce::String (stagePrefix (id)) + "chanInd");
        ASSERT_NE (parameter, nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
};

} // namespace shaper::test
