// The EQ nodes of the morph cells: each cell's nodes read into flat tables when
// the cells are prepared, and their blend into the live EQ-node banks at the morph position.

#include "processor/morph/MorphEngine.h"

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

// Each cell goes through readCellTables, filled or not. For a cell without state, or whose state
// can't be read, the tree passed in is an invalid one, so the call doesn't depend on whatever
// readMorphCell may have left in it.
void MorphEngine::prepareMorphCellEqNodes()
{
    processor.eqNodes().clearEqEditMarks();
    auto& cells = cellSet;
    for (int cell = 0; cell < morphCellCount; ++cell)
    {
        juce::ValueTree state, params;
        if (cells.hasState[(size_t) cell] == 0 || !readMorphCell (cell, state, params))
            state = {};
        eqnode::EqNodeMorph::readCellTables (state, processor.eqNodes().getEqFieldTable(),
                                             cells.preparedFloats[(size_t) cell], cells.preparedBytes[(size_t) cell]);
    }
}

// The blend itself knows nothing of threads: it reads and writes live nodes through the writer,
// which picks its path from the side given here.
void MorphEngine::blendEqNodes (const MorphCellSnapshot& set, const int* cells, const float* weights, int count,
                                bool force, Side side) noexcept
{
    struct BankWriter final : eqnode::EqNodeMorph::Writer
    {
        BankWriter (MorphEngine& morphEngine, ShaperAudioProcessor& p, Side writerSide)
            : engine (morphEngine)
            , owner (p)
            , callerSide (writerSide)
        {
        }

        float currentValue (int side, int node, int field) const noexcept override
        {
            return owner.eqNodes().eqNodeBank (side).value (node, field);
        }

        void writeValue (int side, int node, int field, float value) noexcept override
        {
            if (callerSide == Side::messageThread)
            {
                owner.eqNodes().setEqNodeField (side, node, field, value, EqNodes::morphEqWriteMode);
                return;
            }
            // The audio side stores the value and leaves the slot lane to the message thread.
            const float snapped = owner.eqNodes().getEqFieldTable().snap (node, field, value);
            // The comparison uses the snapped value because that is what the bank holds. A raw
            // value that snaps back to the stored one returns here and raises no flag or engine
            // request.
            auto& stored = owner.eqNodes().eqNodeBank (side).value (node, field);
            if (snapped == stored)
                return;
            stored = snapped;
            engine.services.markEqDirty();
            engine.services.requestStageEqEngine (side);
            // Sides fold onto stages, so side numStages + 1 sets bit 1. The bits collect until
            // flushMorphedEqClaims runs.
            engine.eqClaimResendMask.fetch_or (1u << (side % numStages));
        }

        MorphEngine& engine;
        ShaperAudioProcessor& owner;
        const Side callerSide;
    } writer{ *this, processor, side };

    auto& eqMorph = processor.eqNodes().getEqNodeMorph();
    eqMorph.blend (processor.eqNodes().getEqFieldTable(), set.cellFloats.data(), set.cellBytes.data(), cells, weights,
                   count, force, writer);
    morphBlend.eqNodeCount = eqMorph.cachedCount();
}

// The exchange takes and clears the mask in one atomic step, so a bit raised during the loop waits
// for the next call. A mask of 5 publishes stages 0 and 2.
void MorphEngine::flushMorphedEqClaims()
{
    const auto stages = eqClaimResendMask.exchange (0);
    for (int stage = 0; stage < numStages; ++stage)
        if ((stages & (1u << stage)) != 0)
            processor.eqNodes().publishEqNodeClaims (stage);
}

} // namespace shaper
