/*
 * Fades a component's painting by an alpha stored in its properties. setPaintDim stores or removes
 * that number and asks for a repaint; during the paint the scope reads it, opens a transparency
 * layer and closes it again when it ends. A component without the property takes its direct
 * parent's, and with neither it paints at full opacity.
 */
#include "ui/PaintDim.h"

#include "ui/ComponentProperties.h"

#include <algorithm>

namespace shaper::ui
{
namespace
{
    // Alphas this close to 1 count as undimmed.
    constexpr float undimmed = 0.999f;
    constexpr float dimTolerance = 0.001f;
} // namespace

float PaintDimScope::dimAlphaOf (const juce::Component& component)
{
    auto alpha = numberProperty (component, paintDimProperty);
    if (!alpha.has_value())
        if (const auto* parent = component.getParentComponent())
            alpha = numberProperty (*parent, paintDimProperty);
    return alpha.has_value() ? static_cast<float> (std::clamp (*alpha, 0.0, 1.0)) : 1.0f;
}

PaintDimScope::PaintDimScope (juce::Graphics& g, const juce::Component& component)
    : graphics (g)
{
    const float alpha = dimAlphaOf (component);
    if (alpha < undimmed)
    {
        graphics.beginTransparencyLayer (alpha);
        layered = true;
    }
}

PaintDimScope::~PaintDimScope()
{
    if (layered)
        graphics.endTransparencyLayer();
}

void setPaintDim (juce::Component& component, float alpha)
{
    const auto property = numberProperty (component, paintDimProperty);
    const float current = property.has_value() ? static_cast<float> (*property) : 1.0f;
    // Negated so that a NaN alpha lands here too and clears the dim instead of being stored.
    if (!(alpha < undimmed))
    {
        if (current < undimmed)
        {
            component.getProperties().remove (paintDimProperty);
            component.repaint();
        }
        return;
    }
    if (!(std::abs (current - alpha) <= dimTolerance))
    {
        component.getProperties().set (paintDimProperty, alpha);
        component.repaint();
    }
}

} // namespace shaper::ui
