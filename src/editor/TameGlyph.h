#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The TAME glyph of the curve-mix group. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class TameGlyph final : public juce::Component
{
public:
    explicit TameGlyph (::shaper::ShaperAudioProcessorEditor& owner);
    ~TameGlyph() override;

private:
    ::shaper::ShaperAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (TameGlyph)
};

} // namespace shaper::ui
