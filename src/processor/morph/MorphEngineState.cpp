// The morph cells' part of the state tree: the "MORPH" child with one "SLOT" per filled cell (its
// index and its state bytes), written by the state code for states that carry the cells and read
// back by a load.

#include "processor/morph/MorphEngine.h"

#include "state/StateTreeKeys.h"

namespace shaper
{

namespace
{
    using namespace statekeys;
} // namespace

juce::ValueTree MorphEngine::writeMorphTree() const
{
    juce::ValueTree morphTree (morphType);
    for (int cell = 0; cell < morphCellCount; ++cell)
    {
        const auto& bytes = morphCellBlobs.bytes[(size_t) cell];
        if (!morphCellBlobs.filled[(size_t) cell] || bytes.isEmpty())
            continue;
        juce::ValueTree slot (morphSlotType);
        slot.setProperty (morphIndexKey, cell, nullptr);
        slot.setProperty (morphDataKey, bytes, nullptr);
        morphTree.appendChild (slot, nullptr);
    }
    return morphTree.getNumChildren() > 0 ? morphTree : juce::ValueTree();
}

void MorphEngine::readStateMorphCells (const juce::ValueTree& morphTree)
{
    std::array<juce::MemoryBlock, morphCellCount> incoming;
    std::array<bool, morphCellCount> present{};
    for (const auto& slot : morphTree)
    {
        if (!slot.hasType (morphSlotType))
            continue;
        // Only a true integer index counts; anything else leaves the slot out.
        const auto& indexValue = slot[morphIndexKey];
        const int index = indexValue.isInt() || indexValue.isInt64()
                              ? (int) juce::jlimit<juce::int64> (-1, morphCellCount, (juce::int64) indexValue)
                              : -1;
        const auto* data = slot[morphDataKey].getBinaryData();
        if (index < 0 || index >= morphCellCount || data == nullptr || data->isEmpty())
            continue;
        incoming[(size_t) index] = *data;
        present[(size_t) index] = true;
    }

    for (int cell = 0; cell < morphCellCount; ++cell)
    {
        auto& bytes = morphCellBlobs.bytes[(size_t) cell];
        auto& filled = morphCellBlobs.filled[(size_t) cell];
        const bool changed = filled != present[(size_t) cell] || (filled && bytes != incoming[(size_t) cell]);
        if (!changed)
            continue;
        filled = present[(size_t) cell];
        bytes = filled ? incoming[(size_t) cell] : juce::MemoryBlock();
        noteCellsChangedByLoad();
    }
}

} // namespace shaper
