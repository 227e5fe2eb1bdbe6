#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{

/** The text of every item of the menu, submenus included depth-first; separators and section
    headers are left out. A submenu's own title counts as an item before its children. */
juce::StringArray menuItemTexts (const juce::PopupMenu& menu);

} // namespace shaper
