#pragma once

#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "editor/EditorState.h"
#include "editor/FullScopeMode.h"
#include "editor/ScopeAreaViews.h"
#include "editor/ScopeChrome.h"
#include "scope/RenderClock.h"
#include "scope/ScopeView.h"
#include "scope/SpectrumView.h"
#include "scope/VectorscopeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
struct UiProperties;
} // namespace shaper

namespace shaper::ui
{

// The scope side of the editor: the four analysis views (spectrum, central oscilloscope,
// vectorscope, scroll scope), the feed that drains the processor's two analysis rings into them
// each frame, the trace taps and the scope values the view state carries, the scope dock claims and
// the trace colours with their picker and remembered colours; the scope area's placement, the
// full-scope mode (`FullScopeMode`, with its panel and the scope look controls), the controls around
// the scopes (`ScopeChrome`), and the looks the scopes, the scope floor and the curve take from the
// scope settings. Owned by the editor, which puts the views into its content (they interleave in
// depth with the curve editor and the pads, so the panel itself is never shown) and hands over at
// construction what the panel reads from the rest of the editor; message thread only.
class ScopePanel final : public juce::Component
{
public:
    /** The editor's components and layout results the scope area places itself among. */
    using Views = ScopeAreaViews;

    /** What the panel reads from or tells the rest of the editor. */
    struct Wiring
    {
        /** The stage overview shows or is pinned: it covers the central scopes. */
        std::function<bool()> overviewCoversScopes;
        /** The processor went idle: the spectrum overlay's history starts again. */
        std::function<void()> onIdle;
        /** The spectrum overlay's target: a stage 0-11 (with its pre EQ shown) or a detail EQ. */
        std::function<std::pair<int, bool>()> overlayTarget;
        /** A trace colour changed after the scopes took it: the colour glyph shows it. */
        std::function<void()> repaintColourGlyph;
        /** The component the colour pop-up opens over (the editor); no pop-up without one. */
        juce::Component* popupHost = nullptr;
        /** Runs the install callback of the editor's claim with this title again when it holds
            the docked control. */
        std::function<void (const juce::String&)> refreshDockedClaim;
        /** The stage's own colour (ARGB) or, when it has none, the colour of its grid place. */
        std::function<std::uint32_t (int)> stageColour;
        /** The scrolling scope's defaults: a window of two beats at the host tempo, mid crossfade. */
        std::function<void()> resetScrollScope;
        /** The clip stages' bands over a scope view: graphics, view, bottom, mirror, input and
            output weights. */
        std::function<void (juce::Graphics&, const scope::kit::ScopeView&, float, bool, float, float)> drawClipBands;
        /** The baked veil under the scroll scope follows its place and alpha. */
        std::function<void()> syncBakedVeil;
        /** What the full-scope view asks of the editor. */
        FullScopeMode::Hooks fullScope;
    };

    /** Names of the values the view state carries, for the next editor. */
    struct ScopeValues
    {
        int traceASource = 0;
        int traceBSource = 4;
        int traceAChannel = 0;
        int traceBChannel = 0;
        float centralSpan = 0.0f;
        int beatsIndex = 4;
    };

    enum class FeedTarget
    {
        spectrum,
        oscilloscope,
        vectorscope,
        scrollScope
    };
    /** Told of every push the feed makes, after the view got it: target, stream, inputs, count. */
    using FeedObserver = std::function<void (FeedTarget, int, const float*, const float*, int)>;

    ScopePanel (ShaperAudioProcessor& processor, EditorState& state, Views views, ScopeChrome::Wiring chromeWiring);
    ~ScopePanel() override;

    /** Takes the callbacks; the full-scope panel and the look panel get theirs, the look panel's
        compact row and the colour glyph go into the full-scope panel, which takes its defaults. */
    void setWiring (Wiring wiring);

    /** The scope layers' two opacities from the scope eye's fade value. */
    static std::pair<float, float> eyeFadeSplit (float fade) noexcept;

    //==============================================================================
    // Analysis feed: the frame tick's three steps, in this order, and the views' run state

    /** The four analysis views' ranges, styles, modes and clock, once at construction; returns
        the spectrum's starting style. */
    scope::kit::SpectrumStyle setUpAnalysisViews (scope::kit::RenderClock& clock);
    /** Prepares the spectrum, both oscilloscopes and the vectorscope when the processor's rate or
        block size (at least 32) is first known or changes, clearing the feed buffers. */
    void prepareAnalysisViews();
    /** Stops the analysis views while the processor idles and restarts them when it wakes. */
    void followAnalysisIdle();
    /** Drains both analysis rings into the views; nothing before preparation or while idle. */
    void feedAnalysisViews();
    /** The window shows: the spectrum runs and its taps are fed; the central scopes that run
        when shown start again while the scope layer is not fully faded out. */
    void startShownAnalysisViews();
    /** The editor closes: every view stops. */
    void stopAnalysisViews();
    /** Keeps the scroll scope visible and its running state that of scroll scope active. */
    void syncScrollScope();
    bool isIdleSeen() const noexcept { return idleSeen; }
    bool isScrollScopeActive() const noexcept { return scrollScopeActive; }
    void setFeedObserverForTesting (FeedObserver observer) { feedObserver = std::move (observer); }

    scope::kit::ScopeView& getOscilloscope() noexcept { return oscilloscope; }
    scope::kit::ScopeView& getScrollScope() noexcept { return scrollScope; }
    scope::kit::VectorscopeView& getVectorscope() noexcept { return vectorscope; }
    scope::kit::SpectrumView& getSpectrumView() noexcept { return spectrumView; }
    const scope::kit::SpectrumView& getSpectrumView() const noexcept { return spectrumView; }

    //==============================================================================
    // Trace taps and the scope values

    const ScopeValues& getScopeValues() const noexcept { return scopeValues; }
    ScopeValues& editScopeValues() noexcept { return scopeValues; }
    /** The processor's tap stage, the two traces' tap codes and the side code. */
    void applyScopeTaps();
    /** The taps follow the edited stage and the overlay's side when the processor's tap requests
        lag them; the scope visuals and the full-scope values follow the new taps. */
    void followScopeTaps();
    /** Sets the scroll scope's window from the host tempo, unless its window is free. */
    void syncScopeWindowToTempo();
    /** Whether the central scope's traces are the two-stream ring's (no second stream needed). */
    bool vectorStreamOptional() const;

    //==============================================================================
    // Scope dock claims, the scope colour claim and picker, and the remembered colours

    /** Gives the "eye" and "scroll" claims their moves, readouts, refresh and right click on the
        editor's docked control. */
    void configureScopeClaims (DockClaim& eye, DockClaim& scroll, zemra::DualXYControl& dockedControl);
    /** Fills the "scopeColour" claim: four faces on the two trace colours and their callbacks; the
        broker tells whether the user drags the docked handles. */
    void initScopeColourClaim (DockClaim& claim, zemra::DualXYConfig& config, DockBroker& dockBroker);
    /** Opens the colour pop-up for trace 0 or 1 (the lowest bit decides) at the mouse. */
    void openScopeColourPicker (int trace);
    void applyScopeColourHueSat (int trace, float x, float y);
    void applyScopeColourBrightSat (int trace, float x, float y);
    /** (hue or brightness, saturation) of the current colour of the code's trace. */
    juce::Point<float> scopeColourPosition (int code) const;
    /** The same from the trace's default colour. */
    juce::Point<float> scopeColourHome (int code) const;
    void scopeColourReadouts (int code, juce::String& first, juce::String& second) const;
    /** Copies the four handle positions into the docked control and clears its title. */
    void syncScopeColourHandles();
    /** The docked pad's background while the scope colour claim is docked. */
    void paintScopeColourField (juce::Graphics& g, juce::Rectangle<float> area);
    const juce::Image& getScopeColourField() const noexcept { return scopeColourField; }
    /** Hue, saturation and brightness (0..1) of the trace's current colour. */
    std::array<float, 3> scopeColourHsb (int trace) const;
    void setScopeColourHsb (int trace, float hue, float saturation, float brightness);
    /** Stores the trace's colour word; one within 3 per channel of the default is stored as 0. */
    void setScopeTraceColour (int trace, std::uint32_t colour);
    /** The trace's skin colour (input for trace 0, output for trace 1) as an ARGB word. */
    std::uint32_t scopeTraceDefault (int trace) const;
    /** The trace's custom colour word, else its default. */
    std::uint32_t scopeTraceColour (int trace) const;
    /** Eight swatches: the stages' own colours, then the remembered ones; 0 for empty. */
    std::array<std::uint32_t, 8> stagePaletteRow() const;
    std::array<std::uint32_t, 8> loadRecentColours() const;
    void rememberRecentColour (std::uint32_t colour);

    //==============================================================================
    // What the scope eye and the scroll scope chrome change through the panel

    EditorState& getEditorState() noexcept { return editorState; }
    /** The processor's scope looks (opacity, crossfade, decay and the rest). */
    UiProperties& uiProperties() noexcept;
    void refreshDockedClaim (const juce::String& title);
    std::uint32_t stageColour (int stage) const;
    void resetScrollScope();
    void drawClipBands (juce::Graphics& g, const scope::kit::ScopeView& view, float bottom, bool mirror,
                        float inputWeight, float outputWeight);

    //==============================================================================
    // Scope area, full-scope mode and the scope looks

    /** Places the spectrum and its overlay in their normal or front place, with its ground. */
    void layoutSpectrumArea();
    /** The spectrum may move to its front place: no pop-up blocks and that place is larger. */
    bool spectrumFrontAllowed() const;
    void toggleSpectrumFront();
    /** Places the scroll scope, its veil and chrome in the scope panel or, in mode 2, the large scope. */
    void layoutScopeArea();
    /** Which central scopes run, and whether the processor feeds the second stream; the scope
        floor's and the curve's fades follow the scope opacity. */
    void updateScopeVisuals();
    /** The scroll scope's trace colours and line width follow the editor state. */
    void applyScopeTraceColours();
    /** A 40 x 40 hue (x) and saturation (up) field at brightness b, or with brightnessMode a
        brightness (x) and saturation field at hue a. */
    static juce::Image makeColourSwatch (bool brightnessMode, float a, float b);
    void applyVectorscopeLook();
    /** The scrolling scope's next height mode (0, 1, 2, then 0 again), laid out. */
    void cycleScrollScopeHeight();
    /** The full-size scope view with its panel and the look controls. */
    FullScopeMode& fullScopeMode() noexcept { return fullScope; }
    /** The eye, the scroll scope's veil and chrome, the floor, the clip bands and FIRE. */
    ScopeChrome& chrome() noexcept { return chromeParts; }
    const FullScopeMode& fullScopeMode() const noexcept { return fullScope; }
    /** What the looks last applied: the curve's visibility and veil under the scopes, the scope
        floor's weight, the spectrum ground's opacity (below 0 before the first placement) and the
        scroll scope's style. */
    struct LookReadings
    {
        float curveVisibility = -1.0f;
        float curveVeil = -1.0f;
        float floorWeight = 0.0f;
        float spectrumAlpha = -1.0f;
        scope::kit::ScopeView::Style scrollScopeStyle;
    };
    const LookReadings& getLookReadings() const noexcept { return readings; }

private:
    /** Which central scopes are shown and not covered: they run unless the processor idles. */
    void runCentralScopes (bool oscilloscopeShown, bool vectorscopeShown);
    /** The side the overlay's target shows: 0 none (a detail EQ), 1 a pre EQ, 2 a main EQ. */
    int scopeSideCode() const;
    int scopeTapCode (int source) const;
    /** The trace's skin colour: trace 0 the input colour, trace 1 the output colour. */
    juce::Colour defaultScopeTraceColour (int trace) const;
    /** The trace's custom colour, else its skin colour. */
    juce::Colour shownScopeTraceColour (int trace) const;

    ShaperAudioProcessor& processor;
    EditorState& editorState;
    Views views;
    Wiring links;

    scope::kit::ScopeView oscilloscope;
    scope::kit::VectorscopeView vectorscope;
    scope::kit::ScopeView scrollScope;
    scope::kit::SpectrumView spectrumView;
    ScopeValues scopeValues;

    // Feed state: preparation, idle, the ring targets and the scratch they are made into
    static constexpr int feedChunk = 4096;
    bool analysersPrepared = false;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    bool idleSeen = false;
    bool scrollScopeActive = false;
    bool oscilloscopeRunning = false;
    bool vectorscopeRunning = false;
    std::array<std::vector<float>, 2> spectrumStreams;
    std::array<std::vector<float>, 4> ringStreams;
    std::array<std::vector<float>, 2> vectorScratch;
    std::array<std::vector<float>, 2> traces;
    FeedObserver feedObserver;

    // The editor's docked control and broker the claims drive; the colour claim's last pad
    // background and the key it was built for
    zemra::DualXYControl* docked = nullptr;
    DockBroker* broker = nullptr;
    juce::Image scopeColourField;
    int scopeColourFieldKey = -1;

    // Scope area state: the spectrum style and what the looks last applied
    scope::kit::SpectrumStyle spectrumStyle;
    // The central views' styles last handed over: the vectorscope rebuilds its tables on every new one.
    scope::kit::ScopeView::Style oscilloscopeStyle;
    scope::kit::VectorscopeView::Style vectorscopeStyle;
    bool centralStylesSet = false;
    bool veilScopeOn = false;
    bool overviewHidingScopes = false;
    LookReadings readings;
    int oscilloscopeAlphaByte = -1;
    int vectorscopeAlphaByte = -1;

    // The full-scope view; built after the views, gone before them
    FullScopeMode fullScope{ *this, processor, editorState, views };
    // The controls around the scopes; last, so that they go first, before the views they lie over.
    ScopeChrome chromeParts;

    JUCE_DECLARE_NON_COPYABLE (ScopePanel)
};

} // namespace shaper::ui
