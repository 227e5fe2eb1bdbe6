#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The glyph of the shown stage. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class StageGlyph final : public juce::Component
{
public:
    explicit StageGlyph (::shaper::ShaperAudioProcessor& owner);
    ~StageGlyph() override;

private:
    ::shaper::ShaperAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (StageGlyph)
};

} // namespace shaper::ui
