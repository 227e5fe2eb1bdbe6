/*
 * Applies parts to the processor by handing each part's payload to the apply function of its kind.
 * applyPart and applyParts check their input first and then do the work inside one whole-state
 * step of the history. applyPartList opens no step and goes straight to the shared loop,
 * applyInOrder, which stops at the first element that fails.
 */
#include "parts/PartApply.h"

#include "processor/ShaperAudioProcessor.h"
#include "state/StateTreeKeys.h"

namespace shaper::parts
{

namespace
{

    /** The payload a part carries: PAYLOAD's first child, else an invalid tree. */
    juce::ValueTree payloadOf (const juce::ValueTree& part)
    {
        const auto holder = part.getChildWithName (statekeys::partPayloadType);
        return holder.getNumChildren() > 0 ? holder.getChild (0) : juce::ValueTree();
    }

    bool stageInRange (int stage)
    {
        // A negative stage becomes a huge unsigned number, so one comparison leaves just 0 to 11.
        return static_cast<unsigned> (stage) < 12u;
    }

    /** The kind's apply, refused when this build provides none for the kind. */
    bool runApply (ShaperAudioProcessor& processor, int kind, const juce::ValueTree& payload, const Address& address,
                   juce::String* error)
    {
        const auto apply = kindInfo (kind).apply;
        return apply != nullptr && apply (processor, payload, address, error);
    }

} // namespace

bool applyPart (ShaperAudioProcessor& processor, const juce::ValueTree& part, const Address& address,
                juce::String* error)
{
    const int kind = kindOf (part);
    // Returns false itself so each check can report its text and leave in one statement; a null
    // error pointer drops the text.
    const auto refuse = [error] (const char* text)
    {
        if (error != nullptr)
            *error = text;
        return false;
    };
    if (kind < 0)
        return refuse (notAPartText);
    if (!stageInRange (address.stage))
        return refuse (noSuchStageText);
    const auto payload = payloadOf (part);
    // Up to here nothing has touched the history, so a refused part opens no step.
    if (!payload.isValid())
        return refuse (noPayloadText);

    juce::String bodyError;
    const auto name = juce::String ("Apply ") + kindInfo (kind).displayName + " part";
    const bool applied = processor.history().runWholeStateStep (
        name, [&] { return runApply (processor, kind, payload, address, &bodyError); });
    if (applied && error != nullptr)
        *error = bodyError;
    return applied;
}

namespace
{

    /** Applies the elements in order up to the first that fails; returns how many applied. */
    int applyInOrder (ShaperAudioProcessor& processor, const juce::Array<AddressedTree>& parts)
    {
        juce::String error; // shared by the elements, never handed back
        int applied = 0;
        for (const auto& element : parts)
        {
            // Elements before the failing one stay applied, and those after it are not tried.
            if (!runApply (processor, kindOf (element.tree), payloadOf (element.tree), element.address, &error))
                break;
            ++applied;
        }
        return applied;
    }

} // namespace

// True as soon as one element applied, even if a later one failed; an empty list gives false.
bool applyPartList (ShaperAudioProcessor& processor, const juce::Array<AddressedTree>& parts)
{
    return applyInOrder (processor, parts) > 0;
}

bool applyParts (ShaperAudioProcessor& processor, const juce::Array<AddressedTree>& parts, const juce::String& name)
{
    // The whole list is checked before the step opens, so one malformed element, even the last,
    // means none is applied.
    for (const auto& element : parts)
        if (kindOf (element.tree) < 0 || !stageInRange (element.address.stage) || !payloadOf (element.tree).isValid())
            return false;

    int applied = 0;
    const bool body = processor.history().runWholeStateStep (name,
                                                             [&]
                                                             {
                                                                 applied = applyInOrder (processor, parts);
                                                                 // The body succeeds when at least one element
                                                                 // applied, while the function's own result asks for
                                                                 // all. If the third of three fails, applied is 2:
                                                                 // the body returns true and the caller gets false.
                                                                 // An empty list makes the body return false.
                                                                 return applied > 0;
                                                             });
    return body && applied == parts.size();
}

} // namespace shaper::parts
