#include "scope/VectorscopeView.h"

namespace scope::kit
{

class VectorscopeView::Impl : public juce::Component
{
};

VectorscopeView::VectorscopeView()
    : impl (std::make_unique<Impl>())
{
}

VectorscopeView::~VectorscopeView() = default;

void VectorscopeView::prepare (double, int) {}
void VectorscopeView::pushSamples (int, const float*, const float*, int) {}
void VectorscopeView::pushSamples (const float*, const float*, int) {}
void VectorscopeView::setActive (bool) {}
void VectorscopeView::setRenderClock (RenderClock*) {}
void VectorscopeView::setStyle (const Style&) {}
void VectorscopeView::setDecay (float) {}
void VectorscopeView::setBrightness (float) {}
void VectorscopeView::setContrast (float) {}
void VectorscopeView::setBeamWidth (float) {}
void VectorscopeView::setBrush (bool) {}
void VectorscopeView::setSecondStream (bool) {}
bool VectorscopeView::hasSecondStream() const
{
    return false;
}
VectorscopeView::Settings VectorscopeView::settingsForTesting() const
{
    return {};
}
juce::Rectangle<float> VectorscopeView::plotSquareForTesting() const
{
    return {};
}
int VectorscopeView::gridSizeForTesting() const
{
    return 0;
}
const float* VectorscopeView::gridForTesting (int) const
{
    return nullptr;
}

} // namespace scope::kit
