#pragma once

#include "params/ParameterWrites.h"
#include "support/ProcessorFixture.h"

#include <initializer_list>
#include <utility>

namespace shaper::test
{

// A processor with helpers to fill morph cells from the live parameters, build and publish the
// cell set, and run one message-thread blend with its flush.
class MorphFixture : public ProcessorFixture
{
protected:
    using Values = std::initializer_list<std::pair<const char*, float>>;

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* found = processor->parameters.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    void setPlain (const juce::String& id, float plain) { setParameterProgrammatically (parameter (id), plain); }
    float plain (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }
    float normalised (const juce::String& id, float plainValue)
    {
        return normalisedFromPlain (parameter (id), plainValue);
    }

    /** Sets the values live and stores the state into the cell. */
    void fillCell (int cell, Values values)
    {
        for (const auto& [id, value] : values)
            setPlain (id, value);
        ASSERT_TRUE (processor->storeMorphCell (cell));
    }

    /** Rebuilds the rows and table sets and publishes the set, as the morph step does. */
    void buildCells()
    {
        const ShaperAudioProcessor::EditLock lock (*processor);
        processor->prepareChangedMorphCells();
        processor->bakeAllMorphCells();
    }

    /** One message-thread blend at the position, then the flush. */
    void blendAt (float x, float y)
    {
        processor->setMorphPosition (x, y);
        EXPECT_TRUE (processor->applyMorphBlend (processor->newestMorphCellSet(), false));
        processor->flushMorphedParameters();
    }

    /** The prepared row of a parameter. */
    const MorphParamItem& row (const juce::String& id)
    {
        const auto found = processor->morphRowById.find (id);
        EXPECT_NE (found, processor->morphRowById.end()) << id;
        return processor->morphCells.preparedItems[(size_t) found->second];
    }

    /** The cells' bytes as one text each ("" for none): JUCE compares two empty blocks through a
        null pointer, which the sanitizer build refuses. */
    std::array<juce::String, morphCellCount> cellBytes() const
    {
        std::array<juce::String, morphCellCount> texts;
        for (int cell = 0; cell < morphCellCount; ++cell)
            texts[(size_t) cell] = processor->morphCellBlobs.bytes[(size_t) cell].toBase64Encoding();
        return texts;
    }
    std::array<bool, morphCellCount> cellFilled() const { return processor->morphCellBlobs.filled; }
};

} // namespace shaper::test
