/*
 * Works out and paints what a drop on the pad would do while a control is dragged over it. The
 * functions in the drop namespace keep no state: targetAt picks the axis, texts builds the
 * wording, and the paint functions draw the result. The two Popup methods at the end supply the
 * drag state, testing the pointer against the layout's surface but painting on the rectangle they
 * are given. Kind 2 stands for a whole set that covers both axes; other kinds go to a single axis.
 */
#include "zemra/DualXYPopupDrop.h"
#include "zemra/Services.h"

#include "zemra/DualXYPopup.h"

#include <algorithm>
#include <cmath>

namespace zemra::drop
{

namespace
{
    constexpr float plateHeight = 54.0f;
    constexpr float arrowLength = 24.0f;
    constexpr float arrowGap = 8.0f;

    // The leading line break puts this on its own line when it is appended to a hint.
    const juce::String cancelLine ("\nEsc or release off the pad: cancel.");
    const juce::String moreControls ("to MORE CONTROLS.");

    juce::String keyName()
    {
        return services().commandKeyName().toUpperCase();
    }

    juce::Rectangle<float> sized (float x, float y, float w, float h)
    {
        // Insets taken from a small surface can go negative, so width and height stop at zero.
        return { x, y, std::max (0.0f, w), std::max (0.0f, h) };
    }
} // namespace

juce::String ctrlPrefix (bool ctrl)
{
    // The trailing space is part of the prefix, so callers can append the axis letter directly. A
    // key name of "Ctrl" gives "CTRL X".
    return ctrl ? keyName() + " " : juce::String();
}

Target targetAt (int kind, juce::Point<float> pointer, juce::Rectangle<float> surface)
{
    if (kind == 2)
        return Target::both;
    // Both coordinates become fractions of the surface, so the split follows its diagonal whatever
    // its shape. The lower bound of 1 avoids dividing by zero.
    const float rx = (pointer.x - surface.getX()) / std::max (surface.getWidth(), 1.0f);
    const float ry = (pointer.y - surface.getY()) / std::max (surface.getHeight(), 1.0f);
    // The diagonal runs from bottom left to top right, with Y above it and X below or exactly on
    // it. On a surface of 200 by 100 at the origin, (50, 20) gives 0.2 < 0.75 and so Y, while
    // (150, 80) gives X.
    return ry < 1.0f - rx ? Target::y : Target::x;
}

Texts texts (int kind, const juce::String& name, const juce::String& occupant, Target target, bool ctrl)
{
    const auto prefix = ctrlPrefix (ctrl);
    const auto k = keyName();
    // These two names are matched exactly and change the wording: "QUAD" speaks of all four axes
    // when kind is 2, and "NONE" clears instead of loading.
    const bool quad = name == "QUAD";
    const bool none = name == "NONE";
    Texts t;

    if (kind == 2)
    {
        t.label = quad ? juce::String ("ALL 4") : prefix + "X+Y";
        t.subtitle = quad ? "X, Y, " + k + " X, " + k + " Y" : juce::String ("both axes");
    }
    else
    {
        t.label = prefix + (target == Target::y ? "Y" : "X");
        if (none)
            t.subtitle = occupant.isNotEmpty() ? "clears " + occupant : juce::String ("clears the axis");
        else if (occupant.isNotEmpty() && occupant != name)
            t.subtitle = "replaces " + occupant;
    }

    // Clearing is tested before the kind, so it covers a single axis and a whole set alike; the
    // label already says which.
    if (none)
    {
        const auto tail = occupant.isNotEmpty() ? "; " + occupant + " moves\n" + moreControls : juce::String (".");
        t.hint = "Clear " + t.label + "\nRelease to clear " + t.label + tail;
    }
    else if (kind == 2)
    {
        const auto where = quad ? juce::String (" on all four axes") : " on " + t.label;
        const auto tail = quad ? ":\nX, Y, " + k + " X and " + k + " Y." : juce::String (".");
        t.hint = name + where + "\nRelease to load the whole set" + tail;
    }
    else
    {
        const auto tail = occupant.isNotEmpty() && occupant != name
                              ? ";\nit replaces " + occupant + ", which moves\n" + moreControls
                              : juce::String (".");
        // For "LFO" dropped on Y over "ENV", this reads "LFO on Y", then "Release to put LFO on
        // Y;", and goes on to say that ENV is replaced and moves to MORE CONTROLS.
        t.hint = name + " on " + t.label + "\nRelease to put " + name + " on " + t.label + tail;
    }
    t.hint += cancelLine;
    return t;
}

juce::Rectangle<float> plateRect (int kind, Target target, juce::Rectangle<float> surface, juce::Point<float> pointer)
{
    const auto& u = surface;
    // The plate narrows on a small surface, and its width can reach zero or less, which is why the
    // overlap test below checks w first.
    const float w = std::min (kind == 2 ? 236.0f : 196.0f, u.getWidth() - 24.0f);
    juce::Point<float> at;
    if (kind == 2)
        at = { u.getX() + u.getWidth() / 2.0f - w / 2.0f, u.getY() + u.getHeight() / 2.0f - plateHeight / 2.0f };
    else if (target == Target::y)
        at = { u.getX() + 18.0f, u.getY() + 12.0f };
    else
        at = { u.getX() + u.getWidth() - w - 10.0f, u.getY() + u.getHeight() - plateHeight - 16.0f };

    // The plate steps out of the way of the pointer and of the name that follows it.
    const float qx = pointer.x - 8.0f, qy = pointer.y - 24.0f;
    if (w > 0.0f && qx < at.x + w && qy < at.y + plateHeight && at.x < qx + 150.0f && at.y < qy + 48.0f)
        at.y = target == Target::y ? std::min (qy + 48.0f + 8.0f, u.getBottom() - plateHeight - 8.0f)
                                   : std::max (qy - plateHeight - 8.0f, u.getY() + 8.0f);
    return { at.x, at.y, w, plateHeight };
}

void paintAxisGlow (juce::Graphics& g, juce::Rectangle<float> u, bool yAxis, const DualXYControl::Scheme& scheme)
{
    const auto colour = scheme[4];
    // The bar is 7 thick and centred on the left or bottom edge, so half of it lies outside the
    // surface. With the widest glow, paint reaches 15.5 pixels past that edge, and the clip region
    // must allow for it.
    const auto bar = yAxis ? juce::Rectangle<float> (u.getX() - 3.5f, u.getY() + 6.0f, 7.0f, u.getHeight() - 6.0f)
                           : juce::Rectangle<float> (u.getX(), u.getBottom() - 3.5f, u.getWidth() - 6.0f, 7.0f);
    const float grows[] = { 12.0f, 8.0f, 4.0f };
    // The layers go from widest and faintest to narrowest and strongest. They overlap, so the glow
    // builds up towards the bar.
    for (int i = 1; i <= 3; ++i)
    {
        const float grow = grows[i - 1];
        g.setColour (colour.withAlpha (0.07f * static_cast<float> (i)));
        g.fillRoundedRectangle (bar.expanded (grow), grow + 6.0f);
    }
    g.setColour (colour);
    g.fillRoundedRectangle (bar, 3.5f);

    juce::Path head;
    if (yAxis)
    {
        const float cx = bar.getCentreX();
        // The arrow tip ends 4 pixels beyond the surface, and its base overlaps the bar so that no
        // gap shows.
        head.addTriangle (cx - 9.0f, u.getY() + 14.0f, cx + 9.0f, u.getY() + 14.0f, cx, u.getY() - 4.0f);
    }
    else
    {
        const float cy = bar.getCentreY();
        head.addTriangle (u.getRight() - 14.0f, cy - 9.0f, u.getRight() - 14.0f, cy + 9.0f, u.getRight() + 4.0f, cy);
    }
    g.fillPath (head);
}

void paintShading (juce::Graphics& g, juce::Rectangle<float> u, Target target, const DualXYControl::Scheme& scheme)
{
    // With both axes as target there is no far side to shade, so only the two glows are drawn.
    if (target == Target::both)
    {
        paintAxisGlow (g, u, true, scheme);
        paintAxisGlow (g, u, false, scheme);
        return;
    }
    // The bands lie at the top left and bottom right, the corners where plateRect puts the Y and X
    // plates. On a surface of 200 by 100, each is 140 by 26.
    const auto bandA = sized (u.getX(), u.getY(), 0.7f * u.getWidth(), 0.26f * u.getHeight());
    const auto bandB = sized (u.getX() + 0.3f * u.getWidth(), u.getY() + 0.74f * u.getHeight(), 0.7f * u.getWidth(),
                              0.26f * u.getHeight());
    // The far band is drawn lighter, the band at the target axis darker.
    const bool onX = target == Target::x;
    g.setColour (scheme[0].withAlpha (static_cast<juce::uint8> (184)));
    g.fillRect (onX ? bandA : bandB);
    g.setColour (scheme[0].withAlpha (static_cast<juce::uint8> (235)));
    g.fillRect (onX ? bandB : bandA);
    // The glow comes last, otherwise the nearly opaque bands would cover the part of it inside the
    // surface.
    paintAxisGlow (g, u, !onX, scheme);
}

void paintPlate (juce::Graphics& g, juce::Rectangle<float> r, const Texts& texts, const juce::String& name,
                 const DualXYControl::Scheme& scheme)
{
    auto& tune = services();
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (115)));
    g.fillRoundedRectangle (r.translated (2.0f, 3.0f), 8.0f);
    g.setColour (scheme[4]);
    g.fillRoundedRectangle (r, 8.0f);

    const float x0 = r.getX() + 12.0f;
    const float f = std::max (0.0f, r.getWidth() - 24.0f);
    const float y0 = r.getY() + 6.0f;
    const float h = std::max (0.0f, r.getHeight() - 12.0f);
    // The subtitle takes its band from the main line. A plate 54 high has 42 inside its margins,
    // leaving 26 for the main line with a subtitle and all 42 without.
    const float subBand = texts.subtitle.isNotEmpty() ? std::min (h, 16.0f) : 0.0f;
    const float lineH = h - subBand;

    const auto axisFont = tune.tunedFont ("padPopup.plateAxis", 21.0f, juce::Font::bold);
    const auto nameFont = tune.tunedFont ("padPopup.plateName", 21.0f, juce::Font::bold);
    // The label may use at most 40 percent of the inner width, so a long one can't crowd out the
    // name. The name then gets what remains after the arrow and its gap.
    const float aw = std::min (axisFont.getStringWidthFloat (texts.label) + 2.0f, 0.4f * f);
    const float nw = std::min (nameFont.getStringWidthFloat (name) + 2.0f, f - aw - arrowLength - arrowGap);
    // Centres label, arrow and name as one group. On a plate 196 wide, f is 172; with aw 32 and nw
    // 52 the group is 116 wide, so it starts 28 pixels in.
    const float v = x0 + (f - (aw + arrowLength + arrowGap + nw)) / 2.0f;

    g.setColour (scheme[0]);
    const auto axisBox = sized (v, y0, aw, lineH);
    const auto axisText = services().tunedText (g, "padPopup.plateAxis", axisBox, texts.label, 21.0f, juce::Font::bold);
    // Text wider than its box is squeezed to as little as 60 percent of its width before it is cut
    // short.
    g.drawFittedText (axisText, axisBox.toNearestInt(), juce::Justification::centredLeft, 1, 0.6f);

    // The arrow points from the name to the axis.
    const float d = v + aw + 4.0f;
    const float m = y0 + lineH / 2.0f;
    juce::Path shaft;
    shaft.startNewSubPath (d + arrowLength, m);
    // The shaft stops 6 pixels short of the tip, inside the head that is 9 long, so its rounded
    // end doesn't blunt the point.
    shaft.lineTo (d + 6.0f, m);
    g.strokePath (shaft, juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    juce::Path head;
    head.addTriangle (d, m, d + 9.0f, m - 6.0f, d + 9.0f, m + 6.0f);
    g.fillPath (head);

    const auto nameBox = sized (d + arrowLength + arrowGap, y0, nw, lineH);
    const auto nameText = services().tunedText (g, "padPopup.plateName", nameBox, name, 21.0f, juce::Font::bold);
    g.drawFittedText (nameText, nameBox.toNearestInt(), juce::Justification::centredLeft, 1, 0.6f);

    if (texts.subtitle.isNotEmpty())
    {
        g.setColour (scheme[0].withAlpha (static_cast<juce::uint8> (217)));
        const auto subBox = sized (x0, y0 + h - subBand, f, subBand);
        const auto sub =
            services().tunedText (g, "padPopup.plateSub", subBox, texts.subtitle, 12.0f, juce::Font::plain);
        g.drawFittedText (sub, subBox.toNearestInt(), juce::Justification::centred, 1, 0.7f);
    }
}

void paintExpanded (juce::Graphics& g, juce::Rectangle<float> u, int kind, Target target, bool ctrl, float corner,
                    const DualXYControl::Scheme& scheme)
{
    g.setColour (scheme[3].withAlpha (0.08f));
    if (kind == 2)
    {
        g.fillRoundedRectangle (u, corner);
    }
    else
    {
        // The tinted triangle is the half of the surface that targetAt assigns to this axis, split
        // along the same diagonal. If the rule there changes, this shape has to change too.
        juce::Path half;
        if (target == Target::y)
            half.addTriangle (u.getX(), u.getY(), u.getRight(), u.getY(), u.getX(), u.getBottom());
        else
            half.addTriangle (u.getRight(), u.getY(), u.getRight(), u.getBottom(), u.getX(), u.getBottom());
        g.fillPath (half);
    }

    // Marks one axis with a strip along its edge and its letter in a corner: Y at the top left, X
    // at the bottom right. A whole set calls it for both.
    const auto label = [&] (bool yAxis)
    {
        const auto edge = yAxis ? juce::Rectangle<float> (u.getX(), u.getY(), 3.0f, u.getHeight())
                                : juce::Rectangle<float> (u.getX(), u.getBottom() - 3.0f, u.getWidth(), 3.0f);
        g.setColour (scheme[4].withAlpha (static_cast<juce::uint8> (230)));
        g.fillRoundedRectangle (edge, 1.5f);
        g.setColour (scheme[4]);
        const auto box = sized (u.getX() + 10.0f, u.getY() + 8.0f, u.getWidth() - 20.0f, u.getHeight() - 16.0f);
        const auto text = services().tunedText (g, "padPopup.dropAxis", box, ctrlPrefix (ctrl) + (yAxis ? "Y" : "X"),
                                                15.0f, juce::Font::bold);
        g.drawText (text, box, yAxis ? juce::Justification::topLeft : juce::Justification::bottomRight, true);
    };
    if (kind == 2 || target == Target::y)
        label (true);
    if (kind == 2 || target == Target::x)
        label (false);
}

bool ringTurn (juce::Point<float> pointer, juce::Point<float> centre, float& turn)
{
    const float dx = pointer.x - centre.x, dy = pointer.y - centre.y;
    // Within one pixel of the centre the direction means little, so the call fails and leaves turn
    // as it was.
    if (dx * dx + dy * dy < 1.0f)
        return false;
    // Adding a quarter circle puts zero at the top, and as y grows downwards the turn runs
    // clockwise. A pointer straight to the right gives 0.25.
    const float t = (std::atan2 (dy, dx) + juce::MathConstants<float>::halfPi) / juce::MathConstants<float>::twoPi;
    // Brings negative results into range: up and to the left at 45 degrees, t is -0.125 and turn
    // becomes 0.875.
    turn = t - std::floor (t);
    // A tiny negative t can round to exactly 1 after the subtraction. It is folded to 0 so that
    // callers can rely on a result below 1.
    if (turn >= 1.0f)
        turn = 0.0f;
    return true;
}

} // namespace zemra::drop

namespace zemra
{

void DualXYControl::Popup::paintPadDrop (juce::Graphics& g, juce::Rectangle<float> drawnSurface)
{
    if (!large || !controlDragOver || panel == nullptr)
        return;
    const int kind = panel->dragKind();
    // The pointer is tested against the layout's surface, which may differ from the drawn one
    // passed in.
    const auto surface = layout().surfaceRect();
    if (kind < 1 || !surface.contains (dragPoint))
        return;

    const auto target = drop::targetAt (kind, dragPoint, surface);
    const bool ctrl = popupModifiers().isCommandDown() || owner.forcedSide == 1;
    const auto& scheme = owner.scheme;

    if (!fullSize)
    {
        // The corner radius is scaled by the opening zoom to match the size at which the surface
        // is drawn.
        drop::paintExpanded (g, drawnSurface, kind, target, ctrl, 14.0f * static_cast<float> (openingZoom()), scheme);
        return;
    }

    const auto name = panel->draggedName();
    // X is 0 and Y is 1, and the command key adds 2, so Y with the key held is 3.
    const int axis = (target == drop::Target::y ? 1 : 0) + (ctrl ? 2 : 0);
    // Only a single control asks who holds the axis. For other kinds the occupant stays empty, so
    // the texts mention no replacement.
    const auto occupant = kind == 1 ? panel->axisOccupant (axis) : juce::String();
    const auto texts = drop::texts (kind, name, occupant, target, ctrl);

    drop::paintShading (g, drawnSurface, target, scheme);
    drop::paintPlate (g, drop::plateRect (kind, target, drawnSurface, dragPoint), texts, name, scheme);
    // Painting also stores the hint. This happens only in the full-size view, because the smaller
    // one returns earlier.
    dropHint = texts.hint;
}

bool DualXYControl::Popup::ringDropAt (juce::Rectangle<float> faceArea, float& turn)
{
    // The checks run from left to right, so the panel is known to exist before the last line calls
    // it.
    if (!large || !controlDragOver || panel == nullptr || !layout().surfaceRect().contains (dragPoint))
        return false;
    if (!drop::ringTurn (dragPoint, faceArea.getCentre(), turn))
        return false;
    // By now turn has been written, so it may have changed even when the panel answers false.
    // Callers should use it only after a true result.
    return panel->ringDropPreview (turn, ringDropItems);
}

} // namespace zemra
