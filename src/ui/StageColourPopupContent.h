#pragma once

#include "scope/ColourPickerPane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace shaper::ui
{

// The small colour pop-up of a stage or a scope trace: a colour picker pane above a row of eight
// swatches. Every pick is reported at once; the colour it was left at is reported once more when
// the pop-up goes, so the owner can remember it, and only when the user changed something. Colours
// are ARGB words, 0 meaning "none". Shown in a call-out box that owns it; message thread only.
class StageColourPopupContent final : public juce::Component
{
public:
    class Pane final : public scope::plugin::ColourPickerPane
    {
    };

    static constexpr int swatchCount = 8;
    using Swatches = std::array<std::uint32_t, swatchCount>;

    /** The pane starts at current, or at fallback when current is 0; fallback is also where the
        pane's double-click returns to. */
    StageColourPopupContent (std::uint32_t current, std::uint32_t fallback, const Swatches& swatchWords);
    ~StageColourPopupContent() override;

    std::function<void (std::uint32_t)> onColourChanged;
    std::function<void (std::uint32_t)> onFinished;

    /** As a click on that swatch; nothing for an index out of range or an empty swatch. */
    void selectSwatch (int index);

    Pane& getPane() noexcept { return *pane; }
    std::uint32_t getColour() const noexcept { return colour; }
    bool isChanged() const noexcept { return changed; }
    const Swatches& getSwatches() const noexcept { return swatches; }
    /** The square of swatch index (0-7) in content coordinates. */
    static juce::Rectangle<int> swatchArea (int index) noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    void choose (std::uint32_t word);

    std::unique_ptr<Pane> pane;
    Swatches swatches{};
    std::uint32_t colour = 0;
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE (StageColourPopupContent)
};

} // namespace shaper::ui
