#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace scope::kit
{
class ScopeView;
}

namespace shaper::ui
{

// The clip bands over the central scope: shown by any drag on the curve editor or the docked XY
// control (it listens to both), held while the drag lasts and faded out by the editor's frame tick
// after it. Clicks pass through it. Owned by the editor; message thread.
class CentreClipBands final : public juce::Component
{
public:
    explicit CentreClipBands (::shaper::ShaperAudioProcessorEditor& owner);
    ~CentreClipBands() override;

    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    bool isGestureActive() const noexcept { return gestureActive; }

private:
    ::shaper::ShaperAudioProcessorEditor& editor;
    bool gestureActive = false;

    JUCE_DECLARE_NON_COPYABLE (CentreClipBands)
};

/** The weights of the input and output bands for a trace crossfade: the side faded away dims. */
std::pair<float, float> clipBandWeights (float crossfade) noexcept;

/** The input and output clip stages' levels as bands from the top of the view's plot (and, with
    mirror, from the mirrored level down to bottom), each at its weight times the editor's clip
    intensity of that side; nothing for a stage that is off or a plot under 4 px high. The graphics
    is in the view's coordinates. */
void drawClipBands (::shaper::ShaperAudioProcessorEditor& editor, juce::Graphics& g, const scope::kit::ScopeView& view,
                    float bottom, bool mirror, float inputWeight, float outputWeight);

} // namespace shaper::ui
