#include "zemra/DualXYControl.h"

// The control's side of its pop-up, for a build without the pop-up: no pop-up is ever created, so
// every hook sees it closed and the pop-up operations do nothing.

namespace zemra
{

class DualXYControl::Popup
{
};

DualXYControl::DualXYControl() = default;

DualXYControl::~DualXYControl()
{
    cursorLock.release();
    popup.reset();
}

void DualXYControl::openPopup (juce::Point<int>, bool, const juce::MouseEvent*, juce::Rectangle<int>) {}

void DualXYControl::openPopupAt (juce::Point<int> anchor, bool altFace)
{
    openPopup (anchor, altFace, nullptr, {});
}

void DualXYControl::closePopup() {}

bool DualXYControl::isPopupOpen() const
{
    return false;
}

bool DualXYControl::isPopupFullSize() const
{
    return false;
}

void DualXYControl::fitPopupToArea() {}

std::vector<DualXYControl::NamedRegion> DualXYControl::popupRegions() const
{
    return {};
}

void DualXYControl::repaintBoth()
{
    repaint();
}

void DualXYControl::rebuildPopup() {}

bool DualXYControl::popupVisible() const
{
    return false;
}

bool DualXYControl::popupAnimating() const
{
    return false;
}

bool DualXYControl::popupRunningHandOver() const
{
    return false;
}

void DualXYControl::tellPopupFace (int) {}

bool DualXYControl::forwardDragToPopup (const juce::MouseEvent&)
{
    return false;
}

void DualXYControl::endPopupDrag() {}

void DualXYControl::pollPopup (bool, bool, bool) {}

bool DualXYControl::tickPopupAnimation (double)
{
    return false;
}

} // namespace zemra
