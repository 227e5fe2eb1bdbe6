#include "editor/FullScopeOutside.h"

namespace shaper::ui
{

FullScopeOutside::FullScopeOutside (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

FullScopeOutside::~FullScopeOutside() = default;

} // namespace shaper::ui
