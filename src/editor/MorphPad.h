#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The morph pad over the curve area. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class MorphPad final : public juce::Component
{
public:
    explicit MorphPad (::shaper::ShaperAudioProcessorEditor& owner);
    ~MorphPad() override;

private:
    ::shaper::ShaperAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (MorphPad)
};

} // namespace shaper::ui
