#include "ui/StageSendLayer.h"

namespace shaper::ui
{

StageSendLayer::StageSendLayer (StageOverview& followed)
    : overview (followed)
{
}

StageSendLayer::~StageSendLayer() = default;

} // namespace shaper::ui
