#pragma once

#include "editor/EditorState.h"
#include "editor/MiniGlyph.h"

#include <functional>

namespace shaper::ui
{

// The transfer-shape glyph: how bipolar the stage's curve is (a plus sign fading in as the
// symmetry warp falls, an "L" fading out) and how much its quadrants collapse (two tinted corners),
// read from the shown stage's layer-A curve. Dragging it moves the "quad" claim; a click snaps the
// symmetry between its two ends like the BIPOLAR button. Owned by the glyph row (`GlyphRow`); message thread.
class BipolarGlyph final : public MiniGlyph
{
public:
    /** What the glyph reads and asks: the editor state (the shown and the edited stage), the
        BIPOLAR button whose snap a click repeats, the no-glide menu and mark of its parameters,
        and leaving the symmetry's snapped end when a drag starts. */
    struct Hooks
    {
        const EditorState& state;
        juce::TextButton& bipolarButton;
        std::function<bool (juce::Component* anchor)> showGlideMenu;
        std::function<bool()> anyNoGlide;
        std::function<void (int stage)> leaveSnappedEnd;
    };

    BipolarGlyph (const Services& services, Hooks hooks);
    ~BipolarGlyph() override;

    /** (quadrant collapse, 1 - symmetry) of the shown stage's layer-A curve, each 0..1. */
    Values currentValues() override;
    bool onRightClick (const juce::MouseEvent& event) override;
    void onDragStart() override;
    bool onClick() override;
    void paint (juce::Graphics& g) override;

private:
    Hooks hooks;

    JUCE_DECLARE_NON_COPYABLE (BipolarGlyph)
};

} // namespace shaper::ui
