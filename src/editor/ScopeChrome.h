#pragma once

#include "editor/CentreClipBands.h"
#include "editor/FullScopeOutside.h"
#include "editor/ScopeEye.h"
#include "editor/ScopeFloor.h"
#include "editor/ScrollScopeChrome.h"
#include "editor/ScrollScopeVeil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper
{
class ShaperAudioProcessor;
} // namespace shaper

namespace scope::kit
{
class ScopeView;
} // namespace scope::kit

namespace shaper::ui
{
class EditorState;
class ScopePanel;

// The controls around the scopes: the scope eye, the scrolling scope's veil and chrome, the scope
// floor and opacity slider, the watcher of presses outside the full scope, the centre clip bands
// and the spectrum's FIRE button. Owned by the scope panel, which lays them out; the editor puts
// them into its content (they interleave in depth with its other views) and places the rest.
// Message thread only.
class ScopeChrome final
{
public:
    /** What the chrome reads from or tells the rest of the editor; taken while the editor is
        built, so only references and callbacks that run later. */
    struct Wiring
    {
        /** The curve editor, which the clip bands sit behind. */
        juce::Component& curveView;
        /** The clip chrome's intensity of the output (or input) side, 0..1. */
        std::function<float (bool output)> chromeIntensity;
        /** FIRE was toggled (the editor state holds the new value): the spectrum overlay follows. */
        std::function<void (bool on)> waterfallChanged;
    };

    /** Only references are taken: the scope panel builds the chrome while it is built itself. */
    ScopeChrome (ScopePanel& scopes, ShaperAudioProcessor& processor, EditorState& state,
                 scope::kit::ScopeView& oscilloscope, Wiring wiring);
    ~ScopeChrome();

    /** FIRE's tooltip. */
    void assignTooltips();

    juce::Component& getScopeEye() noexcept { return scopeEye; }
    ScopeEye& getScopeEyeGlyph() noexcept { return scopeEye; }
    juce::Component& getScrollScopeChrome() noexcept { return scrollScopeChrome; }
    ScrollScopeChrome& getScrollScopeChromeGlyph() noexcept { return scrollScopeChrome; }
    ScrollScopeVeil& getScrollScopeVeil() noexcept { return scrollScopeVeil; }
    ScopeFloor& getScopeFloor() noexcept { return scopeFloor; }
    juce::Slider& getScopeOpacitySlider() noexcept { return scopeOpacitySlider; }
    FullScopeOutside& getFullScopeOutside() noexcept { return fullScopeOutside; }
    CentreClipBands& getCentreClipBands() noexcept { return centreClipBands; }
    /** FIRE: the spectrum's waterfall history on or off. */
    juce::TextButton& getWaterfallButton() noexcept { return waterfallBtn; }

private:
    EditorState& editorState;
    Wiring links;

    ScopeEye scopeEye;
    FullScopeOutside fullScopeOutside;
    ScrollScopeVeil scrollScopeVeil;
    ScrollScopeChrome scrollScopeChrome;
    CentreClipBands centreClipBands;
    ScopeFloor scopeFloor;
    juce::Slider scopeOpacitySlider;
    juce::TextButton waterfallBtn{ "FIRE" };

    JUCE_DECLARE_NON_COPYABLE (ScopeChrome)
};

} // namespace shaper::ui
