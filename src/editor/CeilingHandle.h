#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// A clip ceiling handle beside a gain slider. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class CeilingHandle final : public juce::Component
{
public:
    explicit CeilingHandle (const juce::String& onParameterId, const juce::String& levelParameterId,
                            const char* tooltipKey);
    ~CeilingHandle() override;

    const juce::String onId, levelId;
    const char* const tooltipId;

    JUCE_DECLARE_NON_COPYABLE (CeilingHandle)
};

} // namespace shaper::ui
