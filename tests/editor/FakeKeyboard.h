#pragma once

#include "editor/KeyState.h"

#include <algorithm>
#include <vector>

namespace shaper::test
{

// A keyboard and pointer the test holds: which key codes are down, what the layout maps Escape to,
// the modifiers and the component under the pointer. Installed for one test and removed after it.
struct FakeKeyboard
{
    std::vector<int> down;
    int escapeMapping = juce::KeyPress::escapeKey;
    juce::ModifierKeys mods;
    juce::Component* underPointer = nullptr;
    juce::Point<int> pointer; // on the screen
    std::vector<int> polled;

    FakeKeyboard()
    {
        ui::setKeyStateSource ({ [this] (juce::juce_wchar c) { return c == 27 ? escapeMapping : -1; },
                                 [this] (int code)
                                 {
                                     polled.push_back (code);
                                     return std::find (down.begin(), down.end(), code) != down.end();
                                 },
                                 [this] { return mods; }, [this] { return underPointer; },
                                 [this] { return pointer; } });
    }

    ~FakeKeyboard()
    {
        ui::setKeyStateSource ({});
        ui::clearEscapeLatch();
    }

    void holdEscape() { down = { escapeMapping }; }
    void hold (int code) { down.push_back (code); }
    void releaseAll() { down.clear(); }
};

} // namespace shaper::test
