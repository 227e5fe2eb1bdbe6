/*
 * Places and draws what the pop-up shows of its hosted panel: the panel's area and the SAVE and
 * LOAD buttons, together with the two headings of the compact form. Painting and hit tests both go
 * through the Layout rectangles, so a change to a rectangle moves the picture and its click area
 * together. paintConfigColumn is the entry for painting; in the full-size form it hands the
 * buttons, title and help over to paintSideColumn.
 */
#include "zemra/DualXYPopup.h"
#include "zemra/Services.h"

#include <algorithm>

namespace zemra
{

juce::Rectangle<float> DualXYControl::Popup::Layout::panelRect() const
{
    if (popup.fullSize)
    {
        const auto q = controlsRect();
        return tuned ("padPopup.panel", { q.getX() + 8.0f, q.getY() + 4.0f, std::max (0.0f, q.getWidth() - 16.0f),
                                          std::max (0.0f, std::max (0.0f, q.getHeight() - 8.0f) - 4.0f) });
    }
    const auto g = configRect();
    return tuned ("padPopup.panel", { g.getX() + 6.0f, g.getY() + 16.0f, std::max (0.0f, g.getWidth() - 12.0f),
                                      std::max (0.0f, std::max (0.0f, g.getHeight() - 8.0f) - 12.0f) });
}

// In the compact form the margins around the painted panel belong to its input too. That area also
// covers the default place of SAVE and LOAD, so a point can lie in both.
juce::Rectangle<float> DualXYControl::Popup::Layout::panelInputRect() const
{
    return popup.fullSize ? panelRect() : configRect();
}

juce::Rectangle<float> DualXYControl::Popup::Layout::presetButtonsRect() const
{
    // An empty rectangle stands for "no buttons". The paint and hit-test code rely on it instead
    // of checking the panel themselves.
    if (!popup.large || popup.panel == nullptr || !popup.panel->hasPresetButtons())
        return {};
    if (popup.fullSize)
        return tuned ("padPopup.presetButtons",
                      { static_cast<float> (popup.getWidth()) - 36.0f - 118.0f, 4.0f, 118.0f, 22.0f });
    // The strip ends 10 pixels before the right edge of the config area and 16 below its top,
    // which is where panelRect starts by default.
    const auto g = configRect();
    return tuned ("padPopup.presetButtons", { g.getX() + 10.0f + std::max (0.0f, g.getWidth() - 20.0f) - 100.0f,
                                              g.getY() + 2.0f, 100.0f, 14.0f });
}

namespace
{
    juce::Rectangle<float> presetButton (juce::Rectangle<float> region, int index)
    {
        // Two equal buttons with a gap of 6: a strip 118 wide gives 56 each, the second starting
        // at 62.
        const float w = (region.getWidth() - 6.0f) / 2.0f;
        return { region.getX() + static_cast<float> (index) * (w + 6.0f), region.getY(), w, region.getHeight() };
    }
} // namespace

int DualXYControl::Popup::Layout::presetButtonAt (juce::Point<float> point) const
{
    const auto region = presetButtonsRect();
    if (region.isEmpty())
        return -1;
    // 0 is SAVE and 1 is LOAD; a point in the gap between them gives -1.
    for (int i = 0; i < 2; ++i)
        if (presetButton (region, i).contains (point))
            return i;
    return -1;
}

void DualXYControl::Popup::paintPresetButtons (juce::Graphics& g)
{
    const auto region = layout().presetButtonsRect();
    if (region.isEmpty())
        return;
    const auto& scheme = owner.scheme;
    const float corner = fullSize ? 5.0f : 4.0f;
    for (int i = 0; i < 2; ++i)
    {
        const auto button = presetButton (region, i);
        // The panel can be used without a check here, because a region that isn't empty implies
        // one.
        const bool lit = i == 1 && panel->isBrowserOpen();
        g.setColour (lit ? scheme.accent.withAlpha (static_cast<juce::uint8> (71)) : scheme.popupShade);
        g.fillRoundedRectangle (button, corner);
        g.setColour (lit ? scheme.bright : scheme.border);
        g.drawRoundedRectangle (button.reduced (lit ? 0.75f : 0.5f), corner, lit ? 1.5f : 1.0f);
        g.setColour (lit ? scheme.bright : scheme.text);
        const auto text = services().tunedText (g, "padPopup.presetButton", button, i == 0 ? "SAVE" : "LOAD",
                                                fullSize ? 12.0f : 10.0f, juce::Font::bold);
        g.drawFittedText (text, button.toNearestInt(), juce::Justification::centred, 1, 0.7f);
    }
}

void DualXYControl::Popup::paintConfigColumn (juce::Graphics& g)
{
    if (!fullSize)
    {
        const auto config = layout().configRect();
        const auto help = layout().helpRect();
        g.setColour (owner.scheme.line.withAlpha (static_cast<juce::uint8> (204)));
        const auto heading = [&g] (const char* key, juce::Rectangle<float> area, const char* text)
        {
            const auto shown = services().tunedText (g, key, area, text, 11.0f, juce::Font::plain);
            g.drawText (shown, area, juce::Justification::topLeft, true);
        };
        heading ("padPopup.configHeading",
                 { config.getX() + 10.0f, config.getY() + 6.0f, std::max (0.0f, config.getWidth() - 20.0f), 10.0f },
                 panel != nullptr ? "ALGORITHMS" : "CONFIG");
        heading ("padPopup.helpHeading",
                 { help.getX() + 10.0f, help.getY() + 6.0f, std::max (0.0f, help.getWidth() - 20.0f), 10.0f }, "HELP");
    }

    if (fullSize)
    {
        if (panel != nullptr)
            panel->paint (g, layout().panelRect());
        paintSideColumn (g);
        return;
    }

    // Compact form: without a panel the launcher takes its place, and the help area is painted in
    // both cases.
    paintPresetButtons (g);
    if (panel != nullptr)
        panel->paint (g, layout().panelRect());
    else
        paintLauncher (g);
    paintHelpArea (g);
}

} // namespace zemra
