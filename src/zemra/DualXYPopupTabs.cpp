/*
 * Maps the shown side and face to a tab, switches them when a tab is chosen, and paints the tab
 * row and the hint on an empty side B face. Captions, selection and painting share the faceTabs
 * index arithmetic, so they agree for both two and four tabs. In the full-size form painting also
 * drives the highlight: it notices a change of the lit tab, starts the slide and asks for further
 * repaints until the slide ends.
 */
#include "zemra/DualXYPopup.h"
#include "zemra/Services.h"

#include <algorithm>
#include <cmath>

namespace zemra
{

double faceTabs::easedSlide (double elapsedMs) noexcept
{
    // The clamp holds the result at 1 once the slide is over. Halfway, at 60 ms, t is 0.5 and the
    // result 0.875, so most of the movement comes early.
    const double t = std::clamp (elapsedMs / slideMs, 0.0, 1.0);
    return 1.0 - std::pow (1.0 - t, 3.0);
}

namespace
{
    // The tab row split into equal tabs with the gap between them.
    juce::Rectangle<float> tabRect (juce::Rectangle<float> row, int tab, int count, float gap)
    {
        // Four tabs with gaps of 6 in a row 418 wide are 100 wide each, and tab 2 starts at 212.
        const float w = (row.getWidth() - static_cast<float> (count - 1) * gap) / static_cast<float> (count);
        return { row.getX() + static_cast<float> (tab) * (w + gap), row.getY(), w, row.getHeight() };
    }
} // namespace

juce::String DualXYControl::Popup::tabCaption (int tab) const
{
    const int count = faceTabs::count (owner.sides[0].singleFace);
    const int face = faceTabs::faceOf (tab, count);
    if (faceTabs::sideOf (tab, count) == 0)
        return face == 1 ? "ALT" : "MAIN";

    auto caption = services().commandKeyName().toUpperCase();
    if (face == 1)
        caption << "+ALT";
    // The trailing " +" marks a side B face that does not exist yet; emptyFaceHint() cuts the
    // caption at this space and plus.
    if (!(face == 1 ? owner.hasCtrlAlt : owner.hasCtrlMain))
        caption << " +";
    return caption;
}

int DualXYControl::Popup::currentTab() const
{
    const int count = faceTabs::count (owner.sides[0].singleFace);
    const int side = owner.shownSide();
    for (int tab = 0; tab < count; ++tab)
        if (faceTabs::sideOf (tab, count) == side && faceTabs::faceOf (tab, count) == surfaceDrag.face)
            return tab;
    // Reached when no tab matches, such as face 1 while there are just two tabs.
    return 0;
}

int DualXYControl::Popup::litTab() const
{
    const int current = currentTab();
    // A running drag or a side forced by selectTab() takes priority over the held key, so the
    // highlight then stays on the shown tab.
    if (!owner.opts.ctrlKey || surfaceDrag.active || owner.forcedSide != -1)
        return current;
    // The tab the command key would show once the pointer presses the surface.
    const int count = faceTabs::count (owner.sides[0].singleFace);
    for (int tab = 0; tab < count; ++tab)
        if (faceTabs::sideOf (tab, count) == 1 && faceTabs::faceOf (tab, count) == surfaceDrag.face)
            return tab;
    return current;
}

void DualXYControl::Popup::selectTab (int tab)
{
    const int count = faceTabs::count (owner.sides[0].singleFace);
    // Side A is chosen by lifting the force (-1), not by forcing side 0, which leaves litTab()
    // free to follow the command key again.
    owner.forcedSide = faceTabs::sideOf (tab, count) == 1 ? 1 : -1;
    const bool altWanted = count == 4 && tab % 2 == 1;

    const float size = surfaceSize();
    owner.switchDragFace (surfaceDrag, altWanted, size, size);
    // A change of side alone keeps the face but may change its kind.
    surfaceDrag.ring = shownFace().isRing();

    if (panel != nullptr)
        panel->setAltFaceInView (altWanted);
    repaint();
    owner.repaint();
}

void DualXYControl::Popup::paintFaceTabs (juce::Graphics& g)
{
    if (!large || !owner.setup.popupMode)
        return;
    const auto& scheme = owner.scheme;
    const int count = faceTabs::count (owner.sides[0].singleFace);
    const auto row = layout().faceTabsRect();

    const auto captionColour = [this, &scheme, count] (int tab, int lit)
    {
        if (tab == lit)
            return scheme.bright;
        const int face = faceTabs::faceOf (tab, count);
        const bool emptySideB =
            faceTabs::sideOf (tab, count) == 1 && !(face == 1 ? owner.hasCtrlAlt : owner.hasCtrlMain);
        return emptySideB ? scheme.line : scheme.text;
    };

    if (!fullSize)
    {
        // The compact form marks the shown tab directly, with no key preview and no slide, and
        // leaves the slide's state untouched.
        const int current = currentTab();
        for (int tab = 0; tab < count; ++tab)
        {
            const auto area = tabRect (row, tab, count, 4.0f);
            g.setColour (tab == current ? brightened (scheme.background, 0.07f) : scheme.background);
            g.fillRoundedRectangle (area, 4.0f);
            g.setColour (tab == current ? scheme.bright : scheme.border);
            g.drawRoundedRectangle (area, 4.0f, 1.0f);
            g.setColour (captionColour (tab, current));
            const auto text =
                services().tunedText (g, "padPopup.faceTab", area, tabCaption (tab), 10.5f, juce::Font::bold);
            g.drawText (text, area, juce::Justification::centred, true);
        }
        return;
    }

    const double now = owner.nowMs();
    const int lit = litTab();
    if (lit != tabTo)
    {
        // Must read tabTo before the next line replaces it. If the last paint was at 1000 ms and
        // the lit tab changes from 0 to 2, a paint at 1100 slides from tab 0, while one at 1300
        // starts on tab 2 at once. The initial -1 also starts in place, so the first paint sets
        // both ends before they are used.
        tabFrom = tabTo == -1 || now - tabAnimPos > faceTabs::pauseMs ? lit : tabTo;
        tabTo = lit;
        tabAnimStart = now;
    }
    const double elapsed = now - tabAnimStart;
    const auto eased = static_cast<float> (faceTabs::easedSlide (elapsed));

    for (int tab = 0; tab < count; ++tab)
    {
        const auto area = tabRect (row, tab, count, 6.0f);
        g.setColour (scheme.popupShade);
        g.fillRoundedRectangle (area, 5.0f);
        g.setColour (scheme.border);
        g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, area.getWidth() - 1.0f, area.getHeight() - 1.0f,
                                5.0f, 1.0f);
    }

    const auto from = tabRect (row, tabFrom, count, 6.0f);
    const auto to = tabRect (row, tabTo, count, 6.0f);
    const auto highlight = to.withX (from.getX() + (to.getX() - from.getX()) * eased);
    g.setColour (scheme.accent.withAlpha (static_cast<juce::uint8> (71)));
    g.fillRoundedRectangle (highlight, 5.0f);
    g.setColour (scheme.bright);
    g.drawRoundedRectangle (highlight.getX() + 0.75f, highlight.getY() + 0.75f, highlight.getWidth() - 1.5f,
                            highlight.getHeight() - 1.5f, 5.0f, 1.5f);

    // Captions get their own pass after the highlight, which would otherwise tint them as it
    // slides across.
    for (int tab = 0; tab < count; ++tab)
    {
        const auto area = tabRect (row, tab, count, 6.0f);
        g.setColour (captionColour (tab, lit));
        const auto text = services().tunedText (g, "padPopup.faceTab", area, tabCaption (tab), 12.0f, juce::Font::bold);
        g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, 1, 0.7f);
    }

    // Holds the time of this paint, not a position; the pause test above compares against it.
    tabAnimPos = now;
    // Each unfinished frame requests the next, so the last one is painted at 120 ms or later, with
    // the highlight exactly on its target.
    if (elapsed < faceTabs::slideMs)
        repaint();
}

juce::String DualXYControl::Popup::emptyFaceHint() const
{
    if (!large || !owner.setup.popupMode || owner.shownSide() != 1)
        return {};
    if (surfaceDrag.face == 1 ? owner.hasCtrlAlt : owner.hasCtrlMain)
        return {};
    // "CTRL+ALT +" becomes "CTRL+ALT": the search includes the space, so the inner plus is kept.
    const auto caption = tabCaption (currentTab()).upToFirstOccurrenceOf (" +", false, false);
    return "Drop a parameter here\nto make the " + caption + " face";
}

void DualXYControl::Popup::paintEmptyFaceHint (juce::Graphics& g, juce::Rectangle<float> surface)
{
    const auto hint = emptyFaceHint();
    if (hint.isEmpty())
        return;

    // On a surface 300 by 300 the text area starts at 24, 36 and measures 252 by 66, in the upper
    // part of the surface.
    const juce::Rectangle<float> area (
        surface.getX() + 0.08f * surface.getWidth(), surface.getY() + 0.12f * surface.getHeight(),
        std::max (0.0f, 0.84f * surface.getWidth()), std::max (0.0f, 0.22f * surface.getHeight()));
    g.setColour (owner.scheme.line);
    const auto text = services().tunedText (g, "padPopup.emptyFaceHint", area, hint, 15.0f, juce::Font::plain);
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, 3);
}

} // namespace zemra
