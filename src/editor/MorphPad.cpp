#include "editor/MorphPad.h"

namespace shaper::ui
{

MorphPad::MorphPad (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

MorphPad::~MorphPad() = default;

} // namespace shaper::ui
