#include "ui/TourOverlay.h"

namespace shaper::ui
{

TourOverlay::TourOverlay() = default;

TourOverlay::~TourOverlay() = default;

void TourOverlay::start()
{
    open = true;
    step = 0;
    setVisible (true);
}

void TourOverlay::dismiss()
{
    if (!open)
        return;
    open = false;
    setVisible (false);
    if (onClose)
        onClose();
}

void TourOverlay::next()
{
    if (open)
        ++step;
}

void TourOverlay::back()
{
    if (open && step > 0)
        --step;
}

} // namespace shaper::ui
