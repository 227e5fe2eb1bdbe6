#pragma once

#include "support/MessagePump.h"
#include "ui/StageColourPopupContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::test
{

/** The call-out box the editor holds open, or null. */
inline juce::CallOutBox* openCallOutBox (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            return box;
    return nullptr;
}

/** The colour pop-up's content inside the box, or null. */
inline ui::StageColourPopupContent* colourContentOf (juce::CallOutBox* box)
{
    if (box == nullptr)
        return nullptr;
    for (auto* child : box->getChildren())
        if (auto* content = dynamic_cast<ui::StageColourPopupContent*> (child))
            return content;
    return nullptr;
}

/** The box hands its content back to the message loop when it closes, and the loop deletes both in
    a few posted steps: delivers messages until the content is gone; false when it never goes. */
inline bool deliverUntilGone (const juce::Component::SafePointer<ui::StageColourPopupContent>& content)
{
    return deliverUntil ([&content] { return content == nullptr; });
}

} // namespace shaper::test
