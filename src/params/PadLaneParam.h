#pragma once

#include "params/LiveName.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace shaper::algo
{
struct AlgoParam;
}

namespace shaper::padlane
{

constexpr int numPads = 5;  // four warp pads, then the TAME pad
constexpr int numSides = 2; // curve layers A and B
constexpr int numLanes = 8; // the eight pad axes
constexpr int lanesPerStage = numPads * numSides * numLanes;
constexpr int tamePad = 4;

// One pad-lane host parameter: a 0..1 value that drives whatever algorithm control its pad axis is
// routed to. Its shown name and text follow the routed control. Created by addLaneParameters into
// the layout and owned by the parameter tree; the host reads names and texts on any thread while
// the message thread reroutes lanes.
class LaneParam : public juce::AudioParameterFloat, public pool::LiveName
{
public:
    LaneParam (const juce::ParameterID& id, const juce::String& parameterName);
    ~LaneParam() override;

    juce::String getName (int maximumStringLength) const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;

    /** [any thread] The lane keeps its 0..1 value itself rather than in the framework's float
        parameter, whose store asserts on a NaN: a host may send one, and it leaves the value as it was. */
    float getValue() const override;
    void setValue (float newValue) override;

    /** [message thread] The control the lane drives now, or null when unrouted. The record lives in
        the algorithm registry for the whole process. */
    void setRoutedControl (const algo::AlgoParam* control) noexcept { routedControl.store (control); }
    const algo::AlgoParam* getRoutedControl() const noexcept { return routedControl.load(); }

private:
    std::atomic<const algo::AlgoParam*> routedControl{ nullptr };
    std::atomic<float> normalisedValue{ 0.0f };
};

/** A quantize control's text for its plain value (a division count): "OFF" below one division,
    else the step count shown to the user. */
juce::String quantizeText (float plain);

/** A soft-edge width's text for its plain value (0..1): "OFF" at 0 or below, else a whole
    percentage of at least 1. */
juce::String softEdgeText (float width);

/** "padLane", the stage 0-11, "_", the pad digit, "A" or "B", the lane digit ("padLane11_4B7"). */
juce::String laneParamId (int stage, int pad, int side, int lane);

/** "C2R1 Pad 1 A X", "C4R3 Tame B Ctrl+Alt Y". */
juce::String laneParamName (int stage, int pad, int side, int lane);

/** "X", "Y", "Ctrl X", ... "Ctrl+Alt Y"; "?" outside 0-7. */
juce::String laneAxisName (int lane);

/** Parses a pad-lane identifier; false (outputs untouched) for anything else. */
bool parseLaneParamId (const juce::String& id, int& stage, int& pad, int& side, int& lane);
bool isLaneParamId (const juce::String& id);

/** [message thread] Adds the 960 pad lanes, stage by stage, pad, side, lane. */
void addLaneParameters (juce::AudioProcessorParameterGroup& group);

} // namespace shaper::padlane
