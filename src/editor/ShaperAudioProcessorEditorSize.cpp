/*
 * Chooses the editor's window size, scales the content to it and keeps it fitted to the screen.
 * sizeWindow picks the first size from the saved width or the stored settings, and the two setters
 * serve later menu choices. Each setSize leads to resized, which records the size and, while
 * userSetArmed is on, marks it as the user's own. For the fit setting, delayed rechecks measure
 * again and correct the size if it is off.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "ui/DisplayArea.h"

#include <algorithm>
#include <cmath>

namespace shaper
{
namespace
{
    constexpr ui::EditorSize unknownDisplaySize{ 1366, 1416 };
    constexpr int defaultScreenPercent = 80;
    constexpr int fitScreenPercent = 100;
    constexpr int tooltipOnDelayMs = 700;
    // Tooltips off: a delay no pointer ever rests for (seven days).
    constexpr int tooltipsOffDelayMs = 604800000;
    constexpr int firstRecheckMs = 250;
    constexpr int secondRecheckMs = 900;
} // namespace

// Uses the main display, whereas sizeWindow goes by the display under the pointer.
ui::EditorSize ShaperAudioProcessorEditor::defaultSize()
{
    const auto area = ui::mainDisplayUserArea();
    if (area.getWidth() > 0 && area.getHeight() > 0)
        return ui::editorSizeFor (area.getWidth(), area.getHeight(), defaultScreenPercent);
    return unknownDisplaySize;
}

void ShaperAudioProcessorEditor::sizeWindow()
{
    setResizable (true, false);
    const auto area = ui::pointerDisplayUserArea();
    const auto minimum =
        area.isEmpty() ? ui::noDisplayMinimumSize : ui::minimumEditorSize (area.getWidth(), area.getHeight());
    fitConstrainer.setFixedAspectRatio (ui::designRatio);
    fitConstrainer.setSizeLimits (minimum.width, minimum.height, ui::maxEditorWidth, ui::maxEditorHeight);
    setConstrainer (&fitConstrainer);

    const auto& saved = processor.editorSide().uiProperties();
    const int screenPercent = settings::getInt ("uiScreenPct", 0);
    int width = 0;
    // Only the saved width is used; the height is worked out from it below, so the design's ratio
    // holds even if the saved pair does not match.
    if (saved.editorUserSetInitial)
        width = saved.editorW;
    else if (area.isEmpty())
        width = ui::initialEditorSize (ui::noDisplayScreen.width, ui::noDisplayScreen.height, 0,
                                       settings::getInt ("uiScalePct", 0))
                    .width;
    else
        width =
            ui::initialEditorSize (area.getWidth(), area.getHeight(), screenPercent, settings::getInt ("uiScalePct", 0))
                .width;
    // Catches a saved or computed width of 0 or less before the clamp, which would otherwise turn
    // it into the minimum width.
    if (width <= 0)
        width = ui::designWidth;
    width = std::clamp (width, minimum.width, ui::maxEditorWidth);
    setSize (width, ui::editorHeightForWidth (width));

    // A size the user had set is not refitted, even if the fit setting is stored.
    if (!saved.editorUserSetInitial && screenPercent == fitScreenPercent)
        scheduleFitRecheck (false);
}

void ShaperAudioProcessorEditor::resized()
{
    auto& saved = processor.editorSide().uiProperties();
    saved.editorW = getWidth();
    saved.editorH = getHeight();
    if (userSetArmed)
        saved.editorUserSet = true;

    // The smaller ratio wins, so the whole design stays visible. With a height ratio of 0.5 and a
    // width ratio of 0.6 the content is drawn at 0.5, and the spare width is split between left
    // and right.
    const float scale =
        std::min ((float) getHeight() / (float) ui::designHeight, (float) getWidth() / (float) ui::designWidth);
    const int shownWidth = juce::roundToInt ((float) ui::designWidth * scale);
    const int shownHeight = juce::roundToInt ((float) ui::designHeight * scale);
    // The content keeps its design size at any window size and only the transform changes, so
    // everything inside is laid out in design units.
    content.setBounds (0, 0, ui::designWidth, ui::designHeight);
    content.setTransform (juce::AffineTransform::scale (scale).translated ((float) ((getWidth() - shownWidth) / 2),
                                                                           (float) ((getHeight() - shownHeight) / 2)));
}

// Measures on the display that holds the window, or the one under the pointer if the window is not
// showing. Without a usable display it returns an empty size, so callers check the width before
// using it.
ui::EditorSize ShaperAudioProcessorEditor::sizeForScreenPercent (int percent)
{
    juce::Rectangle<int> area;
    if (isShowing())
    {
        const auto holding = ui::displayUserAreaHolding (getScreenBounds());
        if (holding.getWidth() > 0 && holding.getHeight() > 0)
            area = holding;
    }
    if (area.isEmpty())
        area = ui::pointerDisplayUserArea();
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return {};
    if (percent != fitScreenPercent)
        return ui::editorSizeFor (area.getWidth(), area.getHeight(), percent);

    int widthInset = 0, heightInset = 0;
    if (auto* peer = getPeer())
    {
        const auto insets = ui::windowFrameInsets (peer);
        widthInset = insets.width;
        heightInset = insets.height;
        auto& outer = peer->getComponent();
        if (&outer != this)
        {
            // Adds what the surrounding window takes beyond the editor. With an outer width of
            // 1000, an editor width of 980 and a frame of 16, the inset is 36, which leaves 1884
            // of a 1920 wide area.
            widthInset += std::max (0, outer.getWidth() - getWidth());
            heightInset += std::max (0, outer.getHeight() - getHeight());
        }
    }
    return ui::fitEditorSizeWithin (std::max (1, area.getWidth() - std::max (0, widthInset)),
                                    std::max (1, area.getHeight() - std::max (0, heightInset)));
}

void ShaperAudioProcessorEditor::setUiScalePercent (int percent)
{
    percent = std::clamp (percent, 75, 200);
    settings::setInt ("uiScalePct", percent);
    // Clearing the screen share also stops pending fit rechecks, as runFitRecheck returns unless
    // the stored value is 100.
    settings::setInt ("uiScreenPct", 0);
    const int width = ui::scaledEditorWidth (percent);
    setSize (width, ui::editorHeightForWidth (width));
}

void ShaperAudioProcessorEditor::setUiScreenPercent (int percent)
{
    percent = std::clamp (percent, 40, fitScreenPercent);
    // Stored even if no display is found, in which case the window keeps its current size.
    settings::setInt ("uiScreenPct", percent);
    settings::setInt ("uiScalePct", 0);
    const auto size = sizeForScreenPercent (percent);
    if (size.width > 0)
        setSize (size.width, size.height);
    // Forced, because the setSize above may have marked the size as the user's, and an unforced
    // recheck would then do nothing.
    if (percent == fitScreenPercent)
        scheduleFitRecheck (true);
}

void ShaperAudioProcessorEditor::scheduleFitRecheck (bool force)
{
    // Counts calls, not timers: one call adds 1 but starts two rechecks.
    ++fitRechecksScheduled;
    // Window managers settle a new window's frame late: check the fit again twice.
    for (const int delayMs : { firstRecheckMs, secondRecheckMs })
        juce::Timer::callAfterDelay (delayMs,
                                     [editor = juce::Component::SafePointer<ShaperAudioProcessorEditor> (this), force]
                                     {
                                         if (editor != nullptr)
                                             editor->runFitRecheck (force);
                                     });
}

void ShaperAudioProcessorEditor::runFitRecheck (bool force)
{
    if (getPeer() == nullptr || settings::getInt ("uiScreenPct", 0) != fitScreenPercent)
        return;
    if (!force && processor.editorSide().uiProperties().editorUserSet)
        return;
    const auto size = sizeForScreenPercent (fitScreenPercent);
    if (size.width <= 0)
        return;
    // A difference of one pixel is accepted: 999 x 801 stays when 1000 x 800 is wanted.
    if (std::abs (size.width - getWidth()) <= 1 && std::abs (size.height - getHeight()) <= 1)
        return;
    if (force)
    {
        setSize (size.width, size.height);
        return;
    }
    // The correction is the editor's own, not the user's choice of size.
    const juce::ScopedValueSetter<bool> notTheUser (userSetArmed, false);
    // setSize calls resized before it returns, so the flag is still off when resized tests it. The
    // setter puts the earlier value back at the end of the method.
    setSize (size.width, size.height);
}

// Reads the stored setting, so a change has to be written before this is called.
void ShaperAudioProcessorEditor::applyTooltipSetting()
{
    tooltipDelayMs = settings::getBool ("tooltipsOn", true) ? tooltipOnDelayMs : tooltipsOffDelayMs;
    tooltipWindow.setMillisecondsBeforeTipAppears (tooltipDelayMs);
}

} // namespace shaper
