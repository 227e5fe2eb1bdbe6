#include "editor/ScrollScopeChrome.h"

namespace shaper::ui
{

ScrollScopeChrome::ScrollScopeChrome (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

ScrollScopeChrome::~ScrollScopeChrome() = default;

} // namespace shaper::ui
