#include "editor/ScopeColourGlyph.h"

namespace shaper::ui
{

ScopeColourGlyph::ScopeColourGlyph (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

ScopeColourGlyph::~ScopeColourGlyph() = default;

} // namespace shaper::ui
