/*
 * Renders a test signal through the split column with stages that change nothing and compares the
 * output with reference allpass filters, then checks which stages are visited and how the band row
 * tables are filled. A ColumnSplit owns the crossover filters; a SplitWalk borrows them, along
 * with the created flags and stereo records, through pointers. The walk's fields are therefore set
 * first, prepareBandRows derives its tables from them, and rendering comes last. The stage
 * callback is the tests' probe: it counts visits and leaves the samples alone.
 */
#include "engine/SplitWalk.h"

#include "engine/GridStereo.h"
#include "engine/StageId.h"
#include "processor/ColumnSplit.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace shaper
{
namespace
{
    constexpr double rate = 96000.0;
    constexpr int blockSize = 512;
    constexpr float xover1Hz = 400.0f;
    constexpr float xover2Hz = 3000.0f;

    using Section = juce::dsp::LinkwitzRileyFilter<float>;

    // One section is prepared for two channels and keeps separate filter state for each, so the
    // same object can serve as the reference for left and right.
    std::unique_ptr<Section> allpassAt (float cutoffHz)
    {
        auto section = std::make_unique<Section>();
        section->setType (juce::dsp::LinkwitzRileyFilterType::allpass);
        section->prepare ({ rate, (juce::uint32) blockSize, 2 });
        section->setCutoffFrequency (cutoffHz);
        return section;
    }

    // Depends on nothing but its arguments, so the test can produce the input again after the
    // render has overwritten its buffers in place.
    float signalAt (int channel, int i)
    {
        // A few partials either side of both crossovers, different per channel.
        return 0.3f * std::sin (0.013f * (float) i * (float) (channel + 1)) +
               0.2f * std::sin (0.21f * (float) i + (float) channel) + 0.1f * std::sin (0.9f * (float) i);
    }

    struct SplitCase
    {
        int splitColumn; // 0-based
        int bands;
        bool stereo;
        bool preEq;
        bool turnedBands; // band stages at whole positions, their records from the stereo refresh
    };

    // Every field that varies goes into the name, because GoogleTest needs a distinct suffix for
    // each parameter. The column is printed one-based: { 1, 3, true, false, true } becomes
    // column2_3bands_stereo_turned.
    std::string caseName (const SplitCase& c)
    {
        return "column" + std::to_string (c.splitColumn + 1) + "_" + std::to_string (c.bands) + "bands_" +
               (c.stereo ? "stereo" : "mono") + (c.preEq ? "_preEq" : "") + (c.turnedBands ? "_turned" : "");
    }

    class SplitRender : public ::testing::TestWithParam<SplitCase>
    {
    };

    TEST_P (SplitRender, NeutralBandStagesGiveTheInputThroughTheCrossoverAllpasses)
    {
        const auto c = GetParam();
        auto split = std::make_unique<ColumnSplit>();
        split->prepare (rate, blockSize);
        split->resetSectionsFor (c.bands);
        split->updateCrossovers (c.bands, xover1Hz, xover2Hz, rate);
        // The references use the cutoffs the split stored, not the constants passed to it, so both
        // sides of the comparison work from the same frequencies.
        const auto cutoffs = split->crossoverHz;
        auto first = allpassAt (cutoffs[0]);
        auto second = allpassAt (cutoffs[1]);

        std::array<bool, 12> created{};
        created.fill (true);
        std::array<StereoBoundary, 12> paths{}, entries{};
        std::array<StageBasis, 12> bases{};
        std::array<float, 12> angles{}, spreads{};
        // The same 0.5 is passed to the refresh of both bases below; angles, spreads and bases
        // have to describe the same stages.
        spreads.fill (0.5f);
        bool transparent[12]{};
        if (c.turnedBands)
        {
            // Band stages at 45 and 90 degrees: entry, path and exit records must undo each other.
            StageBasis one, two;
            one.refresh (1.0f, 0.5f, false);
            two.refresh (2.0f, 0.5f, false);
            // Band rows are counted from the bottom: two bands occupy rows 1 and 2, three bands
            // rows 0 to 2.
            for (int row = 3 - c.bands; row < 3; ++row)
            {
                // stageAt takes one-based positions while the loop and splitColumn are zero-based,
                // hence both additions.
                const int stage = stageAt (c.splitColumn + 1, row + 1);
                // The middle band gets the 90 degree basis and the outer ones 45 degrees, so
                // neighbouring bands differ and a record taken from the wrong row would show.
                bases[(size_t) stage] = row == 1 ? two : one;
                angles[(size_t) stage] = row == 1 ? 2.0f : 1.0f;
            }
            const GridStereo view{ bases.data(), angles.data(), spreads.data(), transparent };
            view.refreshSplitStereoMatrices (c.splitColumn, c.bands, paths, entries);
        }

        SplitWalk walk;
        walk.splitColumn = c.splitColumn;
        walk.bands = c.bands;
        walk.stereo = c.stereo;
        // These point into the split, which has to outlive the walk.
        walk.sections = { &split->splitLow, &split->splitHigh, &split->allpassLow, &split->allpassTop };
        walk.cellCreated = &created;
        walk.pathRecords = &paths;
        walk.entryRecords = &entries;
        const int lookaheads[4] = { 0, 0, 0, 0 };
        walk.prepareBandRows (lookaheads);

        const int channels = c.stereo ? 2 : 1;
        const int samples = 4096;
        std::vector<std::vector<float>> audio ((size_t) channels, std::vector<float> ((size_t) samples));
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < samples; ++i)
                audio[(size_t) channel][(size_t) i] = signalAt (channel, i);
        // Mono audio holds a single vector, so audio[1] must not be touched there; the second
        // pointer stays null.
        float* pointers[2] = { audio[0].data(), c.stereo ? audio[1].data() : nullptr };

        // A neutral stage passes its pair unchanged; the visits are counted per stage.
        std::array<int, 12> visits{};
        int centreUntested = 0;
        auto neutral = [&] (int stage, float&, float&, bool preEqTested)
        {
            ++visits[(size_t) stage];
            // Counts the centre stage's visits where the walk reports that its pre EQ has not been
            // tested yet.
            if (stage == c2r2 && !preEqTested)
                ++centreUntested;
        };
        {
            // The guard's scope holds just the render loop, keeping the buffer setup before it and
            // the assertions after it out of the allocation check.
            const test::ScopedAllocationGuard guard;
            // 4096 samples make exactly eight blocks of 512. A length that is not a multiple of
            // the block size would run past the buffers in the last pass.
            for (int start = 0; start < samples; start += blockSize)
            {
                float* block[2] = { pointers[0] + start, c.stereo ? pointers[1] + start : nullptr };
                if (c.preEq)
                    walk.renderSplitPreEq (block, blockSize, neutral);
                else
                    walk.renderSplit (block, blockSize, neutral);
            }
        }

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < samples; ++i)
            {
                // The reference runs straight through the signal, so filter state lost at a block
                // boundary in the walk would appear as a difference.
                float expected = first->processSample (channel, signalAt (channel, i));
                // Linkwitz-Riley low and high bands add up to an allpass at their crossover. Two
                // bands therefore leave one allpass, three bands leave both in series.
                if (c.bands == 3)
                    expected = second->processSample (channel, expected);
                // The tolerance leaves room for float rounding when bands are summed. ASSERT stops
                // at the first bad sample instead of reporting thousands.
                ASSERT_NEAR (audio[(size_t) channel][(size_t) i], expected, 2e-6f)
                    << "channel " << channel << " sample " << i;
            }

        // c2r2 runs on every sample, as a middle stage before the split or as a band stage.
        EXPECT_EQ (visits[c2r2], samples);
        // Split column 1 has c2r2 as a band stage, and columns 2 and 3 have it ahead of the split.
        // The untested flag is expected in the latter case alone, and not from renderSplitPreEq.
        EXPECT_EQ (centreUntested, !c.preEq && c.splitColumn > 1 ? samples : 0);
        for (int row = 3 - c.bands; row < 3; ++row)
            EXPECT_EQ (visits[(size_t) stageAt (c.splitColumn + 1, row + 1)], samples);
    }

    // Gives 24 neutral combinations and 6 turned ones, the turned ones in stereo through the plain
    // render.
    std::vector<SplitCase> splitCases()
    {
        std::vector<SplitCase> cases;
        for (const int column : { 1, 2, 3 })
            for (const int bands : { 2, 3 })
                for (const bool stereo : { false, true })
                    for (const bool preEq : { false, true })
                        cases.push_back ({ column, bands, stereo, preEq, false });
        for (const int column : { 1, 2, 3 })
            for (const int bands : { 2, 3 })
                cases.push_back ({ column, bands, true, false, true });
        return cases;
    }

    std::string splitCaseName (const ::testing::TestParamInfo<SplitCase>& testCase)
    {
        return caseName (testCase.param);
    }

    INSTANTIATE_TEST_SUITE_P (Splits, SplitRender, ::testing::ValuesIn (splitCases()), splitCaseName);

    TEST (SplitWalk, EarlierMiddleStagesRunOnlyWhileMeteringAndCreated)
    {
        struct Case
        {
            const char* name;
            bool metering, c1r2Created;
            int expectedC1r2Visits;
        };
        for (const auto& c : { Case{ "metering, created", true, true, 16 }, Case{ "metering, absent", true, false, 0 },
                               Case{ "not metering", false, true, 0 } })
        {
            auto split = std::make_unique<ColumnSplit>();
            split->prepare (rate, blockSize);
            split->updateCrossovers (2, xover1Hz, xover2Hz, rate);
            std::array<bool, 12> created{};
            created.fill (true);
            // cellIndex takes zero-based column and row, so (0, 1) is the cell of c1r2.
            created[(size_t) SplitWalk::cellIndex (0, 1)] = c.c1r2Created;
            std::array<StereoBoundary, 12> paths{}, entries{};
            SplitWalk walk;
            walk.splitColumn = 3;
            walk.bands = 2;
            walk.metering = c.metering;
            walk.sections = { &split->splitLow, &split->splitHigh, &split->allpassLow, &split->allpassTop };
            walk.cellCreated = &created;
            walk.pathRecords = &paths;
            walk.entryRecords = &entries;
            const int lookaheads[4] = { 0, 0, 0, 0 };
            walk.prepareBandRows (lookaheads);

            std::array<int, 12> visits{};
            std::vector<float> left (16, 0.5f), right (16, -0.5f);
            float* channels[2] = { left.data(), right.data() };
            walk.renderSplit (channels, 16, [&] (int stage, float&, float&, bool) { ++visits[(size_t) stage]; });
            EXPECT_EQ (visits[c1r2], c.expectedC1r2Visits) << c.name;
            // With the split in the last column, c2r2 runs whether or not the walk is metering,
            // while c1r2 and c3r2 are visited for metering alone.
            EXPECT_EQ (visits[c2r2], 16) << c.name;
            EXPECT_EQ (visits[c3r2], c.metering ? 16 : 0) << c.name;
            // The left input is a constant 0.5, so that is its peak; without metering the field
            // stays at zero.
            EXPECT_EQ (walk.inputPeak[0], c.metering ? 0.5f : 0.0f) << c.name;
        }
    }

    // Nothing is rendered here, so the walk needs no filter sections.
    TEST (SplitWalk, BandRowTablesFollowMeteringLookaheadAndRecords)
    {
        std::array<bool, 12> created{};
        created.fill (true);
        created[(size_t) SplitWalk::cellIndex (3, 1)] = false;
        std::array<StereoBoundary, 12> paths{}, entries{};
        SplitWalk walk;
        walk.splitColumn = 1;
        walk.bands = 2;
        walk.cellCreated = &created;
        walk.pathRecords = &paths;
        walk.entryRecords = &entries;

        const int none[4] = { 0, 0, 0, 0 };
        // With no metering, no lookahead and untouched records, both band rows count as quiet.
        walk.prepareBandRows (none);
        EXPECT_TRUE (walk.bandRowQuiet[1]);
        EXPECT_TRUE (walk.bandRowQuiet[2]);
        EXPECT_FALSE (walk.bandRowQuiet[0]) << "not a band row";

        walk.metering = true;
        walk.prepareBandRows (none);
        EXPECT_TRUE (walk.bandRowLive[(size_t) SplitWalk::cellIndex (2, 1)]);
        // Metering makes a cell live if it lies after the split column and has been created; cell
        // (3, 1) fails the second condition.
        EXPECT_FALSE (walk.bandRowLive[(size_t) SplitWalk::cellIndex (3, 1)]) << "absent cell";
        EXPECT_FALSE (walk.bandRowLive[(size_t) SplitWalk::cellIndex (1, 1)]) << "the split column itself";
        EXPECT_FALSE (walk.bandRowQuiet[1]);

        walk.metering = false;
        const int lookahead[4] = { 0, 0, 0, 16 };
        // Changing a record has no effect on the tables until prepareBandRows runs again.
        paths[(size_t) SplitWalk::cellIndex (2, 2)].set (0.0f, 1.0f, 1.0f, 0.0f);
        walk.prepareBandRows (lookahead);
        // Lookahead makes a cell live even where it was not created: column 3 has 16 samples, and
        // cell (3, 1) is still marked absent.
        EXPECT_TRUE (walk.bandRowLive[(size_t) SplitWalk::cellIndex (3, 1)]);
        EXPECT_FALSE (walk.bandRowLive[(size_t) SplitWalk::cellIndex (2, 1)]);
        // Metering is off and the changed record lies in row 2, so the lookahead in column 3 is
        // what keeps row 1 from being quiet.
        EXPECT_FALSE (walk.bandRowQuiet[1]);
        EXPECT_FALSE (walk.bandRowQuiet[2]);
    }
} // namespace
} // namespace shaper
