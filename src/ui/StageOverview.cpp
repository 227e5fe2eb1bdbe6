#include "ui/StageOverview.h"

namespace shaper::ui
{

StageOverview::StageOverview (::shaper::ShaperAudioProcessor& owner)
    : processor (owner)
{
}

StageOverview::~StageOverview() = default;

} // namespace shaper::ui
