#pragma once

#include "params/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace shaper::test
{

// A bare processor that carries the host parameter layout, so the layout can be inspected the way
// a host sees it without the rest of the plug-in.
class LayoutTestHost : public juce::AudioProcessor
{
public:
    LayoutTestHost()
        : tree (*this, nullptr, "PARAMS", createParameterLayout())
    {
    }

    const juce::String getName() const override { return "LayoutTestHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** Each parameter's group path ("c2r1/c2r1_nodes"), empty for ungrouped ones. */
    std::map<const juce::AudioProcessorParameter*, juce::String> groupPaths() const
    {
        std::map<const juce::AudioProcessorParameter*, juce::String> paths;
        collect (getParameterTree(), {}, paths);
        return paths;
    }

    juce::AudioProcessorValueTreeState tree;

private:
    static void collect (const juce::AudioProcessorParameterGroup& group, const juce::String& path,
                         std::map<const juce::AudioProcessorParameter*, juce::String>& paths)
    {
        for (const auto* node : group)
        {
            if (auto* parameter = node->getParameter())
                paths[parameter] = path;
            else if (auto* child = node->getGroup())
                collect (*child, path.isEmpty() ? child->getID() : path + "/" + child->getID(), paths);
        }
    }
};

} // namespace shaper::test
