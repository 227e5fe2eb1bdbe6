// The EQ nodes of ShaperAudioProcessor's morph cells: each cell's nodes read into flat tables when
// the cells are prepared, and their blend into the live EQ-node banks at the morph position.

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

// A cell that holds no state, or whose state cannot be read, is not skipped: its tables go through
// readCellTables with an empty tree, as those of a filled cell do with its own.
void ShaperAudioProcessor::prepareMorphCellEqNodes()
{
    eqNodeModel.clearEqEditMarks();
    auto& cells = morphCells;
    for (int cell = 0; cell < morphCellCount; ++cell)
    {
        juce::ValueTree state, params;
        // The mark is tested first, so readMorphCell runs only for cells marked as filled. After a
        // failed read the tree is emptied, whatever the read left in it.
        if (cells.hasState[(size_t) cell] == 0 || !readMorphCell (cell, state, params))
            state = {};
        eqnode::EqNodeMorph::readCellTables (state, eqNodeModel.getEqFieldTable(), cells.preparedFloats[(size_t) cell],
                                             cells.preparedBytes[(size_t) cell]);
    }
}

void ShaperAudioProcessor::blendEqNodes (const MorphCellSnapshot& set, const int* cells, const float* weights,
                                         int count, bool force, bool onAudioThread) noexcept
{
    struct BankWriter final : eqnode::EqNodeMorph::Writer
    {
        BankWriter (ShaperAudioProcessor& p, bool audio)
            : owner (p)
            , audioSide (audio)
        {
        }

        float currentValue (int side, int node, int field) const noexcept override
        {
            return owner.eqNodeModel.eqNodeBank (side).value (node, field);
        }

        // Both branches end in the same bank; they differ in what else is touched. Off the audio
        // side the model's setter does the whole write, in the morph's write mode.
        void writeValue (int side, int node, int field, float value) noexcept override
        {
            if (!audioSide)
            {
                owner.eqNodeModel.setEqNodeField (side, node, field, value, EqNodes::morphEqWriteMode);
                return;
            }
            // The audio side stores the value and leaves the slot lane to the message thread.
            const float snapped = owner.eqNodeModel.getEqFieldTable().snap (node, field, value);
            auto& stored = owner.eqNodeModel.eqNodeBank (side).value (node, field);
            // The comparison comes after the snap, so a blend that moves less than one legal step
            // raises no dirty flag and asks for no claims.
            if (snapped == stored)
                return;
            stored = snapped;
            owner.eqDirty.store (1);
            // Off the message thread this only raises a request bit; servicePendingEq makes the
            // engine later.
            owner.ensureStageEqEngine (side);
            // Main and pre sides of a stage share one bit: side 1 and side numStages + 1 both give
            // stage 1.
            owner.eqClaimResendMask.fetch_or (1u << (side % numStages));
        }

        ShaperAudioProcessor& owner;
        const bool audioSide;
    } writer{ *this, onAudioThread };

    auto& eqMorph = eqNodeModel.getEqNodeMorph();
    eqMorph.blend (eqNodeModel.getEqFieldTable(), set.cellFloats.data(), set.cellBytes.data(), cells, weights, count,
                   force, writer);
    morphBlend.eqNodeCount = eqMorph.cachedCount();
}

void ShaperAudioProcessor::flushMorphedEqClaims()
{
    // Reading and clearing are one atomic step, so a bit that a blend raises during the loop stays
    // for the next call.
    const auto stages = eqClaimResendMask.exchange (0);
    for (int stage = 0; stage < numStages; ++stage)
        if ((stages & (1u << stage)) != 0)
            eqNodeModel.publishEqNodeClaims (stage);
}

} // namespace shaper
