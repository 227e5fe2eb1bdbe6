#include "editor/KeyTracker.h"

#include "editor/ShaperAudioProcessorEditor.h"

namespace shaper::ui
{

KeyTracker::KeyTracker (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

KeyTracker::~KeyTracker() = default;

void KeyTracker::mouseDown (const juce::MouseEvent& event)
{
    editor.setKeyTarget (editor.keyTargetFor (event.originalComponent));
}

} // namespace shaper::ui
