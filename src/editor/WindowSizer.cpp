/*
 * Chooses the editor window's size from the display, the saved state and two percent settings, and
 * holds it to a fixed aspect ratio. sizeWindow sets the limits and the first size, then arms
 * userSetArmed, after which rememberSize records a size as the user's own. The scale and screen
 * percent setters each store their setting and zero the other. A full-screen fit is checked again
 * by delayed callbacks, which share sizeForScreenPercent with the setter.
 */
#include "editor/WindowSizer.h"

#include "processor/editorside/UiProperties.h"
#include "state/Settings.h"
#include "ui/DisplayArea.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr EditorSize unknownDisplaySize{ 1366, 1416 };
    constexpr int defaultScreenPercent = 80;
    constexpr int fitScreenPercent = 100;
    constexpr int tooltipOnDelayMs = 700;
    // Tooltips off: a delay no pointer ever rests for (seven days).
    constexpr int tooltipsOffDelayMs = 604800000;
    constexpr int firstRecheckMs = 250;
    constexpr int secondRecheckMs = 900;
} // namespace

WindowSizer::WindowSizer (Wiring wiringToUse)
    : wiring (wiringToUse)
{
}

// Falls back to a fixed size when the main display reports no area.
EditorSize WindowSizer::defaultSize()
{
    const auto area = mainDisplayUserArea();
    if (area.getWidth() > 0 && area.getHeight() > 0)
        return editorSizeFor (area.getWidth(), area.getHeight(), defaultScreenPercent);
    return unknownDisplaySize;
}

void WindowSizer::sizeWindow()
{
    auto& window = wiring.window;
    window.setResizable (true, false);
    const auto area = pointerDisplayUserArea();
    const auto minimum = area.isEmpty() ? noDisplayMinimumSize : minimumEditorSize (area.getWidth(), area.getHeight());
    fitConstrainer.setFixedAspectRatio (designRatio);
    fitConstrainer.setSizeLimits (minimum.width, minimum.height, maxEditorWidth, maxEditorHeight);
    window.setConstrainer (&fitConstrainer);

    const auto& saved = wiring.saved;
    const int screenPercent = settings::getInt ("uiScreenPct", 0);
    int width = 0;
    // A size the user chose in an earlier session wins over both percent settings.
    if (saved.editorUserSetInitial)
        width = saved.editorW;
    else if (area.isEmpty())
        width = initialEditorSize (noDisplayScreen.width, noDisplayScreen.height, 0, settings::getInt ("uiScalePct", 0))
                    .width;
    else
        width = initialEditorSize (area.getWidth(), area.getHeight(), screenPercent, settings::getInt ("uiScalePct", 0))
                    .width;
    // Only the width is chosen here; the height always follows from it, which keeps the design
    // ratio. A width of 0 or less becomes the design width before the limits apply.
    if (width <= 0)
        width = designWidth;
    width = std::clamp (width, minimum.width, maxEditorWidth);
    window.setSize (width, editorHeightForWidth (width));

    // Not forced, so a size the user picks before the recheck runs is kept.
    if (!saved.editorUserSetInitial && screenPercent == fitScreenPercent)
        scheduleFitRecheck (false);
    // Armed last, so that the initial setSize above cannot be recorded as the user's choice.
    userSetArmed = true;
}

void WindowSizer::rememberSize()
{
    auto& saved = wiring.saved;
    saved.editorW = wiring.window.getWidth();
    saved.editorH = wiring.window.getHeight();
    // The flag is only ever set here; a later automatic resize does not clear it.
    if (userSetArmed)
        saved.editorUserSet = true;
}

// Prefers the display holding the window and falls back to the one under the pointer. An empty
// size means no display was found, so callers test the width before using it.
EditorSize WindowSizer::sizeForScreenPercent (int percent)
{
    auto& window = wiring.window;
    juce::Rectangle<int> area;
    if (window.isShowing())
    {
        const auto holding = displayUserAreaHolding (window.getScreenBounds());
        if (holding.getWidth() > 0 && holding.getHeight() > 0)
            area = holding;
    }
    if (area.isEmpty())
        area = pointerDisplayUserArea();
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return {};
    // Only the full fit subtracts the window frame; smaller percentages leave it out.
    if (percent != fitScreenPercent)
        return editorSizeFor (area.getWidth(), area.getHeight(), percent);

    int widthInset = 0, heightInset = 0;
    if (auto* peer = window.getPeer())
    {
        const auto insets = windowFrameInsets (peer);
        widthInset = insets.width;
        heightInset = insets.height;
        auto& outer = peer->getComponent();
        if (&outer != &window)
        {
            // What the outer component adds around the editor counts as frame too. With an area
            // 1040 high, an inset of 8 and an outer component 30 taller than the editor, 1040 - 38
            // = 1002 remains for the height.
            widthInset += std::max (0, outer.getWidth() - window.getWidth());
            heightInset += std::max (0, outer.getHeight() - window.getHeight());
        }
    }
    return fitEditorSizeWithin (std::max (1, area.getWidth() - std::max (0, widthInset)),
                                std::max (1, area.getHeight() - std::max (0, heightInset)));
}

void WindowSizer::setUiScalePercent (int percent)
{
    percent = std::clamp (percent, 75, 200);
    settings::setInt ("uiScalePct", percent);
    // Zero marks the other setting as unused; it also makes a pending fit recheck return early.
    settings::setInt ("uiScreenPct", 0);
    const int width = scaledEditorWidth (percent);
    wiring.window.setSize (width, editorHeightForWidth (width));
}

void WindowSizer::setUiScreenPercent (int percent)
{
    percent = std::clamp (percent, 40, fitScreenPercent);
    settings::setInt ("uiScreenPct", percent);
    settings::setInt ("uiScalePct", 0);
    const auto size = sizeForScreenPercent (percent);
    if (size.width > 0)
        wiring.window.setSize (size.width, size.height);
    if (percent == fitScreenPercent)
        scheduleFitRecheck (true);
}

void WindowSizer::scheduleFitRecheck (bool force)
{
    ++fitRechecksScheduled;
    // Window managers settle a new window's frame late: check the fit again twice.
    for (const int delayMs : { firstRecheckMs, secondRecheckMs })
        juce::Timer::callAfterDelay (delayMs,
                                     [sizer = juce::WeakReference<WindowSizer> (this), force]
                                     {
                                         // The sizer may be destroyed before the delay ends; the
                                         // weak reference is then null and the callback does
                                         // nothing.
                                         if (sizer != nullptr)
                                             sizer->runFitRecheck (force);
                                     });
}

void WindowSizer::runFitRecheck (bool force)
{
    auto& window = wiring.window;
    // The window may have closed, or another percentage been chosen, since the recheck was
    // scheduled.
    if (window.getPeer() == nullptr || settings::getInt ("uiScreenPct", 0) != fitScreenPercent)
        return;
    if (!force && wiring.saved.editorUserSet)
        return;
    const auto size = sizeForScreenPercent (fitScreenPercent);
    if (size.width <= 0)
        return;
    // A difference of one pixel is accepted, so rounding does not cause another resize.
    if (std::abs (size.width - window.getWidth()) <= 1 && std::abs (size.height - window.getHeight()) <= 1)
        return;
    // A forced recheck follows the user's own choice of 100 percent, so userSetArmed stays as it
    // is and the size may be remembered as theirs.
    if (force)
    {
        window.setSize (size.width, size.height);
        return;
    }
    // The correction is the editor's own, not the user's choice of size.
    const juce::ScopedValueSetter<bool> notTheUser (userSetArmed, false);
    window.setSize (size.width, size.height);
}

void WindowSizer::applyTooltipSetting()
{
    tooltipDelayMs = settings::getBool ("tooltipsOn", true) ? tooltipOnDelayMs : tooltipsOffDelayMs;
    wiring.tooltips.setMillisecondsBeforeTipAppears (tooltipDelayMs);
}

} // namespace shaper::ui
