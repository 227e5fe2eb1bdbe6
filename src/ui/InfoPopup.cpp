#include "ui/InfoPopup.h"

namespace shaper::ui
{

InfoPopup::InfoPopup (const char* titleKey, const char* bodyKey, const juce::String& buttonCaption)
    : titleId (titleKey)
    , bodyId (bodyKey)
    , caption (buttonCaption)
{
}

InfoPopup::~InfoPopup() = default;

} // namespace shaper::ui
