#pragma once

#include "processor/bridge/AudioClockFixture.h"
#include "support/PoolLanes.h"

namespace shaper::test
{

// A prepared processor with helpers for curve edits: parameter writes by id (as the host would),
// the layer curves of a stage and a node-pool lane's value.
class CurveEditFixture : public AudioClockFixture
{
protected:
    static constexpr float dt = 1.0f / 90.0f;

    void SetUp() override
    {
        AudioClockFixture::SetUp();
        // As a host does before prepare: the recency window of block stamps reads these.
        processor->setRateAndBufferSizeDetails (rate, block);
    }

    model::CurveModel& curve (int id, int layer) { return stage (id).layers[(size_t) layer]; }

    juce::RangedAudioParameter* parameter (const juce::String& id) { return processor->parameters().getParameter (id); }

    void setPlain (const juce::String& id, float plain)
    {
        auto* p = parameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    float plain (const juce::String& id)
    {
        auto* p = parameter (id);
        return p != nullptr ? p->convertFrom0to1 (p->getValue()) : -1000.0f;
    }

    static juce::String stageId (int id, const char* suffix) { return juce::String (stagePrefix (id)) + suffix; }

    /** The node slot claimed for a node of a stage layer, -1 when none. */
    int nodeSlotOf (int id, int layer, int node)
    {
        const int key = SlotPools::nodeClaimKey (id, layer, curve (id, layer).nodes[(size_t) node].uid);
        auto& pool = processor->pools().nodePool();
        for (int slot = 0; slot < pool.slotCount(); ++slot)
            if (pool.keyOf (slot) == key)
                return slot;
        return -1;
    }

    /** Claims the node's slot with a bind, a commit and an unbind (the claim stays), as a short
        drag does; the commit pushes the node's values into the lanes. */
    int claimNode (int id, int layer, int node)
    {
        processor->model().bindNodeSlot (id, node, layer);
        processor->model().commitCurveEdit (id, layer, -1.0f);
        processor->model().unbindNodeSlot (id, node, layer);
        return nodeSlotOf (id, layer, node);
    }

    /** A three-node curve with an interior node at (x, y). */
    void threeNodes (int id, int layer, float x, float y)
    {
        const ShaperAudioProcessor::EditLock lock (*processor);
        auto& c = curve (id, layer);
        while (c.nodes.size() > 2)
            c.removeNode (1);
        ASSERT_GE (c.insertNode (x, y), 0);
        c.ensureNodeUids();
    }
};

} // namespace shaper::test
