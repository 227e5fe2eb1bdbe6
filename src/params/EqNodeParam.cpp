/*
 * Exposes one field of one EQ node as a JUCE parameter that keeps no value of its own. The value
 * lives in the bank as a plain number, the range and default come from the field table, and the
 * texts come from the table's prototype. Setting a different value first tells the owner of the
 * motion and then stores it; JUCE's listener call afterwards reports the field change. Gestures
 * are counted per node in the bank and passed on to the owner.
 */
#include "params/EqNodeParam.h"

#include "params/EqNodeOwner.h"
#include "params/NodeBank.h"

#include <cmath>

namespace shaper::eqnode
{

namespace
{
    constexpr float switchThreshold = 0.5f;
}

EqNodeParam::EqNodeParam (NodeBank& ownerBank, const EqFieldTable& fieldTable, Owner* bankOwner, int sideIndex,
                          int nodeIndex, int fieldIndexValue)
    : juce::RangedAudioParameter (juce::ParameterID{ nodeParamId (sideIndex, nodeIndex, fieldIndexValue), 1 },
                                  nodeParamName (sideIndex, nodeIndex, fieldIndexValue))
    , bank (ownerBank)
    , table (fieldTable)
    , owner (bankOwner)
    , side (sideIndex)
    , node (nodeIndex)
    , field (fieldIndexValue)
{
    // Listening to itself is how the parameter learns of changes and gestures sent through JUCE,
    // which it forwards to the owner.
    addListener (this);
}

EqNodeParam::~EqNodeParam()
{
    removeListener (this);
}

std::atomic<float>& EqNodeParam::storedValue() const noexcept
{
    return bank.value (node, field);
}

float EqNodeParam::getValue() const
{
    return entry().range.convertTo0to1 (storedValue().load (std::memory_order_relaxed));
}

void EqNodeParam::setValue (float newValue)
{
    const auto& e = entry();
    float plain = 0.0f;

    // NaN can't be clamped into the range, so non-finite input becomes the default.
    if (!std::isfinite (newValue))
        plain = e.defaultValue;
    else if (e.kind == switchField)
        plain = newValue >= switchThreshold ? 1.0f : 0.0f;
    else
        plain = e.range.snapToLegalValue (e.range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, newValue)));

    auto& stored = storedValue();
    const float old = stored.load (std::memory_order_relaxed);

    // Has to come before the store, because the owner is told of a change that is about to happen;
    // an unchanged value reports no motion.
    if (old != plain && owner != nullptr)
        owner->eqNodeMotion (side, node, field, old, plain);

    stored.store (plain, std::memory_order_relaxed);
}

float EqNodeParam::getDefaultValue() const
{
    return entry().range.convertTo0to1 (entry().defaultValue);
}

juce::String EqNodeParam::getName (int maximumStringLength) const
{
    return name.substring (0, maximumStringLength);
}

juce::String EqNodeParam::getLabel() const
{
    return entry().prototype != nullptr ? entry().prototype->getLabel() : juce::String();
}

int EqNodeParam::getNumSteps() const
{
    return entry().prototype != nullptr ? entry().prototype->getNumSteps() : juce::RangedAudioParameter::getNumSteps();
}

bool EqNodeParam::isDiscrete() const
{
    return entry().prototype != nullptr && entry().prototype->isDiscrete();
}

bool EqNodeParam::isBoolean() const
{
    return entry().kind == switchField;
}

juce::String EqNodeParam::getText (float normalisedValue, int maximumStringLength) const
{
    // The prototype converts the normalised value with its own range, so that range has to match
    // the entry's for the text to fit the stored value.
    if (entry().prototype != nullptr)
        return entry().prototype->getText (normalisedValue, maximumStringLength);
    return juce::RangedAudioParameter::getText (normalisedValue, maximumStringLength);
}

float EqNodeParam::getValueForText (const juce::String& text) const
{
    return entry().prototype != nullptr ? entry().prototype->getValueForText (text) : text.getFloatValue();
}

const juce::NormalisableRange<float>& EqNodeParam::getNormalisableRange() const
{
    return entry().range;
}

void EqNodeParam::parameterValueChanged (int, float)
{
    if (owner != nullptr)
        owner->eqNodeFieldChanged (side, node, field);
}

// Goes straight to the count and the owner, without JUCE's gesture listeners. Calling
// beginChangeGesture for the same edit as well would count it twice, through
// parameterGestureChanged.
void EqNodeParam::beginGesture()
{
    gestureChanged (true);
}

void EqNodeParam::endGesture()
{
    gestureChanged (false);
}

void EqNodeParam::parameterGestureChanged (int, bool gestureIsStarting)
{
    gestureChanged (gestureIsStarting);
}

void EqNodeParam::gestureChanged (bool gestureIsStarting)
{
    auto& depth = bank.gestureDepth[(size_t) node];

    if (gestureIsStarting)
    {
        depth.fetch_add (1);
    }
    else
    {
        int current = depth.load();
        // A plain decrement could take the count below 0 when an end has no matching begin. The
        // loop retries with the reloaded count and stops at 0; the owner is still told of the end.
        while (current > 0 && !depth.compare_exchange_weak (current, current - 1))
        {
        }
    }

    if (owner != nullptr)
        owner->eqNodeGesture (side, node, field, gestureIsStarting);
}

void beginGesture (juce::AudioProcessorParameter& parameter)
{
    if (auto* field = dynamic_cast<EqNodeParam*> (&parameter))
        field->beginGesture();
    else
        parameter.beginChangeGesture();
}

void endGesture (juce::AudioProcessorParameter& parameter)
{
    if (auto* field = dynamic_cast<EqNodeParam*> (&parameter))
        field->endGesture();
    else
        parameter.endChangeGesture();
}

} // namespace shaper::eqnode
