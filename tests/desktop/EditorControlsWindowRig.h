#pragma once

#include "DesktopEditor.h"
#include "support/MessagePump.h"

#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "state/TuneKeys.h"
#include "ui/help/WhatsNew.h"

#include <gtest/gtest.h>

namespace shaper::test
{

// The editor in a window of its own, its controls found by their tune keys and pressed, dragged and
// right-clicked through the window's peer as a musician's mouse would. Menus are captured instead
// of shown, so a right-click reports what it would have offered.
class EditorControlsWindow : public DesktopEditor
{
protected:
    void SetUp() override
    {
        DesktopEditor::SetUp();
        editor->menus().setMenuCapture (
            [this] (const juce::StringArray& texts)
            {
                menuTexts = texts;
                ++menusShown;
            });
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->menus().setMenuCapture ({});
        DesktopEditor::TearDown();
    }

    /** The first-run notice, the tour and this version's notes have been seen: nothing opens over
        the controls while the messages are pumped. */
    void beforeOpen() override
    {
        settings::setBool ("earlyAccessNoticeShown", true);
        settings::setBool ("tourShown", true);
        settings::setString ("lastSeenVersion", ui::currentVersion);
    }

    static juce::Component& keyed (const char* key)
    {
        auto* component = ui::tuneComponentForKey (key);
        EXPECT_NE (component, nullptr) << key;
        static juce::Component none;
        return component != nullptr ? *component : none;
    }

    /** A point of the component at the fractions (fx, fy) of its size, in the editor's coordinates. */
    juce::Point<float> at (juce::Component& component, float fx, float fy) const
    {
        const auto area = component.getLocalBounds().toFloat();
        return editor->getLocalPoint (&component, juce::Point<float> (area.getWidth() * fx, area.getHeight() * fy));
    }

    /** The component the window would deliver a press at the point to. */
    bool reaches (juce::Component& component, juce::Point<float> point) const
    {
        auto* hit = editor->getComponentAt (point.roundToInt());
        return hit == &component || component.isParentOf (hit);
    }

    /** A press, a drag through the given points in steps, and a release, far enough in time from
        the last press never to count as a double click. */
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {}, int steps = 6)
    {
        timeMs += 2000;
        juce::ModifierKeys::currentModifiers = mods;
        const auto held = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        send (from, held);
        for (int i = 1; i <= steps; ++i)
            send (from + (to - from) * ((float) i / (float) steps), held);
        send (to, mods);
        juce::ModifierKeys::currentModifiers = {};
    }

    void click (juce::Point<float> point, juce::ModifierKeys mods = {})
    {
        timeMs += 2000;
        juce::ModifierKeys::currentModifiers = mods;
        send (point, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
        send (point, mods);
        juce::ModifierKeys::currentModifiers = {};
    }

    void rightClick (juce::Point<float> point)
    {
        timeMs += 2000;
        const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
        juce::ModifierKeys::currentModifiers = right;
        send (point, right);
        send (point, {});
        juce::ModifierKeys::currentModifiers = {};
    }

    float raw (const juce::String& id) const { return processor->parameterSet().rawParameterValue (id)->load(); }
    juce::String lastStep() const { return processor->history().undoManager().getUndoDescription(); }
    int undoSteps() const { return processor->history().undoManager().getUndoDescriptions().size(); }

    /** The pad pop-ups and the docked control's pop-up that are visible now. */
    int visiblePopups() const
    {
        int count = editor->dock().getDockedControl().isPopupOpen() ? 1 : 0;
        for (auto& pad : editor->padPanel().getWarpPads())
            count += pad.isPopupOpen() ? 1 : 0;
        return count;
    }

    juce::StringArray menuTexts;
    int menusShown = 0;
};

} // namespace shaper::test
