/*
 * Turns each mouse press into a choice of keyboard target: the chooser's answer, null included,
 * goes straight back to it.
 */
#include "editor/KeyTracker.h"

namespace shaper::ui
{

KeyTracker::KeyTracker (KeyTargetChooser& chooser)
    : targets (chooser)
{
}

KeyTracker::~KeyTracker() = default;

void KeyTracker::mouseDown (const juce::MouseEvent& event)
{
    targets.setKeyTarget (targets.keyTargetFor (event.originalComponent));
}

} // namespace shaper::ui
