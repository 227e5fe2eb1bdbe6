#include "editor/KeyRing.h"

namespace shaper::ui
{

KeyRing::KeyRing (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

KeyRing::~KeyRing() = default;

} // namespace shaper::ui
