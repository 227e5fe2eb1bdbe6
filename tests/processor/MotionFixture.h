#pragma once

#include "processor/CurveEditFixture.h"

namespace shaper::test
{

// A prepared processor whose motion clock runs on a manual wall clock: each consumed block moves
// the wall on by the block's length, so recorded points and their replay are the same every run.
class MotionFixture : public CurveEditFixture
{
protected:
    void SetUp() override
    {
        CurveEditFixture::SetUp();
        processor->motion().wallClock = [this] { return wall; };
        consume (1); // the motion clock starts
    }

    /** Hands the queued motion events to the audio side, block by block, as the renderer does. */
    void consume (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            asAudioThread ([this] { processor->motion().consumeMotionEvents (block, false); });
            wall += block / rate;
        }
    }

    template <typename Read>
    float onAudioThread (Read&& read)
    {
        float v = 0.0f;
        asAudioThread ([&] { v = read(); });
        return v;
    }

    double wall = 0.0;
};

} // namespace shaper::test
