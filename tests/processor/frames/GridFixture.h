#pragma once

#include "support/ConstantCurveTable.h"
#include "support/ProcessorFixture.h"

namespace shaper::test
{

// A prepared processor with helpers for one stage's frame grid: saved frames, the grid position,
// the bank the audio side plays and calls made as the audio thread.
class GridFixture : public ProcessorFixture
{
protected:
    static constexpr int stage = c2r2;

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        prepare();
    }

    StageRecord& record() { return processor->stageArea().stage (stage); }
    model::CurveModel& layer() { return record().layers[0]; }
    AudioStageState& audio() { return record().audio; }

    /** A saved frame without a curve of its own (as a wavetable cell is). */
    void store (int cell, float value) { ASSERT_TRUE (layer().storeFrame (cell, constantTable (value))); }
    /** A saved frame with its curve snapshot. */
    void save (int cell, float value)
    {
        model::CurveModel snapshot;
        ASSERT_TRUE (layer().setFrame (cell, snapshot, constantTable (value)));
    }
    void setPlain (const char* name, float value)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (
            processor->parameters().getParameter (juce::String (stagePrefix (stage)) + name));
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    /** "framePos" and "framePosY" as the host sets them (the row is 3 - framePosY). */
    void position (float framePos, float framePosY)
    {
        setPlain ("framePos", framePos);
        setPlain ("framePosY", framePosY);
    }
    /** Publishes the stage's frames and takes the bank over as the renderer does. */
    void takeBank()
    {
        auto& frames = record().frames;
        processor->frames().ensureFrameBanks();
        publishStageFramesAsTheTick (*processor, stage);
        if (frames.bankExchange.take())
            frames.currentBank = frames.bankExchange.frontSlot();
    }
    /** Runs the call as the recorded audio thread. */
    template <typename Call>
    void asAudio (Call&& call)
    {
        processor->setAudioThreadId (currentThreadIdentity());
        call();
        processor->setAudioThreadId (noThread);
    }
    static float basePoint (const model::CurveModel& curve, int i) { return curve.baseTable[(size_t) i]; }
};

} // namespace shaper::test
