/*
 * Sends each menu either to one installed callback or to JUCE's asynchronous display; only the
 * callback's address is kept, and it is tested again for every menu.
 */
#include "ui/curve/MenuPresenter.h"

namespace shaper::ui
{

namespace
{
    MenuPresenter* installedPresenter = nullptr;
}

void installMenuPresenter (MenuPresenter* presenter) noexcept
{
    installedPresenter = presenter;
}

void presentMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> done)
{
    if (installedPresenter != nullptr && *installedPresenter)
    {
        (*installedPresenter) (menu, std::move (done));
        return;
    }
    menu.showMenuAsync (options, std::move (done));
}

} // namespace shaper::ui
