#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{
class CurveEditor;
class DockBroker;
class PadBase;
class StageOverview;
struct FrameTickState;

/** The editor's components and layout results the scope area places itself among; all outlive the
    scope panel's use of them (they may still be unbuilt while the panel is constructed). */
struct ScopeAreaViews
{
    juce::Component& content;
    juce::Component& popupLayer;
    CurveEditor& curveEditor;
    StageOverview& stageOverview;
    const PadBase& morphPad;
    const PadBase& gridPad;
    juce::Component& spectrumOverlay;
    juce::Component& dockedControl;
    juce::Component& colourGlyph;
    DockBroker& dockBroker;
    FrameTickState& tickState;
    const juce::Rectangle<int>& curveArea;
    const juce::Rectangle<int>& oscPanel;
    const juce::Rectangle<int>& scopeExtent;
    const juce::Rectangle<int>& spectrumCopy;
    const juce::Rectangle<int>& fullWidthScopeStrip;
};

} // namespace shaper::ui
