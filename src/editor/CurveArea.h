#pragma once

#include "editor/BoundsRelayListener.h"
#include "editor/CurveMotionClient.h"
#include "ui/CurveEditor.h"
#include "ui/FrameGridEditor.h"
#include "ui/LinkBadge.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{
// The curve area's components: the curve editor with its motion client and bounds watcher, the
// wavetable (frame grid) editor, the DRAW, SAVE, RESET, "A" and "B" buttons, the frames caption
// and the link badge, with their tooltips and the pointer seam part targets read. Built by the
// editor before every member that takes the curve editor at construction and handed to the curve
// panel, which wires it (`curvePanel().area()`); the editor adds the components to its content in
// its fixed order and places them. Not a component; message thread only.
class CurveArea final
{
public:
    /** The curve editor starts on layer A of the stage. */
    CurveArea (ShaperAudioProcessor& processor, int initialStage);
    ~CurveArea();

    CurveEditor& getCurveEditor() noexcept { return curveEditor; }
    const CurveEditor& getCurveEditor() const noexcept { return curveEditor; }
    CurveMotionClient& getCurveMotion() noexcept { return curveMotion; }
    /** The wavetable editor overlay, made with the editor and kept hidden until opened. */
    FrameGridEditor* getFrameGridEditor() noexcept { return frameGridEditor.get(); }
    LinkBadge& getLinkBadge() noexcept { return linkBadge; }
    juce::TextButton& drawModeButton() noexcept { return drawMode; }
    juce::TextButton& saveFrameButton() noexcept { return saveFrame; }
    juce::TextButton& resetCurveButton() noexcept { return resetCurve; }
    juce::TextButton& editAButton() noexcept { return editA; }
    juce::TextButton& editBButton() noexcept { return editB; }
    juce::Label& framesCaption() noexcept { return frames; }

    /** The pointer in the curve editor's coordinates: the reader when one is set (tests set one),
        else the mouse. */
    juce::Point<float> curvePointer() const;
    void setCurvePointerReader (std::function<juce::Point<float>()> reader) { readCurvePointer = std::move (reader); }

    /** What the wavetable editor asks of the rest of the editor. */
    struct FrameGridHooks
    {
        /** Its cells changed: the views that show them follow (the curve editor repaints after). */
        std::function<void()> changed;
        std::function<void()> import;
        /** A press on this component is no press outside the wavetable editor. */
        std::function<bool (juce::Component*)> keepOpenFor;
    };
    /** Makes the wavetable editor over the host with the look and puts it, hidden, into the layer. */
    void buildFrameGridEditor (ShaperAudioProcessor& processor, juce::Component& host, juce::LookAndFeel& look,
                               FrameGridHooks hooks, juce::Component& layer);
    /** Closes an open wavetable editor without telling the shell, which closes itself. */
    void closeFrameGridEditor();

    /** The curve editor repaints on the motion client's ticks, and both run on the clock. */
    void attachToClock (scope::kit::RenderClock& clock);
    /** Calls moved whenever the curve editor is moved or resized, until stopWatchingBounds. */
    void watchBounds (std::function<void()> moved);
    void stopWatchingBounds();

    /** The tooltips of DRAW, RESET, "A", "B" and SAVE. */
    void assignTooltips();

private:
    LinkBadge linkBadge;
    CurveEditor curveEditor;
    CurveMotionClient curveMotion;
    std::unique_ptr<FrameGridEditor> frameGridEditor;
    juce::TextButton drawMode{ "DRAW" };
    juce::TextButton saveFrame{ "SAVE" };
    juce::Label frames;
    juce::TextButton resetCurve{ "RESET" }, editA{ "A" }, editB{ "B" };
    std::unique_ptr<BoundsRelayListener> boundsWatcher;
    std::function<juce::Point<float>()> readCurvePointer;

    JUCE_DECLARE_NON_COPYABLE (CurveArea)
};

} // namespace shaper::ui
