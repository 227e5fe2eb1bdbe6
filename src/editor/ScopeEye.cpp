#include "editor/ScopeEye.h"

namespace shaper::ui
{

ScopeEye::ScopeEye (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

ScopeEye::~ScopeEye() = default;

} // namespace shaper::ui
