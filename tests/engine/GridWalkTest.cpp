/*
 * Runs the grid walk and its bus splitter on short signals and compares each result with gains
 * worked out by hand or with separate Linkwitz-Riley filters used as references. A rig owns the
 * splits, send ramps and flags and hands the walk pointers to them, so a test sets up its cells,
 * bands and sends first, calls prepare(), and only then runs frames one sample at a time. Several
 * tests change the plan between prepare() and the first frame to isolate one decision of the walk.
 * The later tests crossfade a column between two band counts, with the expected output weighted by
 * the fade position.
 */
#include "engine/GridWalk.h"

#include "GridSends.h"
#include "engine/StageId.h"
#include "processor/ColumnSplit.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace shaper
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr float xover1Hz = 500.0f;
    constexpr float xover2Hz = 4000.0f;

    using Section = juce::dsp::LinkwitzRileyFilter<float>;
    using Type = juce::dsp::LinkwitzRileyFilterType;

    // Builds a reference filter with empty state for two channels. It keeps a history per channel,
    // so a test must feed it each sample of the run once, in order, or it drifts away from the
    // walk it is compared with.
    std::unique_ptr<Section> sectionAt (Type type, float cutoffHz)
    {
        auto section = std::make_unique<Section>();
        section->setType (type);
        section->prepare ({ rate, (juce::uint32) blockSize, 2 });
        section->setCutoffFrequency (cutoffHz);
        return section;
    }

    // Three sines that fall on different sides of the test crossovers. At 48 kHz, 0.011 radians
    // per sample is about 84 Hz, 0.23 about 1757 Hz and 1.3 about 9931 Hz, so channel 0 has
    // content below 500 Hz, between 500 and 4000 Hz, and above. The channel number changes the
    // first and last sine, so swapped channels show. The sum stays within 0.6.
    float signalAt (int channel, int i)
    {
        return 0.3f * std::sin (0.011f * (float) i * (float) (channel + 1)) + 0.2f * std::sin (0.23f * (float) i) +
               0.1f * std::sin (1.3f * (float) i + (float) channel);
    }

    // The walk with four real column splits, the 43 send smoothers at chosen values and the
    // cells' created flags; the cells run through a visit the test chooses (identity by default).
    struct WalkRig
    {
        WalkRig()
        {
            for (auto& split : splits)
            {
                split = std::make_unique<ColumnSplit>();
                split->prepare (rate, blockSize);
            }
            neutral.fill (true);
            setSends (test::defaultSends (1.0f));
        }

        // Snaps the ramps, so the gains stand at their values from the first frame. Call it before
        // prepare(), because the plan's routes and taps depend on the ramps as they are then.
        void setSends (const test::Sends& sends)
        {
            for (int i = 0; i < GridRoute::sendCount; ++i)
                ramps[(size_t) i].snap (sends[(size_t) i]);
        }

        // Keeps the column's filters and the walk's band count in step: the sections are reset for
        // the new count, then given their crossovers, and the walk is told last. Changing
        // walk.bandCounts alone would leave the split set up for another layout.
        void setBands (int column, int bands)
        {
            auto& split = *splits[(size_t) column];
            split.resetSectionsFor (bands);
            split.updateCrossovers (bands, xover1Hz, xover2Hz, rate);
            walk.bandCounts[(size_t) column] = bands;
        }

        // Cells lie in one flat array, three rows to a column, all counted from 0: column 2, row 0
        // is index 6, and column 1, row 2 is index 5. The tests use the same numbering for
        // liveCell, busRowActive and the splitter's flags and peaks.
        void create (int column, int row) { created[(size_t) (3 * column + row)] = true; }

        // Connects the walk to this rig's own ramps and splits, then lets it plan the block. The
        // walk keeps raw pointers into the rig, so the rig must stay at its address and outlive
        // the walk's use. May be called again for each further block.
        void prepare (bool stereo = true)
        {
            walk.stereo = stereo;
            walk.sendRamps = ramps.data();
            for (int column = 0; column < 4; ++column)
            {
                auto& split = *splits[(size_t) column];
                walk.columnState[(size_t) column].sections = { &split.splitLow, &split.splitHigh, &split.allpassLow,
                                                               &split.allpassTop };
                walk.columnState[(size_t) column].crossoverHz = &split.crossoverHz;
                walk.splitter.pairs2[(size_t) column] = &split.busPairs2;
                walk.splitter.pairs3[(size_t) column] = &split.busPairs3;
            }
            const int lookahead[4] = { 0, 0, 0, 0 };
            walk.prepareBlock (created, neutral, lookahead, blockSize);
        }

        /** One sample through the walk: gains, cut-off check every 32 samples, the frame. */
        std::array<float, 2> frame (float left, float right, int index)
        {
            // Index 0 counts as a check, so a loop that starts at 0 has its bus cut-offs in place
            // before the first filtered sample. The tests that run a single frame without split
            // columns pass index 1 and skip it.
            if (index % GridWalk::cutoffCheckInterval == 0)
                walk.updateBusCutoffs();
            // The gains move before the sample is computed, so a ramp with one step left already
            // has its target value in this frame.
            walk.advanceRouteGains();
            walk.generalSamplePath (left, right, visit);
            return { left, right };
        }

        std::array<std::unique_ptr<ColumnSplit>, 4> splits;
        std::array<LinearRamp, GridRoute::sendCount> ramps{};
        std::array<bool, 12> created{};
        std::array<bool, 12> neutral{};
        GridWalk walk;
        // Leaves both samples as they are, so a created cell passes its input on unchanged unless
        // a test sets its own visit. It is handed over with each frame and can therefore be
        // replaced after prepare().
        std::function<void (int, int, float&, float&)> visit = [] (int, int, float&, float&) {};
    };

    //==============================================================================================
    // The general pass

    TEST (GridWalk, OutputTapsWithoutGainOrWithoutTapGiveSilence)
    {
        struct Case
        {
            const char* name;
            bool tapRampsToZero; // the tap is connected, its gain reaches 0 on this sample
        };
        for (const Case c : { Case{ "tap at gain 0", true }, Case{ "no tap", false } })
        {
            SCOPED_TRACE (c.name);
            WalkRig rig;
            rig.create (1, 1);
            auto sends = test::defaultSends (1.0f);
            for (int row = 0; row < 3; ++row)
                sends[(size_t) test::outputSend (row)] = 0.0f;
            rig.setSends (sends);
            if (c.tapRampsToZero)
            {
                // Set after setSends(), which would snap the ramp again. With current 1, target 0
                // and one step remaining, the tap still counts in the plan, yet the gain that the
                // first frame applies is already 0.
                auto& tap = rig.ramps[(size_t) test::outputSend (1)];
                tap.current = 1.0f;
                tap.target = 0.0f;
                tap.remaining = 1;
            }
            rig.prepare();
            EXPECT_EQ (rig.walk.plan.tapCount, c.tapRampsToZero ? 1 : 0);
            const auto out = rig.frame (0.5f, -0.25f, 1);
            EXPECT_EQ (out[0], 0.0f);
            EXPECT_EQ (out[1], 0.0f);
        }
    }

    // Column 0 has no cell here. An input send of 0.3 applied as a gain would give 0.15 for the
    // left sample of 0.5, but the test demands exactly 0.5 for each of the three send values.
    TEST (GridWalk, AnEmptyFirstColumnTakesTheInputAtUnityWhateverItsSendSays)
    {
        for (const float inR2 : { 0.0f, 0.3f, 1.0f })
        {
            WalkRig rig;
            rig.create (1, 1);
            auto sends = test::defaultSends (1.0f);
            sends[(size_t) test::inputSend (1)] = inR2;
            rig.setSends (sends);
            rig.prepare();
            const auto out = rig.frame (0.5f, -0.25f, 1);
            EXPECT_EQ (out[0], 0.5f) << "in_r2 " << inR2;
            EXPECT_EQ (out[1], -0.25f) << "in_r2 " << inR2;
        }
    }

    TEST (GridWalk, AThreeBandFirstColumnSplitsTheInputBusRow)
    {
        // No cell is created: the split of the first column alone carries the signal, and its
        // three bands meet again at the three output taps.
        WalkRig rig;
        rig.setBands (0, 3);
        test::Sends sends{};
        sends[(size_t) GridRoute::inputBusSend] = 1.0f; // row 1 of the split first column
        for (int row = 0; row < 3; ++row)
            sends[(size_t) test::outputSend (row)] = 1.0f;
        rig.setSends (sends);
        rig.prepare();

        // The band sum of a three-band split is both crossovers' all-passes of its input.
        const auto& hz = rig.splits[0]->crossoverHz;
        auto first = sectionAt (Type::allpass, hz[0]);
        // The tolerance below is needed because the walk adds three filtered bands while the
        // reference runs two all-passes in series. The two agree mathematically but round
        // differently.
        auto second = sectionAt (Type::allpass, hz[1]);
        for (int i = 0; i < 2048; ++i)
        {
            const auto out = rig.frame (signalAt (0, i), signalAt (1, i), i);
            for (int channel = 0; channel < 2; ++channel)
            {
                const float expected =
                    second->processSample (channel, first->processSample (channel, signalAt (channel, i)));
                ASSERT_NEAR (out[(size_t) channel], expected, 2.0e-6f) << "sample " << i;
            }
        }
    }

    // With two bands, rows 1 and 2 carry the high and low band, whose sum has the phase of an
    // all-pass at the crossover. Row 0 is not split, so it goes through that all-pass to stay in
    // phase with them, and this must not depend on its cell being run.
    TEST (GridWalk, RowZeroOfTwoBandsPassesTheTopAllpassWhetherOrNotItsCellRuns)
    {
        for (const bool c3r1Runs : { false, true })
        {
            WalkRig rig;
            rig.create (1, 0); // c2r1 carries the input to row 0 of the split third column
            rig.create (2, 0);
            rig.setBands (2, 2);
            test::Sends sends{};
            sends[(size_t) test::inputSend (1)] = 1.0f;
            sends[(size_t) test::rowSend (0, 1, 0)] = 1.0f;
            sends[(size_t) test::rowSend (1, 0, 0)] = 1.0f;
            sends[(size_t) test::rowSend (2, 0, 0)] = 1.0f;
            for (int row = 0; row < 3; ++row)
                sends[(size_t) test::outputSend (row)] = 1.0f;
            rig.setSends (sends);
            rig.prepare();
            // Checked before the override, so that the false case really switches off a cell that
            // the plan had live. The override has to follow prepare(), which makes the plan.
            ASSERT_TRUE (rig.walk.plan.liveCell[6]);
            rig.walk.plan.liveCell[6] = c3r1Runs;
            int c3r1Visits = 0;
            rig.visit = [&] (int column, int row, float&, float&) { c3r1Visits += column == 2 && row == 0 ? 1 : 0; };

            auto top = sectionAt (Type::allpass, rig.splits[2]->crossoverHz[0]);
            for (int i = 0; i < 2048; ++i)
            {
                const auto out = rig.frame (signalAt (0, i), signalAt (1, i), i);
                for (int channel = 0; channel < 2; ++channel)
                    ASSERT_NEAR (out[(size_t) channel], top->processSample (channel, signalAt (channel, i)), 2.0e-6f)
                        << "sample " << i << (c3r1Runs ? " with c3r1" : " without c3r1");
            }
            // One visit per frame or none at all. This proves that the two cases took different
            // paths although their audio is the same.
            EXPECT_EQ (c3r1Visits, c3r1Runs ? 2048 : 0);
        }
    }

    TEST (GridWalk, ABandRowSendLandsOnlyOnAFedBusOfAColumnWithBus)
    {
        struct Case
        {
            const char* name;
            bool keepBus, keepRowActive;
            bool heard;
        };
        const Case cases[] = { { "bus and row fed", true, true, true },
                               { "no bus in the column", false, true, false },
                               { "row not fed", true, false, false } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            WalkRig rig;
            rig.create (0, 2);
            rig.setBands (1, 2);
            test::Sends sends{};
            sends[(size_t) test::inputSend (2)] = 1.0f;
            sends[(size_t) test::rowSend (0, 2, 2)] = 1.0f; // into the low band row of column 2
            for (int row = 0; row < 3; ++row)
                sends[(size_t) test::outputSend (row)] = 1.0f;
            rig.setSends (sends);
            rig.prepare();
            // Both flags must be on after prepare(), otherwise clearing one would prove nothing.
            // Index 5 is 3 * 1 + 2, the low band row of the second column.
            ASSERT_TRUE (rig.walk.hasBus[1]);
            ASSERT_TRUE (rig.walk.busRowActive[5]);
            rig.walk.hasBus[1] = c.keepBus;
            rig.walk.busRowActive[5] = c.keepRowActive;

            // Only the low band of row 2's bus reaches row 2.
            auto low = sectionAt (Type::lowpass, rig.splits[1]->crossoverHz[0]);
            float largestError = 0.0f, loudest = 0.0f;
            for (int i = 0; i < 2048; ++i)
            {
                const auto out = rig.frame (signalAt (0, i), signalAt (1, i), i);
                for (int channel = 0; channel < 2; ++channel)
                {
                    // The reference advances only in the case that is heard. In the other two the
                    // output must be silent from the first sample, so no filter history is needed.
                    const float expected = c.heard ? low->processSample (channel, signalAt (channel, i)) : 0.0f;
                    largestError = std::max (largestError, std::abs (out[(size_t) channel] - expected));
                    loudest = std::max (loudest, std::abs (out[(size_t) channel]));
                }
            }
            EXPECT_LT (largestError, 2.0e-6f);
            // Keeps the heard case from passing on near silence: the 84 Hz sine of amplitude 0.3
            // lies well under the 500 Hz crossover, so the low band must exceed 0.1 at some point.
            EXPECT_EQ (loudest > 0.1f, c.heard);
        }
    }

    TEST (GridWalk, MonoKeepsTheRightAtZeroAndAppliesNoMatrix)
    {
        for (const bool stereo : { false, true })
        {
            WalkRig rig;
            rig.create (1, 1);
            rig.prepare (stereo);
            ASSERT_EQ (rig.walk.plan.tapCount, 1);
            // Placed on tap 0, which the check above shows to be the only one. In stereo, 0.5 and
            // -0.25 come out as -0.25 and 0.5. In mono the swap would move the signal to the right
            // and leave the left at 0, so an unchanged left shows that the matrix was skipped.
            rig.walk.plan.tapBoundary[0].set (0.0f, 1.0f, 1.0f, 0.0f); // a channel swap
            const auto out = rig.frame (0.5f, stereo ? -0.25f : 0.0f, 1);
            EXPECT_EQ (out[0], stereo ? -0.25f : 0.5f);
            EXPECT_EQ (out[1], stereo ? 0.5f : 0.0f);
        }
    }

    TEST (GridWalk, RowSendsWireAndBusFeedCarryTheirGains)
    {
        // Column 1 rows 1 and 3 send into c2r2 with 0.25 and 0.5: the output is their sum.
        WalkRig rig;
        rig.create (0, 0);
        rig.create (0, 2);
        rig.create (1, 1);
        test::Sends sends{};
        sends[(size_t) test::inputSend (0)] = 1.0f;
        sends[(size_t) test::inputSend (2)] = 0.5f;
        sends[(size_t) test::rowSend (0, 0, 1)] = 0.25f;
        sends[(size_t) test::rowSend (0, 2, 1)] = 0.5f;
        sends[(size_t) test::rowSend (1, 1, 1)] = 1.0f;
        sends[(size_t) test::outputSend (1)] = 0.5f;
        rig.setSends (sends);
        rig.prepare();
        const auto out = rig.frame (1.0f, -1.0f, 1);
        // Row 1 brings 1.0 * 0.25 = 0.25 and row 3 brings 0.5 * 0.5 = 0.25. Their sum of 0.5
        // passes c2r2's own send at 1 and the output tap at 0.5, giving 0.25 on the left and -0.25
        // on the right.
        const float expected = 0.5f * (0.25f + 0.5f * 0.5f);
        EXPECT_FLOAT_EQ (out[0], expected);
        EXPECT_FLOAT_EQ (out[1], -expected);
    }

    // Two rigs with the same setup get the same input, rig 0 frame by frame and rig 1 in chunks.
    // The results are compared for equality without a tolerance, so the chunk path has to do the
    // same float operations in the same order for each sample.
    TEST (GridWalk, AChunkOfFramesGivesTheSamplesOfOneFrameAtATime)
    {
        // Every cell created, cross sends, and a visit whose cells keep their own one-pole state,
        // so that a cell taking its frames out of order would show; stereo and mono.
        for (const bool stereo : { true, false })
        {
            SCOPED_TRACE (stereo ? "stereo" : "mono");
            std::array<std::unique_ptr<WalkRig>, 2> rigs{ std::make_unique<WalkRig>(), std::make_unique<WalkRig>() };
            // Indexed by rig, cell and channel. Each rig needs a state of its own, because rig 0
            // finishes its whole run before rig 1 starts.
            std::array<std::array<std::array<float, 2>, 12>, 2> poles{};
            for (size_t r = 0; r < 2; ++r)
            {
                auto& rig = *rigs[r];
                rig.created.fill (true);
                rig.neutral.fill (false);
                auto sends = test::defaultSends (1.0f);
                sends[(size_t) test::rowSend (0, 0, 1)] = 0.25f;
                sends[(size_t) test::rowSend (1, 1, 2)] = 0.5f;
                sends[(size_t) test::outputSend (0)] = 0.75f;
                rig.setSends (sends);
                auto& state = poles[r];
                rig.visit = [&state] (int column, int row, float& left, float& right)
                {
                    auto& pole = state[(size_t) (3 * column + row)];
                    // The offset differs between cells, for example 0.02 for column 2, row 0 and
                    // -0.02 for column 0, row 2, so mixed-up cells show. The right channel has no
                    // offset on purpose: a right input of 0 then stays exactly 0, which the mono
                    // case relies on.
                    pole[0] = 0.7f * pole[0] + 0.3f * left + 0.01f * (float) (column - row);
                    pole[1] = 0.6f * pole[1] + 0.4f * right;
                    left = std::tanh (pole[0] + 0.5f * left);
                    right = std::tanh (pole[1] - 0.25f * right);
                };
                rig.prepare (stereo);
                rig.walk.metering = true;
                // A matrix of its own on every route and tap, as stages in different bases give.
                auto& plan = rig.walk.plan;
                // Written after prepare() and in the same way for both rigs. The values depend on
                // the route's indices, so a matrix taken from the wrong route changes the output:
                // t = 1 and i = 2 give 0.9, 0.1, -0.15 and 1.0.
                for (size_t t = 0; t < plan.routes.size(); ++t)
                    for (int i = 0; i < plan.routeCount[t]; ++i)
                        plan.routes[t][(size_t) i].boundary.set (0.9f, 0.2f - 0.05f * (float) i, -0.15f,
                                                                 1.1f - 0.1f * (float) t);
                for (int tap = 0; tap < plan.tapCount; ++tap)
                    plan.tapBoundary[(size_t) tap].set (0.8f, -0.3f, 0.25f + 0.1f * (float) tap, 0.95f);
            }
            ASSERT_TRUE (rigs[1]->walk.chunkable());

            // Three full chunks and a rest of five frames, so the last call also covers a chunk
            // that is not full.
            constexpr int frames = 3 * GridWalk::chunkFrames + 5;
            std::vector<float> left (frames), right (frames);
            std::vector<std::array<float, 2>> expected;
            for (int i = 0; i < frames; ++i)
            {
                left[(size_t) i] = signalAt (0, i);
                right[(size_t) i] = stereo ? signalAt (1, i) : 0.0f;
                expected.push_back (rigs[0]->frame (left[(size_t) i], right[(size_t) i], i));
            }
            // One advance is enough for the run, although rig 0 advances at each frame: the ramps
            // were snapped, so the gains stay constant. With moving ramps the two rigs would part.
            rigs[1]->walk.advanceRouteGains();
            // The chunks work in place, overwriting the input that rig 0 has already used. In mono
            // the right pointer is null, and the right buffer keeps the zeros it was filled with.
            for (int i = 0; i < frames; i += GridWalk::chunkFrames)
                rigs[1]->walk.generalChunkPath (left.data() + i, stereo ? right.data() + i : nullptr,
                                                std::min (GridWalk::chunkFrames, frames - i),
                                                GridWalk::frameByFrame (rigs[1]->visit));
            for (int i = 0; i < frames; ++i)
            {
                ASSERT_EQ (left[(size_t) i], expected[(size_t) i][0]) << i;
                ASSERT_EQ (right[(size_t) i], expected[(size_t) i][1]) << i; // mono: 0 in both
            }
            EXPECT_GT (rigs[0]->walk.inputPeak[0], 0.0f);
            EXPECT_EQ (rigs[1]->walk.inputPeak, rigs[0]->walk.inputPeak);
        }

        // A column split into bands takes the frame-by-frame walk.
        WalkRig split;
        split.create (1, 1);
        split.setBands (1, 2);
        split.prepare();
        EXPECT_FALSE (split.walk.chunkable());
    }

    //==============================================================================================
    // The bus splitter

    struct PairRig
    {
        // Drives the splitter without a walk, as the second column. No cut-off check runs here, so
        // the five pairs get their crossovers by hand, the first in sectionA and the second in
        // sectionB. The splitter points into the split beside it, so the rig must not be moved.
        PairRig()
        {
            split.prepare (rate, blockSize);
            splitter.pairs2[1] = &split.busPairs2;
            splitter.pairs3[1] = &split.busPairs3;
            for (auto* pair : { &split.busPairs2[0], &split.busPairs2[1], &split.busPairs3[0], &split.busPairs3[1],
                                &split.busPairs3[2] })
            {
                pair->sectionA.setCutoffFrequency (xover1Hz);
                pair->sectionB.setCutoffFrequency (xover2Hz);
            }
        }
        ColumnSplit split;
        BusSplitter splitter;
    };

    TEST (BusSplitter, ThreeBandsWithOnlyRowTwosBusRunOneAllpassedLowBand)
    {
        PairRig rig;
        std::array<bool, 12> flags{};
        flags[5] = true; // column 2, row 3
        std::array<float, 12> peaks{};
        auto low = sectionAt (Type::lowpass, xover1Hz);
        auto allpass = sectionAt (Type::allpass, xover2Hz);
        for (int i = 0; i < 1024; ++i)
        {
            // The signal is put on the three bus rows although only one flag is set, so a row that
            // is read in spite of its flag would show up in bands or peaks. The bands start from
            // zero for each sample.
            BusSplitter::Frame bus[3], bands[3]{};
            for (auto& row : bus)
                row = { signalAt (0, i), signalAt (1, i) };
            rig.splitter.addBusBands (1, 3, flags, bus, bands, peaks, true);
            for (int channel = 0; channel < 2; ++channel)
            {
                // The low band also passes an all-pass at the second crossover, which keeps it in
                // phase with the two upper bands that are split there.
                const float expected =
                    allpass->processSample (channel, low->processSample (channel, signalAt (channel, i)));
                ASSERT_NEAR (bands[2][(size_t) channel], expected, 2.0e-6f) << i;
                ASSERT_EQ (bands[0][(size_t) channel], 0.0f);
                ASSERT_EQ (bands[1][(size_t) channel], 0.0f);
            }
        }
        // One split per sample: the two rows without a flag cost no filtering.
        EXPECT_EQ (rig.splitter.busSplitCount, 1024);
        EXPECT_GT (peaks[5], 0.1f);
        EXPECT_EQ (peaks[3], 0.0f);
    }

    TEST (BusSplitter, TwoBandRowsTakeOnlyTheirSideOfTheFirstCrossover)
    {
        struct Case
        {
            int row;
            Type reference;
        };
        for (const Case c : { Case{ 1, Type::highpass }, Case{ 2, Type::lowpass } })
        {
            PairRig rig;
            std::array<bool, 12> flags{};
            // The second column starts at index 3, so row 1 sets flag 4 and row 2 sets flag 5.
            flags[(size_t) (3 + c.row)] = true;
            std::array<float, 12> peaks{};
            auto reference = sectionAt (c.reference, xover1Hz);
            for (int i = 0; i < 1024; ++i)
            {
                BusSplitter::Frame bus[3], bands[3]{};
                for (auto& row : bus)
                    row = { signalAt (0, i), 0.0f };
                rig.splitter.addBusBands (1, 2, flags, bus, bands, peaks, false);
                ASSERT_NEAR (bands[(size_t) c.row][0], reference->processSample (0, signalAt (0, i)), 2.0e-6f)
                    << "row " << c.row << " sample " << i;
                ASSERT_EQ (bands[(size_t) c.row][1], 0.0f) << "mono filters the left channel only";
            }
        }
    }

    TEST (BusSplitter, APairComingIntoUseStartsFromResetAndTakesTheCrossoversAtTheNextCheck)
    {
        WalkRig rig;
        rig.create (0, 2);
        rig.setBands (1, 2);
        test::Sends sends{};
        sends[(size_t) test::inputSend (2)] = 1.0f;
        sends[(size_t) test::rowSend (0, 2, 2)] = 1.0f;
        sends[(size_t) test::outputSend (2)] = 1.0f;
        rig.setSends (sends);

        // The pair rings with a stale state at another cut-off before it is used.
        auto& pair = rig.splits[1]->busPairs2[0];
        // Leaves the pair with a foreign cut-off and 64 samples of a constant 1 in its filter, so
        // that a missing reset cannot go unnoticed.
        pair.sectionA.setCutoffFrequency (90.0f);
        pair.cutoff1 = 90.0f;
        for (int i = 0; i < 64; ++i)
            pair.sectionA.processSample (0, 1.0f);

        rig.prepare();
        EXPECT_TRUE (pair.inUse);
        // -1 matches no real crossover. It marks that the pair has not taken one yet, which the
        // next cut-off check then does.
        EXPECT_EQ (pair.cutoff1, -1.0f);
        float low = 0.0f, high = 0.0f;
        // A zero fed into a reset filter gives exactly zero, while any history left from the
        // constant input would come out here.
        pair.sectionA.processSample (0, 0.0f, low, high);
        EXPECT_EQ (low, 0.0f) << "the stale state is gone";

        rig.walk.updateBusCutoffs();
        EXPECT_EQ (pair.cutoff1, rig.splits[1]->crossoverHz[0]);
        EXPECT_EQ (pair.sectionA.getCutoffFrequency(), rig.splits[1]->crossoverHz[0]);
    }

    TEST (BusSplitter, ThreeToTwoBandsReleasesTheThreeBandPairsAndSilenceReleasesTheRest)
    {
        WalkRig rig;
        rig.create (0, 2);
        rig.setBands (1, 3);
        test::Sends sends{};
        sends[(size_t) test::inputSend (2)] = 1.0f;
        sends[(size_t) test::rowSend (0, 2, 2)] = 1.0f;
        sends[(size_t) test::outputSend (2)] = 1.0f;
        rig.setSends (sends);
        rig.prepare();
        EXPECT_TRUE (rig.splits[1]->busPairs3[0].inUse);

        rig.setBands (1, 2);
        rig.prepare();
        EXPECT_FALSE (rig.splits[1]->busPairs3[0].inUse);
        EXPECT_TRUE (rig.splits[1]->busPairs2[0].inUse);

        // Unfed and silent, the pair is released after two periods of its cut-off.
        sends[(size_t) test::rowSend (0, 2, 2)] = 0.0f;
        rig.setSends (sends);
        // The pair only came into use at the last prepare(), so its cutoff1 is still -1. Without
        // this check the ring-out time below would be worked out from that and turn negative.
        rig.walk.updateBusCutoffs();
        // With a cut-off of 500 Hz this is 2 * 48000 / 500 = 192 samples. Pairs are released at
        // block ends, so the count is rounded up to whole blocks: (192 + 511) / 512 = 1.
        const int rungOut = (int) std::ceil (2.0 * rate / rig.splits[1]->busPairs2[0].cutoff1);
        int blocks = 0;
        // The limit of 100 ends the loop if the pair is never released, and the comparison after
        // it then fails.
        while (rig.splits[1]->busPairs2[0].inUse && blocks < 100)
        {
            rig.prepare();
            rig.walk.releaseSilentPairs (blockSize, rate);
            ++blocks;
        }
        EXPECT_EQ (blocks, (rungOut + blockSize - 1) / blockSize);
    }

    TEST (GridWalk, AFrameAllocatesNothing)
    {
        WalkRig rig;
        rig.create (0, 0);
        rig.create (1, 1);
        rig.create (2, 2);
        rig.setBands (2, 3);
        rig.setBands (3, 2);
        rig.setSends (test::defaultSends (0.7f));
        rig.prepare();
        // The first prepare() stays outside the guard, so it may still allocate. From here to the
        // end of the test a repeated prepare(), a full block of frames and the release of pairs
        // may not.
        const test::ScopedAllocationGuard guard;
        rig.prepare();
        for (int i = 0; i < blockSize; ++i)
            rig.frame (signalAt (0, i), signalAt (1, i), i);
        rig.walk.releaseSilentPairs (blockSize, rate);
    }

} // namespace
} // namespace shaper

namespace shaper
{
namespace
{
    //==============================================================================================
    // The band-count transition

    float stepFor (int factor)
    {
        // Fade length in samples: 0.01 * 48000 = 480 at factor 1 and 1920 at factor 4. The result
        // is the position's increment per sample, rounded to float, and that rounding affects how
        // many steps the fade takes.
        const float length = 0.01f * (float) rate * (float) factor;
        return (float) (1.0 / (double) length);
    }

    struct TransitionRig : WalkRig
    {
        // Call before prepare(), which derives the column's transition data from these values.
        // setBands() sets up the split for the new count only, so a test whose previous layout was
        // split has to restore the sections for the old count itself.
        void start (int column, int from, int to, int factor = 1)
        {
            setBands (column, to);
            walk.inTransition[(size_t) column] = true;
            walk.oldBandCounts[(size_t) column] = from;
            walk.transitionPosition[(size_t) column] = 0.0f;
            walk.transitionStep = stepFor (factor);
        }

        // Same order as frame(): cut-offs, then gains, then the sample. The walk moves the fade
        // position on within the call, so a test that needs the position used for a sample must
        // read it beforehand.
        std::array<float, 2> transitionFrame (float left, float right, int index)
        {
            if (index % GridWalk::cutoffCheckInterval == 0)
                walk.updateBusCutoffs();
            walk.advanceRouteGains();
            walk.transitionSamplePath (left, right, visit);
            return { left, right };
        }
    };

    TEST (BandTransition, TheFadeTakesTenMillisecondsOfSteps)
    {
        struct Case
        {
            int factor;
            int steps;
        };
        // At factor 4, adding the rounded step of 1/1920 for 1920 times stops just short of 1, so
        // one more step is needed: 1921. The position must still end at exactly 1.
        for (const Case c : { Case{ 1, 480 }, Case{ 4, 1921 } })
        {
            TransitionRig rig;
            rig.create (1, 1);
            rig.start (1, 1, 2, c.factor);
            rig.prepare();
            int steps = 0;
            std::vector<float> used;
            while (rig.walk.transitionPosition[1] < 1.0f && steps < 10000)
            {
                used.push_back (rig.walk.transitionPosition[1]);
                rig.transitionFrame (0.1f, 0.1f, steps);
                ++steps;
            }
            EXPECT_EQ (steps, c.steps) << "factor " << c.factor;
            EXPECT_EQ (used.front(), 0.0f) << "the first sample is the previous layout alone";
            EXPECT_EQ (rig.walk.transitionPosition[1], 1.0f);
        }
    }

    // One band to two in column 2, fed by c1r2's row send: the previous layout is the unsplit row
    // (no split of it), the new one the send's high band on row 2's bus; the cell (identity) runs
    // on their crossfade.
    TEST (BandTransition, OneToTwoBandsFadesFromTheUnsplitRowWithoutSplittingIt)
    {
        TransitionRig rig;
        rig.create (1, 1);
        rig.start (1, 1, 2);
        test::Sends sends{};
        sends[(size_t) test::inputSend (1)] = 1.0f;
        sends[(size_t) test::rowSend (0, 1, 1)] = 1.0f;
        for (int row = 0; row < 3; ++row)
            sends[(size_t) test::outputSend (row)] = 1.0f;
        rig.setSends (sends);
        rig.prepare();
        ASSERT_TRUE (rig.walk.busRowActive[4]);
        ASSERT_EQ (rig.walk.transition[1].oldBandCount, 1);

        auto high = sectionAt (Type::highpass, rig.splits[1]->crossoverHz[0]);
        // The fade is over after 480 samples, so the last 120 check the new layout alone. At P =
        // 0.25 the expected output is a quarter of the high band plus three quarters of the
        // unsplit input.
        for (int i = 0; i < 600; ++i)
        {
            const float p = rig.walk.transitionPosition[1];
            const auto out = rig.transitionFrame (signalAt (0, i), signalAt (1, i), i);
            for (int channel = 0; channel < 2; ++channel)
            {
                const float x = signalAt (channel, i);
                // The reference runs from the first sample on, even while P is 0, because the new
                // layout's bus filter is also running before it can be heard.
                const float expected = p * high->processSample (channel, x) + (1.0f - p) * x;
                ASSERT_NEAR (out[(size_t) channel], expected, 2.0e-6f) << "sample " << i;
            }
        }
        float low = 0.0f, top = 0.0f;
        rig.splits[1]->splitLow.processSample (0, 0.0f, low, top);
        EXPECT_EQ (low, 0.0f) << "the column's split only ever saw the new layout's silent split row";
    }

    // Three bands to one in column 2, fed only by c1r2's bus send, which the one-band layout has
    // no route for: the split runs on the previous layout's rows, and that route's signal fades
    // out by 1 - P.
    TEST (BandTransition, ThreeToOneSplitsThePreviousRowsAndAnOldRouteFadesOut)
    {
        TransitionRig rig;
        for (int row = 0; row < 3; ++row)
            rig.create (1, row);
        rig.start (1, 3, 1);
        // start() has just set the sections up for one band. The fading layout still needs its
        // three-band split, so sections and crossovers are set again for three.
        rig.splits[1]->resetSectionsFor (3);
        rig.splits[1]->updateCrossovers (3, xover1Hz, xover2Hz, rate);
        test::Sends sends{};
        sends[(size_t) test::inputSend (1)] = 1.0f;
        sends[(size_t) test::busSend (0, 1)] = 1.0f;
        for (int row = 0; row < 3; ++row)
            sends[(size_t) test::outputSend (row)] = 1.0f;
        rig.setSends (sends);
        rig.prepare();
        ASSERT_EQ (rig.walk.transition[1].oldRouteCount, 1);
        ASSERT_EQ (rig.walk.plan.routeCount[0], 0);

        const auto& hz = rig.splits[1]->crossoverHz;
        auto first = sectionAt (Type::allpass, hz[0]);
        auto second = sectionAt (Type::allpass, hz[1]);
        for (int i = 0; i < 600; ++i)
        {
            const float p = rig.walk.transitionPosition[1];
            const auto out = rig.transitionFrame (signalAt (0, i), signalAt (1, i), i);
            for (int channel = 0; channel < 2; ++channel)
            {
                const float bandSum =
                    second->processSample (channel, first->processSample (channel, signalAt (channel, i)));
                // Only the old layout contributes, since the new one has no route from the first
                // column. The output is therefore the faded band sum and silent once P reaches 1.
                ASSERT_NEAR (out[(size_t) channel], (1.0f - p) * bandSum, 2.0e-6f) << "sample " << i;
            }
        }
    }

    TEST (BandTransition, ATransitionBlockAllocatesNothing)
    {
        TransitionRig rig;
        rig.create (0, 0);
        rig.create (1, 1);
        // Two columns change at once, one from three bands to two and one from a single band to
        // three, so the guarded block covers leaving a split layout as well as entering one.
        rig.start (1, 3, 2);
        rig.start (2, 1, 3);
        rig.setSends (test::defaultSends (0.7f));
        rig.prepare();
        const test::ScopedAllocationGuard guard;
        rig.prepare();
        for (int i = 0; i < blockSize; ++i)
            rig.transitionFrame (signalAt (0, i), signalAt (1, i), i);
        rig.walk.releaseSilentPairs (blockSize, rate);
    }
} // namespace
} // namespace shaper

namespace shaper
{
namespace
{
    // The previous layout of an empty first column takes the input at unity, as the new one
    // would: a transition out of it does not start from silence when "in_r2" is 0.
    TEST (BandTransition, AnEmptyFirstColumnsPreviousLayoutTakesTheInputAtUnity)
    {
        // No cell is created and the input send is 0, so the signal can only come from the unity
        // rule. The new layout's bus sends are 0 too, which leaves just the old part: at sample
        // 48, P is about 0.1 and the left output about 0.45.
        TransitionRig rig;
        rig.start (0, 1, 2);
        test::Sends sends{};
        for (int row = 0; row < 3; ++row)
            sends[(size_t) test::outputSend (row)] = 1.0f;
        rig.setSends (sends);
        rig.prepare();
        ASSERT_FALSE (rig.walk.transition[0].oldColumnPresent);
        ASSERT_TRUE (rig.walk.transition[0].oldInputRows[1]);

        for (int i = 0; i < 100; ++i)
        {
            const float p = rig.walk.transitionPosition[0];
            const auto out = rig.transitionFrame (0.5f, -0.25f, i);
            ASSERT_FLOAT_EQ (out[0], (1.0f - p) * 0.5f) << i;
            ASSERT_FLOAT_EQ (out[1], (1.0f - p) * -0.25f) << i;
        }
    }
} // namespace
} // namespace shaper
