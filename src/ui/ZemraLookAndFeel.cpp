/*
 * Paints buttons, toggles, menus, alert boxes, combo boxes, tooltips, bars, faders and knobs from
 * one stored colour palette. Constructing the class picks the default typeface and pushes the
 * palette into JUCE's colour ids; the paint methods then read some colours by id, so that a
 * component can override them, and others straight from the palette. Pictures of the current skin
 * take the place of the drawn knob and fader cap when they are valid. Scaled skin pictures and
 * drawn knobs sit in JUCE's global image cache under computed keys, so whatever changes a picture
 * has to change its key. The typeface list and the applied typeface name are statics shared by all
 * instances.
 */
#include "ui/ZemraLookAndFeel.h"

#include "editor/DrawingRoutines.h"
#include "state/TuneKeys.h"
#include "ui/ComponentProperties.h"
#include "ui/EmbeddedTypeface.h"
#include "ui/FontShim.h"
#include "ui/PaintDim.h"
#include "ui/help/RichText.h"
#include "ui/skin/SkinLibrary.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // Number read from the button with the component ID "ceilBtn"; it sets the strength of that
    // button's lit fill.
    const juce::Identifier clipGlowProperty{ "clipGlow" };
    // Checked in the order fontPx, bigText, smallText; the first one present decides a text
    // button's font.
    const juce::Identifier fontPxProperty{ "fontPx" };
    const juce::Identifier bigTextProperty{ "bigText" };
    const juce::Identifier smallTextProperty{ "smallText" };
    const juce::String preferredTypeface{ "Lucida Sans Unicode" };

    // A background at or below this perceived brightness is dark: drawn flat with an inner ring.
    constexpr double darkBackground = 0.26;
    // The corner is a share of the height up to this cap, so from a height of 18.75 upwards it
    // stays at 6.
    constexpr float maxButtonCorner = 6.0f;
    constexpr float buttonCornerShare = 0.32f;
    constexpr float minKnobSize = 6.0f;
    // The kinds go into the cache key. They must differ from each other, or a knob and a cap of
    // equal size could be handed each other's picture.
    constexpr int knobImageKind = 65;
    constexpr int faderCapImageKind = 66;
    // Pixel height that a skin's cap picture is scaled to, whatever the size of the rectangle
    // passed to drawFaderCap.
    constexpr int faderCapHeight = 16;
    // Font heights of text buttons whose properties ask for big or small text.
    constexpr float bigTextHeight = 15.0f;
    constexpr float smallTextHeight = 10.5f;
    constexpr float maxFontPx = 256.0f;

    // Holding the function in a local static creates it on first use, so a look-and-feel built
    // during static initialisation still finds it ready.
    std::function<juce::StringArray()>& typefaceList()
    {
        static std::function<juce::StringArray()> list = [] { return juce::Font::findAllTypefaceNames(); };
        return list;
    }

    // Stays empty while the embedded typeface is in use; otherwise holds the name last given to
    // the framework.
    juce::String& appliedTypefaceName()
    {
        static juce::String name;
        return name;
    }

    // Replaces the alpha, it does not scale it: 140 gives about 0.55 whatever the colour had
    // before. The cast selects JUCE's 0 to 255 overload; the float overload expects 0 to 1.
    juce::Colour alphaByte (juce::Colour c, int byte)
    {
        return c.withAlpha (static_cast<std::uint8_t> (byte));
    }

    juce::Path roundedRect (juce::Rectangle<float> r, float corner)
    {
        juce::Path path;
        path.addRoundedRectangle (r, corner);
        return path;
    }

    // The clip stays reduced after the return, so callers open a ScopedSaveState first and close
    // it when the clipped painting is done.
    void clipTo (juce::Graphics& g, juce::Rectangle<float> r, float corner)
    {
        g.reduceClipRegion (roundedRect (r, corner));
    }

    // The weights add up to 1, so a grey gives its own level: grey 66 gives 0.259 and counts as
    // dark against darkBackground, grey 67 gives 0.263 and does not. Alpha is ignored.
    double perceivedBrightness (juce::Colour c)
    {
        const double red = c.getRed() / 255.0, green = c.getGreen() / 255.0, blue = c.getBlue() / 255.0;
        return std::sqrt (0.241 * red * red + 0.691 * green * green + 0.068 * blue * blue);
    }

    bool mouseIsDownOn (const juce::Component& c)
    {
        return c.isMouseButtonDown();
    }

    // Stays true while a drag that began on the component moves outside it, so the hover look does
    // not flicker off in mid-drag.
    bool hovered (const juce::Component& c)
    {
        return c.isMouseOverOrDragging();
    }

    // A component with a tune key gets its font from the registry, which is handed the height too;
    // one without a key gets a plain font of exactly that height.
    juce::Font tunedOrDefault (const juce::Component& component, float height)
    {
        if (const char* key = tuneKeyOfComponent (component))
            return tuneRegistry().font (key, height, juce::Font::plain);
        return makeFont (height, juce::Font::plain);
    }

    // Angles are in radians, clockwise from twelve o'clock. The rounded ends reach half the stroke
    // width past both angles, so even an arc of almost no length shows as a dot.
    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                    juce::Colour colour, float width)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    std::uint64_t colourBits (juce::Colour c)
    {
        return static_cast<std::uint64_t> (c.getARGB());
    }
} // namespace

// A colour set in the palette wins; otherwise it is derived from the panel colour, so a palette
// without this entry still gets a matching knob.
juce::Colour knobTopColour (const skin::Palette& p)
{
    return p.knobTop.value_or (p.panel2.brighter (0.38f));
}

juce::Colour trackColour (const skin::Palette& p)
{
    return p.track.value_or (p.line.brighter (0.1f));
}

// The far end of the fader's gradient, at the cap. A palette with its own fader fill gets a
// lighter shade of it, so the gradient stays within one hue.
juce::Colour faderFillEnd (const skin::Palette& p)
{
    return p.faderFill.has_value() ? p.faderFill->brighter (0.35f) : p.accent2;
}

ZemraLookAndFeel::ZemraLookAndFeel (const skin::Palette& palette)
    : paletteCopy (palette)
{
    applyDefaultTypeface();
    applyPalette();
}

ZemraLookAndFeel::ZemraLookAndFeel()
    : ZemraLookAndFeel (skin::builtInPalette())
{
}

// The palette is stored first because applyPalette reads the member. Nothing here asks for a
// repaint; components show the new colours the next time they paint.
void ZemraLookAndFeel::setPalette (const skin::Palette& newPalette)
{
    paletteCopy = newPalette;
    applyPalette();
}

// Fills the colour ids that the framework and the findColour calls below read. The slider track
// and rotary fill ids are not in the table, so they keep the values they already have.
void ZemraLookAndFeel::applyPalette()
{
    const auto& p = paletteCopy;
    // Where an entry needs translucency its alpha is given in bytes, and the slider text box
    // outline is fully transparent so that no frame appears around the value.
    const std::pair<int, juce::Colour> ids[] = {
        { juce::TextButton::buttonColourId, p.panel2 },
        { juce::TextButton::buttonOnColourId, alphaByte (p.accent, 140) },
        { juce::TextButton::textColourOffId, p.text },
        { juce::TextButton::textColourOnId, p.bg },
        { juce::ToggleButton::textColourId, p.text },
        { juce::ToggleButton::tickColourId, p.accent },
        { juce::ComboBox::backgroundColourId, p.panel2 },
        { juce::ComboBox::textColourId, p.text },
        { juce::ComboBox::outlineColourId, p.line },
        { juce::ComboBox::arrowColourId, p.accent },
        { juce::PopupMenu::backgroundColourId, p.panel },
        { juce::PopupMenu::textColourId, p.text },
        { juce::PopupMenu::highlightedBackgroundColourId, alphaByte (p.accent, 71) },
        { juce::PopupMenu::highlightedTextColourId, p.accent2 },
        // Section headers (the preset menu's name line) are text on the menu's ground too; the
        // framework's own white would vanish on a light skin's menu.
        { juce::PopupMenu::headerTextColourId, p.text },
        { juce::Slider::textBoxTextColourId, p.text },
        { juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000) },
        { juce::AlertWindow::backgroundColourId, p.panel },
        { juce::AlertWindow::textColourId, p.text },
        { juce::AlertWindow::outlineColourId, p.line },
        { juce::TextEditor::backgroundColourId, p.bg },
        { juce::TextEditor::textColourId, p.text },
        { juce::TextEditor::outlineColourId, p.line },
        { juce::TextEditor::focusedOutlineColourId, p.accent },
        { juce::TextEditor::highlightColourId, alphaByte (p.accent, 89) },
        { juce::TextEditor::highlightedTextColourId, p.text },
        { juce::CaretComponent::caretColourId, p.accent2 },
        { juce::TooltipWindow::backgroundColourId, p.panel2 },
        { juce::TooltipWindow::textColourId, p.text },
        { juce::TooltipWindow::outlineColourId, p.line },
    };
    for (const auto& [id, colour] : ids)
        setColour (id, colour);
}

// An empty function restores the system's list. The new list is only consulted by the next
// applyDefaultTypeface call, which each constructor makes.
void ZemraLookAndFeel::setTypefaceList (std::function<juce::StringArray()> list)
{
    typefaceList() = list ? std::move (list) : [] { return juce::Font::findAllTypefaceNames(); };
}

// Works on the framework's global default look-and-feel and on shared statics, not on this object,
// so constructing one instance affects text in the whole process.
void ZemraLookAndFeel::applyDefaultTypeface()
{
    // The second argument is ignoreCase, so the name must match exactly; "lucida sans unicode" in
    // the list would not count and the embedded typeface would be used.
    if (!typefaceList()().contains (preferredTypeface, false))
    {
        // Without the design typeface the framework would pick whatever sans-serif the system has,
        // whose glyphs are larger at the same font height; the embedded one keeps the layout's sizes.
        useEmbeddedSansTypeface();
        appliedTypefaceName() = {};
        return;
    }
    // Undoes an earlier call that took the other branch, which happens when the list has changed
    // in between.
    stopUsingEmbeddedSansTypeface();
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    // The framework drops its cached default typeface and clears the typeface cache itself when the
    // name changes, so a repeated call changes nothing.
    lookAndFeel.setDefaultSansSerifTypefaceName (preferredTypeface);
    appliedTypefaceName() = preferredTypeface;
}

juce::String ZemraLookAndFeel::appliedDefaultTypeface()
{
    return appliedTypefaceName();
}

// The opacity falls in steps that drop fast near the centre. With alpha 0.48 it is 0.48 in the
// middle, about 0.20 at 35 percent of the radius, 0.048 at 70 percent and 0 at the rim, so the
// disc has no visible edge.
void paintRadialGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float alpha)
{
    // Written as a negated comparison so that a NaN radius is turned away together with zero and
    // negative ones.
    if (!(radius > 0.0f))
        return;
    juce::ColourGradient gradient (withAlphaRounded (colour, alpha), centre, withAlphaRounded (colour, 0.0f),
                                   { centre.x, centre.y - radius }, true);
    gradient.addColour (0.35, withAlphaRounded (colour, 0.42f * alpha));
    gradient.addColour (0.70, withAlphaRounded (colour, 0.1f * alpha));
    g.setGradientFill (gradient);
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
}

// Expects m from 0 to 1; the button code clamps it. A higher m widens the contrast: the centre
// goes from brighter by 0.55 to 0.95, the rim from darker by 0.78 to 0.90. The whole rectangle is
// filled, so rounded corners are up to the caller's clip.
void paintLitFill (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, float m)
{
    const auto centre = r.getCentre();
    // Half the diagonal, so the last colour falls exactly on the corners: a 30 by 40 rectangle
    // gets a radius of 25.
    const float radius = std::hypot (r.getWidth(), r.getHeight()) / 2.0f;
    // The small minimum keeps the gradient's two points apart when the rectangle is empty.
    juce::ColourGradient gradient (c.brighter (0.55f + 0.4f * m), centre, c.darker (0.78f + 0.12f * m),
                                   { centre.x + std::max (radius, 0.001f), centre.y }, true);
    gradient.addColour (0.30, c.brighter (0.18f + 0.28f * m));
    gradient.addColour (0.62, c.darker (0.3f));
    gradient.addColour (0.85, c.darker (0.6f + 0.1f * m));
    g.setGradientFill (gradient);
    g.fillRect (r);
}

// Shades over what is already there, so it has to come after the fill it should sink. A rectangle
// under 2 pixels either way is left alone, having no room for the shading.
void drawInsetWell (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    if (r.getWidth() < 2.0f || r.getHeight() < 2.0f)
        return;
    juce::Graphics::ScopedSaveState saved (g);
    clipTo (g, r, corner);
    const juce::Colour black (0xff000000), white (0xffffffff);
    // The shadow ends after 45 percent of the height or 5 pixels, whichever is less; a 5 pixel
    // track gets 2.25. Past that point the gradient stays transparent, so filling the whole
    // rectangle darkens the top only.
    g.setGradientFill (juce::ColourGradient (alphaByte (black, 140), r.getX(), r.getY(), alphaByte (black, 0), r.getX(),
                                             r.getY() + std::min (0.45f * r.getHeight(), 5.0f), false));
    g.fillRect (r);
    // The same from the left edge, weaker and at most 3 pixels wide.
    g.setGradientFill (juce::ColourGradient (alphaByte (black, 76), r.getX(), r.getY(), alphaByte (black, 0),
                                             r.getX() + std::min (0.4f * r.getWidth(), 3.0f), r.getY(), false));
    g.fillRect (r);
    g.setColour (alphaByte (white, 26));
    // A light line along the bottom row, shortened by half a corner at each end to stay clear of
    // the rounding.
    g.fillRect (juce::Rectangle<float> (r.getX() + corner / 2, r.getBottom() - 1,
                                        std::max (r.getWidth() - corner, 0.0f), 1.0f));
}

// The skin generation is part of the key, so pictures scaled for an earlier skin are no longer
// found after a change. Of the source picture only the width counts; within one generation it is
// mainly the kind that tells pictures apart, so a new sort of skin picture needs a number of its
// own. The products may wrap, which is well defined for unsigned values.
std::uint64_t skinImageKey (const juce::Image& image, int width, int height, int kind) noexcept
{
    const auto wide = [] (long long v) { return static_cast<std::uint64_t> (v); };
    const std::uint64_t source = image.isValid() ? wide (image.getWidth()) << 20 : 0;
    return wide (skin::generation()) * 83492791ull ^ wide (width) * 73856093ull ^ wide (kind) * 2654435761ull ^
           wide (height) * 19349663ull ^ source;
}

// Looks in the cache first and scales only on a miss. An invalid source is never scaled or stored.
// The cache may drop pictures nobody else holds; the next call then scales them again.
juce::Image cachedSkinImage (const juce::Image& image, int width, int height, int kind)
{
    const auto key = static_cast<juce::int64> (skinImageKey (image, width, height, kind));
    auto cached = juce::ImageCache::getFromHashCode (key);
    if (cached.isValid() || !image.isValid())
        return cached;
    // A zero or negative size is raised to one pixel, since an image needs at least that much in
    // each direction.
    auto scaled = image.rescaled (std::max (width, 1), std::max (height, 1), juce::Graphics::highResamplingQuality);
    juce::ImageCache::addImageToCache (scaled, key);
    return scaled;
}

// A skin's picture is centred on the rectangle and ignores both its size and the horizontal flag;
// only the drawn cap uses those.
void drawFaderCap (juce::Graphics& g, const ZemraLookAndFeel& lookAndFeel, juce::Rectangle<float> cap, bool horizontal)
{
    const auto& p = lookAndFeel.palette();
    const auto centre = cap.getCentre();
    const auto* skin = skin::current();
    if (skin != nullptr && skin->faderCap.isValid())
    {
        const int imageHeight = std::max (skin->faderCap.getHeight(), 1);
        // Keeps the picture's proportions at the fixed height: 60 by 32 becomes 60 * 16 / 32 = 30
        // wide. The minimum of 1 above guards the division, the one here a very narrow picture.
        const int width = std::max (static_cast<int> (std::lround (skin->faderCap.getWidth() *
                                                                   static_cast<double> (faderCapHeight) / imageHeight)),
                                    1);
        const auto image = cachedSkinImage (skin->faderCap, width, faderCapHeight, faderCapImageKind);
        // The picture is fetched before this test, so it reaches the cache even when nothing is
        // visible. Drawing takes whole pixel positions, hence the rounding.
        if (!g.getClipBounds().isEmpty())
            g.drawImageAt (image, static_cast<int> (std::lround (centre.x - width / 2.0f)),
                           static_cast<int> (std::lround (centre.y - faderCapHeight / 2.0f)));
        return;
    }
    // The cap's body and grip have fixed colours under any palette; only the border further down
    // follows the palette.
    const juce::Colour top (0xffd2cbc0), bottom (0xff5f574d), grip (0xff2a241e);
    g.setGradientFill (
        horizontal ? juce::ColourGradient (top, cap.getX(), centre.y, bottom, cap.getRight(), centre.y, false)
                   : juce::ColourGradient (top, centre.x, cap.getY(), bottom, centre.x, cap.getBottom(), false));
    g.fillRoundedRectangle (cap, 3.0f);
    // The grip line runs across the direction of travel: upright on a horizontal fader, level on a
    // vertical one.
    g.setColour (grip);
    if (horizontal)
        g.drawLine (centre.x, cap.getY() + 2, centre.x, cap.getBottom() - 2, 1.2f);
    else
        g.drawLine (cap.getX() + 2, centre.y, cap.getRight() - 2, centre.y, 1.2f);
    g.setColour (p.line.brighter (0.3f));
    g.drawRoundedRectangle (cap, 3.0f, 1.0f);
}

void ZemraLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& c,
                                             bool highlighted, bool down)
{
    const auto& p = paletteCopy;
    // One pixel less than the component and moved by a half, so that the outline, which is centred
    // on the edge, stays inside. A height of 24 gives 23, and a corner of 7.36 that is capped to
    // 6.
    const float w = std::max (static_cast<float> (button.getWidth()) - 1.0f, 0.0f);
    const float h = std::max (static_cast<float> (button.getHeight()) - 1.0f, 0.0f);
    const juce::Rectangle<float> r (0.5f, 0.5f, w, h);
    const float corner = std::min (buttonCornerShare * h, maxButtonCorner);

    // Measured on the colour as passed in, before the hover and press brightening, so hovering
    // alone cannot turn a dark button into a lit one.
    const double brightness = perceivedBrightness (c);
    const bool toggled = button.getToggleState();
    const bool lit = toggled || down || brightness > darkBackground;

    g.setColour (down ? c.brighter (0.14f) : (highlighted ? c.brighter (0.07f) : c));
    g.fillRoundedRectangle (r, corner);

    juce::Colour outline;
    float thickness = 1.0f;
    if (lit)
    {
        {
            // This scope must end before the outline is drawn; the outline straddles the edge, and
            // the clip would cut off its outer half.
            juce::Graphics::ScopedSaveState saved (g);
            clipTo (g, r, corner);
            // This one button gets a lit fill driven by its property, with a missing value
            // counting as 0. Other lit buttons get a glow, at 0.48 when toggled or bright and 0.3
            // when merely pressed on a dark ground.
            if (button.getComponentID() == "ceilBtn")
            {
                const double glow = numberProperty (button, clipGlowProperty).value_or (0.0);
                paintLitFill (g, r, c, static_cast<float> (std::clamp (glow, 0.0, 1.0)));
            }
            else
                paintRadialGlow (g, { w / 2 + 0.5f, h / 2 + 0.5f }, 0.62f * w, p.accent.brighter (0.15f),
                                 toggled || brightness > darkBackground ? 0.48f : 0.3f);
        }
        outline = alphaByte (p.accent, 230);
        thickness = 1.3f;
    }
    else
        outline = p.line.brighter (highlighted ? 0.25f : 0.12f);

    g.setColour (outline);
    g.drawRoundedRectangle (r, corner, thickness);
    // The inner ring of a dark button sits 1.3 pixels inside the outline: 0.5 + 1.3 = 1.8 from the
    // edge, and 2.6 less in each size.
    if (!lit)
    {
        g.setColour (withAlphaRounded (p.accent, highlighted ? 0.14f : 0.05f));
        g.drawRoundedRectangle ({ 1.8f, 1.8f, std::max (w - 2.6f, 0.0f), std::max (h - 2.6f, 0.0f) },
                                std::max (corner - 1.0f, 1.0f), 1.0f);
    }
}

juce::Font ZemraLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // An explicit size beats the two flags and is held between 1 and 256, so a bad property value
    // cannot produce an unusable font.
    if (const auto px = numberProperty (button, fontPxProperty))
        return makeFont (static_cast<float> (std::clamp (*px, 1.0, static_cast<double> (maxFontPx))), juce::Font::bold);
    if (flagProperty (button, bigTextProperty))
        return makeFont (bigTextHeight, juce::Font::bold);
    if (flagProperty (button, smallTextProperty))
        return makeFont (smallTextHeight, juce::Font::bold);
    // Without properties the font follows the height: 20 gives 12, and from about 27 upwards it
    // stays at 16.
    return makeFont (std::min (static_cast<float> (buttonHeight) * 0.6f, 16.0f), juce::Font::plain, defaultMetricsKind);
}

void ZemraLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto& p = paletteCopy;
    const float h = static_cast<float> (button.getHeight()), w = static_cast<float> (button.getWidth());
    // The box is the height less 2, at most 16: a 14 pixel row gets a box of 12, a 24 pixel row
    // one of 16.
    const float s = std::min (h - 2.0f, 16.0f);
    const juce::Rectangle<float> box (1.0f, h / 2 - s / 2, s, s);
    const bool on = button.getToggleState();

    g.setColour (p.panel2.brighter (highlighted ? 0.06f : 0.0f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (on ? p.accent : p.line.brighter (0.25f));
    g.drawRoundedRectangle (box, 3.0f, 1.2f);
    if (on)
    {
        // Both squares share the box's centre, the halo 1.6 pixels outside it and the mark 3.2
        // inside. For a box of 16 that makes 19.2 and 9.6; a tiny box would turn the mark
        // negative, so it stops at 0.
        const float ring = std::max (s + 3.2f, 0.0f), inner = std::max (s - 6.4f, 0.0f);
        g.setColour (alphaByte (p.accent, 76));
        g.drawRoundedRectangle ({ -0.6f, box.getY() - 1.6f, ring, ring }, 4.5f, 1.6f);
        g.setColour (p.accent);
        g.fillRoundedRectangle ({ 4.2f, box.getY() + 3.2f, inner, inner }, 2.0f);
    }
    if (button.getButtonText().isNotEmpty())
    {
        g.setColour (button.findColour (juce::ToggleButton::textColourId));
        g.setFont (tunedOrDefault (button, std::min (h * 0.72f, 15.0f)));
        // The text starts 7 pixels past the box size, at 23 for a full box, and ends in an
        // ellipsis when the rest is too narrow.
        g.drawText (button.getButtonText(), juce::Rectangle<float> (s + 7, 0, std::max (w - (s + 7), 0.0f), h),
                    juce::Justification::centredLeft, true);
    }
}

void ZemraLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                     juce::TextLayout& layout)
{
    const int w = window.getWidth(), h = window.getHeight();
    g.setColour (window.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (0, 0, w, h);
    g.setColour (window.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, w, h, 1);
    g.setColour (alphaByte (paletteCopy.accent, 56));
    g.drawRect (1, 1, std::max (w - 2, 0), std::max (h - 2, 0), 1);
    // The accent strip comes after both frames because it has to cover their top edges.
    g.setColour (paletteCopy.accent);
    g.fillRect (0, 0, w, 2);
    g.setColour (window.findColour (juce::AlertWindow::textColourId));
    layout.draw (g, textArea.toFloat());
}

void ZemraLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (paletteCopy.line.brighter (0.12f));
    g.drawRect (0, 0, width, height, 1);
}

void ZemraLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                          bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String& text, const juce::String& shortcutKeyText,
                                          const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Separators are finished here; other items go to the base class, which lays out text, tick,
    // icon and shortcut.
    if (isSeparator)
    {
        const int height = std::max (area.getHeight(), 0);
        // Puts the one-pixel line in the middle row: a height of 9 gives offset 4, a height of 8
        // gives 3.5, rounded to 4.
        const int offset = std::min (height, static_cast<int> (std::lround (height / 2.0 - 0.5)));
        g.setColour (paletteCopy.line.brighter (0.12f));
        g.fillRect (area.getX() + 8, area.getY() + offset, std::max (area.getWidth() - 16, 0),
                    std::min (height - offset, 1));
        return;
    }
    // An inactive item falls through and shows no highlight even with the mouse over it.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (juce::Rectangle<int> (area.getX() + 3, area.getY() + 1,
                                                      std::max (area.getWidth() - 6, 0),
                                                      std::max (area.getHeight() - 2, 0))
                                    .toFloat(),
                                4.0f);
        // The base class is told the item is not highlighted, or it would paint its own block over
        // this one. The highlight text colour therefore goes in as the item's custom colour,
        // replacing one the item may have. It is passed by address, so it must be a local that
        // outlives the call.
        const auto highlightText = findColour (juce::PopupMenu::highlightedTextColourId);
        LookAndFeel_V4::drawPopupMenuItem (g, area, false, true, false, isTicked, hasSubMenu, text, shortcutKeyText,
                                           icon, &highlightText);
        return;
    }
    LookAndFeel_V4::drawPopupMenuItem (g, area, false, isActive, false, isTicked, hasSubMenu, text, shortcutKeyText,
                                       icon, textColour);
}

juce::Font ZemraLookAndFeel::getPopupMenuFont()
{
    return tuneRegistry().font ("menu.item", 17.0f, juce::Font::plain);
}

void ZemraLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox& box)
{
    const float w = static_cast<float> (width), h = static_cast<float> (height);
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max (w - 1, 0.0f), std::max (h - 1, 0.0f));
    // Same share and cap as the button corners, so boxes and buttons side by side look alike;
    // change them together.
    const float corner = std::min (0.32f * h, 6.0f);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (r, corner);

    juce::Colour outline;
    float thickness;
    if (box.isPopupActive())
    {
        {
            // The clip ends with this block so that the outline below keeps its full thickness.
            juce::Graphics::ScopedSaveState saved (g);
            clipTo (g, r, corner);
            paintRadialGlow (g, r.getCentre(), std::max (w - 1, 0.0f) / 2, paletteCopy.accent.brighter (0.15f), 0.22f);
        }
        outline = alphaByte (paletteCopy.accent, 230);
        thickness = 1.4f;
    }
    else
    {
        outline = box.findColour (juce::ComboBox::outlineColourId).brighter (0.1f);
        thickness = 1.2f;
    }
    g.setColour (outline);
    g.drawRoundedRectangle (r, corner, thickness);

    juce::Path arrow;
    // A downward triangle from 17 to 9 pixels off the right edge. positionComboBoxText ends the
    // text 18 pixels off that edge, so moving the arrow means changing the label's width too.
    arrow.addTriangle (w - 17, h / 2 - 2.5f, w - 9, h / 2 - 2.5f, w - 13, h / 2 + 3.5f);
    g.setColour (withAlphaRounded (box.findColour (juce::ComboBox::arrowColourId), box.isEnabled() ? 0.95f : 0.4f));
    g.fillPath (arrow);
}

juce::Font ZemraLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return tunedOrDefault (box, std::min (static_cast<float> (box.getHeight()) * 0.7f, 16.0f));
}

void ZemraLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label runs from 9 to the width less 18: in a box 100 wide it ends at 82, and the arrow
    // begins at 83.
    label.setBounds (9, 1, box.getWidth() - 27, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    if (label.getJustificationType() != juce::Justification::centredLeft)
        label.setJustificationType (juce::Justification::centredLeft);
    // A colour set on the box itself wins; otherwise the look-and-feel the box actually uses
    // decides, which need not be this object.
    label.setColour (juce::Label::textColourId, box.isColourSpecified (juce::ComboBox::textColourId)
                                                    ? box.findColour (juce::ComboBox::textColourId)
                                                    : box.getLookAndFeel().findColour (juce::ComboBox::textColourId));
}

void ZemraLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The scope object needs a name: an unnamed temporary would be destroyed before the label is
    // painted.
    const PaintDimScope dim (g, label);
    LookAndFeel_V2::drawLabel (g, label);
}

juce::Label* ZemraLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class creates the label and the slider takes ownership of it, so only the font is
    // adjusted here.
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    const auto font = makeFont (20.0f, juce::Font::plain);
    if (label->getFont() != font)
        label->setFont (font);
    return label;
}

juce::Rectangle<int> ZemraLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> position,
                                                         juce::Rectangle<int> parent)
{
    // Laid out just to measure it, so the colours do not matter. Text and metrics kind must match
    // those in drawTooltip, or the painted lines could break differently from the measured ones.
    const auto layout = layoutTooltipText (tipText, juce::Colours::white, juce::Colours::white, defaultMetricsKind);
    // The 14 and 6 are the margins of 7 and 3 on both sides that drawTooltip leaves around its
    // text.
    const int width = static_cast<int> (layout.getWidth()) + 14;
    const int height = static_cast<int> (layout.getHeight()) + 6;
    // The tip opens towards the middle of the parent. With a parent 800 wide, the pointer at 600
    // and a tip 114 wide, it starts at 600 - 114 - 12 = 474; with the pointer at 100 it starts at
    // 124. The final constraint pushes it back inside if it still sticks out.
    const int x = position.x > parent.getX() + parent.getWidth() / 2 ? position.x - width - 12 : position.x + 24;
    const int y = position.y > parent.getY() + parent.getHeight() / 2 ? position.y - height - 6 : position.y + 6;
    return juce::Rectangle<int> (x, y, width, height).constrainedWithin (parent);
}

void ZemraLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
    const auto layout = layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId), paletteCopy.analyzer,
                                           defaultMetricsKind);
    layout.draw (g,
                 juce::Rectangle<float> (7.0f, 3.0f, static_cast<float> (width - 14), static_cast<float> (height - 6)));
}

// The position is a pixel coordinate, not a value. The minimum and maximum positions matter only
// to styles handed on to the base class.
void ZemraLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                         float minPosition, float maxPosition, juce::Slider::SliderStyle style,
                                         juce::Slider& slider)
{
    const PaintDimScope dim (g, slider);
    switch (style)
    {
    case juce::Slider::LinearBar:
    case juce::Slider::LinearBarVertical:
        drawBarSlider (g, x, y, width, height, position, style, slider);
        break;
    case juce::Slider::LinearVertical:
        drawFader (g, x, y, width, height, position, true, slider);
        break;
    case juce::Slider::LinearHorizontal:
        drawFader (g, x, y, width, height, position, false, slider);
        break;
    default:
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, position, minPosition, maxPosition, style, slider);
        break;
    }
}

void ZemraLookAndFeel::drawBarSlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                      juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto& p = paletteCopy;
    const float w = std::max (static_cast<float> (width) - 1, 0.0f),
                h = std::max (static_cast<float> (height) - 1, 0.0f);
    const juce::Rectangle<float> r (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f, w, h);
    // Half of each side is a further limit, so the corners of a very thin bar cannot overlap.
    const float corner = std::min ({ 3.0f, w / 2, h / 2 });
    g.setColour (alphaByte (p.bg, 115));
    g.fillRoundedRectangle (r, corner);

    juce::Rectangle<float> value;
    if (style == juce::Slider::LinearBar)
    {
        // Held inside the bar, so a position beyond either end gives an empty or a full bar, not a
        // negative width.
        const float pos = std::clamp (position, r.getX(), r.getX() + w);
        value = { r.getX(), r.getY(), pos - r.getX(), h };
    }
    else
    {
        // Pixels grow downwards, so the fill runs from the position to the bottom: for a bar 100
        // high at y 0 and position 30 it is 99.5 - 30 = 69.5 high.
        const float pos = std::clamp (position, r.getY(), r.getY() + h);
        value = { r.getX(), pos, w, r.getY() + h - pos };
    }
    if (value.getWidth() > 0 && value.getHeight() > 0)
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The value is a plain rectangle; the clip gives it the bar's rounded corners.
        clipTo (g, r, corner);
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.fillRect (value);
    }
    // Comes after the value so that the shadow falls on the filled part as well.
    if (p.fieldInset)
        drawInsetWell (g, r, corner);
    g.setColour (p.line.brighter (0.12f));
    g.drawRoundedRectangle (r, corner, 1.0f);
}

void ZemraLookAndFeel::drawFader (juce::Graphics& g, int x, int y, int width, int height, float position, bool vertical,
                                  juce::Slider& slider)
{
    const auto& p = paletteCopy;
    const float fx = static_cast<float> (x), fy = static_cast<float> (y);
    const float fw = static_cast<float> (width), fh = static_cast<float> (height);
    juce::Colour fill;
    // The palette's fader fill goes first, then the slider's own track colour, then this
    // look-and-feel's, and the accent if the result is fully transparent.
    if (p.faderFill.has_value())
        fill = *p.faderFill;
    else
    {
        // The slider's own colour or its look-and-feel's, never a parent's.
        fill = slider.isColourSpecified (juce::Slider::trackColourId) ? slider.findColour (juce::Slider::trackColourId)
                                                                      : findColour (juce::Slider::trackColourId);
        if (fill.isTransparent())
            fill = p.accent;
    }
    const bool dragging = mouseIsDownOn (slider);

    if (vertical)
    {
        // The position is the centre of the cap. Track, inset, fill, glow, cap and drag ring are
        // painted in this order, each over the one before.
        const float cx = fx + fw / 2;
        const juce::Rectangle<float> track (cx - 2.5f, fy, 5.0f, fh);
        g.setColour (trackColour (p));
        g.fillRoundedRectangle (track, 2.5f);
        if (p.fieldInset)
            drawInsetWell (g, track, 2.5f);
        // The gradient spans only the filled part, from the bottom to the cap, so the end colour
        // meets the cap at any setting.
        g.setGradientFill (juce::ColourGradient (fill, cx, fy + fh, faderFillEnd (p), cx, position, false));
        g.fillRoundedRectangle ({ cx - 2.5f, position, 5.0f, fy + fh - position }, 2.5f);
        paintRadialGlow (g, { cx, position }, 15.2f, p.accent.brighter (0.15f), 0.45f);
        drawFaderCap (g, *this, { cx - 9, position - 6, 18, 12 }, false);
        if (dragging)
        {
            g.setColour (alphaByte (p.accent, 230));
            g.drawEllipse ({ cx - 9.6f, position - 9.6f, 19.2f, 19.2f }, 1.4f);
        }
        return;
    }
    // The horizontal fader repeats the same steps with the axes swapped: it fills from the left,
    // and its cap is 12 wide and 16 high.
    const float cy = fy + fh / 2;
    const juce::Rectangle<float> track (fx, cy - 2.5f, fw, 5.0f);
    g.setColour (trackColour (p));
    g.fillRoundedRectangle (track, 2.5f);
    if (p.fieldInset)
        drawInsetWell (g, track, 2.5f);
    g.setGradientFill (juce::ColourGradient (fill, fx, cy, faderFillEnd (p), position, cy, false));
    g.fillRoundedRectangle ({ fx, cy - 2.5f, position - fx, 5.0f }, 2.5f);
    paintRadialGlow (g, { position, cy }, 13.6f, p.accent.brighter (0.15f), 0.45f);
    drawFaderCap (g, *this, { position - 6, cy - 8, 12, 16 }, true);
    if (dragging)
    {
        g.setColour (alphaByte (p.accent, 230));
        g.drawEllipse ({ position - 8.8f, cy - 8.8f, 17.6f, 17.6f }, 1.4f);
    }
}

void ZemraLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                         float startAngle, float endAngle, juce::Slider& slider)
{
    const PaintDimScope dim (g, slider);
    const auto& p = paletteCopy;
    // All radii derive from half the smaller side, so the knob stays round in an oblong area. A
    // 100 by 100 area gives a knob radius of 40 and an arc radius of 47.
    const float a = std::min (width, height) / 2.0f, k = 0.8f * a, arcRadius = 0.94f * a;
    const juce::Point<float> centre (static_cast<float> (x) + width / 2.0f, static_cast<float> (y) + height / 2.0f);
    // With angles from 1.2 pi to 2.8 pi, a proportion of 0.5 gives 2 pi, which points straight up.
    const float angle = startAngle + proportion * (endAngle - startAngle);
    const bool dragging = mouseIsDownOn (slider);
    const bool hover = dragging || hovered (slider);

    // Painted before the knob, so only the part of the glow outside it shows through.
    if (dragging)
        paintRadialGlow (g, centre, 1.45f * a, p.accent.brighter (0.15f), 0.7f);

    // Rounded diameters of 6 or less all become 6, the least size knobImage draws.
    const int knob = static_cast<int> (std::lround (2.0f * k)) < 7 ? static_cast<int> (minKnobSize)
                                                                   : static_cast<int> (std::lround (2.0f * k));
    const auto image = knobImage (knob);
    if (!g.getClipBounds().isEmpty())
        g.drawImageAt (image, static_cast<int> (std::lround (centre.x - knob / 2.0f)),
                       static_cast<int> (std::lround (centre.y - knob / 2.0f)));

    strokeArc (g, centre, arcRadius, startAngle, endAngle, alphaByte (p.dim, 89), 3.0f);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const float glowAlpha = dragging ? 0.42f : (hover ? 0.3f : 0.2f);
    const float glowWidth = dragging ? 8.5f : (hover ? 7.0f : 6.0f);
    // The wide translucent stroke goes under the solid one and reads as a glow that grows on hover
    // and again on dragging.
    strokeArc (g, centre, arcRadius, startAngle, angle, withAlphaRounded (fill, glowAlpha), glowWidth);
    // The alpha is forced to full, so a translucent fill colour still gives a solid arc.
    strokeArc (g, centre, arcRadius, startAngle, angle, fill.withAlpha (static_cast<std::uint8_t> (255)), 3.0f);

    if (dragging)
    {
        g.setColour (alphaByte (p.accent2, 230));
        g.drawEllipse ({ centre.x - k, centre.y - k, 2 * k, 2 * k }, 1.6f);
    }
    // Angles run clockwise from the top and y grows downwards, hence sine for x and a subtracted
    // cosine for y. The pointer covers 30 to 90 percent of the knob's radius.
    const juce::Point<float> inner (centre.x + 0.3f * k * std::sin (angle), centre.y - 0.3f * k * std::cos (angle));
    const juce::Point<float> outer (centre.x + 0.9f * k * std::sin (angle), centre.y - 0.9f * k * std::cos (angle));
    g.setColour (withAlphaRounded (p.accent2, hover ? 0.4f : 0.28f));
    g.drawLine ({ inner, outer }, dragging ? 6.0f : 5.0f);
    g.setColour (p.accent2);
    g.drawLine ({ inner, outer }, 2.2f);
    if (dragging)
    {
        g.setColour (juce::Colour (0xffffffff));
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (outer));
    }
}

// Has to cover every palette colour that knobImage paints with, plus the size; a colour left out
// would keep the old picture in use after a palette change. Doubling between the steps moves each
// colour to different bits, so swapping two of them, such as accent and line, changes the key.
std::uint64_t ZemraLookAndFeel::proceduralKnobKey (int size) const noexcept
{
    const auto& p = paletteCopy;
    std::uint64_t key = colourBits (p.accent);
    key = (key * 2) ^ colourBits (p.line);
    key = (key * 2) ^ colourBits (p.bg);
    key = (key * 2) ^ (static_cast<std::uint64_t> (size) * 0x9e3779b1ull) ^ colourBits (p.panel2);
    // An unset optional colour adds nothing; its fallback is derived from panel2 or line, which
    // the key already holds.
    if (p.knobTop.has_value())
        key ^= colourBits (*p.knobTop) << 4;
    if (p.knobRim.has_value())
        key ^= colourBits (*p.knobRim) << 5;
    return key ^ 0x278dde6c40ull;
}

// Tries the skin's picture, then the cache, then draws the knob. A JUCE image shares its pixels
// when copied, so painting on the returned one would alter the cached knob as well.
juce::Image ZemraLookAndFeel::knobImage (int size) const
{
    const auto& p = paletteCopy;
    const int n = std::max (size, static_cast<int> (minKnobSize));
    const auto* skin = skin::current();
    if (skin != nullptr && skin->knob.isValid())
        return cachedSkinImage (skin->knob, n, n, knobImageKind);

    // The key takes the raised size, not the requested one, so all requests below the minimum
    // share one picture.
    const auto key = static_cast<juce::int64> (proceduralKnobKey (n));
    auto cached = juce::ImageCache::getFromHashCode (key);
    if (cached.isValid())
        return cached;

    // Cleared on creation, so the corners around the round body stay transparent.
    juce::Image image (juce::Image::ARGB, n, n, true);
    {
        // The graphics context lives in its own block so that it is finished with the image before
        // the image is cached.
        juce::Graphics g (image);
        // A one-pixel margin leaves room for the rim's stroke. A size of 80 gives a body of 78, a
        // radius of 39 and a centre at 40.
        const float e = std::max (static_cast<float> (n) - 2, 0.0f), r = e / 2, c = r + 1;
        const juce::Rectangle<float> body (1, 1, e, e);
        // The gradient's centre lies above the middle, at 0.45 * 39 + 1 = 18.55 for that size, and
        // its radius reaches the body's bottom edge, so the knob looks lit from above.
        juce::ColourGradient gradient (knobTopColour (p), c, 0.45f * r + 1,
                                       p.knobTop.has_value() ? p.knobTop->darker (0.92f) : p.bg, c, e + 1, true);
        gradient.addColour (0.62, p.knobTop.has_value() ? p.knobTop->darker (0.5f) : p.panel2.darker (0.15f));
        g.setGradientFill (gradient);
        g.fillEllipse (body);
        g.setColour (p.knobRim.value_or (p.line.brighter (0.15f)));
        g.drawEllipse (body, 1.2f);
        const float ring = std::max (e - 3.2f, 0.0f);
        g.setColour (alphaByte (p.accent, 23));
        g.drawEllipse ({ 2.6f, 2.6f, ring, ring }, 1.0f);
        // A faint white sheen, inset by 2 pixels, that fades out at the centre line and so touches
        // the upper half only.
        const float sheen = std::max (e - 4, 0.0f);
        g.setGradientFill (juce::ColourGradient (alphaByte (juce::Colours::white, 15), c, 1,
                                                 alphaByte (juce::Colours::white, 0), c, c, false));
        g.fillEllipse ({ 3, 3, sheen, sheen });
    }
    juce::ImageCache::addImageToCache (image, key);
    return image;
}

} // namespace shaper::ui
