#pragma once

#include "ui/VelocitySlider.h"

namespace shaper::ui
{

// A flat bar with a caption and a value text, drawn from the range's zero when the range spans zero.
// Used by the scope look panel; message thread.
class BarSlider : public VelocitySlider
{
public:
    BarSlider() = default;

    /** Switches bar mode and names the bar; the caption's tune key follows its text. */
    void setCaption (bool bar, const juce::String& text);

    /** The value text, formatted again only after value, decimals or suffix changed. */
    juce::String valueText();

    bool isBarMode() const noexcept { return barMode; }
    const char* captionTuneKey() const noexcept { return captionKey; }

    void paint (juce::Graphics&) override;

private:
    bool barMode = false;
    juce::String caption;
    const char* captionKey = "barSlider.name";
    juce::String cachedText;
    juce::String cachedSuffix;
    double cachedValue = 0.0;
    int cachedDecimals = -1;
    bool cacheValid = false;
};

} // namespace shaper::ui
