/*
 * Supplies the pad pop-up's help strings and decides, from the pointer's position, which one the
 * help area shows. Pointer moves go through updateHoverHelp() to hoverHelpAt(), and the answer is
 * held in hoverHelp and hoverHelpFromFace until the pointer moves on or leaves. Painting reads
 * those two fields through helpAreaText(), so the mouse handlers choose and the paint code looks
 * up. The two readout lines of a face are also placed and drawn here.
 */
#include "zemra/DualXYPopupHelp.h"
#include "zemra/Services.h"

#include "zemra/DualXYPopup.h"

#include <algorithm>

namespace zemra
{

namespace help
{
    namespace
    {
        // Starts with a newline because faceText() appends it to a one-line title. Keep such
        // literals plain ASCII: juce::String's const char* constructor is meant for ASCII text.
        const char* const padBody =
            "\nDrag: both axes. Double-click: reset.\nDrop a control: it lands on the\naxis that lights up.";
    } // namespace

    juce::String saveText()
    {
        return "Save\nSave this pad with its algorithms\nand values -- on a warp pad, or the\nwhole bank (all four "
               "pads).";
    }

    juce::String loadText()
    {
        return "Load\nSaved pads and banks. Click a pad\nto load it onto this pad; open a\nbank to pick one of its "
               "pads.\nClick again: back to the algorithms.";
    }

    // The key name is asked of the services on each call, so the text is built anew rather than
    // held as a constant.
    juce::String facesText()
    {
        return juce::String ("Faces\nClick a tab to show that face:\nMAIN, ALT (or hold Alt), CMD (or hold ") +
               services().commandKeyName() + ").\nA control dropped on the pad lands on\nthe face that shows.";
    }

    juce::String rangeText (int axis)
    {
        // Any value but 1 reads as X, so a caller has to rule out -1 (no bar) first, as
        // hoverHelpAt() does.
        const juce::String name = axis == 1 ? "Y" : "X";
        return name + " range" + "\nHow much of its control the " + name +
               " axis\ntravels. Drag a handle: that end.\nDrag the bar: both. Shift: fine.\nDouble-click: full range.";
    }

    juce::String toggleRowText (bool fullSize)
    {
        if (fullSize)
            return "More controls\nEvery control no axis reaches.\nDrag a row sideways to set it;\ndouble-click resets "
                   "it. Wheel scrolls.";
        return "Options\nClick a toggle to switch it.\nDrag a slider sideways;\ndouble-click resets it.\nEvery setting "
               "no axis holds\nlives here.";
    }

    juce::String stepsText()
    {
        return "Steps\nClick: Smooth <-> stepped\nDrag or wheel: step count\n0 = Smooth, 1 = Binary\nSH chip: Shift's "
               "role";
    }

    juce::String schemeText()
    {
        return "Control scheme\nWhat each axis reaches\nright now. Build it in\nALGORITHMS above.";
    }

    juce::String builtInText()
    {
        return "Drag pad: edit both axes\nHold Alt: the other side\nShift: fine / step per axis\nDouble-click pad: "
               "reset\nClick algo: see its controls\nDrag a control onto the pad";
    }

    juce::String aboutFallbackText()
    {
        return "Hover anything for what it does.\n\nDrag a control onto the pad:\nit lands on the axis that lights.";
    }

    // The tests run from the strongest case down: a ring ignores sideB and emptyFace, and a side A
    // pad ignores emptyFace. Just a side B pad can get the text for an empty face.
    juce::String faceText (bool ring, bool altFace, bool sideB, bool emptyFace)
    {
        if (ring)
            return juce::String (altFace ? "The ring, Alt side" : "The ring") +
                   "\nDrag: the angle blends the shapes,\nthe radius moves one control.\nDrop an algorithm between two "
                   "to add,\non one to swap; NONE removes.";
        // The title is wrapped in a juce::String because both it and padBody are plain char
        // pointers, which cannot be joined with +.
        if (!sideB)
            return juce::String (altFace ? "The Alt pad" : "The pad") + padBody;

        // If the services answer "Cmd", k0 is "CMD" and the Alt face of side B gets k = "CMD+ALT",
        // so an empty one is titled "The CMD+ALT face, empty".
        const auto k0 = services().commandKeyName().toUpperCase();
        const auto k = altFace ? k0 + "+ALT" : k0;
        if (emptyFace)
            return "The " + k + " face, empty" + "\nDrop a control on the pad to make it.\nThen hold " + k +
                   ", or use this tab,\nto play it.";
        return "The " + k0 + (altFace ? "+ALT pad" : " pad") + padBody;
    }

    ReadoutLayout readoutLayout (juce::Rectangle<float> area, bool altFace)
    {
        ReadoutLayout layout;
        // The font stops shrinking below a width of 160 and stops growing above 260.
        const float f = std::clamp (0.05f * area.getWidth(), 8.0f, 13.0f);
        const float margin = std::max (3.0f, 0.03f * area.getWidth());
        const float width = 0.6f * area.getWidth();
        const float line = f + 2.0f;
        const float x = area.getX() + area.getWidth() - margin - width;
        const float y = area.getY() + margin + (altFace ? 0.0f : line);
        layout.fontHeight = f;
        layout.first = { x, y, width, line };
        layout.second = { x, y + line, width, line };
        return layout;
    }
} // namespace help

// The first region that holds the point wins, so the order settles overlaps. An empty result has
// two meanings that fromFace tells apart: true means the face's own text is wanted, false means
// there is no hover text.
juce::String DualXYControl::Popup::hoverHelpAt (juce::Point<float> point, bool& fromFace)
{
    fromFace = false;
    if (const int button = layout().presetButtonAt (point); button >= 0)
        return button == 0 ? help::saveText() : help::loadText();
    if (fullSize && layout().faceTabAt (point) >= 0)
        return help::facesText();
    // The panel's answer is final even when it is empty; the regions below are not tried.
    if (panel != nullptr && layout().panelInputRect().contains (point))
        return panel->helpTextAt (point);
    if (layout().surfaceRect().contains (point))
    {
        // No text is returned here because the face's help depends on the tab shown.
        // faceHelpText() works it out at paint time, so it follows a tab change while the pointer
        // rests.
        fromFace = true;
        return {};
    }
    if (const int bar = rangeBarAt (point); bar >= 0)
        return help::rangeText (bar);
    if (hasChips && layout().toggleRowRect().contains (point))
        return help::toggleRowText (fullSize);
    if (layout().chipStripRect().contains (point))
        return help::stepsText();
    if (owner.setup.schemeCaption && layout().schemeRect().contains (point))
        return help::schemeText();
    return {};
}

void DualXYControl::Popup::updateHoverHelp (juce::Point<float> point)
{
    if (!large)
        return;
    // The flag is compared as well as the text: moving from the surface to a bare spot leaves the
    // text empty both times, and just the flag shows the change. Equal results skip the repaint,
    // as this runs on every pointer move.
    bool fromFace = false;
    auto text = hoverHelpAt (point, fromFace);
    if (text == hoverHelp && fromFace == hoverHelpFromFace)
        return;
    hoverHelp = std::move (text);
    hoverHelpFromFace = fromFace;
    repaint();
}

void DualXYControl::Popup::mouseMove (const juce::MouseEvent& event)
{
    updateHoverHelp (event.position);
}

void DualXYControl::Popup::mouseExit (const juce::MouseEvent&)
{
    if (hoverHelp.isEmpty() && !hoverHelpFromFace)
        return;
    hoverHelp.clear();
    hoverHelpFromFace = false;
    repaint();
}

juce::String DualXYControl::Popup::faceHelpText() const
{
    // With two tabs the tab number is the side. Otherwise it packs both choices: 0 is side A main,
    // 1 side A Alt, 2 side B main and 3 side B Alt, so tab 3 gives altFace and sideB both true.
    const bool twoTabs = owner.sides[0].singleFace;
    const int tab = currentTab();
    const bool altFace = !twoTabs && tab % 2 == 1;
    const bool sideB = (twoTabs ? tab : tab / 2) == 1;
    const bool empty = altFace ? !owner.hasCtrlAlt : !owner.hasCtrlMain;
    return help::faceText (shownFace().isRing(), altFace, sideB, sideB && empty);
}

// Falls from the most specific text to the most general: the face under the pointer, the hovered
// part, the owner's own text, then the built-in one.
juce::String DualXYControl::Popup::helpAreaText() const
{
    if (hoverHelpFromFace)
        return faceHelpText();
    if (hoverHelp.isNotEmpty())
        return hoverHelp;
    if (owner.setup.helpText.isNotEmpty())
        return owner.setup.helpText;
    return help::builtInText();
}

void DualXYControl::Popup::paintHelpArea (juce::Graphics& g)
{
    const auto h = layout().helpRect();
    // The clamps keep the box from getting a negative size when the help area is very small.
    const juce::Rectangle<float> box (h.getX() + 10.0f, h.getY() + 24.0f, std::max (0.0f, h.getWidth() - 20.0f),
                                      std::max (0.0f, std::max (0.0f, h.getHeight() - 16.0f) - 16.0f));
    // The cast picks the 0..255 overload of withAlpha(); the float overload takes 0..1.
    g.setColour (owner.scheme.text.withAlpha (static_cast<juce::uint8> (235)));
    const auto text = services().tunedText (g, "padPopup.helpBody", box, helpAreaText(), 22.0f, juce::Font::plain);
    g.drawFittedText (text, box.toNearestInt(), juce::Justification::topLeft, 8);
}

void DualXYControl::Popup::paintReadout (juce::Graphics& g, juce::Rectangle<float> area, int face)
{
    juce::String first, second;
    owner.faceReadouts (face, first, second);
    // Face 1 is the Alt face and its lines sit one line higher, so the layout has to be told which
    // face is drawn.
    const auto layout = help::readoutLayout (area, face == 1);
    g.setColour (owner.scheme.bright);
    const auto one =
        services().tunedText (g, "padPopup.readout", layout.first, first, layout.fontHeight, juce::Font::plain);
    g.drawText (one, layout.first, juce::Justification::centredRight, true);
    const auto two =
        services().tunedText (g, "padPopup.readout", layout.second, second, layout.fontHeight, juce::Font::plain);
    g.drawText (two, layout.second, juce::Justification::centredRight, true);
}

} // namespace zemra
