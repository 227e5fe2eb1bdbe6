/*
 * Draws two curve values as a small picture and turns clicks and drags on it into edits.
 * currentValues supplies the pair that paint stores and draws, while a click replays the BIPOLAR
 * button's own callback rather than changing the symmetry itself. Reading follows a peeked stage,
 * but a drag start acts on the edited one.
 */
#include "editor/BipolarGlyph.h"

#include "editor/NoGlide.h"
#include "params/ChangeOrigin.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <utility>

namespace shaper::ui
{

BipolarGlyph::BipolarGlyph (const Services& glyphServices, Hooks glyphHooks)
    : MiniGlyph (glyphServices, "bipolarGlyph.tooltip")
    , hooks (std::move (glyphHooks))
{
    setComponentID ("bipolarGlyph");
}

BipolarGlyph::~BipolarGlyph() = default;

MiniGlyph::Values BipolarGlyph::currentValues()
{
    const auto& curve = services.processor.model().curveForEdit (hooks.state.peekedOrEditedStage(), 0);
    // The weight is inverted: a symmetry weight of 0.25 gives a bipolar amount of 0.75.
    return { std::clamp (curve.quadrantCollapse(), 0.0f, 1.0f),
             1.0f - std::clamp (curve.symmetryWeight(), 0.0f, 1.0f) };
}

bool BipolarGlyph::onRightClick (const juce::MouseEvent&)
{
    // Without a menu function the result is false, as it is when the menu function itself returns
    // false.
    return hooks.showGlideMenu && hooks.showGlideMenu (this);
}

void BipolarGlyph::onDragStart()
{
    // A drag leaves the snapped end: the curve editor no longer treats the symmetry as full.
    if (hooks.leaveSnappedEnd)
        hooks.leaveSnappedEnd (hooks.state.editedStage());
}

bool BipolarGlyph::onClick()
{
    if (claim != nullptr)
        services.broker.install (claim);
    // The glyph is the BIPOLAR button in small: the same snap between the symmetry's two ends.
    auto& button = hooks.bipolarButton;
    // The toggle changes silently because the callback is run by hand below; a notification here
    // would run it twice. It flips first, so the callback finds the new state.
    button.setToggleState (!button.getToggleState(), juce::dontSendNotification);
    if (button.onClick)
    {
        // Lives until the end of this block, so it spans the button's callback and nothing after
        // it.
        const ChangeOrigin origin (ChangeOrigin::userEdit);
        button.onClick();
    }
    if (isDocked() && claim->onInstall)
        claim->onInstall();
    repaint();
    return true;
}

void BipolarGlyph::paint (juce::Graphics& g)
{
    // Leaves a one-pixel margin on each side: a 42 by 32 glyph gives W 40, H 30 and a centre at
    // (21, 16).
    const float W = std::max (0.0f, (float) getWidth() - 2.0f);
    const float H = std::max (0.0f, (float) getHeight() - 2.0f);
    const juce::Rectangle<float> area (1.0f, 1.0f, W, H);

    // Stored as well as drawn, so shownValues matches the last painted picture.
    shownValues = currentValues();
    const float collapse = shownValues.first;
    const float bipolar = shownValues.second;

    g.setColour (colours::well);
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (bipolar > 0.0f ? colours::accent : colours::rim);
    g.drawRoundedRectangle (area, 5.0f, 1.0f);
    const float cx = W / 2.0f + 1.0f;
    const float cy = H / 2.0f + 1.0f;

    // The two signs crossfade: at 0.25 the plus has alpha 0.25 and the "L" 0.75. Close to either
    // end the nearly invisible sign is skipped.
    if (bipolar > 0.001f)
    {
        const float a = 0.3f * std::min (W, H);
        g.setColour (colours::accent.withAlpha (bipolar));
        g.drawLine (cx, cy - a, cx, cy + a, 1.4f);
        g.drawLine (cx - a, cy, cx + a, cy, 1.4f);
    }
    if (bipolar < 0.999f)
    {
        // The corner of the "L" sits 16% in from the left and 84% down; the shorter side sets both
        // legs, so they stay equal.
        const float x0 = 1.0f + 0.16f * W;
        const float y0 = 1.0f + 0.16f * H + 0.68f * H;
        const float leg = std::min (0.68f * W, 0.68f * H);
        g.setColour (colours::textDim.withAlpha (1.0f - bipolar));
        g.drawLine (x0, y0, x0, y0 - leg, 1.7f);
        g.drawLine (x0, y0, x0 + leg, y0, 1.7f);
    }
    if (collapse > 0.0f)
    {
        // Starts at alpha 0.1 so that even a slight collapse shows, and reaches 0.45 at full
        // collapse.
        g.setColour (colours::accent.withAlpha (0.1f + 0.35f * collapse));
        g.fillRect (juce::Rectangle<float> (1.0f, 1.0f, cx - 1.0f, cy - 1.0f));
        g.fillRect (juce::Rectangle<float> (cx, cy, W + 1.0f - cx, H + 1.0f - cy));
    }
    if (hooks.anyNoGlide && hooks.anyNoGlide())
        noglide::paintMark (g, area, colours::accent.withAlpha ((juce::uint8) 217));
}

} // namespace shaper::ui
