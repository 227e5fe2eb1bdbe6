#pragma once

#include "editor/CursorLock.h"
#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "editor/EditorState.h"
#include "ui/HoverComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// The stereo routing ring of the glyph row: the shown stage's routing angle as a pointer, whether
// its two curves run apart as a filled disc and which layer is edited as a letter. Dragging
// sideways turns the angle, up and down switches the curves apart (Ctrl: the spread); a click or a
// drag lends the docked control to the stereo claim. Owned by the glyph row (`GlyphRow`); message thread.
class StereoRingIcon final : public HoverComponent
{
public:
    /** A stage's stereo routing: angle in ring positions, curve independence 0..1, spread. */
    struct Values
    {
        float angle = 0.0f;
        float independence = 0.0f;
        float spread = 0.5f;
    };

    /** What the ring reads and asks: the broker of the docked control it lends to the stereo
        claim, the editor state (the edited stage and layer), a stage's routing, the no-glide
        menu and mark of the stereo parameters, the double click's reset and the wheel's spread
        nudge. */
    struct Hooks
    {
        DockBroker& broker;
        const EditorState& state;
        std::function<Values (int stage)> valuesOf;
        std::function<bool (juce::Component* anchor)> showGlideMenu;
        std::function<bool()> anyNoGlide;
        std::function<void()> reset;
        std::function<void (float delta)> nudgeSpread;
    };

    explicit StereoRingIcon (Hooks hooks);
    ~StereoRingIcon() override;

    /** The stereo claim the ring acts through; it outlives the ring. Until bound the ring paints
        one position and ignores gestures. */
    void bindClaim (DockClaim& stereoClaim) noexcept { claim = &stereoClaim; }

    /** The ring's routing positions: the stereo claim's labels (at least 1). */
    int positionCount() const;
    bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;

    /** How far the pointer moves from the press before a drag begins. */
    static constexpr float dragStartPixels = 3.0f;

private:
    void takeAnchor (const juce::MouseEvent& event);
    void dragTo (const juce::MouseEvent& event);

    Hooks hooks;
    DockClaim* claim = nullptr;
    // The stereo claim's drag configuration: the angle snaps to the ring's positions, Shift frees
    // it; divisions is the position count of the last drag step.
    int snapAngleUnlessShift = 1;
    int divisions = 8;
    int shiftTogglesSnap = 1;
    juce::Point<float> pressPos;
    juce::Point<float> anchorPos;
    float startAngle = 0.0f;
    float startIndependence = 0.0f;
    float startSpread = 0.5f;
    bool ctrlAtAnchor = false;
    bool gestureOpen = false;
    bool dragging = false;
    bool rightPress = false;
    CursorLock cursorLock;

    JUCE_DECLARE_NON_COPYABLE (StereoRingIcon)
};

} // namespace shaper::ui
