#include "editor/CompGlyph.h"

namespace shaper::ui
{

CompGlyph::CompGlyph (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

CompGlyph::~CompGlyph() = default;

} // namespace shaper::ui
