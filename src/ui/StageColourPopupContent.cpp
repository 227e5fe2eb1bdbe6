/*
 * Keeps one ARGB colour in step between the picker pane and the row of swatches below it. A pick
 * in the pane arrives through its callback, a press on a swatch through mouseDown, selectSwatch
 * and choose; both paths store the colour, set the changed flag, call onColourChanged and repaint.
 * The destructor reads that flag to decide whether onFinished is due.
 */
#include "ui/StageColourPopupContent.h"

#include "state/TuneKeys.h"

namespace shaper::ui
{
namespace
{
    constexpr int swatchLeft = 8;
    constexpr int swatchPitch = 26;
    constexpr int swatchTop = 184;
    constexpr int swatchSize = 22;
} // namespace

StageColourPopupContent::StageColourPopupContent (std::uint32_t current, std::uint32_t fallback,
                                                  const Swatches& swatchWords)
    : pane (std::make_unique<Pane>())
    , swatches (swatchWords)
    , colour (current)
{
    pane->defaultColour = fallback;
    pane->setColour (current != 0 ? current : fallback);
    // Hooked up after the starting colour is set, so opening the pop-up cannot count as a change.
    // Until a pick, colour stays at current, even at 0 while the pane shows fallback.
    pane->onColourChanged = [this] (std::uint32_t word)
    {
        colour = word;
        changed = true;
        if (onColourChanged)
            onColourChanged (word);
        repaint();
    };
    addAndMakeVisible (*pane);
    // Comes last because setSize calls resized, which places the pane.
    setSize (224, 214);
}

StageColourPopupContent::~StageColourPopupContent()
{
    if (changed && onFinished)
        onFinished (colour);
    pane.reset();
}

juce::Rectangle<int> StageColourPopupContent::swatchArea (int index) noexcept
{
    // Swatch 7 starts at 8 + 26 * 7 = 190 and ends at 212, inside the 224 wide content.
    return { swatchLeft + swatchPitch * index, swatchTop, swatchSize, swatchSize };
}

void StageColourPopupContent::selectSwatch (int index)
{
    if (index < 0 || index >= swatchCount || swatches[(size_t) index] == 0)
        return;
    choose (swatches[(size_t) index]);
}

void StageColourPopupContent::choose (std::uint32_t word)
{
    pane->setColour (word);
    colour = word;
    changed = true;
    if (onColourChanged)
        onColourChanged (word);
    repaint();
}

void StageColourPopupContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff14161a));

    const juce::Rectangle<float> captionArea (8.0f, 172.0f, 80.0f, 11.0f);
    const auto caption = tuneText (g, "stageOverview.caption", captionArea, "RECENT", 9.5f, juce::Font::plain);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x73));
    g.drawText (caption, captionArea, juce::Justification::centredLeft, false);

    for (int i = 0; i < swatchCount; ++i)
    {
        const std::uint32_t word = swatches[(size_t) i];
        const auto square = swatchArea (i).toFloat();
        const auto outline = square.reduced (0.5f);
        if (word == 0)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1f));
            g.drawRoundedRectangle (outline, 3.0f, 1.0f);
            continue;
        }
        g.setColour (juce::Colour (word));
        g.fillRoundedRectangle (square, 3.0f);
        // Compared as a whole word, alpha included, so swatches holding the same word are all
        // marked.
        const bool current = word == colour;
        g.setColour (juce::Colours::white.withAlpha (current ? 0.9f : 0.25f));
        g.drawRoundedRectangle (outline, 3.0f, current ? 1.6f : 1.0f);
    }
}

void StageColourPopupContent::resized()
{
    pane->setBounds (0, 8, getWidth(), 158);
}

void StageColourPopupContent::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // Each square takes presses on its left edge but not its right one, and down to its last row.
    if (p.y < swatchTop || p.y > swatchTop + swatchSize - 1)
        return;
    for (int i = 0; i < swatchCount; ++i)
    {
        const int left = swatchLeft + swatchPitch * i;
        // The 4 pixels between squares hit nothing: swatch 0 takes x 8 to 29, swatch 1 starts at
        // 34.
        if (p.x >= left && p.x < left + swatchSize)
        {
            selectSwatch (i);
            return;
        }
    }
}

} // namespace shaper::ui
