#pragma once

#include "editor/FrameTickState.h"
#include "editor/MiniGlyph.h"

#include <functional>

namespace shaper::ui
{

// The TAME glyph of the curve-mix group: a well tinted by the face the modifier keys would reach
// (cool for the ALT face, warm for a command face), the face's caption and a cross-hair dot at its
// values. Dragging it moves the TAME claim; a right click opens the TAME pad's menu, which its owner
// shows. Owned by the glyph row (`GlyphRow`); message thread.
class TameGlyph final : public MiniGlyph
{
public:
    /** keys: the frame tick's sampled modifier flags, which pick the shown face; showPadMenu opens
        the TAME pad's object menu at a screen position. */
    TameGlyph (const Services& services, const FrameTickState& keys,
               std::function<void (juce::Point<int> screenPosition)> showPadMenu);
    ~TameGlyph() override;

    /** The face slot shown for the editor's live Alt and Ctrl flags. */
    int shownFace() const;
    /** The face slot for the given flags: the ALT side when Alt (inverted while the docked control's
        sides are swapped) reaches one, plus 2 with Ctrl when that side has a command face. */
    int shownFaceFor (bool altShown, bool ctrlHeld) const;
    /** Repaints when the shown face is not the one last painted; the frame tick runs it after
        sampling the modifier keys. */
    void repaintIfFaceChanged();
    int getLastShownFace() const noexcept { return lastShownFace; }

    /** The values of the shown face. */
    Values currentValues() override;
    bool onRightClick (const juce::MouseEvent& event) override;
    /** Closes the docked control's pop-up when it shows the TAME claim, then opens the TAME
        pad's object menu (copy, paste, send, pad bank). */
    bool contextMenu();
    void paint (juce::Graphics& g) override;
    float hoverCornerRadius() const override { return 5.0f; }
    float hoverAlpha() const override { return 0.05f; }

private:
    const FrameTickState& keys;
    std::function<void (juce::Point<int>)> showPadMenu;
    int lastShownFace = 0;

    JUCE_DECLARE_NON_COPYABLE (TameGlyph)
};

} // namespace shaper::ui
