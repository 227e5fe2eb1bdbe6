#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// Where the curve editor's menus go. Without a presenter a menu is shown asynchronously at its
// target and its choice (0 when dismissed) arrives after it closes; a test installs a presenter that
// receives the menu and the completion instead, and chooses. Nothing in the program installs one.
// Message thread.
using MenuPresenter = std::function<void (const juce::PopupMenu& menu, std::function<void (int)> done)>;

/** Installs the presenter (null removes it); it must outlive its installation. */
void installMenuPresenter (MenuPresenter* presenter) noexcept;

/** Shows the menu asynchronously with these options, or hands it to the installed presenter. */
void presentMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> done);

} // namespace shaper::ui
