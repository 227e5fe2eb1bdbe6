#pragma once

#include "zemra/DualXYControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zemra
{

// What an expanded pop-up hosts beside its surface: the owner's editor of the pad's routing. The
// pop-up owns at most one, made by the control's panel factory when it opens expanded and deleted
// when it closes; it hands the panel its area to paint, the mouse input inside that area, drops of
// dragged items onto the pad or the ring, and asks it for texts, axis travel ranges and the SAVE and
// LOAD buttons. Points are in pop-up coordinates. Axes: 0 X, 1 Y, 2 X of side B, 3 Y of side B.
// Angles are fractions of a turn, 0 at the top, growing clockwise. Message thread.
class DualXYControl::PopupPanel
{
public:
    virtual ~PopupPanel() = default;

    virtual void paint (juce::Graphics& g, juce::Rectangle<float> area) = 0;

    /** True when the panel takes the gesture; its drag and release then come to the panel. */
    virtual bool mouseDown (juce::Point<float> point, const juce::MouseEvent& event) = 0;
    virtual void mouseDrag (juce::Point<float> point, const juce::MouseEvent& event) = 0;
    /** The release of a taken gesture, after any drop report. */
    virtual void mouseUp (juce::Point<float> point, const juce::MouseEvent& event) = 0;
    virtual void mouseDoubleClick (juce::Point<float> point, const juce::MouseEvent& event) = 0;
    /** True when the panel used the wheel; otherwise the pop-up handles it. */
    virtual bool mouseWheelMove (juce::Point<float> point, const juce::MouseWheelDetails& wheel) = 0;
    virtual void rightClick (juce::Point<float> point, const juce::MouseEvent& event) = 0;

    /** Whether the pop-up now shows the ALT face: at opening and on every face change. */
    virtual void setAltFaceInView (bool altFace) = 0;

    /** The taken gesture was released over a pad face: on the Y axis when the point lies in the
        upper-left half of the surface, else on X; on side B when ctrlSide is set. */
    virtual bool dropOnPadAxis (bool upperLeftHalf, bool ctrlSide, DualXYControl& control) = 0;

    virtual juce::String helpTextAt (juce::Point<float> point) = 0;

    /** 0 nothing dragged, 1 one control, 2 a whole set. */
    virtual int dragKind() = 0;
    /** Whether a ring drop at the angle is possible; fills items with the ring as it would leave it. */
    virtual bool ringDropPreview (float angle, juce::StringArray& items) = 0;
    /** The taken gesture was released over a ring face at the angle. */
    virtual bool dropOnRing (float angle) = 0;

    /** Title shown by the full-size pop-up. */
    virtual juce::String caption() = 0;
    /** Name of what is being dragged. */
    virtual juce::String draggedName() = 0;
    /** Name of the control on the axis. */
    virtual juce::String axisOccupant (int axis) = 0;
    /** Drops a gesture in progress. */
    virtual void cancelDrag() = 0;

    /** Fills the axis's travel range when it has one; the caller presets 0 and 1. */
    virtual bool axisRange (int axis, float& low, float& high) = 0;
    /** Stores the range clamped to 0..1; with commit one undo step. */
    virtual void setAxisRange (int axis, float low, float high, bool commit) = 0;
    /** Back to 0..1, one undo step. */
    virtual void resetAxisRange (int axis) = 0;

    virtual bool hasPresetButtons() = 0;
    /** The browser of saved pads and banks is shown (LOAD lit). */
    virtual bool isBrowserOpen() = 0;
    /** SAVE was pressed. */
    virtual void saveCurrent() = 0;
    /** LOAD was pressed: switch between the browser and the algorithm view. */
    virtual void toggleBrowser() = 0;
};

} // namespace zemra
