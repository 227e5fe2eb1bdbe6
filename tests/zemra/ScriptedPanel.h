/*
 * Gives the control's pop-up a panel whose answers are read from a PanelScript and whose calls are
 * counted or listed in that same script. A test fills in the answers, installs the panel with
 * giveScriptedPanel, drives the control and then reads the record, even after the pop-up has
 * closed. Some calls also change later answers: cancelling clears the drag kind, and setting or
 * resetting a range rewrites what axisRange reports. The script is held by reference throughout,
 * so it must outlive the factory's use and the panels it builds.
 */
#pragma once

#include "zemra/DualXYPopupPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace shaper::test
{

// What a scripted panel answers and what it was asked, kept outside the panel: the pop-up deletes
// its panel when it closes.
struct PanelScript
{
    // Answers
    int kind = 0;
    juce::String name, caption, help;
    std::map<int, juce::String> occupants;
    std::map<int, std::pair<float, float>> ranges; // axes that have a window
    // Decides both the result of ringDropPreview and whether it fills the item list; dropOnRing
    // accepts a drop whatever this says.
    bool ringDropAllowed = false;
    juce::StringArray ringItems;
    bool takesPress = true;

    // Record
    int downs = 0, drags = 0, ups = 0, cancels = 0, doubleClicks = 0, wheels = 0, rightClicks = 0;
    std::vector<float> ringPreviewTurns;
    std::vector<std::pair<bool, bool>> padDrops;
    std::vector<float> ringDrops;
    std::vector<std::tuple<int, float, float, bool>> rangeSets;
    std::vector<int> rangeResets;
};

struct ScriptedPanel : zemra::DualXYControl::PopupPanel
{
    PanelScript& s;
    explicit ScriptedPanel (PanelScript& script)
        : s (script)
    {
    }

    void paint (juce::Graphics&, juce::Rectangle<float>) override {}
    bool mouseDown (juce::Point<float>, const juce::MouseEvent&) override
    {
        ++s.downs;
        return s.takesPress;
    }
    void mouseDrag (juce::Point<float>, const juce::MouseEvent&) override { ++s.drags; }
    void mouseUp (juce::Point<float>, const juce::MouseEvent&) override { ++s.ups; }
    void mouseDoubleClick (juce::Point<float>, const juce::MouseEvent&) override { ++s.doubleClicks; }
    bool mouseWheelMove (juce::Point<float>, const juce::MouseWheelDetails&) override
    {
        ++s.wheels;
        return false;
    }
    void rightClick (juce::Point<float>, const juce::MouseEvent&) override { ++s.rightClicks; }
    void setAltFaceInView (bool) override {}
    bool dropOnPadAxis (bool upperLeft, bool ctrlSide, zemra::DualXYControl&) override
    {
        s.padDrops.push_back ({ upperLeft, ctrlSide });
        return true;
    }
    juce::String helpTextAt (juce::Point<float>) override { return s.help; }
    int dragKind() override { return s.kind; }
    bool ringDropPreview (float turn, juce::StringArray& items) override
    {
        s.ringPreviewTurns.push_back (turn);
        // On refusal the caller's list is left as it came, not emptied.
        if (s.ringDropAllowed)
            items = s.ringItems;
        return s.ringDropAllowed;
    }
    bool dropOnRing (float turn) override
    {
        s.ringDrops.push_back (turn);
        return true;
    }
    juce::String caption() override { return s.caption; }
    juce::String draggedName() override { return s.name; }
    juce::String axisOccupant (int axis) override
    {
        const auto found = s.occupants.find (axis);
        return found != s.occupants.end() ? found->second : juce::String();
    }
    void cancelDrag() override
    {
        ++s.cancels;
        // Later dragKind calls answer 0, so a script that is used again needs its kind set anew.
        s.kind = 0;
    }
    bool axisRange (int axis, float& low, float& high) override
    {
        // Uses find because operator[] would insert a window of 0 to 0 and make an axis without
        // one seem to have it.
        const auto found = s.ranges.find (axis);
        if (found == s.ranges.end())
            return false;
        low = found->second.first;
        high = found->second.second;
        return true;
    }
    void setAxisRange (int axis, float low, float high, bool commit) override
    {
        s.rangeSets.emplace_back (axis, low, high, commit);
        // Kept unclamped, and whether or not commit is set: low -0.1 and high 0.5 are reported
        // back exactly so. An axis that had no window gains one here.
        s.ranges[axis] = { low, high };
    }
    void resetAxisRange (int axis) override
    {
        s.rangeResets.push_back (axis);
        s.ranges[axis] = { 0.0f, 1.0f };
    }
    bool hasPresetButtons() override { return true; }
    bool isBrowserOpen() override { return false; }
    void saveCurrent() override {}
    void toggleBrowser() override {}
};

inline void giveScriptedPanel (zemra::DualXYControl& control, PanelScript& script)
{
    // The panels built here share the one script, so counts add up when the pop-up opens more than
    // once.
    control.popupSetup().panelFactory = [&script] { return std::make_unique<ScriptedPanel> (script); };
}

/** A scheme of plain, distinct opaque colours, so that a pixel tells which entry painted it. */
inline zemra::DualXYControl::Scheme plainScheme()
{
    zemra::DualXYControl::Scheme scheme;
    const juce::uint32 argb[] = { 0xff101820, 0xff404850, 0xff607080, 0xff2060c0, 0xffff2010,
                                  0xffe0e0e0, 0xffc0a000, 0xff182838, 0xff20c040 };
    // Scheme::size must not exceed the nine colours listed above.
    for (int i = 0; i < zemra::DualXYControl::Scheme::size; ++i)
        scheme[i] = juce::Colour (argb[i]);
    return scheme;
}

} // namespace shaper::test
