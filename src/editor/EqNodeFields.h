#pragma once

#include "editor/EqTarget.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The node fields of every EQ target as processor parameters: raw values (Gain, Freq and Q
// through addresses primed once), the Q and slope spans a node's type allows, writes snapped by
// each parameter's range inside change gestures, and the docked XY control's axes as handle
// positions and readouts. It holds no values of its own. Owned by the spectrum overlay; message
// thread.
class EqNodeFields
{
public:
    using Target = eqtarget::Target;

    /** A usable Q interval, or none (fixed-Q types). */
    struct QRange
    {
        float min = 0.2f;
        float max = 8.0f;
        bool usable = true;
    };

    void setProcessor (ShaperAudioProcessor* newProcessor) noexcept { processor = newProcessor; }
    bool hasProcessor() const noexcept { return processor != nullptr; }
    /** Resolves the Gain, Freq and Q raw values of every node of every target once. */
    void primeValueCache();

    //==============================================================================
    // Reading

    /** The parameter's current plain value, or fallback when the id is empty or has no raw value. */
    float rawField (const juce::String& id, float fallback) const;
    /** The parameter object of an id; null for an empty id or without a processor. */
    juce::RangedAudioParameter* parameterOf (const juce::String& id) const;
    bool nodeEnabled (Target t, int node) const;
    int nodeType (Target t, int node) const;
    /** The primed values; 0 (Freq: 1000, Q: 0.707) where nothing was primed. */
    float cachedGain (Target t, int node) const noexcept;
    float cachedFreq (Target t, int node) const noexcept;
    float cachedQ (Target t, int node) const noexcept;
    QRange qRange (Target t, int node) const;
    juce::Range<float> nodeSlopeRange (Target t, int node) const;
    float nodeSlope (Target t, int node) const;
    /** The processor's sample rate, 48000 without one or before it runs. */
    double sampleRate() const;

    //==============================================================================
    // Writing

    /** One gesture: begin, set the value (in the parameter's units, snapped), notify, end. */
    void setFieldPlain (const juce::String& id, float value);
    void beginGestureOf (const juce::String& id);
    void endGestureOf (const juce::String& id);
    /** Sets the value (in the parameter's units, snapped) inside a gesture the caller opened. */
    void setInGestureValue (const juce::String& id, float value);
    /** Commits the edits made since the last step as one undo step. */
    void commitStep (const juce::String& name);

    //==============================================================================
    // Axes of the docked XY control

    /** The handle position 0..1 of an axis: FREQ and Q on log scales, SLOPE over the node's slope
        span, the others their normalised value; 0 without a processor. */
    float fieldNorm (Target t, int node, int axis) const;
    /** Writes an axis from a handle position (no gesture: the caller opens and ends it). */
    void setFieldFromNorm (Target t, int node, int axis, float position);
    /** The readout of an axis; an em dash where it has no value. */
    juce::String axisText (Target t, int node, int axis) const;
    /** The FREQ readout of a frequency for a type: the Vowel Bell's as a multiple of the voice. */
    static juce::String freqAxisText (int type, float hz);
    static juce::String floorText (float floor, float balance);
    static juce::String balanceText (float balance);

private:
    ShaperAudioProcessor* processor = nullptr;

    // Raw value addresses of Gain, Freq and Q per slot and node, filled by primeValueCache.
    using ValueTable = std::array<std::array<const std::atomic<float>*, eqtarget::stageNodeCount>, eqtarget::numSlots>;
    ValueTable gainValues{}, freqValues{}, qValues{};
};

} // namespace shaper::ui
