#include "processor/ShaperAudioProcessor.h"

#include "state/PackedParameters.h"
#include "state/ValueTreeCheck.h"

namespace shaper
{

namespace
{
    constexpr int stateVersion = 4;
    const juce::Identifier stateRootType{ "ZEMRA" };
    const juce::Identifier stateVersionKey{ "version" };
    const juce::Identifier packedTreeType{ "PARAMSX" };
    const juce::Identifier packedTypeKey{ "t" };
    const juce::Identifier packedDataKey{ "d" };
    const juce::Identifier parameterChildType{ "PARAM" };
    const juce::Identifier parameterIdKey{ "id" };
    const juce::Identifier parameterValueKey{ "value" };
} // namespace

juce::ValueTree ShaperAudioProcessor::buildStateTree (bool withMorphAndPrefs, bool withPoolsAndSources,
                                                      bool sourcesByReference)
{
    juce::ignoreUnused (withMorphAndPrefs, withPoolsAndSources, sourcesByReference);
    juce::ValueTree root (stateRootType);
    root.setProperty (stateVersionKey, stateVersion, nullptr);
    root.appendChild (parameters.copyState(), nullptr);
    return root;
}

void ShaperAudioProcessor::writeStateBlob (juce::MemoryBlock& out, bool withMorphAndPrefs, bool withPoolsAndSources,
                                           bool sourcesByReference)
{
    auto tree = buildStateTree (withMorphAndPrefs, withPoolsAndSources, sourcesByReference);
    addPackedParameters (tree);
    juce::MemoryOutputStream stream (out, false);
    tree.writeToStream (stream);
    stream.flush();
    out.setSize (stream.getDataSize());
}

void ShaperAudioProcessor::captureWholeState (juce::MemoryBlock& out)
{
    writeStateBlob (out, true, true, true);
}

void ShaperAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Hosts ask from their own threads while an offline render may be writing the model inside
    // the render handshake; the lock waits for the block to finish.
    const EditLock lock (*this);
    writeStateBlob (destData, true, true, false);
}

void ShaperAudioProcessor::addPackedParameters (juce::ValueTree& state) const
{
    const auto type = parameters.state.getType();
    const auto params = state.getChildWithName (type);
    if (!params.isValid())
        return;

    const auto& registry = parameterDefaults.records();
    std::vector<float> values;
    values.reserve (registry.size());
    for (const auto& entry : registry)
        values.push_back (entry.defaultValue);

    for (const auto& child : params)
    {
        const int index = parameterDefaults.indexOf (child[parameterIdKey].toString());
        if (index < 0)
            continue;
        const auto& value = child[parameterValueKey];
        values[(size_t) index] = value.isVoid() ? registry[(size_t) index].defaultValue : (float) (double) value;
    }

    juce::ValueTree packed (packedTreeType);
    packed.setProperty (packedTypeKey, type.toString(), nullptr);
    packed.setProperty (packedDataKey, encodePackedParameters (registry, values), nullptr);

    const int index = state.indexOf (params);
    state.removeChild (index, nullptr);
    state.addChild (packed, index, nullptr);
}

juce::ValueTree ShaperAudioProcessor::readStateBlob (const void* bytes, std::size_t size) const
{
    // JUCE's reader trusts every count and size it meets; only bytes that walk as one whole,
    // bounded tree reach it.
    if (!isWholeValueTree (bytes, size))
        return {};

    auto tree = juce::ValueTree::readFromData (bytes, size);
    const auto packed = tree.getChildWithName (packedTreeType);
    if (!packed.isValid())
        return tree;

    int code = packedBlockNotABlock;
    juce::ValueTree decoded;
    if (const auto* block = packed[packedDataKey].getBinaryData())
    {
        const auto typeText = packed[packedTypeKey].toString();
        const juce::Identifier type = typeText.isNotEmpty() ? juce::Identifier (typeText) : parameters.state.getType();
        decoded = decodePackedParameters (parameterDefaults.records(), *block, type, parameterChildType, code);
    }

    if (code != packedBlockOk)
    {
        juce::Logger::writeToLog ("QUORVANEL state: refusing a packed parameter block -- " +
                                  packedBlockCodeText (code));
        return {};
    }

    const int index = tree.indexOf (packed);
    tree.removeChild (index, nullptr);
    tree.addChild (decoded, index, nullptr);
    return tree;
}

} // namespace shaper
