#include "editor/BipolarGlyph.h"

namespace shaper::ui
{

BipolarGlyph::BipolarGlyph (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

BipolarGlyph::~BipolarGlyph() = default;

} // namespace shaper::ui
