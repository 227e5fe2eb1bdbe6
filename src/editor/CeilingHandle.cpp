#include "editor/CeilingHandle.h"

namespace shaper::ui
{

CeilingHandle::CeilingHandle (const juce::String& onParameterId, const juce::String& levelParameterId,
                              const char* tooltipKey)
    : onId (onParameterId)
    , levelId (levelParameterId)
    , tooltipId (tooltipKey)
{
}

CeilingHandle::~CeilingHandle() = default;

} // namespace shaper::ui
