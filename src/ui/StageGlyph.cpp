#include "ui/StageGlyph.h"

namespace shaper::ui
{

StageGlyph::StageGlyph (::shaper::ShaperAudioProcessor& owner)
    : processor (owner)
{
}

StageGlyph::~StageGlyph() = default;

} // namespace shaper::ui
