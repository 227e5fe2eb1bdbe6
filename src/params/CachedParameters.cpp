/*
 * Resolves parameter identifiers into pointers once, so that later readers need no string lookup.
 * The cache method runs two callbacks, one for raw values and one for parameter objects, and
 * stores what they return, null included. Per-stage identifiers are a stage prefix plus a suffix,
 * while crossover, routing and band listen identifiers come from helper functions. Apart from the
 * stereo separation pair, which is copied as numbers, the results are addresses, so later value
 * changes show through them.
 */
#include "params/CachedParameters.h"

#include "params/ParamIds.h"

namespace shaper
{

namespace
{
    // Sends to the bus use target 3, after the row targets 0 to 2. It equals outputKind but goes
    // in another argument: kinds are the first argument of the routing identifier, where 0 to 2
    // mean a column.
    constexpr int busTarget = 3;
    constexpr int outputKind = 3;
    constexpr int inputKind = 4;
    constexpr int numDetailNodes = 4;
    constexpr float defaultSeparation = 0.5f;
} // namespace

juce::String stageBandListenId (int stage, bool mute)
{
    // Row digits count from 1 but the identifier counts rows from 0, hence the subtraction: row
    // digit 1 gives "solo0".
    return bandMuteSoloParamIdString (stageColumnDigit (stage), mute, stageRowDigit (stage) - 1);
}

// Both callbacks must hold a target, since calling an empty std::function throws. The stages are
// walked in several loops, one family of controls at a time, because the lookup order follows the
// construction order; merging the loops would change it.
void CachedParameters::cache (const Lookup& rawValue, const ParameterLookup& parameter, bool hideOverSlope)
{
    auto stageValue = [&] (int stage, const char* suffix) { return rawValue (stagePrefixString (stage) + suffix); };

    inGain = rawValue ("inGain");
    outGain = rawValue ("outGain");
    deltaOn = rawValue ("deltaOn");

    outClipOn = rawValue ("outClipOn");
    outClipDb = rawValue ("outClipDb");

    // The initialisers are positional, so their order must match the fields of the clip stage.
    // Some identifiers, such as "outClipOn" and "inDpCutoff", also fill a plain member, so a
    // renamed one has to change in both places.
    outputClip = { rawValue ("outClipOn"),      rawValue ("outClipDb"),
                   rawValue ("outClipKnee"),    rawValue ("outDpOn"),
                   rawValue ("outDpCutoff"),    rawValue ("outDpAmount"),
                   rawValue ("outDpCharacter"), true };
    inputClip = { rawValue ("inClipOn"),   rawValue ("inClipDb"),   rawValue ("inClipKnee"),    rawValue ("inDpOn"),
                  rawValue ("inDpCutoff"), rawValue ("inDpAmount"), rawValue ("inDpCharacter"), false };

    autoGain = rawValue ("autoGain");
    inDpOn = rawValue ("inDpOn");
    inDpCutoff = rawValue ("inDpCutoff");
    inDpAmount = rawValue ("inDpAmount");
    mix = rawValue ("mix");
    smoothMs = rawValue ("smoothMs");

    for (int stage = 0; stage < numStages; ++stage)
    {
        stages[(size_t) stage].symWarp = stageValue (stage, "symWarp");
        stages[(size_t) stage].qcCollapse = stageValue (stage, "qcCollapse");
    }

    fadeMs = rawValue ("fadeMs");
    fadeSync = rawValue ("fadeSync");
    smoothSync = rawValue ("smoothSync");
    bands = rawValue ("bands");
    xover1 = rawValue ("xover1");
    xover2 = rawValue ("xover2");

    // Columns count from 1 in the identifier and from 0 in the array. The last argument picks band
    // count, first crossover or second crossover, in the order of the Column fields.
    for (int column = 1; column <= numColumns; ++column)
        columns[(size_t) (column - 1)] = { rawValue (crossoverParamIdString (column, 0)),
                                           rawValue (crossoverParamIdString (column, 1)),
                                           rawValue (crossoverParamIdString (column, 2)) };

    morphPos = rawValue ("morphPos");
    morphY = rawValue ("morphY");
    dcBlockOn = rawValue ("dcBlockOn");

    osFactor = rawValue ("osFactor");
    clipAdaa = rawValue ("clipAdaa");
    osHQ = rawValue ("osHQ");
    hqFilter = rawValue ("hqFilter");
    clampMode = rawValue ("clampMode");
    clampLim = rawValue ("clampLim");
    lutInterp = rawValue ("lutInterp");
    idleSuspend = rawValue ("idleSuspend");

    quality = rawValue ("quality");
    ceilLevel = rawValue ("ceilLevel");

    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& s = stages[(size_t) stage];
        s.time = stageValue (stage, "time");
        s.asym = stageValue (stage, "asym");
        s.look = stageValue (stage, "look");
        s.atk = stageValue (stage, "atk");
        s.scSrc = stageValue (stage, "scSrc");
    }

    // Here the column is 0-based in the identifier too. Column 2, row 1, target 0 lands at 18 + 3
    // + 0 = 21, and the last send at 26. The literal strides 9 and 3 rely on numRows being 3.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < numRows; ++row)
            for (int target = 0; target < numRows; ++target)
                cellSends[(size_t) (column * 9 + row * 3 + target)] =
                    rawValue (routingParamIdString (column, row, target));
    for (int row = 0; row < numRows; ++row)
    {
        // The -1 fills the argument that has no meaning for the kind: an output send has no target
        // row, an input send no source row.
        outputSends[(size_t) row] = rawValue (routingParamIdString (outputKind, row, -1));
        inputSends[(size_t) row] = rawValue (routingParamIdString (inputKind, -1, row));
    }
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < numRows; ++row)
            busSends[(size_t) (column * 3 + row)] = rawValue (routingParamIdString (column, row, busTarget));
    inputBusSend = rawValue (routingParamIdString (inputKind, -1, busTarget));

    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& s = stages[(size_t) stage];
        s.chanAng = stageValue (stage, "chanAng");
        s.chanInd = stageValue (stage, "chanInd");
        s.chanSep = stageValue (stage, "chanSep");
        s.invLink = stageValue (stage, "invLink");
        // The value is read now, not just its address, so the parameter must already hold its
        // starting value. Both entries get the same number and do not follow the parameter later;
        // calling cache again would overwrite them.
        const float separation = s.chanSep != nullptr ? s.chanSep->load() : defaultSeparation;
        s.stereoSeparation = { separation, separation };
    }

    const auto detailIds = detailEqParamIds();
    // Three identifiers per node, in the order gain, frequency, Q: node 5, the second output node,
    // takes identifiers 15 to 17.
    for (int node = 0; node < 2 * numDetailNodes; ++node)
        detailEq[(size_t) node] = { rawValue (detailIds[node * 3]), rawValue (detailIds[node * 3 + 1]),
                                    rawValue (detailIds[node * 3 + 2]) };

    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& s = stages[(size_t) stage];
        s.drive = stageValue (stage, "drive");
        s.mix = stageValue (stage, "mix");
        s.outGain = stageValue (stage, "outGain");
        s.framePos = stageValue (stage, "framePos");
        s.framePosY = stageValue (stage, "framePosY");
        // When hidden, the lookup is not called at all, so the callback is not asked for an
        // identifier the layout may lack.
        s.overSlope = hideOverSlope ? nullptr : stageValue (stage, "overSlope");
        s.bandSolo = rawValue (stageBandListenId (stage, false));
        s.bandMute = rawValue (stageBandListenId (stage, true));
    }

    for (int stage = 0; stage < numStages; ++stage)
    {
        // The node counts keep the parameter object instead of its raw value, which gives readers
        // its range and normalised value as well.
        stages[(size_t) stage].nodeCount = parameter (stagePrefixString (stage) + "nodeCount");
        stages[(size_t) stage].nodeCountB = parameter (stagePrefixString (stage) + "nodeCountB");
    }
}

} // namespace shaper
