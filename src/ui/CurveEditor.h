#pragma once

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

    JUCE_DECLARE_NON_COPYABLE (CurveEditor)
};

} // namespace shaper::ui
