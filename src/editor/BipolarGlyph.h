#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The symmetry and quadrant-collapse glyph. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class BipolarGlyph final : public juce::Component
{
public:
    explicit BipolarGlyph (::shaper::ShaperAudioProcessorEditor& owner);
    ~BipolarGlyph() override;

private:
    ::shaper::ShaperAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (BipolarGlyph)
};

} // namespace shaper::ui
