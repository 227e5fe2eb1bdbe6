#include "editor/ScrollScopeChrome.h"

#include "editor/ShaperAudioProcessorEditor.h"

#include <algorithm>

namespace shaper::ui
{

ScrollScopeChrome::ScrollScopeChrome (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

ScrollScopeChrome::~ScrollScopeChrome() = default;

void ScrollScopeChrome::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const float factor = wheel.deltaY > 0.0f ? 0.9f : 1.1f;
    editor.setScrollWindowMs (std::clamp (editor.getScrollWindowMs() * factor, 5.0f, 4000.0f));
    // A window zoomed by hand no longer follows the tempo.
    editor.setScrollWindowFree (true);
}

void ScrollScopeChrome::mouseDoubleClick (const juce::MouseEvent&)
{
    ++clickCounter;
    editor.resetScrollScope();
}

} // namespace shaper::ui
