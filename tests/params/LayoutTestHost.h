#pragma once

#include "params/ParameterLayout.h"
#include "support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace shaper::test
{

// A bare processor that carries the host parameter layout, so the layout can be inspected the way
// a host sees it without the rest of the plug-in.
class LayoutTestHost : public BareProcessor
{
public:
    LayoutTestHost()
        : tree (*this, nullptr, "PARAMS", createParameterLayout())
    {
    }

    const juce::String getName() const override { return "LayoutTestHost"; }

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
