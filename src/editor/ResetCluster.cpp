#include "editor/ResetCluster.h"

namespace shaper::ui
{

ResetCluster::ResetCluster (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
}

ResetCluster::~ResetCluster() = default;

} // namespace shaper::ui
