#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
// control (it listens to both), held while the drag lasts and faded out by the editor's frame tick
// after it. Clicks pass through it. What it reads and tells comes in as sources at construction.
// Owned by the editor; message thread.
class CentreClipBands final : public juce::Component
{
public:
    /** What the bands read and whom they tell: the processor (clip levels, the scope crossfade), the
        central oscilloscope they lie over and the curve view they sit behind; the frame tick's fade
        (0 hidden), the clip intensity of a side, and the owner told when a drag starts or stops
        holding the bands at the given input and output intensities. */
    struct Sources
    {
        ::shaper::ShaperAudioProcessor& processor;
        scope::kit::ScopeView& oscilloscope;
        juce::Component& curveView;
        std::function<float()> fadeAlpha;
        std::function<float (bool output)> chromeIntensity;
        std::function<void (bool follow, float inputIntensity, float outputIntensity)> setFollowing;
    };

    explicit CentreClipBands (Sources sources);
    ~CentreClipBands() override;

    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    bool isGestureActive() const noexcept { return gestureActive; }

private:
    Sources sources;
    bool gestureActive = false;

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
