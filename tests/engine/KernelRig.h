#pragma once

#include "chain/CurvePlayer.h"
#include "engine/StageKernel.h"
#include "processor/StageEqConfig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace shaper::test
{

// Curve tables for the kernel tests: a curve filled into a player's staging slot, published and
// taken over with a one-sample fade, so that one step later the player plays it alone. withEdges
// records the curve's jumps, as a bake does, so that the table is read edge-aware.
template <typename Curve>
void playCurve (CurvePlayer& player, Curve curve, float fadeSeconds = 1.0e-6f, bool withEdges = false)
{
    CurveTable* table = player.acquireStagingTable();
    ASSERT_NE (table, nullptr);
    for (int i = 0; i < CurveTable::totalPointCount; ++i)
        table->point (i) = curve (CurveTable::pointInput (i));
    table->setFlagWord (CurveTable::flagFineValid);
    table->identity = false;
    if (withEdges)
    {
        const auto exact = [&] (float x) { return curve (x); };
        CurveTable::findEdges (*table, CurveTable::EdgeEvaluator::of (exact), 0, 0);
        ASSERT_GE (table->flagWord(), 2u) << "the curve's jumps are recorded";
    }
    ASSERT_TRUE (player.publish (player.getLastClaimedSlot(), false, fadeSeconds));
    player.takeOver();
}

inline float halving (float x)
{
    return 0.5f * x;
}

// Fifteen steps up over -1..1 on a gentle slope: a curve whose jumps a bake records.
inline float staircase (float x)
{
    return 0.8f * std::floor (x * 8.0f) / 8.0f + 0.05f * x + 0.01f;
}

// A stage EQ engine as the processor makes it, prepared at the rate with one band on: a low pass
// at the frequency, which no slowly rising ramp passes unchanged.
inline std::unique_ptr<StageEqEngine> lowPassEngine (double rate = 48000.0, float hz = 200.0f)
{
    auto engine = std::make_unique<StageEqEngine> (stageEqConfig());
    engine->prepare (rate, 512, 2);
    eqkit::BandParams band;
    band.type = 3;
    band.freq = hz;
    band.on = true;
    engine->setBandParams (0, band);
    engine->commitBands();
    return engine;
}

// The kernel's owner for a test: twelve stages with their players, smoothers, glides, envelopes and
// (on request) lookahead lines, a host that logs the EQ updates, and a block around two channels.
struct KernelRig final : StageKernel::Host
{
    static constexpr int ringLength = 256;

    explicit KernelRig (double rate = 48000.0)
    {
        for (int s = 0; s < numStages; ++s)
        {
            auto& record = records[(size_t) s];
            for (auto& player : record.players)
                player.setSampleRate (rate);
            auto& view = stages[(size_t) s];
            view.players = { &record.players[0], &record.players[1] };
            view.ramps = &record.ramps;
            view.angle = &record.angle;
            view.separation = &record.separation;
            view.envelopes = { &record.positive, &record.negative };
            view.coefficients = &record.cache;
            view.cellExists = s == c2r2;
            record.ramps.drive.snap (0.0f, 1.0f);
            record.ramps.output.snap (0.0f, 1.0f);
            record.ramps.overSlope.snap (0.0f, 0.0f);
            record.ramps.driveFade.snap (1.0f);
            record.ramps.outputFade.snap (1.0f);
            record.ramps.mix.snap (1.0f);
            record.separation.current = record.separation.target = 0.5f;
        }
        block.baseRate = rate;
        block.glidesPrimed = &primed;
        block.reached[1 * numRows + 1] = true; // c2r2
    }

    void updateEqs (int baseSamples, std::array<bool, numStages>& mainEqActive) noexcept override
    {
        ++updates;
        lastLength = baseSamples;
        if (turnMainEqOnAt >= 0 && updates > turnMainEqOnAt)
            mainEqActive[c2r2] = true;
    }

    std::uint32_t preEqMask() const noexcept override { return mask; }

    /** Gives the stage's column lookahead lines and its lookahead in base samples. */
    void giveLookahead (int stage, int baseLookahead)
    {
        auto& record = records[(size_t) stage];
        for (auto& line : record.lines)
            line.assign (ringLength, 0.0f);
        stages[(size_t) stage].lookahead.line = { record.lines[0].data(), record.lines[1].data() };
        stages[(size_t) stage].lookahead.write = &record.write;
        stages[(size_t) stage].lookahead.mask = ringLength - 1;
        stages[(size_t) stage].baseLookahead = baseLookahead;
    }

    /** Renders the channels through the variant; returns the kernel for its figures. */
    template <typename Render>
    StageKernel render (std::vector<float>& left, std::vector<float>& right, int channels, int factor, Render variant)
    {
        std::array<float*, 2> pointers{ left.data(), right.data() };
        block.channels = pointers.data();
        block.numChannels = channels;
        block.numSamples = (int) left.size();
        block.factor = factor;
        block.baseBlockLength = (int) left.size() / factor;
        StageKernel kernel (*this, stages, block);
        variant (kernel);
        return kernel;
    }

    struct Record
    {
        std::array<CurvePlayer, 2> players;
        StageRamps ramps;
        StereoGlide angle, separation;
        std::array<double, 2> positive{}, negative{};
        DynamicsCoefficientCache cache;
        std::array<std::vector<float>, 2> lines;
        std::array<int, 2> write{};
    };

    std::array<Record, numStages> records;
    std::array<StageKernel::Stage, numStages> stages{};
    StageKernel::Block block;
    bool primed = false;
    std::uint32_t mask = 0;
    int updates = 0;
    int lastLength = 0;
    int turnMainEqOnAt = -1;
};

} // namespace shaper::test
