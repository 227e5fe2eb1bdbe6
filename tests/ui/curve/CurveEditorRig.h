#pragma once

#include "curve/CurveModel.h"
#include "editor/CursorLock.h"
#include "ui/CurveEditor.h"
#include "ui/SliderTestSupport.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "ui/curve/MenuPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace shaper::test
{

// A curve editor of 500 x 500 pixels on a curve of its own, shown whole (not mirrored), driven by
// hand-made mouse events. Its clocks are the rig's: each drag step moves them, nothing waits. The
// pointer lock and the menus go to the rig, which records them. Every callback that marks the
// course of an edit appends to `calls`.
struct CurveEditorRig
{
    model::CurveModel curve;
    ui::CurveEditor editor{ curve };
    double gestureMs = 1000.0;
    juce::uint32 panMs = 1000;
    ui::CursorLockSink sink;
    ui::MenuPresenter presenter;
    juce::PopupMenu shownMenu;
    std::function<void (int)> choose; // the shown menu's completion; empty when none was shown
    int menusShown = 0;
    std::vector<std::string> calls;
    juce::Point<float> pressPoint, lastPoint;
    juce::ModifierKeys pressMods;

    CurveEditorRig()
    {
        editor.setSize (500, 500);
        editor.setMirroredDomain (false);
        editor.gestureClock = [this] { return gestureMs; };
        editor.millisecondClock = [this] { return panMs; };
        ui::installCursorLockSink (&sink);
        presenter = [this] (const juce::PopupMenu& menu, std::function<void (int)> done)
        {
            shownMenu = menu;
            choose = std::move (done);
            ++menusShown;
        };
        ui::installMenuPresenter (&presenter);
        editor.onNodeGestureBegin = [this] (int node) { calls.push_back ("begin " + std::to_string (node)); };
        editor.onCurveEdited = [this] { calls.push_back ("edited"); };
        editor.onNodeChanged = [this] (int node) { calls.push_back ("changed " + std::to_string (node)); };
        editor.onEditFinished = [this] { calls.push_back ("finished"); };
    }

    ~CurveEditorRig()
    {
        ui::installMenuPresenter (nullptr);
        ui::installCursorLockSink (nullptr);
    }

    /** The curve becomes the identity line with nodes at these x (the end nodes included). */
    void setLine (std::initializer_list<float> xs)
    {
        curve.resetToDefault();
        while (curve.nodes.size() > 2)
            curve.removeNode (1);
        for (const float x : xs)
            if (x > -1.0f && x < 1.0f)
                curve.insertNode (x, x);
        curve.ensureNodeUids();
        editor.setSelection ({});
    }

    /** The pixel of a curve point. */
    juce::Point<float> at (float x, float y) { return editor.curveToScreen (x, y); }
    juce::Point<float> atNode (int i) { return at (curve.nodes[(size_t) i].x, curve.nodes[(size_t) i].y); }

    int count (const std::string& call) const { return (int) std::count (calls.begin(), calls.end(), call); }

    MouseScript script() { return MouseScript{ editor, pressPoint, pressMods }; }

    void press (juce::Point<float> p, juce::ModifierKeys extra = {}, juce::ModifierKeys button = leftButton)
    {
        pressPoint = lastPoint = p;
        pressMods = juce::ModifierKeys (extra.getRawFlags() | button.getRawFlags());
        internals (editor).mouseDown (script().press());
    }

    /** A drag event at the point msLater after the previous one, with the modifiers of the press
        or the given ones. */
    void drag (juce::Point<float> p, double msLater = 1.0)
    {
        gestureMs += msLater;
        lastPoint = p;
        internals (editor).mouseDrag (script().event (p, pressMods));
    }

    void dragWith (juce::Point<float> p, juce::ModifierKeys extra, double msLater = 1.0)
    {
        gestureMs += msLater;
        lastPoint = p;
        const juce::ModifierKeys mods (extra.getRawFlags() | leftButton.getRawFlags());
        internals (editor).mouseDrag (script().event (p, mods));
    }

    /** Drags from the press point by (dx, dy) in steps of stepPixels at the given speed. */
    void dragBy (juce::Point<float> by, float stepPixels = 4.0f, float pixelsPerSecond = 300.0f)
    {
        const auto from = pressPoint;
        const int steps = std::max (1, juce::roundToInt (by.getDistanceFromOrigin() / stepPixels));
        const double msPerStep = 1000.0 * (by.getDistanceFromOrigin() / (float) steps) / pixelsPerSecond;
        for (int i = 1; i <= steps; ++i)
            drag (from + by * ((float) i / (float) steps), msPerStep);
    }

    /** A drag event at the point, timed so that the pointer travelled from the last event at the
        given speed (300 px/s: the drag speed scale is 1); with the press's modifiers or others. */
    void moveTo (juce::Point<float> p, float pixelsPerSecond = 300.0f) { moveWith (p, pressMods, pixelsPerSecond); }

    void moveWith (juce::Point<float> p, juce::ModifierKeys mods, float pixelsPerSecond = 300.0f)
    {
        const double distance = p.getDistanceFrom (lastPoint);
        gestureMs += 1000.0 * distance / pixelsPerSecond;
        lastPoint = p;
        internals (editor).mouseDrag (
            script().event (p, juce::ModifierKeys (mods.getRawFlags() | leftButton.getRawFlags())));
    }

    void release (juce::Point<float> p) { internals (editor).mouseUp (script().event (p, pressMods)); }

    void click (juce::Point<float> p, juce::ModifierKeys extra = {}, juce::ModifierKeys button = leftButton)
    {
        press (p, extra, button);
        release (p);
    }

    void wheel (juce::Point<float> p, float deltaY, juce::ModifierKeys mods = {}, float deltaX = 0.0f)
    {
        juce::MouseWheelDetails details{};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        pressPoint = p;
        pressMods = mods;
        internals (editor).mouseWheelMove (script().event (p, mods, false), details);
    }
};

inline const juce::ModifierKeys shiftKey{ juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys altKey{ juce::ModifierKeys::altModifier };
inline const juce::ModifierKeys ctrlKey{ juce::ModifierKeys::commandModifier };

/** The texts of a menu's items, sub-menus by name, separators left out. */
inline std::vector<std::string> itemTexts (const juce::PopupMenu& menu)
{
    std::vector<std::string> texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (!it.getItem().isSeparator)
            texts.push_back (it.getItem().text.toStdString());
    return texts;
}

/** The item with this id, searched through the sub-menus too; null when absent. */
inline const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id && !it.getItem().isSeparator && it.getItem().subMenu == nullptr)
            return &it.getItem();
    return nullptr;
}

} // namespace shaper::test
