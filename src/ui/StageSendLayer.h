#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

class StageOverview;

// The send knobs of the stage overview, on a transparent layer 17 pixels larger than the overview
// on every side (the knobs stick out at its edges). It catches presses on the knobs in its margin
// and hands them to the overview; every other press falls through. Owned by the editor; message
// thread only.
class StageSendLayer final : public juce::Component, public juce::TooltipClient, private juce::ComponentListener
{
public:
    static constexpr int margin = 17;

    explicit StageSendLayer (StageOverview& followed);
    ~StageSendLayer() override;

    /** Takes the overview's bounds grown by the margin and its visibility. */
    void followOverview();

    /** Paints the overview's send knobs, the graphics in overview coordinates. */
    static void drawSends (const StageOverview& overview, juce::Graphics& g);

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override { followOverview(); }
    void componentVisibilityChanged (juce::Component&) override { followOverview(); }
    juce::MouseEvent toOverview (const juce::MouseEvent& event) const;

    StageOverview& overview;

    JUCE_DECLARE_NON_COPYABLE (StageSendLayer)
};

} // namespace shaper::ui
