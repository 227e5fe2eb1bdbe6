#pragma once

#include "zemra/DualXYConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The curve editor of the edited stage layer. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class CurveEditor final : public juce::Component
{
public:
    CurveEditor();
    ~CurveEditor() override;

    /** The drag feel of the curve's pads: its own, and the one the docked control uses while it works
        for the curve area; the user's snap settings for the curve are kept here. */
    zemra::DualXYConfig& dragConfig() noexcept { return dragFeel; }

private:
    zemra::DualXYConfig dragFeel;

    JUCE_DECLARE_NON_COPYABLE (CurveEditor)
};

} // namespace shaper::ui
