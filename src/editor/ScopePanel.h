#pragma once

#include "editor/EditorState.h"
#include "scope/RenderClock.h"
#include "scope/ScopeView.h"
#include "scope/SpectrumView.h"
#include "scope/VectorscopeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The scope side of the editor: the four analysis views (spectrum, central oscilloscope,
// vectorscope, scroll scope), the feed that drains the processor's two analysis rings into them
// each frame, the trace taps and the scope values the view state carries. Owned by the editor,
// which puts the views into its content (they interleave in depth with the curve editor and the
// pads) and hands over at construction what the panel reads from the rest of the editor; message
// thread only.
class ScopePanel final : public juce::Component
{
public:
    /** What the panel reads from or tells the rest of the editor. */
    struct Wiring
    {
        /** The stage overview shows or is pinned: it covers the central scopes. */
        std::function<bool()> overviewCoversScopes;
        /** The processor went idle: the spectrum overlay's history starts again. */
        std::function<void()> onIdle;
        /** Which central scopes run, and whether the processor feeds the second stream. */
        std::function<void()> updateScopeVisuals;
        /** The spectrum overlay's target: a stage 0-11 (with its pre EQ shown) or a detail EQ. */
        std::function<std::pair<int, bool>()> overlayTarget;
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

    ScopePanel (ShaperAudioProcessor& processor, EditorState& state);
    ~ScopePanel() override;

    void setWiring (Wiring wiring) { links = std::move (wiring); }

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
    /** Which central scopes are shown and not covered: they run unless the processor idles. */
    void runCentralScopes (bool oscilloscopeShown, bool vectorscopeShown);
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
    /** The side the overlay's target shows: 0 none (a detail EQ), 1 a pre EQ, 2 a main EQ. */
    int scopeSideCode() const;
    /** Whether the central scope's traces are the two-stream ring's (no second stream needed). */
    bool vectorStreamOptional() const;

private:
    int scopeTapCode (int source) const;

    ShaperAudioProcessor& processor;
    EditorState& editorState;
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

    JUCE_DECLARE_NON_COPYABLE (ScopePanel)
};

} // namespace shaper::ui
