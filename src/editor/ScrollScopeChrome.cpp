/*
 * Turns mouse gestures over the scroll scope into changes of its time window, trace crossfade,
 * line width and height mode, and paints the clip bands there. A press records the starting
 * values, and drag events compute new values from those and an anchor point, writing them through
 * the editor, whose state the next gesture reads back. Single clicks act only after a delay, so a
 * shared click counter lets a second press cancel the pending height change.
 */
#include "editor/ScrollScopeChrome.h"

#include "editor/CentreClipBands.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/help/TooltipTable.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr float minWindowMs = 5.0f;
    constexpr float maxWindowMs = 4000.0f;
    constexpr float minThickness = 0.35f;
    constexpr float maxThickness = 4.0f;
    constexpr float moveThreshold = 3.0f;

    // Under the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5
    // gives 4.
    int roundEven (float v) noexcept
    {
        return (int) std::nearbyint (v);
    }
} // namespace

ScrollScopeChrome::ScrollScopeChrome (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
    scheduleLater = [] (int delayMs, std::function<void()> action)
    { juce::Timer::callAfterDelay (delayMs, std::move (action)); };
}

ScrollScopeChrome::~ScrollScopeChrome() = default;

juce::String ScrollScopeChrome::getTooltip()
{
    return tooltipText ("scrollScope.tooltip");
}

void ScrollScopeChrome::paint (juce::Graphics& g)
{
    // The bands take their weights from the same crossfade that a horizontal drag changes.
    const auto [in, out] = clipBandWeights (editor.getEditorState().scrollTraceCrossfade());
    drawClipBands (editor.getProcessor().parameters(),
                   { editor.getChromeIntensity (false), editor.getChromeIntensity (true) }, g, editor.getScrollScope(),
                   (float) getHeight(), editor.getEditorState().scopeMode() != 1, in, out);
}

// Drag and wheel both pass through here, so a request for 3 ms becomes 5 ms in the view and the
// state alike.
void ScrollScopeChrome::setWindow (float ms)
{
    const float window = std::clamp (ms, minWindowMs, maxWindowMs);
    editor.getScrollScope().setWindowMs (window);
    editor.setScrollWindowMs (window);
    // A window zoomed by hand no longer follows the tempo.
    editor.setScrollWindowFree (true);
}

void ScrollScopeChrome::mouseDown (const juce::MouseEvent& event)
{
    startWindow = editor.getEditorState().scrollWindowMs();
    startThickness = editor.getEditorState().scrollLineWidth();
    startCrossfade = editor.getEditorState().scrollTraceCrossfade();
    moved = false;
    anchor = {};
    lastOffset = {};
    horizontalWasActive = verticalWasActive = false;
    dragSpeed.reset (zemra::dragVelocityCurve());
    // The second press outdates the token held by the first click's delayed action.
    if (event.getNumberOfClicks() >= 2)
        ++clickCounter;
}

void ScrollScopeChrome::mouseDrag (const juce::MouseEvent& event)
{
    const auto offsetF = event.position - event.mouseDownPosition;
    const juce::Point<int> offset (roundEven (offsetF.x), roundEven (offsetF.y));
    const bool movedBefore = moved;
    // Offsets are whole pixels, so a gesture starts at 4 on either axis; a tie locks to
    // horizontal. The lock is chosen once per gesture and takes effect only while Shift is held.
    if (!moved && (std::abs (offset.x) > moveThreshold || std::abs (offset.y) > moveThreshold))
    {
        moved = true;
        lockedHorizontal = std::abs (offset.x) >= std::abs (offset.y);
    }

    const bool shift = event.mods.isShiftDown();
    const bool horizontal = moved && !(shift && !lockedHorizontal);
    const bool vertical = moved && !(shift && lockedHorizontal);

    const auto delta = offset - lastOffset;
    lastOffset = offset;
    // The anchor absorbs the share that is not to count: with a factor of 0.4, a 10 pixel step
    // moves the anchor by 6 and leaves 4 in effect.
    const float f = dragSpeed.scaleFor (zemra::dragVelocityCurve(), (float) delta.x, (float) delta.y,
                                        (double) event.eventTime.toMilliseconds());
    // Slow movements count for less: the anchors follow part of them.
    if (f < 1.0f)
        anchor += delta.toFloat() * (1.0f - f);

    // An axis that joins mid-gesture (Shift let go) starts from where the pointer is now, so nothing
    // jumps; at the first move both start from the press.
    if (movedBefore && horizontal && !horizontalWasActive)
    {
        anchor.x = (float) offset.x;
        startCrossfade = editor.getEditorState().scrollTraceCrossfade();
    }
    if (movedBefore && vertical && !verticalWasActive)
    {
        anchor.y = (float) offset.y;
        startWindow = editor.getEditorState().scrollWindowMs();
        startThickness = editor.getEditorState().scrollLineWidth();
    }
    // Stored after the checks above, so that the next event can tell a joining axis from one
    // already moving.
    horizontalWasActive = horizontal;
    verticalWasActive = vertical;

    if (horizontal)
    {
        // From the centre, 100 pixels to the right give 0.35. Clamping leaves the anchor alone, so
        // overshoot past an end must be dragged back first.
        editor.setScrollTraceCrossfade (
            std::clamp (startCrossfade + ((float) offset.x - anchor.x) * 0.0035f, -1.0f, 1.0f));
        editor.applyScopeTraceColours();
    }
    if (vertical)
    {
        const float dy = (float) offset.y - anchor.y;
        if (event.mods.isAltDown())
        {
            // Dragging up thickens the line: 50 pixels add 1.0.
            const float thickness = std::clamp (startThickness - dy * 0.02f, minThickness, maxThickness);
            if (thickness != editor.getEditorState().scrollLineWidth())
            {
                editor.setScrollLineWidth (thickness);
                editor.applyScopeTraceColours();
            }
        }
        else
        {
            // Dragging down widens the window.
            setWindow (startWindow * std::exp (dy * 0.004f));
        }
    }
    if (auto* claim = editor.findDockClaim ("scroll"))
        editor.refreshClaimIfDocked (*claim);
}

void ScrollScopeChrome::mouseUp (const juce::MouseEvent& event)
{
    if (event.mouseWasDraggedSinceMouseDown() || event.getNumberOfClicks() >= 2)
        return;
    // If this click takes token 7, a second press raises the counter to 8 and the delayed action
    // does nothing.
    const int token = ++clickCounter;
    const juce::Component::SafePointer<ScrollScopeChrome> safe (this);
    // A second click within the delay takes the token, and with it the height cycle.
    scheduleLater (heightCycleDelayMs,
                   [safe, token]
                   {
                       // The component may be gone when the delay ends, so the pointer is tested
                       // before the counter is read through it.
                       if (safe == nullptr || safe->clickCounter != token)
                           return;
                       safe->editor.cycleScrollScopeHeight();
                   });
}

void ScrollScopeChrome::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Steps are proportional and not exact inverses: 1000 ms goes to 900 up, then 990 down.
    setWindow (editor.getEditorState().scrollWindowMs() * (wheel.deltaY > 0.0f ? 0.9f : 1.1f));
}

void ScrollScopeChrome::mouseDoubleClick (const juce::MouseEvent&)
{
    ++clickCounter;
    editor.resetScrollScope();
}

} // namespace shaper::ui
