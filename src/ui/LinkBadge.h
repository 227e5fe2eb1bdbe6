#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace shaper::ui
{

// A small "LINKED" label with a chain icon in the link colour of the edited stage, on the curve
// area; it draws nothing while that stage has no link (colour 0). The editor's frame tick sets the
// colour. Owned by the editor; message thread only.
class LinkBadge final : public juce::Component
{
public:
    LinkBadge();
    ~LinkBadge() override;

    /** Stores an ARGB colour (0: nothing to show) and repaints when it changed. */
    void setColour (std::uint32_t newColour);
    std::uint32_t getColour() const noexcept { return colour; }

    /** The colour moved towards white for the caption: each channel 255 - (255 - c) x 0.7692308. */
    static juce::Colour captionColour (juce::Colour linkColour) noexcept;

    void paint (juce::Graphics& g) override;

private:
    std::uint32_t colour = 0;

    JUCE_DECLARE_NON_COPYABLE (LinkBadge)
};

} // namespace shaper::ui
