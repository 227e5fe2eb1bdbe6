#include "params/ParameterIdFacts.h"

#include "engine/StageId.h"
#include "params/LinkState.h"
#include "params/PadLaneParam.h"
#include "params/ParamRule.h"

#include <cstring>
#include <mutex>

namespace shaper
{

namespace
{
    bool isSlotLaneId (const juce::String& id)
    {
        for (const char* lanePrefix : { "eqSlot", "nodeSlot", "segSlot", "padLane" })
            if (id.startsWith (lanePrefix) && juce::CharacterFunctions::isDigit (id[(int) std::strlen (lanePrefix)]))
                return true;
        return false;
    }

    juce::RangedAudioParameter* rangedAt (const juce::Array<juce::AudioProcessorParameter*>& parameters, int index)
    {
        return dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
    }
} // namespace

ParameterIdFacts::ParameterIdFacts (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    entries.resize ((size_t) parameters.size());
    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto* ranged = rangedAt (parameters, index);
        if (ranged == nullptr)
            continue;
        auto& entry = entries[(size_t) index];
        const auto& id = ranged->paramID;
        const char* raw = id.toRawUTF8();
        entry.id = id;
        entry.ranged = true;
        entry.slotLane = isSlotLaneId (id);
        entry.scope = ParamRule::scopeOf (id);
        entry.morphClass = ParamRule::classOf (id);
        entry.stage = stageFromParamId (raw);
        entry.linkGroup = linkGroupOfParamId (id);
        if (entry.linkGroup >= 0)
        {
            entry.linkSuffix = paramIdSuffix (id);
            entry.linkSlot = linkGroupParams (entry.linkGroup).indexOf (entry.linkSuffix);
        }
        entry.routingSend = parseRoutingParamId (raw, entry.sendAddress);

        int stage = 0, pad = 0, side = 0, lane = 0;
        entry.padLane = padlane::parseLaneParamId (id, stage, pad, side, lane);
        // Only the identifier's own spelling (no leading zero in the stage number) is a lane's address.
        const int spelledLength = (int) std::strlen ("padLane") + (stage >= 10 ? 2 : 1) + (int) std::strlen ("_0A0");
        if (entry.padLane && id.length() == spelledLength)
        {
            entry.laneAddress = true;
            entry.laneStage = stage;
            entry.lanePad = pad;
            entry.laneSide = side;
            entry.lane = lane;
        }
    }
}

bool ParameterIdFacts::describes (const juce::Array<juce::AudioProcessorParameter*>& parameters) const
{
    if ((int) entries.size() != parameters.size())
        return false;
    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto* ranged = rangedAt (parameters, index);
        const auto& entry = entries[(size_t) index];
        // Equal text is equal UTF-8 bytes; a byte comparison keeps this check cheap for every instance.
        if ((ranged != nullptr) != entry.ranged ||
            (ranged != nullptr && std::strcmp (ranged->paramID.toRawUTF8(), entry.id.toRawUTF8()) != 0))
            return false;
    }
    return true;
}

std::shared_ptr<const ParameterIdFacts>
ParameterIdFacts::of (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    // The table of the last list that needed one is kept; a list with other identifiers (a test's
    // own layout) gets a new one, which is kept in its place, so a kept table never answers for
    // identifiers it was not made from. Instances are made on message threads, never on an audio
    // thread, so a lock is fine here.
    static std::mutex keptLock;
    static std::shared_ptr<const ParameterIdFacts> kept;
    const std::scoped_lock lock (keptLock);
    if (kept == nullptr || !kept->describes (parameters))
        kept = std::shared_ptr<const ParameterIdFacts> (new ParameterIdFacts (parameters));
    return kept;
}

const ParameterIdFacts::Entry& ParameterIdFacts::none() noexcept
{
    static const Entry empty;
    return empty;
}

} // namespace shaper
