#include "editor/StereoRingIcon.h"

namespace shaper::ui
{

StereoRingIcon::StereoRingIcon (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

StereoRingIcon::~StereoRingIcon() = default;

} // namespace shaper::ui
