/*
 * Measures three render paths of the stage kernel on a rig in which a single stage, c2r2, shapes
 * the signal. The rig owns the audio, curves, ramps and delay lines, and the stage views and block
 * handed to the kernel mostly hold pointers into it. Each iteration calls fill to restore the
 * input, builds a kernel over the rig and renders once. The template argument picks the render
 * call at compile time, so the choice costs nothing inside the loop.
 */
#include "RealtimeFactor.h"
#include "chain/CurvePlayer.h"
#include "engine/StageKernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace shaper;

constexpr double sampleRate = 48000.0;
constexpr int baseBlock = 512;
constexpr int ringLength = 4096;

// Twelve stages with c2r2 shaping through a soft curve; the rest neutral. Plain data the kernel
// borrows, built once per benchmark.
struct BenchRig final : StageKernel::Host
{
    // Storage behind one stage view. The view keeps raw pointers to these members, so a record
    // must stay at its address while a kernel can use it.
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

    // Wires every stage to its record first, then turns on c2r2 alone and sizes the audio for the
    // factor. The rig stores pointers to its own members, so a copied or moved rig would still
    // point into the old one.
    BenchRig (int factor, bool dynamics, bool angle)
    {
        for (int s = 0; s < numStages; ++s)
        {
            auto& record = records[(size_t) s];
            auto& view = stages[(size_t) s];
            for (auto& player : record.players)
                player.setSampleRate (sampleRate * factor);
            view.players = { &record.players[0], &record.players[1] };
            view.ramps = &record.ramps;
            view.angle = &record.angle;
            view.separation = &record.separation;
            view.envelopes = { &record.positive, &record.negative };
            view.coefficients = &record.cache;
            record.ramps.drive.snap (0.0f, 1.0f);
            record.ramps.output.snap (0.0f, 1.0f);
            record.ramps.overSlope.snap (0.0f, 0.0f);
            record.ramps.driveFade.snap (1.0f);
            record.ramps.outputFade.snap (1.0f);
            record.ramps.mix.snap (1.0f);
            // Current and target are equal, so the separation starts with no glide to run.
            record.separation.current = record.separation.target = 0.5f;
        }

        auto& centre = records[c2r2];
        CurveTable* table = centre.players[0].acquireStagingTable();
        // The soft curve is tanh of twice the input: an input of 0.5 gives about 0.76.
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            table->point (i) = std::tanh (2.0f * CurveTable::pointInput (i));
        table->setFlagWord (CurveTable::flagFineValid);
        table->identity = false;
        // The table must be complete before this call. The slot published is the one
        // acquireStagingTable claimed above, and takeOver follows so that the player has the curve
        // before the first render.
        centre.players[0].publish (centre.players[0].getLastClaimedSlot(), false, 1.0e-6f);
        centre.players[0].takeOver();

        auto& view = stages[c2r2];
        view.cellExists = true;
        view.curveActive = view.curveActiveSecond = true;
        view.neutral = false;
        if (dynamics)
        {
            view.releaseMs = 50.0f;
            view.attackMs = 2.0f;
            for (auto& line : centre.lines)
                line.assign (ringLength, 0.0f);
            // The last value, 4095, works as a wrap mask only because ringLength is a power of
            // two, so keep it one when changing the length.
            view.lookahead = { { centre.lines[0].data(), centre.lines[1].data() }, &centre.write, ringLength - 1 };
            view.baseLookahead = 48;
        }
        if (angle)
            view.angleTarget = 1.5f;

        block.numChannels = 2;
        // The block grows with the factor: 512 samples at factor 1, 4096 at factor 8.
        block.numSamples = baseBlock * factor;
        block.factor = factor;
        block.baseBlockLength = baseBlock;
        block.baseRate = sampleRate;
        block.glidesPrimed = &primed;
        // Column 1, row 1, both counted from zero.
        block.reached[1 * numRows + 1] = true;
        for (size_t channel = 0; channel < 2; ++channel)
        {
            audio[channel].resize ((size_t) block.numSamples);
            source[channel].resize ((size_t) block.numSamples);
            // The right channel runs at twice the left's frequency, so the two channels carry
            // different signals.
            for (size_t i = 0; i < source[channel].size(); ++i)
                source[channel][i] = 0.5f * std::sin (0.003f * (float) i * (float) (channel + 1));
        }
    }

    void updateEqs (int, std::array<bool, numStages>&) noexcept override {}
    std::uint32_t preEqMask() const noexcept override { return 0; }

    // Must run before a kernel is built from the block, since block.channels is set here and not
    // in the constructor. The copy is part of the measured time.
    void fill()
    {
        for (size_t channel = 0; channel < 2; ++channel)
            std::copy (source[channel].begin(), source[channel].end(), audio[channel].begin());
        pointers = { audio[0].data(), audio[1].data() };
        block.channels = pointers.data();
    }

    std::array<Record, numStages> records;
    std::array<StageKernel::Stage, numStages> stages{};
    StageKernel::Block block;
    std::array<std::vector<float>, 2> audio, source;
    std::array<float*, 2> pointers{};
    bool primed = true;
};

// One stereo 512-sample block at 48 kHz per variant; arguments: factor, dynamics, angle.
template <int variant>
void renderVariant (benchmark::State& state)
{
    const int factor = (int) state.range (0);
    auto rig = std::make_unique<BenchRig> (factor, state.range (1) != 0, state.range (2) != 0);
    rig->block.metering = variant == 2;
    // The budget is the base block, 512 samples at 48 kHz or about 10.7 ms, whatever the factor.
    // At factor 8 the kernel must render 4096 samples within it.
    const shaper::bench::RealtimeFactor realtime (baseBlock, sampleRate);
    for (auto _ : state)
    {
        rig->fill();
        StageKernel kernel (*rig, rig->stages, rig->block);
        if constexpr (variant == 0)
            kernel.renderPlain();
        else if constexpr (variant == 1)
            kernel.renderPreEq();
        else
            kernel.renderMetered();
        benchmark::DoNotOptimize (rig->audio[0].data());
    }
    realtime.report (state);
}

// Gives 3 x 2 x 2 = 12 argument sets to each render path, in the order renderVariant reads them.
void variantArguments (benchmark::internal::Benchmark* bench)
{
    bench->ArgNames ({ "factor", "dynamics", "angle" });
    for (const int factor : { 1, 4, 8 })
        for (const int dynamics : { 0, 1 })
            for (const int angle : { 0, 1 })
                bench->Args ({ factor, dynamics, angle });
}

void renderPlain (benchmark::State& state)
{
    renderVariant<0> (state);
}
void renderPreEq (benchmark::State& state)
{
    renderVariant<1> (state);
}
void renderMetered (benchmark::State& state)
{
    renderVariant<2> (state);
}
} // namespace

BENCHMARK (renderPlain)->Apply (variantArguments);
BENCHMARK (renderPreEq)->Apply (variantArguments);
BENCHMARK (renderMetered)->Apply (variantArguments);
