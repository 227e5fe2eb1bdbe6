#pragma once

#include "ui/BarSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace shaper::ui
{

// The scope look controls: bars for the vectorscope's brightness, contrast, decay and beam width and
// the oscilloscope's trace width, a brush toggle and a defaults button. Every user change is
// reported as one Values record; setValues loads a record without reporting it. Stand-alone it is a
// framed panel with a label column; in its compact form the bars carry their captions and the full
// scope panel adopts six of its controls into its own row. Owned by the editor; message thread.
class ScopeLookPanel final : public juce::Component
{
public:
    struct Values
    {
        float decay = 0.15f;
        float bright = 2.6f;
        float contrast = 0.8f;
        float beamWidth = 5.0f;
        float traceWidth = 1.12f;
        bool brush = false;
    };

    /** The bars, in the order of their rows. */
    enum Bar
    {
        brightBar,
        contrastBar,
        decayBar,
        beamBar,
        traceBar,
        barCount
    };

    ScopeLookPanel();
    ~ScopeLookPanel() override;

    std::function<void (const Values&)> onValuesChanged;
    std::function<void()> onClose;

    /** Loads the record into the controls without reporting it. */
    void setValues (const Values& values);
    /** Reports the controls' record, unless muted or nobody listens. */
    void emitValues();
    /** The bar's value text. */
    static juce::String valueText (int bar, double value);

    void hideCloseButton();
    /** Captions inside the bars, no labels, no value boxes, no TRACE; one row of controls. */
    void enterCompactMode();
    bool isCompact() const noexcept { return compact; }

    /** The space between compact controls. */
    void setCompactGap (int pixels);
    /** Keeps the controls where they are when the panel is laid out again. */
    void freezeLayout() noexcept { layoutFrozen = true; }

    BarSlider& bar (int index) noexcept { return bars[(size_t) index]; }
    juce::Label& label (int index) noexcept { return labels[(size_t) index]; }
    juce::TextButton& brushButton() noexcept { return brush; }
    juce::TextButton& defaultsButton() noexcept { return defaults; }
    juce::TextButton& closeButton() noexcept { return close; }

    /** BRIGHT, CONTRAST, DECAY, BEAM, BRUSH and DEFAULTS with their widths in the compact row. */
    static constexpr std::array<int, 6> compactWidths{ 84, 96, 84, 72, 44, 58 };
    std::array<juce::Component*, 6> compactControls() noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void layOutCompact();
    void layOutStandAlone();

    std::array<juce::Label, barCount> labels;
    std::array<BarSlider, barCount> bars;
    juce::TextButton brush{ "BRUSH" };
    juce::TextButton defaults{ "DEFAULTS" };
    juce::TextButton close{ "X" };
    bool muted = false;
    bool compact = false;
    bool layoutFrozen = false;
    int compactGap = 2;

    JUCE_DECLARE_NON_COPYABLE (ScopeLookPanel)
};

} // namespace shaper::ui
