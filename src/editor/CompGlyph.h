#pragma once

#include "editor/MiniGlyph.h"

namespace shaper::ui
{

// The compressor glyph: an envelope trapezoid whose rising and falling edges follow the stage's
// attack and release. Dragging it moves the "ctc" claim (Alt: lookahead and A-SYM); a right click
// opens the compressor menu. Owned by the editor; message thread.
class CompGlyph final : public MiniGlyph
{
public:
    explicit CompGlyph (::shaper::ShaperAudioProcessorEditor& owner);
    ~CompGlyph() override;

    bool onRightClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE (CompGlyph)
};

} // namespace shaper::ui
