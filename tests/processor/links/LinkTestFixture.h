#pragma once

#include "params/ChangeOrigin.h"
#include "processor/ShaperAudioProcessor.h"
#include "support/ProcessorFixture.h"

namespace shaper::test
{

// A processor on the heap with helpers to link stages directly, rebuild the link tables as the
// edit lock's release does, write parameters the ways the host, the user and the system do, and
// count the notifications a parameter sends.
class LinkFixture : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        processor->links().setLinkClock ([this] { return clockMs; });
    }

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* parameter = findParameter (processor->parameters(), id);
        EXPECT_NE (parameter, nullptr) << id;
        return *parameter;
    }

    /** Links the stages in the group under one id and rebuilds the tables. */
    void link (int group, std::initializer_list<int> stages, int id = 1)
    {
        for (int stage : stages)
            processor->links().state().linkIds[(size_t) group][(size_t) stage] = (std::uint8_t) id;
        releaseLock();
    }

    /** The outermost release of the edit lock rebuilds the link tables. */
    void releaseLock() { const ShaperAudioProcessor::EditLock lock (*processor); }

    static void hostWrite (juce::RangedAudioParameter& parameter, float normalised)
    {
        parameter.setValueNotifyingHost (normalised);
    }

    static void gestureWrite (juce::RangedAudioParameter& parameter, float normalised)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }

    static void originWrite (int code, juce::RangedAudioParameter& parameter, float normalised)
    {
        const ChangeOrigin origin (code);
        parameter.setValueNotifyingHost (normalised);
    }

    struct Counter : juce::AudioProcessorParameter::Listener
    {
        explicit Counter (juce::AudioProcessorParameter& p)
            : parameter (p)
        {
            parameter.addListener (this);
        }
        ~Counter() override { parameter.removeListener (this); }
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        juce::AudioProcessorParameter& parameter;
        int changes = 0;
    };

    std::uint32_t clockMs = 1000;
};

} // namespace shaper::test
