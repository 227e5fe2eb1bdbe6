#pragma once

#include "chain/algo/AlgoRegistry.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotTree.h"
#include "support/ProcessorFixture.h"

#include <initializer_list>

namespace shaper::test
{

// A processor whose stage pad banks the tests replace: routings are built from the built-in ones
// with a new main side, handed over as the "SLOTS" list the editor would send.
class PadRoutingFixture : public ProcessorFixture
{
protected:
    static constexpr int c2r1 = 0;
    static constexpr int c2r2 = 8;

    static slot::Slot padWith (int id, const slot::Slot::Side& main)
    {
        auto routing = defaultPadRoute (id);
        routing.main = main;
        return routing;
    }

    static slot::Slot::Side sideOf (std::initializer_list<slot::AlgoInstance> instances)
    {
        slot::Slot::Side side;
        for (const auto& instance : instances)
            side.instances.add (instance);
        return side;
    }

    bool route (int stage, std::initializer_list<slot::Slot> routings, std::uint32_t mask = 0)
    {
        juce::Array<slot::Slot> list;
        for (const auto& routing : routings)
            list.add (routing);
        return processor->pads().setStageRoutingTree (stage, slot::writeSlotList (list), mask);
    }

    model::CurveModel& layer (int stage, int l) { return processor->stageArea().stage (stage).layers[(size_t) l]; }

    /** The uid of the first pad op of the algorithm on the layer; 0 when none. */
    std::uint32_t padOpUid (int stage, const char* id, int l = 0)
    {
        for (const auto& op : layer (stage, l).chain->ops)
            if (op.hasAlgoId (id) && op.padSlot != chain::Op::noPad)
                return op.uid;
        return 0;
    }

    std::uint32_t anyOpUid (int stage, const char* id, int l = 0)
    {
        for (const auto& op : layer (stage, l).chain->ops)
            if (op.hasAlgoId (id) && !op.isNodeBound())
                return op.uid;
        return 0;
    }

    void setPlain (const juce::String& id, float value)
    {
        auto* parameter = processor->parameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    static const algo::AlgoParam& controlOf (const char* id, int control)
    {
        return algo::find (id)->controls[(size_t) control];
    }
};

/** The pad routing fixture prepared at 48 kHz in 512-sample blocks, with a renderer of whole
    blocks, for tests whose motions and live values need the audio side to run. */
class RenderingPadFixture : public PadRoutingFixture
{
protected:
    static constexpr double renderRate = 48000.0;
    static constexpr int renderBlockSize = 512;

    void SetUp() override
    {
        PadRoutingFixture::SetUp();
        processor->setRateAndBufferSizeDetails (renderRate, renderBlockSize);
        prepare (renderRate, renderBlockSize);
    }

    void renderBlocks (int count)
    {
        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
        }
    }

    juce::AudioBuffer<float> buffer{ 4, renderBlockSize };
};

} // namespace shaper::test
