/*
 * Draws the small TAME pad and picks which of its face slots to show from the sampled Alt and Ctrl
 * flags and the docked control's side order. The values, the painting and the repaint check all
 * take the slot from shownFace, so they agree for the same flags. paint records the slot it drew,
 * and repaintIfFaceChanged compares against that record. A right click goes through contextMenu to
 * the owner's callback.
 */
#include "editor/TameGlyph.h"

#include "state/TuneKeys.h"
#include "ui/skin/GlobalColours.h"
#include "zemra/DualXYControl.h"

#include <algorithm>
#include <utility>

namespace shaper::ui
{

TameGlyph::TameGlyph (const Services& glyphServices, const FrameTickState& tickKeys,
                      std::function<void (juce::Point<int> screenPosition)> padMenu)
    : MiniGlyph (glyphServices, "tameGlyph.tooltip")
    , keys (tickKeys)
    , showPadMenu (std::move (padMenu))
{
    setComponentID ("tameGlyph");
}

TameGlyph::~TameGlyph() = default;

int TameGlyph::shownFace() const
{
    return shownFaceFor (keys.altDisplay, keys.ctrlDisplay);
}

int TameGlyph::shownFaceFor (bool altShown, bool ctrlHeld) const
{
    if (claim == nullptr)
        return 0;
    const bool swapped = dockedControl().options().swappedSides;
    // With swapped sides the test turns round: no Alt gives side 1 and Alt gives side 0. A
    // single-face claim stays on side 0.
    const int side = !claim->singleFace && altShown != swapped ? 1 : 0;
    const bool hasCommandFace = side == 0 ? claim->hasCtrlMain : claim->hasCtrlAlt;
    // Alt and Ctrl on unswapped sides give 1 + 2 = 3 when hasCtrlAlt is set; without it Ctrl is
    // ignored and the slot stays 1.
    return side + (ctrlHeld && hasCommandFace ? 2 : 0);
}

void TameGlyph::repaintIfFaceChanged()
{
    if (shownFace() != lastShownFace)
        repaint();
}

MiniGlyph::Values TameGlyph::currentValues()
{
    return valueOfFace (shownFace());
}

bool TameGlyph::onRightClick (const juce::MouseEvent&)
{
    return contextMenu();
}

bool TameGlyph::contextMenu()
{
    // A right-click asks for the TAME pad's menu; a TAME pop-up still open goes away first.
    auto& docked = dockedControl();
    // A pop-up opened for another claim stays open.
    if (claim != nullptr && docked.isPopupOpen() && services.broker.activeClaim() == claim)
        docked.closePopup();
    if (showPadMenu)
        showPadMenu (localPointToGlobal (getLocalBounds().getCentre()));
    repaint();
    return true;
}

void TameGlyph::paint (juce::Graphics& g)
{
    const TunePaintScope tuneScope (*this);
    const float W = std::max (0.0f, (float) getWidth() - 2.0f);
    const float H = std::max (0.0f, (float) getHeight() - 2.0f);
    const juce::Rectangle<float> area (1.0f, 1.0f, W, H);

    const int f = shownFace();
    const auto values = valueOfFace (f);
    const float x = std::clamp (values.first, 0.0f, 1.0f);
    const float y = std::clamp (values.second, 0.0f, 1.0f);
    shownValues = { x, y };
    // Without this record repaintIfFaceChanged would ask for a repaint on every call once the face
    // had changed.
    lastShownFace = f;
    const bool active = x > 0.0f || y > 0.0f;

    g.setColour (f == 0 ? colours::well : f == 1 ? colours::wellCool : colours::wellWarm);
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (active ? colours::accent : f == 0 ? colours::rim : f == 1 ? colours::rimCool : colours::rimWarm);
    g.drawRoundedRectangle (area, 5.0f, 1.0f);

    juce::String caption;
    if (claim != nullptr)
        caption = claim->faceOf (f == 1 && claim->singleFace ? 0 : f).name;
    const juce::Font font (std::clamp (0.4f * H, 8.0f, 20.0f), juce::Font::bold);
    const char* key = f == 0 ? "tameGlyph.word" : f == 1 ? "tameGlyph.wordAlt" : "tameGlyph.wordCmd";
    const auto word = tuneTextForFont (g, key, area, caption, font);
    g.setColour (colours::textDim.withAlpha (active ? 0.45f : 0.7f));
    g.drawText (word, area, juce::Justification::centred, false);

    // The cross-hair lives in the largest centred square, with y flipped because screen y grows
    // downwards. For W = 60 and H = 40, s is 40, mx 10 and my 0, so the values (0.5, 0.25) land at
    // px = 31, py = 31.
    const float s = std::min (W, H);
    const float mx = (W - s) / 2.0f;
    const float my = (H - s) / 2.0f;
    const float px = mx + 1.0f + s * x;
    const float py = my + 1.0f + s - s * y;
    g.setColour (colours::textDim.withAlpha ((juce::uint8) 46));
    g.drawLine (mx + 1.0f, py, mx + 1.0f + s, py, 0.8f);
    g.drawLine (px, my + 1.0f, px, my + 1.0f + s, 0.8f);
    const float r = std::clamp (0.09f * s, 2.0f, 4.0f);
    g.setColour (active ? colours::accent : colours::textDim);
    g.fillEllipse (px - r, py - r, 2.0f * r, 2.0f * r);
}

} // namespace shaper::ui
