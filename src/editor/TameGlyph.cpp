#include "editor/TameGlyph.h"

namespace shaper::ui
{

TameGlyph::TameGlyph (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

TameGlyph::~TameGlyph() = default;

} // namespace shaper::ui
