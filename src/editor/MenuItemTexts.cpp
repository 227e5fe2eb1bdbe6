/*
 * Flattens a menu tree into one list, every level of the recursion appending to the same array.
 */
#include "editor/MenuItemTexts.h"

namespace shaper
{

namespace
{
    void collectTexts (const juce::PopupMenu& menu, juce::StringArray& texts)
    {
        // The iterator stays on one level by default, so submenus are reached only by the
        // recursion and nothing is added twice.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator || item.isSectionHeader)
                continue;
            texts.add (item.text);
            if (item.subMenu != nullptr)
                collectTexts (*item.subMenu, texts);
        }
    }
} // namespace

juce::StringArray menuItemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    collectTexts (menu, texts);
    return texts;
}

} // namespace shaper
