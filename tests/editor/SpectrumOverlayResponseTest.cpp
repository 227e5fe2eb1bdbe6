/*
 * Checks the figures behind the drawn EQ curve: which frequencies are sampled, what the
 * stand-alone node filters give, and what the display's own engines answer. The earlier tests work
 * on plain NodeFigures and need no processor, as the response functions take null for their first
 * argument. The later ones build a processor, write node values into it and ask EqDisplayEngines
 * for a matching engine. Output arrays often start with a marker value, which tells a written zero
 * from an untouched entry.
 */
#include "editor/EqDisplayEngines.h"
#include "editor/EqResponseMaths.h"

#include "processor/ShaperAudioProcessor.h"
#include "processor/StageEq.h"
#include "processor/StageEqConfig.h"
#include "scope/SpectrumView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The plug-in entry point that JUCE expects each plug-in to define. It is declared here so the
// tests can make a processor the way a host does.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{
namespace
{
    using ui::eqresponse::NodeFigures;

    // The field numbers that setEqNodeField takes, as plain ints.
    constexpr int gainField = StageEq::gain;
    constexpr int freqField = StageEq::freq;
    constexpr int qField = StageEq::q;
    constexpr int typeField = StageEq::type;
    constexpr int slopeField = StageEq::slope;
    constexpr int enabledField = StageEq::enabled;

    // The entry point returns a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr. The cast is unchecked and relies on the plug-in creating this very class.
    std::unique_ptr<ShaperAudioProcessor> makeProcessor()
    {
        return std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    }

    // A view that already has a size, since the plot area, and with it the mapping between x and
    // frequency, depends on the bounds.
    struct LaidOutView
    {
        LaidOutView() { view.setSize (562, 110); }
        juce::Rectangle<float> plot() const { return view.getPlotArea(); }
        scope::kit::SpectrumView view;
    };

    // A narrow loud peak crowds its 19 points into a third of an octave around it, so the curve
    // reaches its full height; a node at 0 dB adds none.
    TEST (SpectrumOverlayResponse, ANarrowPeakAddsNineteenPointsAroundItsFrequency)
    {
        LaidOutView laidOut;
        std::vector<float> plain, crowded;
        // The figures are gain in dB, frequency, Q and enabled. Both nodes are equally narrow, so
        // gain is the one difference between the two runs.
        const NodeFigures flat[] = { { 0.0f, 1000.0f, 10.0f, true } };
        const NodeFigures peak[] = { { 12.0f, 1000.0f, 10.0f, true } };
        ui::eqresponse::sampleFrequencies (&laidOut.view, laidOut.plot(), 200, flat, 1, plain);
        ui::eqresponse::sampleFrequencies (&laidOut.view, laidOut.plot(), 200, peak, 1, crowded);
        // 200 steps have 201 ends, both edges of the plot included.
        ASSERT_EQ (plain.size(), 201u);
        ASSERT_EQ (crowded.size(), plain.size() + 19);
        EXPECT_TRUE (std::is_sorted (crowded.begin(), crowded.end()));

        std::vector<float> added;
        // Both runs share the same even grid, so the difference leaves just the crowded points. It
        // needs sorted input, which is one reason for the order check above.
        std::set_difference (crowded.begin(), crowded.end(), plain.begin(), plain.end(), std::back_inserter (added));
        ASSERT_EQ (added.size(), 19u);
        // The ends lie at equal ratios from the centre: 1000 / 850 and 1177 / 1000 are both about
        // 1.177.
        EXPECT_NEAR (added.front(), 850.0f, 2.0f);
        EXPECT_NEAR (added.back(), 1177.0f, 2.0f);
        // An exact search: with an odd count spaced evenly by ratio, the middle point falls on the
        // node's own frequency, where the peak is highest.
        EXPECT_TRUE (std::binary_search (crowded.begin(), crowded.end(), 1000.0f));
    }

    TEST (SpectrumOverlayResponse, NoViewOrNoStepsGivesNoFrequencies)
    {
        LaidOutView laidOut;
        // Starts with an entry, so an empty result shows that the function clears the list even
        // when it has nothing to add.
        std::vector<float> out{ 1.0f };
        const NodeFigures peak[] = { { 12.0f, 1000.0f, 10.0f, true } };
        ui::eqresponse::sampleFrequencies (nullptr, laidOut.plot(), 200, peak, 1, out);
        EXPECT_TRUE (out.empty());
        ui::eqresponse::sampleFrequencies (&laidOut.view, laidOut.plot(), 0, peak, 1, out);
        EXPECT_TRUE (out.empty());
    }

    // The stand-alone filters keep their frequency inside 20 Hz .. 0.49 of the rate, and the node
    // number alone picks shelf or peak.
    TEST (SpectrumOverlayResponse, StandAloneFiltersClampTheirFrequency)
    {
        // The frequency asked for, the limit it should be held to, and the sample rate. The upper
        // limits are 0.49 x 48000 = 23520 and 0.49 x 44100 = 21609.
        struct Case
        {
            float freq;
            float sameAs;
            double rate;
        };
        for (const auto& c :
             { Case{ 5.0f, 20.0f, 48000.0 }, Case{ 30000.0f, 23520.0f, 48000.0 }, Case{ 30000.0f, 21609.0f, 44100.0 } })
            for (int node : { 0, 1, 3 })
            {
                const auto clamped = ui::eqresponse::nodeFilter ({ 6.0f, c.freq, 0.7f, true }, node, c.rate);
                const auto reference = ui::eqresponse::nodeFilter ({ 6.0f, c.sameAs, 0.7f, true }, node, c.rate);
                ASSERT_TRUE (clamped.exists);
                // Comparing coefficients rather than a curve shows that the two designs agree at
                // all frequencies.
                for (size_t i = 0; i < 6; ++i)
                    EXPECT_NEAR (clamped.coefficients[i], reference.coefficients[i], 1.0e-9)
                        << c.freq << " node " << node;
            }

        // A low shelf lifts the lows, a high shelf the highs, a peak its centre.
        const double rate = 48000.0;
        // The same figures three times, so the node number alone makes the difference: 0 gives the
        // low shelf, 3 the high shelf and 2 a peak.
        const auto low = ui::eqresponse::nodeFilter ({ 6.0f, 1000.0f, 0.7f, true }, 0, rate);
        const auto high = ui::eqresponse::nodeFilter ({ 6.0f, 1000.0f, 0.7f, true }, 3, rate);
        const auto peak = ui::eqresponse::nodeFilter ({ 6.0f, 1000.0f, 0.7f, true }, 2, rate);
        // 30 Hz and 15 kHz are far enough from 1 kHz for a shelf to have levelled out, at its full
        // 6 dB on one side and near 0 on the other.
        EXPECT_NEAR (20.0 * std::log10 (low.magnitudeAt (30.0, rate)), 6.0, 0.05);
        EXPECT_NEAR (20.0 * std::log10 (low.magnitudeAt (15000.0, rate)), 0.0, 0.05);
        EXPECT_NEAR (20.0 * std::log10 (high.magnitudeAt (15000.0, rate)), 6.0, 0.1);
        EXPECT_NEAR (20.0 * std::log10 (peak.magnitudeAt (1000.0, rate)), 6.0, 1.0e-6);
        EXPECT_NEAR (20.0 * std::log10 (peak.magnitudeAt (30.0, rate)), 0.0, 0.05);
    }

    TEST (SpectrumOverlayResponse, QuietNodesHaveNoFilterAndAFlatSum)
    {
        const double rate = 48000.0;
        // The threshold is 0.01 dB on the size of the gain, whatever its sign: 0.009 falls below
        // it, while -0.01 just reaches it.
        EXPECT_FALSE (ui::eqresponse::nodeFilter ({ 0.009f, 1000.0f, 1.0f, true }, 1, rate).exists);
        EXPECT_TRUE (ui::eqresponse::nodeFilter ({ -0.01f, 1000.0f, 1.0f, true }, 1, rate).exists);

        const NodeFigures nodes[12]{};
        const float frequencies[] = { 20.0f, 100.0f, 1000.0f, 10000.0f, 20000.0f };
        // Filled with ones, so the zeros below must have been written by the call.
        float out[5] = { 1, 1, 1, 1, 1 };
        ui::eqresponse::summedResponseDb (nullptr, nodes, 12, rate, frequencies, out, 5);
        for (float db : out)
            EXPECT_EQ (db, 0.0f);
    }

    TEST (SpectrumOverlayResponse, SummedFiltersAddInDecibels)
    {
        const double rate = 48000.0;
        // Two peaks on the same centre and an empty filter. At 1 kHz the sum is 6 + 3 + 0 = 9 dB;
        // adding the linear gains would give another figure.
        const ui::eqresponse::NodeFilter filters[] = {
            ui::eqresponse::nodeFilter ({ 6.0f, 1000.0f, 2.0f, true }, 1, rate),
            ui::eqresponse::nodeFilter ({ 3.0f, 1000.0f, 2.0f, true }, 2, rate),
            {},
        };
        EXPECT_NEAR (ui::eqresponse::summedFilterDb (filters, 3, rate, 1000.0), 9.0, 1.0e-6);

        // A deep cut is still designed and measured in full: -60 dB is a gain of 0.001, and no
        // floor may lift it.
        const auto deep = ui::eqresponse::nodeFilter ({ -60.0f, 1000.0f, 2.0f, true }, 1, rate);
        ASSERT_TRUE (deep.exists);
        EXPECT_NEAR (ui::eqresponse::summedFilterDb (&deep, 1, rate, 1000.0), -60.0, 1.0e-6);

        // A full cut has no usable peak design, so it draws as no filter rather than as garbage.
        const auto cut = ui::eqresponse::nodeFilter ({ -120.0f, 1000.0f, 2.0f, true }, 1, rate);
        EXPECT_FALSE (cut.exists);
        // An absent filter counts as exactly 0 dB, the same as the empty entry in the sum above.
        EXPECT_EQ (ui::eqresponse::summedFilterDb (&cut, 1, rate, 1000.0), 0.0);
    }

    TEST (SpectrumOverlayResponse, ANodeResponseNeedsAnEnabledNodeInRange)
    {
        const double rate = 48000.0;
        // Node 1 is on and node 2 has the same figures but is off, so the enabled flag alone
        // accounts for their different results.
        NodeFigures nodes[4] = { {}, { 6.0f, 1000.0f, 1.0f, true }, { 6.0f, 1000.0f, 1.0f, false }, {} };
        const float at[] = { 1000.0f };
        struct Case
        {
            int node;
            float expected;
        };
        // 4 is one past the last node and -1 lies before the first; both must give a flat 0 dB
        // rather than read outside the array.
        for (const auto& c : { Case{ 1, 6.0f }, Case{ 2, 0.0f }, Case{ 0, 0.0f }, Case{ 4, 0.0f }, Case{ -1, 0.0f } })
        {
            // The marker shows that a refused node still gets its output written, as 0.
            float out[1] = { 99.0f };
            ui::eqresponse::nodeResponseDb (nullptr, nodes, 4, c.node, rate, at, out, 1);
            EXPECT_NEAR (out[0], c.expected, 1.0e-4) << "node " << c.node;
        }
    }

    // The display engines answer only once the processor's side has an engine, then follow the
    // side's node values; the overlay never touches the processor's own engine.
    TEST (SpectrumOverlayResponse, AMirrorFollowsItsSidesNodesAtTheEqRate)
    {
        auto processor = makeProcessor();
        ui::EqDisplayEngines engines;
        // Before prepareToPlay the rate is 48 kHz, which lets the curve be drawn without audio
        // running.
        EXPECT_EQ (ui::EqDisplayEngines::eqRate (*processor), 48000.0);
        const int side = 13;
        // No node of this side has been touched yet, so there is nothing to mirror. The indices -1
        // and 24 must give null as well.
        EXPECT_EQ (engines.sideEngine (*processor, side), nullptr);
        EXPECT_EQ (engines.sideEngine (*processor, -1), nullptr);
        EXPECT_EQ (engines.sideEngine (*processor, 24), nullptr);

        auto& nodes = processor->eqNodes();
        // Enabled comes last, so the node comes on with its values in place. The writes must leave
        // the side with an engine of its own, which the mirror depends on.
        nodes.setEqNodeField (side, 1, freqField, 2000.0f, 0);
        nodes.setEqNodeField (side, 1, qField, 2.0f, 0);
        nodes.setEqNodeField (side, 1, gainField, 6.0f, 0);
        nodes.setEqNodeField (side, 1, enabledField, 1.0f, 0);
        ASSERT_TRUE (processor->audioEngine().stageEqEngines().hasStageEqEngine (side));

        const auto* mirror = engines.sideEngine (*processor, side);
        ASSERT_NE (mirror, nullptr);
        // The mirror has to be a separate object: asking the engine that belongs to the audio side
        // would tie drawing to processing.
        EXPECT_NE (mirror, processor->audioEngine().stageEqEngines().side (side).engine());
        // The node's centre, where the full 6 dB shows, and a frequency ten times lower, where a
        // peak with Q 2 has almost died away.
        const float at[] = { 2000.0f, 200.0f };
        float db[2] = {};
        mirror->magnitudeResponseDb (at, db, 2);
        EXPECT_NEAR (db[0], 6.0f, 0.05f);
        EXPECT_NEAR (db[1], 0.0f, 0.2f);

        // Asking again with nothing changed must keep the revision, so a caller can use it to tell
        // whether a curve is out of date.
        const auto before = mirror->revision();
        EXPECT_EQ (engines.sideEngine (*processor, side)->revision(), before);
        nodes.setEqNodeField (side, 1, gainField, -3.0f, 0);
        // The same object is updated in place, so the pointer stays good and the raised revision
        // is what announces the change. The mirror is asked for before its curve is read again.
        EXPECT_EQ (engines.sideEngine (*processor, side), mirror);
        EXPECT_GT (mirror->revision(), before);
        mirror->magnitudeResponseDb (at, db, 2);
        EXPECT_NEAR (db[0], -3.0f, 0.05f);

        processor->prepareToPlay (96000.0, 256);
        // Compared with the engine's own rate rather than with 96000, because the EQ need not run
        // at the host's rate.
        EXPECT_EQ (ui::EqDisplayEngines::eqRate (*processor), processor->audioEngine().stageEqEngines().engineRate());
        EXPECT_GT (ui::EqDisplayEngines::eqRate (*processor), 0.0);
    }

    TEST (SpectrumOverlayResponse, TheOneBandEngineMeasuresSlopesAndNeedsAProcessor)
    {
        ui::EqDisplayEngines engines;
        const float at[] = { 1000.0f };
        // Stays at 5 after the refused call: without a processor displayResponse returns false and
        // leaves the output alone, while displaySlope answers 0.
        float db[1] = { 5.0f };
        EXPECT_FALSE (engines.displayResponse (nullptr, 0, 1000.0f, 6.0f, 1.0f, 12.0f, at, db, 0, 0, 0, 0, 0, 0.5f));
        EXPECT_EQ (db[0], 5.0f);
        EXPECT_EQ (engines.displaySlope (nullptr, 3, 1000.0f, 0.0f, 0.707f, 24.0f), 0.0f);

        auto processor = makeProcessor();
        ASSERT_TRUE (
            engines.displayResponse (processor.get(), 0, 1000.0f, 6.0f, 1.0f, 12.0f, at, db, 0, 0, 0, 0, 0, 0.5f));
        EXPECT_NEAR (db[0], 6.0f, 0.05f);

        // The same band on an engine of its own measures the same slope.
        for (const float slope : { 12.0f, 24.0f, 48.0f })
        {
            eqkit::EngineConfig config;
            config.bandCount = 1;
            config.channelCount = 1;
            // Takes the cut fade from the stage configuration, since a different setting could
            // change the measured slope.
            config.cutFade = stageEqConfig().cutFade;
            eqkit::Engine reference (config);
            // Prepared before the band is set, at 48 kHz to match the rate of a processor that has
            // not been prepared.
            reference.prepare (48000.0, 0, 1);
            eqkit::BandParams band;
            band.type = 3;
            band.freq = 1000.0f;
            band.q = 0.707f;
            band.slope = slope;
            reference.setBandParams (0, band);
            reference.magnitudeResponseDb (at, db, 1);
            const float measured = engines.displaySlope (processor.get(), 3, 1000.0f, 0.0f, 0.707f, slope);
            // Exact equality is fair here because both engines do the same sums on the same input.
            EXPECT_EQ (measured, reference.bandSlopeDb (0)) << slope;
            // 0 is also the answer given without a processor, so this rules out two failures
            // agreeing with each other.
            EXPECT_NE (measured, 0.0f);
        }
        // Shows that the slope argument reaches the band; an engine that ignored it would give the
        // same figure twice.
        EXPECT_NE (engines.displaySlope (processor.get(), 3, 1000.0f, 0.0f, 0.707f, 12.0f),
                   engines.displaySlope (processor.get(), 3, 1000.0f, 0.0f, 0.707f, 48.0f));
        // Types out of range are clamped rather than refused.
        EXPECT_TRUE (
            engines.displayResponse (processor.get(), 99, 1000.0f, 6.0f, 1.0f, 12.0f, at, db, 0, 0, 0, 0, 0, 0.5f));
    }

} // namespace
} // namespace shaper::test
