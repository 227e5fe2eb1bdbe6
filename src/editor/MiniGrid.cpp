#include "editor/MiniGrid.h"

namespace shaper::ui
{

MiniGrid::MiniGrid (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

MiniGrid::~MiniGrid() = default;

} // namespace shaper::ui
