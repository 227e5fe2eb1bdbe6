#pragma once

#include "editor/FitConstrainer.h"
#include "ui/EditorSize.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace shaper
{
struct UiProperties;
}

namespace shaper::ui
{

// The editor window's size: the first size from the settings, the saved size and the display, the
// size limits, the settings menu's scale and screen choices with the late fit re-checks, and the
// tooltip delay the settings give the window. Owned by the editor, whose resized() asks it whether
// a size change is the user's; message thread only.
class WindowSizer
{
public:
    /** What the sizer sizes and reads: the editor's window, the size saved with the state and the
        editor's tooltip window. */
    struct Wiring
    {
        juce::AudioProcessorEditor& window;
        UiProperties& saved;
        juce::TooltipWindow& tooltips;
    };

    explicit WindowSizer (Wiring wiring);

    /** 80 percent of the main display's usable area, else 1366 x 1416. */
    static EditorSize defaultSize();
    /** Gives a new window its limits and first size; from then on a size change is the user's
        choice, unless the sizer makes it for a fit. */
    void sizeWindow();
    /** The size for a percentage of the screen; (0, 0) when no area is known. */
    EditorSize sizeForScreenPercent (int percent);
    void setUiScalePercent (int percent);
    void setUiScreenPercent (int percent);
    void scheduleFitRecheck (bool force);
    /** One delayed fit re-check (what the two scheduled calls run). */
    void runFitRecheck (bool force);
    void applyTooltipSetting();
    /** The window's new size goes into the saved size; it counts as the user's while armed. */
    void rememberSize();

    /** A size change now is the user's choice (the editor's own sizing and fits are not). */
    bool isUserSetArmed() const noexcept { return userSetArmed; }
    int getFitRechecksScheduled() const noexcept { return fitRechecksScheduled; }
    /** The delay last given to the tooltip window (JUCE 7 cannot tell it back). */
    int getTooltipDelayMs() const noexcept { return tooltipDelayMs; }

private:
    Wiring wiring;
    FitConstrainer fitConstrainer;
    bool userSetArmed = false;
    int fitRechecksScheduled = 0;
    int tooltipDelayMs = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WindowSizer)
    JUCE_DECLARE_NON_COPYABLE (WindowSizer)
};

} // namespace shaper::ui
