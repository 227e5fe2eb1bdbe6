#include "editor/GridPad.h"

namespace shaper::ui
{

GridPad::GridPad (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

GridPad::~GridPad() = default;

} // namespace shaper::ui
