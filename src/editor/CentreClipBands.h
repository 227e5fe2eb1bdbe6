#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <utility>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace scope::kit
{
class ScopeView;
}

namespace juce
{
class AudioProcessorValueTreeState;
}

namespace shaper::ui
{

// The clip bands over the central scope: shown by any drag on the curve editor or the docked XY
// control (it listens to both), held while the drag lasts and faded out over 250 ms by the editor's
// frame tick after it. Clicks pass through it. What it reads and tells comes in as sources at construction.
// Owned by the editor; message thread.
class CentreClipBands final : public juce::Component
{
public:
    /** What the bands read: the processor (clip levels, the scope crossfade), the central
        oscilloscope they lie over, the curve view they sit behind and the clip intensity of a side. */
    struct Sources
    {
        ::shaper::ShaperAudioProcessor& processor;
        scope::kit::ScopeView& oscilloscope;
        juce::Component& curveView;
        std::function<float (bool output)> chromeIntensity;
    };

    explicit CentreClipBands (Sources sources);
    ~CentreClipBands() override;

    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    bool isGestureActive() const noexcept { return gestureActive; }

    /** The bands follow a held value (the input and output intensities, 0..1 each) at full
        strength or, with follow false, fade from the next frame on. */
    void setFollowing (bool follow, float inputIntensity, float outputIntensity);
    /** The frame tick's step: a followed value repaints when it moves by more than 0.003; else the
        fade falls by dtMs / 250 ms and the bands hide at 0. Nothing while hidden. */
    void updateFade (double dtMs);
    /** 1 while followed, falling to 0 (hidden) after. */
    float fadeAlpha() const noexcept { return alpha; }

private:
    Sources sources;
    bool gestureActive = false;
    bool following = false;
    float alpha = 0.0f;
    std::array<float, 2> heldValues{};
    std::array<float, 2> shownValues{};

    JUCE_DECLARE_NON_COPYABLE (CentreClipBands)
};

/** The weights of the input and output bands for a trace crossfade: the side faded away dims. */
std::pair<float, float> clipBandWeights (float crossfade) noexcept;

/** The input and output clip stages' levels (read from parameters) as bands from the top of the
    view's plot (and, with mirror, from the mirrored level down to bottom), each at its weight times
    the clip intensity of that side (input first); nothing for a stage that is off or a plot under
    4 px high. The graphics is in the view's coordinates. */
void drawClipBands (const juce::AudioProcessorValueTreeState& parameters, std::pair<float, float> intensities,
                    juce::Graphics& g, const scope::kit::ScopeView& view, float bottom, bool mirror, float inputWeight,
                    float outputWeight);

} // namespace shaper::ui
