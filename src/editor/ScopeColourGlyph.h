#pragma once

#include "editor/MiniGlyph.h"

namespace shaper::ui
{

// The scope colour glyph: a mini glyph on the scope colour claim that shows both trace colours in a
// hue ring; a click docks the claim and opens the colour picker (Alt: the second trace). Owned by
// the editor; message thread.
class ScopeColourGlyph final : public MiniGlyph
{
public:
    explicit ScopeColourGlyph (::shaper::ShaperAudioProcessorEditor& owner);
    ~ScopeColourGlyph() override;

    juce::String getTooltip() override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool onClick() override;
    void paint (juce::Graphics& g) override;

private:
    bool altAtPress = false;

    JUCE_DECLARE_NON_COPYABLE (ScopeColourGlyph)
};

} // namespace shaper::ui
