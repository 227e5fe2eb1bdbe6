/*
 * Shows a fixed list of help texts as a scrolling column in a panel over the darkened parent area.
 * layoutText() turns the texts into sections and derives the content height and scroll range,
 * which Body then reads through its owner to draw the column and the scroll bar. It has to run
 * again whenever the body's size or font changes, so open(), resized() and paint() each call it
 * when needed. The cross, Escape, a press outside the panel and hiding from outside all end in
 * close(), so onClose runs once per opening.
 */
#include "ui/HelpPopup.h"

#include "editor/KeyState.h"
#include "state/TuneKeys.h"
#include "ui/ZemraLookAndFeel.h"
#include "ui/help/RichText.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/Palette.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr float sectionGap = 12.0f;
    constexpr float defaultBodyHeight = 13.0f;
    constexpr float wheelStep = 40.0f;
    constexpr int panelInset = 18;
    constexpr int titleRowHeight = 34;

    constexpr const char* sectionIds[] = { "intro.help",      "hover.help", "drag.help",   "secondary.help",
                                           "rightclick.help", "curve.help", "widget.help", "reopen.help" };

    skin::Palette paletteOf (const juce::Component& component)
    {
        if (auto* lf = dynamic_cast<ZemraLookAndFeel*> (&component.getLookAndFeel()))
            return lf->palette();
        return skin::builtInPalette();
    }

    float currentBodyFontHeight()
    {
        return tuneRegistry().font ("help.body", defaultBodyHeight, juce::Font::plain).getHeight();
    }

    // Rounds outwards, so a tuned rectangle with fractional edges is still covered completely.
    juce::Rectangle<int> keyedBounds (const char* key, juce::Rectangle<int> area, const juce::Component& component)
    {
        return tunedBounds (key, area.toFloat(), &component).getSmallestIntegerContainer();
    }
} // namespace

HelpPopup::HelpPopup()
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (false);
    setVisible (false);
    // The panel and the body let the mouse through, so presses and wheel turns over them arrive at
    // the pop-up's own handlers.
    panel.setInterceptsMouseClicks (false, false);
    body.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (panel);
    addAndMakeVisible (body);
    addAndMakeVisible (closeButton);
}

HelpPopup::~HelpPopup() = default;

void HelpPopup::open()
{
    if (isOpenFlag)
        return;
    scroll = 0.0f;
    isOpenFlag = true;
    layoutText();
    setVisible (true);
    toFront (false);
    repaint();
}

void HelpPopup::close()
{
    if (!isOpenFlag)
        return;
    // Cleared before hiding, because setVisible (false) calls visibilityChanged() at once, and
    // with the flag still set that would close again and run onClose twice.
    isOpenFlag = false;
    setVisible (false);
    breakClickChain();
    if (onClose)
        onClose();
}

bool HelpPopup::pollClose()
{
    // Escape is asked about only while the pop-up is open.
    if (!isOpenFlag || !escapePressed())
        return false;
    close();
    return true;
}

void HelpPopup::scrollBy (float pixels)
{
    if (!isOpenFlag || maxScroll <= 0.0f)
        return;
    const float before = scroll;
    // With a range of 100 and a scroll of 90, a step of 40 stops at 100; the next one changes
    // nothing and skips the repaint.
    scroll = juce::jlimit (0.0f, maxScroll, scroll + pixels);
    if (scroll != before)
        body.repaint();
}

float HelpPopup::wrapWidth() const
{
    // Nine pixels are kept for the 3 pixel scroll bar and a gap of 6: a body 300 wide wraps at
    // 291. The floor of 40 keeps the width usable before the body has any bounds.
    return std::max (40.0f, (float) body.getWidth() - 9.0f);
}

void HelpPopup::layoutText()
{
    const auto palette = paletteOf (*this);
    // Remembered so that paint() can tell when the font has changed since this layout.
    bodyFontHeight = currentBodyFontHeight();
    sections.clear();
    contentHeight = 0.0f;
    for (const char* id : sectionIds)
    {
        Section section;
        section.layout = layoutRichText (tooltipText (id), wrapWidth(), bodyFontHeight, palette.text, palette.analyzer,
                                         defaultMetricsKind);
        section.height = section.layout.getHeight();
        // Gaps lie between sections only, so eight sections add seven gaps, 84 pixels.
        if (!sections.empty())
            contentHeight += sectionGap;
        contentHeight += section.height;
        sections.push_back (std::move (section));
    }
    maxScroll = std::max (0.0f, contentHeight - (float) body.getHeight());
    // A new layout can be shorter than the old one, so the scroll is pulled back into the new
    // range.
    scroll = juce::jlimit (0.0f, maxScroll, scroll);
    body.repaint();
}

void HelpPopup::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The margin is 6 % of the shorter side, at most 26: an area of 400 by 300 gets 18.
    const float m = std::min ({ 26.0f, 0.06f * w, 0.06f * h });
    const juce::Rectangle<int> plainPanel ((int) std::round (m), (int) std::round (m),
                                           (int) std::round (std::max (0.0f, w - 2.0f * m)),
                                           (int) std::round (std::max (0.0f, h - 2.0f * m)));
    panel.setBounds (keyedBounds ("helpPopupPanel", plainPanel, *this));

    const auto p = panel.getBounds();
    const int ix = p.getX() + panelInset, iy = p.getY() + panelInset;
    const int iw = std::max (0, p.getWidth() - 2 * panelInset), ih = std::max (0, p.getHeight() - 2 * panelInset);
    const int titleH = std::min (ih, titleRowHeight);
    const juce::Rectangle<int> cross (ix + iw - 20, iy + (titleH - 20) / 2, 20, 20);
    closeButton.setBounds (keyedBounds ("helpPopupClose", cross, *this));
    body.setBounds (keyedBounds ("helpPopupBody", { ix, iy + titleH, iw, ih - titleH }, *this));
    // While closed the layout is left to open(), which runs it at the bounds of that moment.
    if (isOpenFlag)
        layoutText();
}

void HelpPopup::mouseDown (const juce::MouseEvent& event)
{
    // Presses on the panel and the body land here too, hence the test against the panel's bounds.
    if (isOpenFlag && !panel.getBounds().contains (event.getPosition()))
        close();
}

void HelpPopup::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A negative deltaY moves down the text: -0.5 scrolls by +20 pixels.
    scrollBy (-wheel.deltaY * wheelStep);
}

void HelpPopup::paint (juce::Graphics& g)
{
    if (!isOpenFlag)
        return;
    // Catches a body font changed while the pop-up is open. It comes before the children paint, so
    // Body already draws the new sections in this pass.
    if (currentBodyFontHeight() != bodyFontHeight)
        layoutText();
    const auto palette = paletteOf (*this);
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xB8));
    const auto p = panel.getBounds();
    g.setColour (palette.panel);
    g.fillRoundedRectangle (p.toFloat(), 6.0f);
    g.setColour (palette.accent.withAlpha ((juce::uint8) 0x73));
    g.drawRoundedRectangle (p.toFloat(), 6.0f, 1.0f);

    const juce::Rectangle<float> titleRow (
        (float) (p.getX() + panelInset), (float) (p.getY() + panelInset),
        (float) std::max (0, p.getWidth() - 2 * panelInset),
        (float) std::min (titleRowHeight, std::max (0, p.getHeight() - 2 * panelInset)));
    g.setColour (palette.text);
    g.drawText (tuneText (g, "help.title", titleRow, "QUORVANEL", 15.0f, juce::Font::bold), titleRow,
                juce::Justification::centredLeft, true);
    // Ends the hint 28 pixels early, which clears the 20 pixel cross at its default place.
    const auto hintRow = titleRow.withTrimmedRight (28.0f);
    g.setColour (palette.textDim);
    g.drawText (tuneText (g, "help.hint", hintRow, "FULL REFERENCE", 11.0f, juce::Font::plain), hintRow,
                juce::Justification::centredRight, true);
}

void HelpPopup::Body::paint (juce::Graphics& g)
{
    const float width = owner.wrapWidth();
    float y = -owner.scroll;
    for (const auto& section : owner.sections)
    {
        // Sections wholly above or below the body are not drawn, but y still advances past them.
        if (y + section.height > 0.0f && y < (float) getHeight())
            section.layout.draw (g, { 0.0f, y, width, section.height });
        y += section.height + sectionGap;
    }
    if (owner.maxScroll <= 0.0f)
        return;
    const auto palette = paletteOf (owner);
    const float h = (float) getHeight();
    const float x = (float) getWidth() - 3.0f;
    g.setColour (palette.textDim.withAlpha ((juce::uint8) 0x33));
    g.fillRoundedRectangle ({ x, 0.0f, 3.0f, h }, 1.5f);
    // The thumb's share of the track equals the visible share of the text: 300 of 600 pixels gives
    // 150, and at scroll 150 of 300 it starts at 75. It stays at least 24 long so that it remains
    // visible.
    const float thumb = std::max (24.0f, h * h / std::max (1.0f, owner.contentHeight));
    g.setColour (palette.accent.withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle ({ x, (h - thumb) * owner.scroll / owner.maxScroll, 3.0f, thumb }, 1.5f);
}

void HelpPopup::CloseButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void HelpPopup::CloseButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void HelpPopup::CloseButton::mouseDown (const juce::MouseEvent&)
{
    owner.close();
}

void HelpPopup::CloseButton::paint (juce::Graphics& g)
{
    const auto palette = paletteOf (owner);
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (hovered ? palette.accent : palette.textDim);
    g.drawLine (2.0f, 2.0f, w - 2.0f, h - 2.0f, 1.6f);
    g.drawLine (2.0f, h - 2.0f, w - 2.0f, 2.0f, 1.6f);
}

juce::String HelpPopup::CloseButton::getTooltip()
{
    return tooltipText ("helpClose.tooltip");
}

void HelpPopup::visibilityChanged()
{
    // A hide made by close() itself finds the flag already cleared and stops here.
    if (!isVisible() && isOpenFlag)
        close();
}

} // namespace shaper::ui
