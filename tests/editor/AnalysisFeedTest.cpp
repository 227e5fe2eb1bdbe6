/*
 * Fills the processor's tap rings with constant signals and checks what the scope panel feeds on
 * from them, using an observer that logs each push. A typical case opens the editor on a prepared
 * processor, prepares the views, fills the rings, runs one feed and compares the logged targets,
 * counts and first values with results worked out by hand. Other cases watch the feedWanted flags
 * and the active state of the scopes through idling, showing and closing. The log outlives an
 * editor, so loops that read it clear it at the start of each pass.
 */
#include "editor/EditorFixture.h"
#include "support/AllocationGuard.h"

#include <array>
#include <vector>

namespace shaper::test
{
namespace
{
    using Target = ui::ScopePanel::FeedTarget;

    // One push the feed made: its target, stream and the first values of both inputs.
    struct Push
    {
        Target target;
        int stream;
        // A push without a second input is logged with second at -1. The tap constants are
        // positive, so that cannot be mistaken for a fed value.
        float first, second;
        int count;
    };

    // Four-stream taps with a constant value each: first tap 0.1 / 0.3, second tap 0.5 / 0.7.
    constexpr float l1 = 0.1f, r1 = 0.3f, l2 = 0.5f, r2 = 0.7f;

    // Tests open the editor themselves, because the rate, the block and the stored view state have
    // to be in place first.
    class AnalysisFeed : public EditorFixture
    {
    protected:
        /** Opens the editor on a processor prepared at rate and block, with a type mix and a crossfade. */
        void openPrepared (double rate, int block, float typeMix, float crossfade = 0.0f)
        {
            // View state and scope properties are written before open(), so the editor already
            // finds them when it is built.
            auto& view = processor->editorSide().editorViewState();
            view.valid = true;
            view.typeMix = typeMix;
            processor->editorSide().uiProperties().scopeCrossfade = crossfade;
            processor->editorSide().uiProperties().scopeOpacity = 0.5f;
            processor->prepareToPlay (rate, block);
            open();
            // The observer is set on the panel of the editor just opened, so every new editor
            // needs it again.
            editor->scopePanel().setFeedObserverForTesting (
                [this] (Target target, int stream, const float* first, const float* second, int count) {
                    // The first sample is enough because the rings hold constants, and copying it
                    // keeps no pointer into the feed's buffers.
                    pushes.push_back ({ target, stream, first[0], second != nullptr ? second[0] : -1.0f, count });
                });
        }

        // ring2 gets 0.1 and 0.5, the pair the spectrum is expected to receive. ring4 gets all
        // four values, which give the mids (0.1 + 0.3) / 2 = 0.2 and (0.5 + 0.7) / 2 = 0.6.
        void fillRings (int count)
        {
            const std::vector<float> a (count, l1), b (count, r1), c (count, l2), d (count, r2);
            auto& feed = processor->getTapFeed();
            feed.ring2.write2 (a.data(), c.data(), count);
            feed.ring4.write4 (a.data(), b.data(), c.data(), d.data(), count);
        }

        // The idle check comes before the feed, so a processor suspended just before this call
        // already has its rings left unread.
        void runFeed()
        {
            editor->scopePanel().prepareAnalysisViews();
            editor->scopePanel().followAnalysisIdle();
            editor->scopePanel().feedAnalysisViews();
        }

        // Keeps the order in which the pushes were made, so index 2 is the third piece of a split
        // feed.
        std::vector<Push> of (Target target) const
        {
            std::vector<Push> found;
            for (const auto& p : pushes)
                if (p.target == target)
                    found.push_back (p);
            return found;
        }

        std::vector<Push> pushes;
    };
} // namespace

TEST_F (AnalysisFeed, NothingIsPreparedBeforeTheProcessorKnowsItsRate)
{
    // Plain open() is used here because openPrepared() would call prepareToPlay() and give the
    // processor a rate.
    open();
    editor->scopePanel().prepareAnalysisViews();
    EXPECT_FALSE (editor->scopePanel().getOscilloscope().isPrepared());
    EXPECT_FALSE (editor->scopePanel().isScrollScopeActive());
}

TEST_F (AnalysisFeed, ASmallBlockPreparesTheViewsWithThirtyTwo)
{
    const struct
    {
        // A block of 16 is raised to 32, while 512 passes through unchanged.
        int block, prepared;
    } cases[] = { { 16, 32 }, { 512, 512 } };
    for (const auto& c : cases)
    {
        openPrepared (48000.0, c.block, 0.5f);
        editor->scopePanel().prepareAnalysisViews();
        for (auto* view : { &editor->scopePanel().getOscilloscope(), &editor->scopePanel().getScrollScope() })
        {
            EXPECT_EQ (view->getSampleRate(), 48000.0) << c.block;
            EXPECT_EQ (view->getMaxBlock(), c.prepared) << c.block;
        }
        // Preparation alone raises this flag: no ring has been filled and no feed has run yet.
        EXPECT_TRUE (processor->getTapFeed().feedWanted2.load());
        EXPECT_TRUE (editor->scopePanel().isScrollScopeActive());
        EXPECT_TRUE (editor->scopePanel().getScrollScope().isActive());
        // The old editor goes before the next pass prepares the processor again and opens another
        // one.
        editor.reset();
    }
}

TEST_F (AnalysisFeed, TheCrossfadePicksTheTapsOfBothScopes)
{
    // Traces are the mid of each tap: A 0.2, B 0.6.
    const struct
    {
        float crossfade;
        // At crossfade 0 the oscilloscope gets both traces, 0.2 and 0.6, while the vectorscope
        // gets an even blend: left (0.1 + 0.5) / 2 = 0.3 and right (0.3 + 0.7) / 2 = 0.5. At
        // either end both oscilloscope inputs carry the same trace.
        float oscFirst, oscSecond, vectorLeft, vectorRight;
    } cases[] = {
        { -1.0f, 0.2f, 0.2f, l1, r1 },
        { 0.0f, 0.2f, 0.6f, (l1 + l2) * 0.5f, (r1 + r2) * 0.5f },
        { 1.0f, 0.6f, 0.6f, l2, r2 },
    };
    for (const auto& c : cases)
    {
        pushes.clear();
        openPrepared (48000.0, 256, 0.5f, c.crossfade);
        editor->scopePanel().prepareAnalysisViews();
        fillRings (600);
        runFeed();
        const auto osc = of (Target::oscilloscope);
        const auto vec = of (Target::vectorscope);
        ASSERT_EQ (osc.size(), 3u) << "600 samples in pieces of 256";
        // 600 = 256 + 256 + 88, so the third piece is the short one.
        EXPECT_EQ (osc[2].count, 88);
        EXPECT_NEAR (osc[0].first, c.oscFirst, 1e-6f) << c.crossfade;
        EXPECT_NEAR (osc[0].second, c.oscSecond, 1e-6f) << c.crossfade;
        ASSERT_EQ (vec.size(), 3u) << c.crossfade;
        EXPECT_EQ (vec[0].stream, 0);
        EXPECT_NEAR (vec[0].first, c.vectorLeft, 1e-6f) << c.crossfade;
        EXPECT_NEAR (vec[0].second, c.vectorRight, 1e-6f) << c.crossfade;
        const auto spectrum = of (Target::spectrum);
        ASSERT_EQ (spectrum.size(), 1u);
        // The spectrum takes all 600 samples in one push, not cut to the block size, and its
        // inputs stay the same at each crossfade.
        EXPECT_EQ (spectrum[0].count, 600);
        // Compared exactly, since these values are passed on unchanged; the mids and blends above
        // involve arithmetic and need a tolerance.
        EXPECT_EQ (spectrum[0].first, l1);
        EXPECT_EQ (spectrum[0].second, l2);
        editor.reset();
    }
}

TEST_F (AnalysisFeed, TheTypeMixChoosesTheCentralScopeWhileTheScrollScopeIsAlwaysFed)
{
    const struct
    {
        float typeMix;
        bool oscilloscope, vectorscope;
    } cases[] = { { 0.0f, true, false }, { 0.5f, true, true }, { 1.0f, false, true } };
    for (const auto& c : cases)
    {
        pushes.clear();
        // Crossfade -1 selects trace A, 0.2, for the central scope. The 0.6 expected from the
        // scroll scope below therefore shows that it does not follow this setting.
        openPrepared (48000.0, 256, c.typeMix, -1.0f);
        editor->scopePanel().prepareAnalysisViews();
        // Exactly one block is written, which is why the scroll scope must get a single push.
        fillRings (256);
        runFeed();
        EXPECT_EQ (!of (Target::oscilloscope).empty(), c.oscilloscope) << c.typeMix;
        EXPECT_EQ (!of (Target::vectorscope).empty(), c.vectorscope) << c.typeMix;
        EXPECT_EQ (editor->scopePanel().getOscilloscope().isActive(), c.oscilloscope) << c.typeMix;
        EXPECT_EQ (processor->getTapFeed().feedWanted4.load(), true) << "the traces come from the second ring";
        const auto scroll = of (Target::scrollScope);
        ASSERT_EQ (scroll.size(), 1u) << c.typeMix;
        EXPECT_NEAR (scroll[0].first, 0.6f, 1e-6f) << "the scroll scope's crossfade starts on trace B";
        editor.reset();
    }
}

TEST_F (AnalysisFeed, NeitherCentralViewIsFedWhileTheStageOverviewIsUp)
{
    // Pinning and showing are tried separately, as either one alone has to keep the central views
    // from being fed.
    for (const bool pinned : { false, true })
    {
        pushes.clear();
        openPrepared (48000.0, 256, 0.5f);
        editor->scopePanel().prepareAnalysisViews();
        if (pinned)
            editor->stagePanel().overview().getStageOverview().setPinned (true);
        else
            editor->stagePanel().overview().getStageOverview().setVisible (true);
        fillRings (256);
        runFeed();
        EXPECT_TRUE (of (Target::oscilloscope).empty()) << pinned;
        EXPECT_TRUE (of (Target::vectorscope).empty()) << pinned;
        EXPECT_FALSE (of (Target::scrollScope).empty()) << pinned;
        EXPECT_FALSE (of (Target::spectrum).empty()) << pinned;
        editor.reset();
    }
}

TEST_F (AnalysisFeed, AnIdleProcessorStopsTheViewsAndARenderedBlockRestartsThem)
{
    openPrepared (48000.0, 256, 0.5f);
    editor->scopePanel().prepareAnalysisViews();
    editor->scopePanel().updateScopeVisuals();
    // The oscilloscope has to be running here, or finding it stopped later would prove nothing.
    ASSERT_TRUE (editor->scopePanel().getOscilloscope().isActive());

    processor->audioEngine().idleGate().suspend();
    // These samples stay in the rings through the idle feed and are what the later feed delivers.
    fillRings (256);
    runFeed();
    EXPECT_TRUE (pushes.empty()) << "the rings are not read while idle";
    EXPECT_FALSE (editor->scopePanel().getOscilloscope().isActive());
    EXPECT_FALSE (editor->scopePanel().getScrollScope().isActive());

    // A sine of amplitude 0.5 keeps the block from being silent, so rendering it ends the
    // suspension.
    juce::AudioBuffer<float> buffer (processor->getTotalNumInputChannels(), 256);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, 0.5f * (float) std::sin (0.1 * i));
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    ASSERT_FALSE (processor->audioEngine().idleGate().isSuspendNoticeRaised());
    runFeed();
    EXPECT_TRUE (editor->scopePanel().getOscilloscope().isActive());
    EXPECT_TRUE (editor->scopePanel().getScrollScope().isActive());
    EXPECT_FALSE (of (Target::spectrum).empty()) << "what waited in the rings is fed";
    EXPECT_EQ (editor->scopePanel().getOscilloscope().getMaxBlock(), 256) << "no new preparation";
}

TEST_F (AnalysisFeed, DrainingTheRingsAllocatesNothing)
{
    for (const float crossfade : { -1.0f, 0.0f, 0.5f })
    {
        openPrepared (48000.0, 256, 0.5f, crossfade);
        // The usual observer appends to a vector, whose growth would be counted as an allocation.
        editor->scopePanel().setFeedObserverForTesting ({});
        editor->scopePanel().prepareAnalysisViews();
        editor->scopePanel().updateScopeVisuals();
        // 5000 samples are far more than one block of 256, so the feed has to loop.
        fillRings (5000);
        runFeed(); // the views take their first samples
        fillRings (5000);
        {
            // The guard covers the feed alone, because fillRings() builds vectors and would itself
            // be counted.
            const ScopedAllocationGuard guard;
            runFeed();
            EXPECT_EQ (guard.count(), 0u) << crossfade;
        }
        editor.reset();
    }
}

TEST_F (AnalysisFeed, AShownWindowRestartsTheRunningScopesUnlessTheScopeLayerIsFadedOut)
{
    const struct
    {
        // Zero opacity keeps both scopes stopped even at a mix of 0.5. At mix 0 only the
        // oscilloscope starts.
        float typeMix, opacityWhenShown;
        bool oscilloscope, vectorscope;
    } cases[] = { { 0.5f, 0.5f, true, true }, { 0.5f, 0.0f, false, false }, { 0.0f, 0.5f, true, false } };
    for (const auto& c : cases)
    {
        openPrepared (48000.0, 256, c.typeMix);
        editor->scopePanel().prepareAnalysisViews();
        editor->scopePanel().updateScopeVisuals();
        processor->audioEngine().idleGate().suspend();
        editor->scopePanel().followAnalysisIdle(); // stopped while idle
        // Lowered by hand, so finding it raised afterwards can only come from
        // startShownAnalysisViews().
        processor->getTapFeed().feedWanted4.store (false);
        processor->editorSide().uiProperties().scopeOpacity = c.opacityWhenShown;
        editor->scopePanel().startShownAnalysisViews();
        EXPECT_TRUE (processor->getTapFeed().feedWanted2.load());
        EXPECT_EQ (editor->scopePanel().getOscilloscope().isActive(), c.oscilloscope)
            << c.typeMix << " " << c.opacityWhenShown;
        // The vectorscope column is checked through this flag rather than through the view itself.
        EXPECT_EQ (processor->getTapFeed().feedWanted4.load(), c.vectorscope) << c.typeMix << " " << c.opacityWhenShown;
        editor.reset();
    }
}

TEST_F (AnalysisFeed, ClosingTheEditorLowersBothTaps)
{
    openPrepared (48000.0, 256, 0.5f);
    editor->scopePanel().prepareAnalysisViews();
    editor->scopePanel().updateScopeVisuals();
    // Both flags are seen raised first, so the low values after the reset are a real change. The
    // processor outlives the editor and can still be asked.
    EXPECT_TRUE (processor->getTapFeed().feedWanted2.load());
    EXPECT_TRUE (processor->getTapFeed().feedWanted4.load());
    editor.reset();
    EXPECT_FALSE (processor->getTapFeed().feedWanted2.load());
    EXPECT_FALSE (processor->getTapFeed().feedWanted4.load());
}

} // namespace shaper::test
