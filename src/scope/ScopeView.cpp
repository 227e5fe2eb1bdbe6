#include "scope/ScopeView.h"

#include "scope/RenderClock.h"

namespace scope::kit
{

// Pending: the drawing, the engine and the canvas come with the view's behaviour.
class ScopeView::Impl : public juce::Component
{
public:
    ScopeView::Style style;
    float windowMs = 50.0f;
};

ScopeView::ScopeView()
    : impl (std::make_unique<Impl>())
{
    addAndMakeVisible (*impl);
}

ScopeView::~ScopeView() = default;

void ScopeView::prepare (double, int) {}
void ScopeView::pushSamples (const float*, const float*, int) {}
void ScopeView::setActive (bool) {}
void ScopeView::setRenderClock (RenderClock*) {}
void ScopeView::setWindowMs (float) {}
float ScopeView::getWindowMs() const noexcept
{
    return impl->windowMs;
}
void ScopeView::setSpanMode (int) {}
void ScopeView::setChannelMode (int) {}
void ScopeView::setStyle (const Style& style)
{
    impl->style = style;
}
void ScopeView::setRenderMode (int) {}
void ScopeView::setGesturesEnabled (bool) {}
void ScopeView::setCentreLineVisible (bool) {}
void ScopeView::setGuideFlag (bool) {}
juce::Rectangle<float> ScopeView::getPlotArea() const noexcept
{
    return getLocalBounds().toFloat();
}
float ScopeView::decibelsToY (float) const noexcept
{
    return 0.0f;
}
bool ScopeView::isActive() const noexcept
{
    return false;
}
bool ScopeView::isPrepared() const noexcept
{
    return false;
}
double ScopeView::getSampleRate() const noexcept
{
    return 44100.0;
}
int ScopeView::getMaxBlock() const noexcept
{
    return 1;
}
bool ScopeView::isSignalPresent() const noexcept
{
    return false;
}
int ScopeView::getRenderMode() const noexcept
{
    return 0;
}
int ScopeView::getSyncMode() const noexcept
{
    return 0;
}
bool ScopeView::isFollowingPeriod() const noexcept
{
    return false;
}
int ScopeView::getChannelMode() const noexcept
{
    return 0;
}
int ScopeView::getTriggerSource() const noexcept
{
    return 0;
}
bool ScopeView::isCentreLineVisible() const noexcept
{
    return true;
}
bool ScopeView::isGuideFlagOn() const noexcept
{
    return true;
}
bool ScopeView::areGesturesEnabled() const noexcept
{
    return true;
}
const ScopeView::Style& ScopeView::getStyle() const noexcept
{
    return impl->style;
}
float ScopeView::getEffectiveWindowMs() const noexcept
{
    return impl->windowMs;
}
float ScopeView::getScrollLag() const noexcept
{
    return 0.0f;
}
int ScopeView::getPendingValues() const noexcept
{
    return 0;
}
juce::Component* ScopeView::getCanvas() const noexcept
{
    return nullptr;
}
void ScopeView::tickForTesting (double) {}

} // namespace scope::kit
