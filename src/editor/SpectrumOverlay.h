#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The EQ overlay over the spectrum view. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class SpectrumOverlay final : public juce::Component
{
public:
    SpectrumOverlay();
    ~SpectrumOverlay() override;

    /** Restarts the overlay's own history and animation clock (nothing to restart until the
        overlay draws). */
    void resetHistory() {}

    JUCE_DECLARE_NON_COPYABLE (SpectrumOverlay)
};

} // namespace shaper::ui
