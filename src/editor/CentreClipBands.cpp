#include "editor/CentreClipBands.h"

namespace shaper::ui
{

CentreClipBands::CentreClipBands (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

CentreClipBands::~CentreClipBands() = default;

} // namespace shaper::ui
