#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

class StageOverview;

// The layer of send arrows that follows the stage overview. Owned by the editor; message thread;
// its drawing comes with the stage views.
class StageSendLayer final : public juce::Component
{
public:
    explicit StageSendLayer (StageOverview& followed);
    ~StageSendLayer() override;

private:
    StageOverview& overview;

    JUCE_DECLARE_NON_COPYABLE (StageSendLayer)
};

} // namespace shaper::ui
