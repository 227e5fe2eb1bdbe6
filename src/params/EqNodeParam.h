#pragma once

#include <atomic>

#include "params/EqFieldTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace shaper::eqnode
{

class NodeBank;
class Owner;

// The parameter object of one field of one node of one EQ side. Not part of the host layout: the
// editor and the system find it by identifier. It stores into its bank's value table and listens
// to itself so that every change and gesture reaches the bank's owner. Created in whole banks of
// 228 by NodeBank::parameter and owned by the bank; set from any thread.
class EqNodeParam : public juce::RangedAudioParameter, private juce::AudioProcessorParameter::Listener
{
public:
    EqNodeParam (NodeBank& bank, const EqFieldTable& table, Owner* owner, int side, int node, int field);
    ~EqNodeParam() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** [any thread] Opens or closes a change gesture on this field: the node's gesture depth and the
        owner hear of it. The framework's beginChangeGesture and endChangeGesture are for parameters
        of a processor, which this one never is. */
    void beginGesture();
    void endGesture();

    int getSide() const noexcept { return side; }
    int getNode() const noexcept { return node; }
    int getField() const noexcept { return field; }

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void gestureChanged (bool gestureIsStarting);

    const EqFieldTable::Entry& entry() const noexcept { return table.entry (node, field); }
    std::atomic<float>& storedValue() const noexcept;

    NodeBank& bank;
    const EqFieldTable& table;
    Owner* owner;
    const int side;
    const int node;
    const int field;

    JUCE_DECLARE_NON_COPYABLE (EqNodeParam)
};

/** [any thread] A change gesture on any parameter the system edits by identifier: an EQ node field
    takes its own road, every other parameter the framework's. */
void beginGesture (juce::AudioProcessorParameter& parameter);
void endGesture (juce::AudioProcessorParameter& parameter);

} // namespace shaper::eqnode
