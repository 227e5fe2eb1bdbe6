#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The reset cluster of the glyph row. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class ResetCluster final : public juce::Component
{
public:
    explicit ResetCluster (::shaper::ShaperAudioProcessorEditor& owner);
    ~ResetCluster() override;

private:
    ::shaper::ShaperAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (ResetCluster)
};

} // namespace shaper::ui
