/*
 * Adapts a hosted full-area page to the calls made on the panel. Painting, mouse gestures and the
 * alt face go through the general page interface, so they work with whatever page is hosted. The
 * rest, such as ring and pad drops, axis ranges and the browser, need an algorithm page and
 * otherwise do nothing or answer false, zero or an empty string. Drag and selection live in the
 * page, so a query like dragKind() reflects what earlier mouse calls left there.
 */
#include "ui/AlgoQuadPanel.h"

#include "state/TuneKeys.h"
#include "ui/AlgoPage.h"
#include "ui/skin/Palette.h"

namespace shaper
{

// Takes ownership of the page, which may be null. The palette is only pointed to, so it must
// outlive every paint; null selects the default colours.
AlgoQuadPanel::AlgoQuadPanel (std::unique_ptr<ui::FullAreaPage> hostedPage, const ui::skin::Palette* mainPalette)
    : page (std::move (hostedPage))
    , palette (mainPalette)
{
}

AlgoQuadPanel::~AlgoQuadPanel() = default;

// The cast yields null both for no page and for a page of another type, so callers need just one
// check.
ui::AlgoPage* AlgoQuadPanel::algoPage() const noexcept
{
    return dynamic_cast<ui::AlgoPage*> (page.get());
}

// Runs after a press, release or double click, once the page has handled it, but not after a drag
// or wheel move.
void AlgoQuadPanel::notifyShownAlgo()
{
    if (auto* algo = algoPage())
        algo->notifyShownAlgo();
}

void AlgoQuadPanel::paint (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (page == nullptr)
        return;
    static const ui::skin::Palette fallback;
    const auto& colours = palette != nullptr ? *palette : fallback;

    // A segment page names the segment it edits above itself, since the pop-up's title names the pad.
    auto* algo = algoPage();
    if (algo != nullptr && algo->state().segmentMode)
    {
        // The caption takes up to 18 pixels off the top: a height of 200 leaves the page 182, a
        // height of 10 leaves it none.
        const float band = juce::jmin (area.getHeight(), 18.0f);
        // Must be built before removeFromTop moves the area's top edge. The clamp keeps a width of
        // 8 from becoming -4.
        const juce::Rectangle<float> captionRow (area.getX() + 6.0f, area.getY(),
                                                 juce::jmax (area.getWidth() - 12.0f, 0.0f), band);
        area.removeFromTop (band);
        g.setColour (colours.textDim);
        const auto text = ui::tuneText (g, "segPopup.caption", captionRow, algo->caption(), 12.0f, juce::Font::plain);
        g.drawText (text, captionRow, juce::Justification::centredLeft, false);
    }
    page->paint (g, area, colours);
}

bool AlgoQuadPanel::mouseDown (juce::Point<float> point, const juce::MouseEvent& event)
{
    if (page == nullptr)
        return false;
    const bool taken = page->mouseDown (point, event);
    notifyShownAlgo();
    return taken;
}

void AlgoQuadPanel::mouseDrag (juce::Point<float> point, const juce::MouseEvent& event)
{
    if (page != nullptr)
        page->mouseDrag (point, event);
}

void AlgoQuadPanel::mouseUp (juce::Point<float> point, const juce::MouseEvent& event)
{
    if (page == nullptr)
        return;
    page->mouseUp (point, event);
    notifyShownAlgo();
}

void AlgoQuadPanel::mouseDoubleClick (juce::Point<float> point, const juce::MouseEvent& event)
{
    if (page == nullptr)
        return;
    page->mouseDoubleClick (point, event);
    notifyShownAlgo();
}

bool AlgoQuadPanel::mouseWheelMove (juce::Point<float> point, const juce::MouseWheelDetails& wheel)
{
    return page != nullptr && page->mouseWheel (point, wheel);
}

void AlgoQuadPanel::rightClick (juce::Point<float> point, const juce::MouseEvent&)
{
    if (auto* algo = algoPage())
        algo->wheelMenuAt (point);
}

void AlgoQuadPanel::setAltFaceInView (bool altFace)
{
    if (page != nullptr)
        page->altHeldChanged (altFace);
}

// The upper left half maps to 1 and the other half to 0; the control itself is not used.
bool AlgoQuadPanel::dropOnPadAxis (bool upperLeftHalf, bool ctrlSide, zemra::DualXYControl&)
{
    auto* algo = algoPage();
    return algo != nullptr && algo->dropOnPad (upperLeftHalf ? 1 : 0, ctrlSide);
}

juce::String AlgoQuadPanel::helpTextAt (juce::Point<float> point)
{
    auto* algo = algoPage();
    return algo != nullptr ? algo->hoverHelp (point) : juce::String();
}

int AlgoQuadPanel::dragKind()
{
    auto* algo = algoPage();
    return algo != nullptr ? algo->dragKind() : 0;
}

bool AlgoQuadPanel::ringDropPreview (float angle, juce::StringArray& items)
{
    auto* algo = algoPage();
    return algo != nullptr && algo->previewRingLabels (angle, items);
}

bool AlgoQuadPanel::dropOnRing (float angle)
{
    auto* algo = algoPage();
    return algo != nullptr && algo->dropOnRing (angle);
}

// Returns the page's shown title, whereas the band drawn in paint() uses the page's own caption().
juce::String AlgoQuadPanel::caption()
{
    auto* algo = algoPage();
    if (algo == nullptr)
        return {};
    return algo->shownTitle();
}

juce::String AlgoQuadPanel::draggedName()
{
    auto* algo = algoPage();
    return algo != nullptr ? algo->dragLabel() : juce::String();
}

// Out-of-range axes are clamped, so 5 asks for axis 3 and -1 for axis 0. The range methods below
// pass the axis on unchanged.
juce::String AlgoQuadPanel::axisOccupant (int axis)
{
    auto* algo = algoPage();
    return algo != nullptr ? algo->controlNameFor (juce::jlimit (0, 3, axis)) : juce::String();
}

void AlgoQuadPanel::cancelDrag()
{
    if (auto* algo = algoPage())
        algo->cancelDrag();
}

// Without an algorithm page, low and high stay unwritten, so read them only when this returns
// true.
bool AlgoQuadPanel::axisRange (int axis, float& low, float& high)
{
    auto* algo = algoPage();
    return algo != nullptr && algo->getRange (axis, low, high);
}

void AlgoQuadPanel::setAxisRange (int axis, float low, float high, bool commit)
{
    if (auto* algo = algoPage())
        algo->setRange (axis, low, high, commit);
}

void AlgoQuadPanel::resetAxisRange (int axis)
{
    if (auto* algo = algoPage())
        algo->resetRange (axis);
}

bool AlgoQuadPanel::hasPresetButtons()
{
    auto* algo = algoPage();
    return algo != nullptr && algo->canBrowse();
}

bool AlgoQuadPanel::isBrowserOpen()
{
    auto* algo = algoPage();
    return algo != nullptr && algo->isBrowserOpen();
}

void AlgoQuadPanel::saveCurrent()
{
    // The save is left to the page's callback, and nothing happens while that is unset.
    auto* algo = algoPage();
    if (algo != nullptr && algo->onSavePad)
        algo->onSavePad();
}

void AlgoQuadPanel::toggleBrowser()
{
    if (auto* algo = algoPage())
        algo->toggleBrowser();
}

} // namespace shaper
