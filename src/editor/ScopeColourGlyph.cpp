#include "editor/ScopeColourGlyph.h"

namespace shaper::ui
{

ScopeColourGlyph::ScopeColourGlyph (::shaper::ShaperAudioProcessorEditor& owner)
    : MiniGlyph (owner, "")
{
}

ScopeColourGlyph::~ScopeColourGlyph() = default;

juce::String ScopeColourGlyph::getTooltip()
{
    return "Layer colours. Drag: hue across, saturation up. Alt: the other layer. Command: brightness. Click: the "
           "colour picker. Double-click: back to the default.";
}

} // namespace shaper::ui
