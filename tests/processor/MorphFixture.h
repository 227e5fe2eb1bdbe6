#pragma once

#include "params/ParameterWrites.h"
#include "support/ProcessorFixture.h"

#include <algorithm>
#include <cmath>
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
        auto* found = processor->parameters().getParameter (id);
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
        ASSERT_TRUE (processor->morph().storeMorphCell (cell));
    }

    /** Rebuilds the rows and table sets and publishes the set, as the morph step does. */
    void buildCells()
    {
        const ShaperAudioProcessor::EditLock lock (*processor);
        processor->morph().prepareChangedMorphCells();
        processor->morph().bakeAllMorphCells();
    }

    /** One message-thread blend at the position, then the flush. */
    void blendAt (float x, float y)
    {
        processor->morph().setMorphPosition (x, y);
        EXPECT_TRUE (processor->morph().applyMorphBlend (processor->morph().newestMorphCellSet(),
                                                         MorphEngine::Side::messageThread));
        processor->morph().flushMorphedParameters();
    }

    model::CurveModel& live (int stage, int layer = 0)
    {
        return processor->stageArea().stage (stage).layers[(size_t) layer];
    }

    /** Moves the live curve's middle node to y (the default curve has three nodes). */
    void bendMiddle (int stage, float y)
    {
        auto node = live (stage).nodes[1];
        node.y = y;
        ASSERT_TRUE (live (stage).replaceNodeClamped (1, node));
    }

    /** Stores the cell with the stage's middle node at y, then puts the live curve back. */
    void fillBentCell (int cell, int stage, float y, Values values = {})
    {
        bendMiddle (stage, y);
        fillCell (cell, values);
        bendMiddle (stage, 0.0f);
    }

    const CurveTable& cellTable (int cell, int stage, int layer = 0)
    {
        return processor->morph().cells().cellTables[(size_t) cell][2 * stage + layer];
    }

    /** The largest difference between the curve's base table and w0 a + w1 b. */
    static float baseError (const model::CurveModel& curve, const CurveTable& a, float w0, const CurveTable& b,
                            float w1)
    {
        if (curve.baseTable.size() != (size_t) CurveTable::totalPointCount)
            return 1.0e9f;
        float largest = 0.0f;
        for (int point = 0; point < CurveTable::coarsePointCount; ++point)
            largest = std::max (
                largest, std::abs (curve.baseTable[(size_t) point] - (w0 * a.coarse[point] + w1 * b.coarse[point])));
        for (int point = 0; point < CurveTable::finePointCount; ++point)
            largest = std::max (largest, std::abs (curve.baseTable[(size_t) (CurveTable::coarsePointCount + point)] -
                                                   (w0 * a.fine[point] + w1 * b.fine[point])));
        return largest;
    }

    /** The prepared row of a parameter. */
    const MorphParamItem& row (const juce::String& id)
    {
        const auto found = processor->morph().rowById().find (id);
        EXPECT_NE (found, processor->morph().rowById().end()) << id;
        return processor->morph().cells().preparedItems[(size_t) found->second];
    }

    /** The cells' bytes as one text each ("" for none): JUCE compares two empty blocks through a
        null pointer, which the sanitizer build refuses. */
    std::array<juce::String, morphCellCount> cellBytes() const
    {
        std::array<juce::String, morphCellCount> texts;
        for (int cell = 0; cell < morphCellCount; ++cell)
            texts[(size_t) cell] = processor->morph().cellBlobs().bytes[(size_t) cell].toBase64Encoding();
        return texts;
    }
    std::array<bool, morphCellCount> cellFilled() const { return processor->morph().cellBlobs().filled; }
};

} // namespace shaper::test
