/*
 * Feeds randomly damaged bytes to the two ways morph cells come in from outside, a single cell's
 * state and a grid bank file, and checks that a refusal leaves the processor as it was. Each round
 * damages a fresh copy of the same good bytes, takes a snapshot, tries the load and then either
 * compares with the snapshot or resets for the next round. The generators have fixed seeds, so a
 * failing round number points to the same draws in the next run.
 */
#include "processor/MorphFixture.h"

#include "support/FreshTempFolder.h"

#include <random>

namespace shaper::test
{
namespace
{
    constexpr int cellMutations = 150;
    constexpr int gridMutations = 60;

    /** A copy of the bytes with a few of them flipped, cut short or with a run inserted. */
    juce::MemoryBlock mutate (const juce::MemoryBlock& source, std::mt19937& random)
    {
        juce::MemoryBlock bytes (source);
        auto* data = static_cast<std::uint8_t*> (bytes.getData());
        const auto size = bytes.getSize();
        switch (random() % 4)
        {
        case 0:
            for (int i = 0; i < 4; ++i)
                data[random() % size] ^= (std::uint8_t) (1u << (random() % 8));
            break;
        case 1:
            // The new size is at most one byte less than the old and may be 0, so empty input is
            // covered too.
            bytes.setSize (random() % size);
            break;
        case 2:
            data[random() % size] = (std::uint8_t) random();
            break;
        default:
        {
            const auto at = random() % size;
            const std::uint8_t run[] = { 0xff, 0xff, 0xff, 0x7f, 0x00, 0x01 };
            bytes.insert (run, sizeof (run), at);
            break;
        }
        }
        return bytes;
    }

    class MorphInputFuzz : public MorphFixture
    {
    protected:
        juce::MemoryBlock wholeState()
        {
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            return state;
        }
    };

    TEST_F (MorphInputFuzz, MutatedCellBytesAreStoredWholeOrNotAtAll)
    {
        fillCell (2, { { "c2r1_drive", 7.0f } });
        juce::MemoryBlock good;
        processor->stateCodec().writeStateBlob (good, false, false, false);
        std::mt19937 random (36);

        int refused = 0;
        for (int i = 0; i < cellMutations; ++i)
        {
            const auto bytes = mutate (good, random);
            const auto before = cellBytes();
            const auto filledBefore = cellFilled();
            const float driveBefore = parameter ("c2r1_drive").getValue();
            // Damage may go unnoticed or do no harm, so acceptance is no failure; the stored cell
            // must then be readable. Clearing it gives the next round an empty cell 9 again.
            if (processor->morph().setMorphCellFromBytes (9, bytes.getData(), bytes.getSize()))
            {
                juce::ValueTree state, params;
                EXPECT_TRUE (processor->morph().readMorphCell (9, state, params)) << i;
                processor->morph().clearMorphCell (9);
                continue;
            }
            ++refused;
            EXPECT_EQ (cellBytes(), before) << i;
            EXPECT_EQ (cellFilled(), filledBefore) << i;
            EXPECT_EQ (parameter ("c2r1_drive").getValue(), driveBefore) << i;
        }
        // Without a single refusal the comparisons above would never have run.
        EXPECT_GT (refused, 0);
    }

    TEST_F (MorphInputFuzz, MutatedGridBanksChangeNothingWhenRefused)
    {
        const auto folder = makeFreshTempFolder ("morph-grid-fuzz");
        const auto file = folder.getChildFile ("bank.quorvanelgrid");
        fillCell (1, { { "c2r1_drive", 3.0f } });
        fillCell (4, { { "c2r1_drive", 9.0f } });
        ASSERT_TRUE (processor->stateCodec().saveGridBankFile (file, std::nullopt));
        juce::MemoryBlock good;
        ASSERT_TRUE (file.loadFileAsData (good));
        // The bank holds cells 1 and 4 but the processor now only cell 1, so a refused bank that
        // was partly applied could show up as a returned cell 4.
        processor->morph().clearMorphCell (4);
        processor->history().recaptureBaseline();
        std::mt19937 random (3636);

        const auto target = folder.getChildFile ("mutated.quorvanelgrid");
        int refused = 0;
        for (int i = 0; i < gridMutations; ++i)
        {
            const auto bytes = mutate (good, random);
            target.replaceWithData (bytes.getData(), bytes.getSize());
            const auto stateBefore = wholeState();
            const auto undoBefore = processor->history().undoManager().getUndoDescription();
            const bool canUndoBefore = processor->history().undoManager().canUndo();
            if (processor->history().loadGridBankFile (target))
            {
                // An accepted bank has replaced the cells and may have left an undo step. Both are
                // reset, so that later rounds do not build on this load.
                processor->morph().clearAllMorphCells();
                fillCell (1, { { "c2r1_drive", 3.0f } });
                processor->history().undoManager().clearUndoHistory();
                processor->history().recaptureBaseline();
                continue;
            }
            ++refused;
            // Comparing the serialised state covers the parameters and cells in one go; the undo
            // history is compared separately, as a refused load must not add a step.
            EXPECT_EQ (wholeState(), stateBefore) << i;
            EXPECT_EQ (processor->history().undoManager().getUndoDescription(), undoBefore) << i;
            EXPECT_EQ (processor->history().undoManager().canUndo(), canUndoBefore) << i;
        }
        EXPECT_GT (refused, 0);
        folder.deleteRecursively();
    }

} // namespace
} // namespace shaper::test
