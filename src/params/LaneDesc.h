#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace shaper::pool
{

// The description of one lane of a slot-pool kind: what parameter each slot gets for it. Plain
// values built on the message thread when the layout and the pools are made.
struct LaneDesc
{
    enum Kind : int
    {
        floatLane = 0,
        choiceLane = 1,
        boolLane = 2
    };

    int kind = floatLane;
    juce::String suffix;
    juce::String name;
    juce::NormalisableRange<float> range{ 0.0f, 1.0f };
    float defaultValue = 0.0f;
    juce::StringArray choices;
    juce::String label;
};

} // namespace shaper::pool
