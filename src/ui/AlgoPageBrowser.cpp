#include "ui/AlgoPage.h"

namespace shaper::ui
{

// Placeholder bodies: the browser of saved pads and banks is filled in with its own work; until
// then it never opens and loads nothing.

void AlgoPage::showBrowser (bool) {}
void AlgoPage::toggleBrowser() {}
bool AlgoPage::canBrowse() const
{
    return false;
}
void AlgoPage::showOtherFolder (bool) {}
void AlgoPage::rebuildBrowser() {}

void AlgoPage::appendBrowserItem (int kind, int index, int sub, const juce::String& text, const juce::String& detail)
{
    browserItems.push_back ({ kind, index, sub, text, detail });
}

bool AlgoPage::loadBrowserItem (int)
{
    return false;
}

} // namespace shaper::ui
