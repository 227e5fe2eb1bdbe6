/*
 * Computes EQ responses for drawing on engines of its own. sideEngine finds or builds the mirror
 * of a side, prepares it when the rate has changed, and pushes the node values before handing it
 * out. displayResponse loads the given settings into a single one-band engine, and displaySlope
 * goes through it before it reads the slope back. Both kinds of engine take their rate from
 * eqRate, which always returns a positive number.
 */
#include "editor/EqDisplayEngines.h"

#include "params/EnvSwitches.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "processor/StageEqConfig.h"

#include <algorithm>

namespace shaper::ui
{

namespace
{
    constexpr int stagesPerSide = eqnode::numNodes;
    constexpr int mirrorChannels = 2;
    constexpr double rateBeforePrepare = 48000.0;
} // namespace

EqDisplayEngines::EqDisplayEngines() = default;

EqDisplayEngines::~EqDisplayEngines() = default;

double EqDisplayEngines::eqRate (const ShaperAudioProcessor& processor) noexcept
{
    const double rate = processor.audioEngine().stageEqEngines().engineRate();
    return rate > 0.0 ? rate : rateBeforePrepare;
}

const eqkit::Engine* EqDisplayEngines::sideEngine (ShaperAudioProcessor& processor, int side)
{
    // The range test must come before the array access below. A mirror built earlier is kept while
    // this returns null, and is used again later.
    if (side < 0 || side >= sides || !processor.audioEngine().stageEqEngines().hasStageEqEngine (side))
        return nullptr;

    auto& mirror = mirrors[(size_t) side];
    if (mirror == nullptr)
    {
        mirror = std::make_unique<Mirror>();
        mirror->engine = std::make_unique<eqkit::Engine> (stageEqConfig());
        mirror->feed.bind (&processor.eqNodes().eqNodeBank (side), side);
    }

    const double rate = eqRate (processor);
    // The stored rate starts at 0 and eqRate is above 0, so a new mirror is always prepared before
    // its first bands are pushed.
    if (rate != mirror->rate)
    {
        // The engine keeps its band settings across a prepare, so the feed's cache stays true.
        mirror->engine->prepare (rate, 0, mirrorChannels);
        mirror->rate = rate;
    }

    // Main EQs are counted first: with 12 stages, side 14 is stage 2 with context side 1.
    const int stage = side % stagesPerSide;
    StageEq::PushContext context;
    context.stage = stage;
    context.side = side / stagesPerSide;
    if (const auto* angle = processor.parameters().getRawParameterValue (stagePrefixString (stage) + "chanAng"))
        context.baseAngle = angle->load (std::memory_order_relaxed) * 90.0f;
    mirror->feed.pushBands (*mirror->engine, context, false);
    return mirror->engine.get();
}

bool EqDisplayEngines::displayResponse (const ShaperAudioProcessor* processor, int type, float freq, float gain,
                                        float q, float slope, const float* frequencies, float* outDb, float aux1,
                                        float aux2, float aux3, float drive, float aux4, float aux5)
{
    if (processor == nullptr || frequencies == nullptr || outDb == nullptr)
        return false;

    // The engine is built once, so the result of env::eqCutWalk() at that moment holds for its
    // whole life.
    if (oneBand == nullptr)
    {
        eqkit::EngineConfig config;
        config.bandCount = 1;
        config.channelCount = 1;
        config.cutFade = env::eqCutWalk() ? 0 : 1;
        oneBand = std::make_unique<eqkit::Engine> (config);
    }

    const double rate = eqRate (*processor);
    if (rate != oneBandRate)
    {
        oneBand->setSampleRate (rate);
        oneBandRate = rate;
    }

    eqkit::BandParams band;
    band.type = std::clamp (type, 0, 15);
    band.freq = freq;
    band.gain = gain;
    band.q = q;
    band.slope = slope;
    band.drive = drive;
    band.aux1 = aux1;
    band.aux2 = aux2;
    band.aux3 = aux3;
    band.aux4 = aux4;
    band.aux5 = aux5;
    band.ringphi = 0.0f;
    band.linka = 1.0f;
    band.linkb = 1.0f;
    band.weight = 1.0f;
    band.structure = 0;
    band.blendtype = 0;
    band.blend = 0.0f;
    band.on = true;
    // The band must be set before the response is taken. It stays in the engine afterwards, and
    // displaySlope relies on that.
    oneBand->setBandParams (0, band);
    oneBand->magnitudeResponseDb (frequencies, outDb, 1);
    return true;
}

float EqDisplayEngines::displaySlope (const ShaperAudioProcessor* processor, int type, float freq, float gain, float q,
                                      float slope)
{
    const float at = 1000.0f;
    float db = 0.0f;
    if (!displayResponse (processor, type, freq, gain, q, slope, &at, &db, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f))
        return 0.0f;
    // The successful call above has made the engine and left these settings in band 0; its level
    // in db is not needed.
    return oneBand->bandSlopeDb (0);
}

} // namespace shaper::ui
