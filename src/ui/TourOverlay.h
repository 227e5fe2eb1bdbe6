#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The guided-tour overlay. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class TourOverlay final : public juce::Component
{
public:
    TourOverlay();
    ~TourOverlay() override;

    JUCE_DECLARE_NON_COPYABLE (TourOverlay)
};

} // namespace shaper::ui
