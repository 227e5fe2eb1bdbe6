#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace shaper::ui
{

/** [message thread] Opens a modal call-out box inside `parent`, pointing at `area` (in the parent's
    space), that owns `content` and goes when it is dismissed, as the framework's own launcher does.
    Only a parent on screen lends the box the keyboard focus: one off screen (an editor the host has
    not shown, or one a test drives without a window) cannot hold it, so there the box opens without. */
juce::CallOutBox& launchCallOutBox (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                    juce::Component& parent);

} // namespace shaper::ui
