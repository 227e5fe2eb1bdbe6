/*
 * Measures the audio-rate stage code against real time in two parts: the per-sample processing of
 * a stereo block, and the per-block settings update of twelve stages. The first part feeds a fixed
 * sine through two processors with a plain clamp as the curve, so the chosen algorithm dominates
 * the cost. The second builds curve models with or without audio-rate ops, resets the stages, then
 * updates them all once per iteration. Both report through a RealtimeFactor made from the same
 * block size and base rate.
 */
#include "RealtimeFactor.h"
#include "chain/Chain.h"
#include "chain/CurvePlayer.h"
#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"
#include "engine/AudioRateProcessor.h"
#include "engine/StageAudioRate.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// Takes the place of a real curve with a bare clamp: 0.5 comes back as 0.5 and 1.5 as 1.
struct IdentityCurve
{
    float valueAt (float x) const noexcept { return std::min (1.0f, std::max (-1.0f, x)); }
};

// 0 idle, 1 sub, 2 breath (placed before the curve, coloured), 3 jitter, 4 erode, 5 all four;
// one stereo block of 512 samples at the oversampling factor of range 1 per iteration.
void audioRateAlgorithm (benchmark::State& state)
{
    const int algorithm = (int) state.range (0);
    const int factor = (int) state.range (1);
    shaper::AudioRateSettings settings;
    // Value 5 passes all four of these tests, while 0 passes none and leaves the settings at their
    // defaults.
    if (algorithm == 1 || algorithm == 5)
        settings.subDepth = 0.8f;
    if (algorithm == 2 || algorithm == 5)
    {
        settings.breathAmount = 0.5f;
        settings.breathPlace = 0.5f;
        settings.breathColor = 0.4f;
    }
    if (algorithm == 3 || algorithm == 5)
        settings.jitterAmount = 0.6f;
    if (algorithm == 4 || algorithm == 5)
        settings.erodeAmount = 0.7f;
    settings.revision = 1;
    shaper::AudioRateCoefficients coefficients;
    // Runs at the oversampled rate, 192000 Hz for factor 4, and reads breathColor, so it has to
    // follow the settings above.
    coefficients.compute (sampleRate * factor, factor, settings.breathColor);

    // One processor per channel, kept across iterations; the two differ in the first init value
    // and in the sign of the last.
    auto processors = std::make_unique<std::array<shaper::AudioRateProcessor, 2>>();
    (*processors)[0].init (1u, 2u, 1.0f);
    (*processors)[1].init (3u, 2u, -1.0f);
    const int samples = blockSize * factor;
    std::vector<float> input ((size_t) samples);
    // Dividing by the factor keeps the pitch and length of the sine the same: 512 samples at
    // factor 1 and 2048 at factor 4 both span about 15.4 radians.
    for (int i = 0; i < samples; ++i)
        input[(size_t) i] = 0.5f * std::sin (0.03f * (float) i / (float) factor);

    // Takes the base block and rate, not the oversampled ones: the time to beat is 512 / 48000,
    // about 10.7 ms, at either factor.
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < samples; ++i)
            for (auto& processor : *processors)
                sum += processor.process (settings, coefficients, input[(size_t) i], input[(size_t) i], IdentityCurve{},
                                          true);
        benchmark::DoNotOptimize (sum);
    }
    realtime.report (state);
}

// Fills in the defaults first and then overwrites the leading slots, so { 0.6f } changes slot 0
// alone. The list must not be longer than op.values.
shaper::chain::Op makeOp (const char* id, std::initializer_list<float> values)
{
    shaper::chain::Op op;
    op.setAlgoId (id);
    shaper::algo::defaultControlValues (id, op.values);
    int i = 0;
    for (const float v : values)
        op.values[i++] = v;
    return op;
}

// Twelve stages' settings update per block: range 0 selects stages without audio-rate ops (0),
// with a placed sub and free breath and erode ops (1), and the same with a map rebuild every
// block (2).
void audioRateSettingsUpdate (benchmark::State& state)
{
    const int form = (int) state.range (0);
    constexpr int stages = 12;
    auto audioRate = std::make_unique<std::array<shaper::StageAudioRate, stages>>();
    std::vector<std::unique_ptr<shaper::model::CurveModel>> models;
    std::vector<std::unique_ptr<shaper::CurvePlayer>> players;
    // Two models and two players per stage: stage 3 uses entries 6 and 7.
    for (int i = 0; i < 2 * stages; ++i)
    {
        models.push_back (std::make_unique<shaper::model::CurveModel>());
        players.push_back (std::make_unique<shaper::CurvePlayer>());
        auto& model = *models.back();
        // The placed op below copies the uids of the first and last node, so they must exist by
        // then.
        model.ensureNodeUids();
        if (form > 0)
        {
            auto placed = makeOp ("warp.sub", { 0.6f });
            placed.leftNodeUid = model.nodes.front().uid;
            placed.rightNodeUid = model.nodes.back().uid;
            // The placed sub must stay at index 1, the slot that the form 2 loop edits.
            model.setChain (shaper::chain::makeChain ({ makeOp ("warp.sub", { 0.0f }), placed,
                                                        makeOp ("noise.breath", { 0.0f, 0.3f, 0.5f }),
                                                        makeOp ("noise.erode", { 10.0f, 0.4f }) }));
        }
    }
    for (int stage = 0; stage < stages; ++stage)
        (*audioRate)[(size_t) stage].reset (stage);

    std::uint32_t counter = 0;
    float depth = 0.6f;
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        if (form == 2)
        {
            // Steps up by 0.01 and drops back to 0.6 once past 0.7, so no two blocks in a row get
            // the same depth. The edits to all 24 models are part of the measured time.
            depth = depth > 0.7f ? 0.6f : depth + 0.01f;
            for (auto& model : models)
                model->setOpSlotControl (1, 0, depth);
        }
        for (int stage = 0; stage < stages; ++stage)
            (*audioRate)[(size_t) stage].update (
                { models[(size_t) (2 * stage)].get(), models[(size_t) (2 * stage + 1)].get() },
                { players[(size_t) (2 * stage)].get(), players[(size_t) (2 * stage + 1)].get() }, sampleRate, 1,
                counter);
        benchmark::DoNotOptimize (counter);
    }
    realtime.report (state);
}
} // namespace

// The lists map to range 0 and range 1 in that order, giving 6 x 2 = 12 runs.
BENCHMARK (audioRateAlgorithm)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 1, 4 } })->ArgNames ({ "algorithm", "factor" });
BENCHMARK (audioRateSettingsUpdate)->Arg (0)->Arg (1)->Arg (2)->ArgName ("form");
