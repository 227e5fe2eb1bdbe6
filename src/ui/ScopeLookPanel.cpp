/*
 * Edits the look of a scope through five bars, a brush toggle and a button that restores the
 * defaults. Values enter through setValues without a callback; a change by the user makes
 * emitValues gather the controls into one Values record for onValuesChanged. The same controls
 * have two layouts: a framed panel with captions and title, and, after enterCompactMode, a single
 * row that paints no background. resized chooses between them.
 */
#include "ui/ScopeLookPanel.h"

#include "state/TuneKeys.h"
#include "ui/ZemraLookAndFeel.h"
#include "ui/help/TooltipTable.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // The numbers are in the units the bar shows. A step of 0 means no snapping, as for DECAY.
    // BEAM runs from 1 in steps of 2, so it takes odd widths only: 6.2 snaps to 7.
    struct BarSetup
    {
        const char* caption;
        double minimum, maximum, step, defaultValue, midPoint;
    };

    // A mid point of 0 leaves the bar unskewed.
    constexpr BarSetup barSetups[ScopeLookPanel::barCount]{
        { "BRIGHT", 0.25, 4.0, 0.01, 2.6, 0.0 }, { "CONTRAST", 0.25, 2.0, 0.01, 0.8, 0.0 },
        { "DECAY", 0.01, 10.0, 0.0, 0.15, 0.5 }, { "BEAM", 1.0, 21.0, 2.0, 5.0, 0.0 },
        { "TRACE", 0.4, 4.0, 0.01, 1.12, 0.0 },
    };

    // Falls back to the built-in palette when the component is under some other look and feel, so
    // painting does not depend on where the panel is placed.
    skin::Palette paletteOf (juce::Component& component)
    {
        if (auto* zemra = dynamic_cast<ZemraLookAndFeel*> (&component.getLookAndFeel()))
            return zemra->palette();
        return skin::builtInPalette();
    }
} // namespace

ScopeLookPanel::ScopeLookPanel()
{
    for (int i = 0; i < barCount; ++i)
    {
        // The setup rows are read by index here but addressed by names such as decayBar elsewhere,
        // so their order must agree with those constants.
        const auto& setup = barSetups[i];
        auto& caption = labels[(size_t) i];
        caption.setText (setup.caption, juce::dontSendNotification);
        caption.setJustificationType (juce::Justification::centredLeft);
        caption.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (caption);

        auto& b = bars[(size_t) i];
        b.setSliderStyle (juce::Slider::LinearHorizontal);
        b.setRange (setup.minimum, setup.maximum, setup.step);
        // The skew is worked out from the current range, so setRange has to come first. For DECAY
        // it puts 0.5 at the middle of the bar, giving half the travel to 0.01..0.5.
        if (setup.midPoint > 0.0)
            b.setSkewFactorFromMidPoint (setup.midPoint);
        b.setTextBoxStyle (juce::Slider::TextBoxRight, false, 62, 18);
        // This default comes from the setup row, while the defaults button uses Values{}. The two
        // have to be kept equal for both ways of resetting to agree.
        b.setDoubleClickReturnValue (true, setup.defaultValue, juce::ModifierKeys::altModifier);
        b.textFromValueFunction = [i] (double v) { return valueText (i, v); };
        b.onValueChange = [this] { emitValues(); };
        addAndMakeVisible (b);
    }

    // The button flips its own state before onClick runs, so emitValues reads the new state.
    brush.setClickingTogglesState (true);
    brush.setTooltip (tooltipText ("scopeLookBrush.tooltip"));
    brush.onClick = [this] { emitValues(); };
    addAndMakeVisible (brush);

    defaults.setTooltip (tooltipText ("scopeLookDefaults.tooltip"));
    defaults.onClick = [this]
    {
        // setValues is silent, so the call after it reports the reset once, not once per control.
        setValues (Values{});
        emitValues();
    };
    addAndMakeVisible (defaults);

    close.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (close);

    setValues (Values{});
}

ScopeLookPanel::~ScopeLookPanel() = default;

void ScopeLookPanel::setValues (const Values& values)
{
    // The flag makes emitValues return early while the controls are only partly updated. A bar may
    // also adjust what it is given: a beam width of 4 is stored as 5.
    muted = true;
    bars[decayBar].setValue (values.decay, juce::dontSendNotification);
    bars[brightBar].setValue (values.bright, juce::dontSendNotification);
    bars[contrastBar].setValue (values.contrast, juce::dontSendNotification);
    bars[beamBar].setValue (values.beamWidth, juce::dontSendNotification);
    bars[traceBar].setValue (values.traceWidth, juce::dontSendNotification);
    brush.setToggleState (values.brush, juce::dontSendNotification);
    // Setting a bar to the value it already has does not refresh its text, so the text is rebuilt
    // here in any case.
    for (auto& b : bars)
        b.updateText();
    muted = false;
}

// Sends the complete set even if one control moved, read back from the controls, so the values are
// already limited and snapped.
void ScopeLookPanel::emitValues()
{
    if (muted || !onValuesChanged)
        return;
    Values v;
    v.decay = (float) bars[decayBar].getValue();
    v.bright = (float) bars[brightBar].getValue();
    v.contrast = (float) bars[contrastBar].getValue();
    v.beamWidth = (float) bars[beamBar].getValue();
    v.traceWidth = (float) bars[traceBar].getValue();
    v.brush = brush.getToggleState();
    onValuesChanged (v);
}

// For example, 0.15 on the decay bar reads "0.15 s" and 5 on the beam bar "5 px". Bars without a
// case of their own get two decimals and no unit.
juce::String ScopeLookPanel::valueText (int bar, double value)
{
    switch (bar)
    {
    case decayBar:
        return juce::String (value, 2) + " s";
    case beamBar:
        return juce::String ((int) std::lround (value)) + " px";
    case traceBar:
        return juce::String (value, 2) + " px";
    default:
        return juce::String (value, 2);
    }
}

void ScopeLookPanel::hideCloseButton()
{
    close.setVisible (false);
}

// The captions move from the labels into the bars. The trace bar is hidden but keeps its value,
// which emitValues still reports. The flag is set before resized is called, since that call picks
// the layout by it.
void ScopeLookPanel::enterCompactMode()
{
    compact = true;
    for (auto& l : labels)
        l.setVisible (false);
    bars[traceBar].setVisible (false);
    for (int i = 0; i < barCount; ++i)
        bars[(size_t) i].setCaption (true, barSetups[i].caption);
    resized();
    repaint();
}

// Stores the gap without laying out again, so it shows at the next compact layout. A negative gap
// counts as 0.
void ScopeLookPanel::setCompactGap (int pixels)
{
    compactGap = std::max (pixels, 0);
}

// The order is left to right on screen and must match compactWidths, which is read with the same
// index.
std::array<juce::Component*, 6> ScopeLookPanel::compactControls() noexcept
{
    return { &bars[brightBar], &bars[contrastBar], &bars[decayBar], &bars[beamBar], &brush, &defaults };
}

// A frozen layout keeps the compact controls where they are; the stand-alone layout ignores the
// flag.
void ScopeLookPanel::resized()
{
    if (!compact)
        layOutStandAlone();
    else if (!layoutFrozen)
        layOutCompact();
}

void ScopeLookPanel::layOutCompact()
{
    const auto controls = compactControls();
    int x = 0;
    for (size_t i = 0; i < controls.size(); ++i)
    {
        if (i > 0)
            x += compactGap;
        // A control shrinks to the space that is left. At a panel width of 100, one starting at 90
        // with a nominal width of 40 gets 10, and those after it get zero width at the right edge.
        const int w = std::clamp (getWidth() - x, 0, compactWidths[i]);
        controls[i]->setBounds (std::min (x, getWidth()), 0, w, getHeight());
        x += w;
    }
    bars[traceBar].setBounds ({});
    close.setBounds ({});
}

void ScopeLookPanel::layOutStandAlone()
{
    const int width = getWidth();
    const int height = getHeight();
    const int inner = width < 21 ? 0 : width - 20;
    const int labelWidth = std::min (inner, 62);
    // The title band takes up to 20 pixels of what remains after margins of 8 above and below.
    const int band = std::min (height < 17 ? 0 : height - 16, 20);

    int remaining = std::max (height - 16, 0) - band;
    int y = 8 + band;
    // Hands out rows from the top, 22 high with a gap of 3, until the height runs out. At a height
    // of 100, 64 pixels remain below the band: two full rows, one of 14, then rows of height 0.
    // All six rows fit from a height of 183.
    const auto nextRow = [&remaining, &y]
    {
        const int h = std::clamp (remaining, 0, 22);
        const int top = y;
        remaining -= h;
        const int gap = std::clamp (remaining, 0, 3);
        remaining -= gap;
        y += h + gap;
        return std::pair<int, int> (top, h);
    };
    for (int i = 0; i < barCount; ++i)
    {
        const auto [top, h] = nextRow();
        labels[(size_t) i].setBounds (10, top, labelWidth, h);
        bars[(size_t) i].setBounds (10 + labelWidth, top, inner - labelWidth, h);
    }
    const auto [top, h] = nextRow();
    const int brushWidth = std::min (inner, 88);
    brush.setBounds (10, top, brushWidth, h);
    defaults.setBounds (10 + brushWidth + 3, top, std::clamp (inner - brushWidth - 3, 0, 78), h);

    // From a width of 32 up, the close button is 28 wide and ends 2 pixels short of the right
    // edge; in a narrower panel it shrinks with the width.
    const int corner = std::min (width, 32);
    close.setBounds (width - corner + 2, 2, std::max (corner - 4, 0), height < 20 ? std::max (height - 4, 0) : 16);
}

void ScopeLookPanel::paint (juce::Graphics& g)
{
    if (compact)
        return;
    const TunePaintScope scope (*this);
    const auto p = paletteOf (*this);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp.
    const juce::Rectangle<float> frame (0.5f, 0.5f, std::max (w - 1, 0.0f), std::max (h - 1, 0.0f));
    g.setColour (p.bg);
    g.fillRoundedRectangle (frame, 6.0f);
    g.setColour (p.line.withAlpha (std::uint8_t (115)));
    g.drawRoundedRectangle (frame, 6.0f, 1.0f);

    const juce::Rectangle<float> titleArea (10, 4, std::max (w - 20, 0.0f), h < 20 ? std::max (h - 8, 0.0f) : 12);
    g.setColour (p.text);
    const auto title = tuneText (g, "scopeLook.title", titleArea, "SCOPE LOOK", 10.0f, juce::Font::plain);
    g.drawText (title, titleArea, juce::Justification::centredLeft, false);
}

} // namespace shaper::ui
