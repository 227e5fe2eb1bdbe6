#pragma once

#include "editor/MiniGlyph.h"

namespace shaper::ui
{

// The scope colour glyph: a mini glyph on the scope colour claim that shows both trace colours.
// Its click and its painting come with the scope colour picker. Owned by the editor; message thread.
class ScopeColourGlyph final : public MiniGlyph
{
public:
    explicit ScopeColourGlyph (::shaper::ShaperAudioProcessorEditor& owner);
    ~ScopeColourGlyph() override;

    juce::String getTooltip() override;

private:
    JUCE_DECLARE_NON_COPYABLE (ScopeColourGlyph)
};

} // namespace shaper::ui
