/*
 * Checks that a popup menu can be flattened into its item texts, and that an editor with a capture
 * callback passes those texts on where it would otherwise open the menu.
 */
#include "EditorFixture.h"

#include "editor/MenuItemTexts.h"

namespace shaper
{
namespace
{
    TEST (MenuItemTexts, ListsItemsAndSubmenusDepthFirstWithoutSeparatorsOrHeaders)
    {
        juce::PopupMenu inner;
        inner.addItem (11, "Inner one");
        inner.addSeparator();
        // Disabled here, and "Last" below is ticked: neither state keeps an item out of the list.
        inner.addItem (12, "Inner two", false);

        juce::PopupMenu menu;
        menu.addSectionHeader ("HEADER");
        menu.addItem (1, "First");
        menu.addSeparator();
        menu.addSubMenu ("Sub", inner);
        menu.addItem (2, "Last", true, true);

        EXPECT_EQ (menuItemTexts (menu), (juce::StringArray{ "First", "Sub", "Inner one", "Inner two", "Last" }));
        EXPECT_TRUE (menuItemTexts (juce::PopupMenu()).isEmpty());
    }

    class MenuCapture : public test::EditorFixture
    {
    };

    TEST_F (MenuCapture, ACapturedMenuHandsOverItsTextsAndOpensNothing)
    {
        open();
        std::vector<juce::StringArray> captured;
        editor->menus().setMenuCapture ([&captured] (const juce::StringArray& texts) { captured.push_back (texts); });

        editor->stagePanel().showResetClusterMenu();
        editor->overlays().showSettingsMenu();

        ASSERT_EQ (captured.size(), 2u);
        // Compared with a freshly built menu, so the test need not be changed when items are
        // added.
        EXPECT_EQ (captured[0], menuItemTexts (editor->stagePanel().buildResetClusterMenu()));
        EXPECT_EQ (captured[1], menuItemTexts (editor->overlays().buildSettingsMenu()));
        EXPECT_TRUE (captured[1].contains ("About"));
        // JUCE returns true here only if a menu was actually open.
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu opened";
    }
} // namespace
} // namespace shaper
