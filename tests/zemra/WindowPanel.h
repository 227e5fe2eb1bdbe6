/*
 * Gives the control's pop-up a panel that does little but keep a travel window for each axis in a
 * WindowLog. The pop-up's range calls are logged and also update the stored windows, so axisRange
 * answers with the latest state. giveWindowPanel binds the log by reference, so it must outlive
 * the factory's use and the panels built, and its windows carry over from one panel to the next.
 */
#pragma once

#include "zemra/DualXYPopupPanel.h"

#include <array>
#include <optional>
#include <vector>

namespace shaper::test
{

// What a panel was asked, kept outside it: the pop-up deletes its panel when it closes.
struct WindowLog
{
    // The window of each axis; an axis without a control has none.
    std::array<std::optional<std::pair<float, float>>, 4> windows;
    struct Set
    {
        int axis;
        float low, high;
        bool commit;
    };
    std::vector<Set> sets;
    std::vector<int> resets;
    std::vector<bool> altInView;

    // Two sets without commit and one with it give 1, while sets.size() is 3.
    int commits() const
    {
        int n = 0;
        for (const auto& s : sets)
            n += s.commit ? 1 : 0;
        return n;
    }
};

// A pad panel that keeps the travel window of each axis and logs what the pop-up asks of it.
struct WindowPanel : zemra::DualXYControl::PopupPanel
{
    WindowLog& log;
    explicit WindowPanel (WindowLog& l)
        : log (l)
    {
    }

    void paint (juce::Graphics&, juce::Rectangle<float>) override {}
    bool mouseDown (juce::Point<float>, const juce::MouseEvent&) override { return false; }
    void mouseDrag (juce::Point<float>, const juce::MouseEvent&) override {}
    void mouseUp (juce::Point<float>, const juce::MouseEvent&) override {}
    void mouseDoubleClick (juce::Point<float>, const juce::MouseEvent&) override {}
    bool mouseWheelMove (juce::Point<float>, const juce::MouseWheelDetails&) override { return false; }
    void rightClick (juce::Point<float>, const juce::MouseEvent&) override {}
    void setAltFaceInView (bool alt) override { log.altInView.push_back (alt); }
    bool dropOnPadAxis (bool, bool, zemra::DualXYControl&) override { return false; }
    juce::String helpTextAt (juce::Point<float>) override { return {}; }
    int dragKind() override { return 0; }
    bool ringDropPreview (float, juce::StringArray&) override { return false; }
    bool dropOnRing (float) override { return false; }
    juce::String caption() override { return {}; }
    juce::String draggedName() override { return {}; }
    juce::String axisOccupant (int) override { return {}; }
    void cancelDrag() override {}
    bool axisRange (int axis, float& low, float& high) override
    {
        // The axis indexes the array directly, so it must be 0 to 3.
        const auto& window = log.windows[static_cast<std::size_t> (axis)];
        if (!window)
            return false;
        low = window->first;
        high = window->second;
        return true;
    }
    void setAxisRange (int axis, float low, float high, bool commit) override
    {
        log.sets.push_back ({ axis, low, high, commit });
        // Each end is clamped alone, and the two are not swapped into order. Setting -0.2 to 0.6
        // logs -0.2 but makes axisRange report 0.0 to 0.6.
        log.windows[static_cast<std::size_t> (axis)] =
            std::pair (juce::jlimit (0.0f, 1.0f, low), juce::jlimit (0.0f, 1.0f, high));
    }
    void resetAxisRange (int axis) override
    {
        log.resets.push_back (axis);
        // An axis that had no window gets the full one here, so axisRange answers true for it from
        // now on.
        log.windows[static_cast<std::size_t> (axis)] = std::pair (0.0f, 1.0f);
    }
    bool hasPresetButtons() override { return false; }
    bool isBrowserOpen() override { return false; }
    void saveCurrent() override {}
    void toggleBrowser() override {}
};

inline void giveWindowPanel (zemra::DualXYControl& control, WindowLog& log)
{
    control.popupSetup().panelFactory = [&log] { return std::make_unique<WindowPanel> (log); };
}

} // namespace shaper::test
