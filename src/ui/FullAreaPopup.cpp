/*
 * Covers an area with a dark veil, a title row and one hosted page, forwarding mouse input and Alt
 * changes to that page while open. Opening takes ownership of the page and registers a watcher on
 * the host component; dismissing undoes both, whether it comes from Escape, a press outside or a
 * second open. Key changes are noticed only when pollKeys is called, so it must run regularly. The
 * page receives points in the popup's own coordinates, the same space as the body rectangle it
 * paints into.
 */
#include "ui/FullAreaPopup.h"

#include "editor/KeyState.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "state/TuneKeys.h"
#include "ui/ZemraLookAndFeel.h"

namespace shaper::ui
{
namespace
{
    constexpr juce::uint32 veilColour = 0xe6000000;
    // Typed as a byte so that withAlpha picks its 0 to 255 overload rather than the float one;
    // 0x59 is 89, about 35% opaque.
    constexpr juce::uint8 outlineAlpha = 0x59;
    constexpr float titleHeight = 26.0f;
    constexpr float labelHeight = 12.0f;

    const skin::Palette& paletteOf (const juce::Component& component)
    {
        if (auto* zemra = dynamic_cast<ZemraLookAndFeel*> (&component.getLookAndFeel()))
            return zemra->palette();
        // Static because a reference is returned; it must outlive the call.
        static const skin::Palette fallback = skin::builtInPalette();
        return fallback;
    }

    bool isWithin (const juce::Component* component, const juce::Component& ancestor)
    {
        return component != nullptr && (component == &ancestor || ancestor.isParentOf (component));
    }
} // namespace

FullAreaPopup::FullAreaPopup (juce::Component& hostComponent)
    : host (hostComponent)
{
    setVisible (false);
    setWantsKeyboardFocus (false);
}

FullAreaPopup::~FullAreaPopup()
{
    // The host keeps a raw pointer to the watcher, so an open popup must unregister before it
    // dies.
    if (opened)
        host.removeMouseListener (&watcher);
}

void FullAreaPopup::open (std::unique_ptr<FullAreaPage> newPage, int slot)
{
    // Reopening goes through a full dismissal, so the old page is destroyed and the watcher is
    // never registered twice.
    if (opened)
        dismiss();
    page = std::move (newPage);
    if (page != nullptr)
        page->setHost (this);
    slotId = slot;
    opened = true;
    // Starts as not held, so an Alt key already down at opening reaches the page as a change on
    // the next poll.
    altHeld = false;
    dragging = false;
    // True also delivers presses on the host's nested children, which the outside check depends
    // on.
    host.addMouseListener (&watcher, true);
    setVisible (true);
    toFront (false);
    repaint();
}

void FullAreaPopup::dismiss()
{
    if (!opened)
        return;
    host.removeMouseListener (&watcher);
    // Cleared before the page is destroyed, so a nested dismiss from its destructor returns at
    // once.
    opened = false;
    // Out of the field before it goes, so nothing its destructor triggers reaches it through us.
    auto leaving = std::move (page);
    leaving.reset();
    dragging = false;
    setVisible (false);
    breakClickChain();
    host.repaint();
}

// Returns true when the popup closed or Alt changed. Escape is tested first, so a closing popup
// sends its page no Alt change.
bool FullAreaPopup::pollKeys()
{
    if (!opened)
        return false;
    if (escapePressed())
    {
        dismiss();
        return true;
    }
    const bool alt = modifiersNow().isAltDown();
    if (alt == altHeld)
        return false;
    altHeld = alt;
    if (page != nullptr)
        page->altHeldChanged (alt);
    repaint();
    return true;
}

juce::Rectangle<float> FullAreaPopup::titleRect() const
{
    const auto bounds = getLocalBounds().toFloat();
    return tunedBounds ("algoPopup.title", { 0.0f, 0.0f, bounds.getWidth(), titleHeight }, this);
}

juce::Rectangle<float> FullAreaPopup::bodyRect() const
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    // At 400 by 300 this gives x 6, y 32, width 388 and height 300 - 26 - 12 = 262, leaving 6
    // pixels at the bottom. The max calls keep tiny sizes from going negative.
    const juce::Rectangle<float> fallback{ 6.0f, 32.0f, std::max (width - 12.0f, 0.0f),
                                           std::max (std::max (height - titleHeight, 0.0f) - 12.0f, 0.0f) };
    return tunedBounds ("algoPopup.body", fallback, this);
}

TuneRectList FullAreaPopup::tuneRects() const
{
    TuneRectList rects;
    if (!opened)
        return rects;
    rects.emplace_back ("algoPopup.title", componentRectToRoot (this, titleRect()));
    rects.emplace_back ("algoPopup.body", componentRectToRoot (this, bodyRect()));
    // Page entries are passed on unconverted, so the page must already report them in editor root
    // space.
    if (page != nullptr)
        for (auto& entry : page->tuneRects())
            rects.push_back (std::move (entry));
    return rects;
}

juce::String FullAreaPopup::sideChipText() const
{
    if (!opened)
        return {};
    return altHeld ? "ALT" : "MAIN";
}

void FullAreaPopup::paint (juce::Graphics& g)
{
    if (!opened)
        return;
    const TunePaintScope scope (*this);
    const auto& palette = paletteOf (*this);
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (juce::Colour (veilColour));
    g.fillRect (bounds);
    g.setColour (palette.accent.withAlpha (outlineAlpha));
    g.drawRect (bounds, 1.0f);

    const auto title = titleRect();
    // All three title texts share this row and differ in justification: slot left, caption centre,
    // side chip right.
    const juce::Rectangle<float> row{ title.getX() + 8.0f, title.getY() + 4.0f,
                                      std::max (title.getWidth() - 16.0f, 0.0f),
                                      std::max (title.getHeight() - 8.0f, 0.0f) };

    g.setColour (palette.textDim);
    const auto slotName =
        tuneText (g, "popup.slotName", row, PadPanel::padHostLabel (slotId), labelHeight, juce::Font::plain);
    g.drawText (slotName, row, juce::Justification::centredLeft, false);

    const auto sideColour = altHeld ? palette.accent : palette.textDim;
    g.setColour (sideColour);
    const auto pageCaption =
        tuneText (g, "popup.pageCaption", row, page != nullptr ? page->caption() : juce::String ("EMPTY"), labelHeight,
                  juce::Font::plain);
    g.drawText (pageCaption, row, juce::Justification::centred, false);

    g.setColour (sideColour);
    const auto chip = tuneText (g, "popup.sideChip", row, sideChipText(), labelHeight, juce::Font::plain);
    g.drawText (chip, row, juce::Justification::centredRight, false);

    if (page != nullptr)
        page->paint (g, bodyRect(), palette);
}

// Without a callback, or when it returns false, the popup is transparent to the mouse and presses
// land on the components beneath.
bool FullAreaPopup::hitTest (int, int)
{
    return blocksPads != nullptr && blocksPads();
}

void FullAreaPopup::mouseDown (const juce::MouseEvent& event)
{
    if (!opened || page == nullptr)
        return;
    // Drags and the release are forwarded only if the page accepts the press here.
    if (page->mouseDown (event.position, event))
        dragging = true;
}

void FullAreaPopup::mouseDrag (const juce::MouseEvent& event)
{
    if (opened && page != nullptr && dragging)
        page->mouseDrag (event.position, event);
}

void FullAreaPopup::mouseUp (const juce::MouseEvent& event)
{
    if (opened && page != nullptr && dragging)
        page->mouseUp (event.position, event);
    // Reset even when nothing was forwarded, so no gesture carries over into the next.
    dragging = false;
}

void FullAreaPopup::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (opened && page != nullptr)
        page->mouseDoubleClick (event.position, event);
}

void FullAreaPopup::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (opened && page != nullptr)
        page->mouseWheel (event.position, wheel);
}

void FullAreaPopup::OutsideWatcher::mouseDown (const juce::MouseEvent& event)
{
    if (!popup.opened)
        return;
    if (isWithin (event.eventComponent, popup))
        return;
    if (event.eventComponent != nullptr)
    {
        // The position is relative to the pressed component, so it is converted first. This bounds
        // test matters when hitTest lets a press through: the event then belongs to a component
        // below, yet lies inside the popup and must not close it.
        const auto inPopup = popup.getLocalPoint (event.eventComponent, event.position);
        if (popup.getLocalBounds().toFloat().contains (inPopup))
            return;
    }
    if (event.eventComponent != nullptr && popup.inFloatingPanel && popup.inFloatingPanel (*event.eventComponent))
        return;
    popup.dismiss();
}

} // namespace shaper::ui
