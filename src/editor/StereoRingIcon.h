#pragma once

#include "editor/CursorLock.h"
#include "ui/HoverComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The stereo routing ring of the glyph row: the shown stage's routing angle as a pointer, whether
// its two curves run apart as a filled disc and which layer is edited as a letter. Dragging
// sideways turns the angle, up and down switches the curves apart (Ctrl: the spread); a click or a
// drag lends the docked control to the stereo claim. Owned by the editor; message thread.
class StereoRingIcon final : public HoverComponent
{
public:
    explicit StereoRingIcon (::shaper::ShaperAudioProcessorEditor& owner);
    ~StereoRingIcon() override;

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
    // The turn snaps to the ring's positions (divisions, set by each drag) unless Shift is held.
    int snapAngleUnlessShift = 1;
    int divisions = 8;
    int shiftTogglesSnap = 1;

    void takeAnchor (const juce::MouseEvent& event);
    void dragTo (const juce::MouseEvent& event);

    ::shaper::ShaperAudioProcessorEditor& editor;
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
