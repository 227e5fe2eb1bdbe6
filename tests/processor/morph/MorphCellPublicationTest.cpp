#include "support/ProcessorFixture.h"

namespace shaper::test
{
namespace
{
    class MorphCellPublicationTest : public ProcessorFixture
    {
    protected:
        MorphCells& cells() { return processor->morph().cells(); }

        /** Publishes the cells as the end of an edit does: only the edit lock's holder may publish,
            and the release of the outermost lock publishes them once. */
        void publish() { const ShaperAudioProcessor::EditLock edit (*processor); }

        /** Takes the snapshot as the audio side does at the start of a block. */
        void audioTakes() { processor->curveBridge().takeOverSnapshots(); }

        void giveCellTables (int cell)
        {
            makeStageCurveTables (cells().cellTables[(size_t) cell]);
            cells().hasState[(size_t) cell] = 1;
        }
    };

    TEST_F (MorphCellPublicationTest, NothingChangedInTheHashPublishesNothing)
    {
        publish();
        ASSERT_TRUE (cells().exchange.take());
        const int sequence = cells().morphSequence;

        publish();
        publish();
        EXPECT_FALSE (cells().exchange.isFresh());
        EXPECT_EQ (cells().morphSequence, sequence);

        cells().hasState[3] = 1;
        publish();
        ASSERT_TRUE (cells().exchange.take());
        EXPECT_EQ (cells().exchange.frontSlot()->filledCount, 1);
        EXPECT_EQ (cells().exchange.frontSlot()->snapshotSequence, sequence + 1);
    }

    TEST_F (MorphCellPublicationTest, TheSnapshotCarriesTheCellsAndTheAudioSideRecordsItsSequence)
    {
        giveCellTables (2);
        cells().paramMask = 0x5u;
        cells().preparedItems.push_back ({ 7, 1, 0, {} });
        publish();
        audioTakes();

        const auto* snapshot = cells().current;
        ASSERT_NE (snapshot, nullptr);
        EXPECT_EQ (snapshot->cellTables[2], cells().cellTables[2].get());
        EXPECT_EQ (snapshot->cellTables[3], nullptr);
        EXPECT_EQ (snapshot->paramMask, 0x5u);
        ASSERT_EQ (snapshot->paramItems.size(), 1u);
        EXPECT_EQ (snapshot->paramItems[0].parameterIndex, 7);
        EXPECT_EQ (cells().morphSeenSequence.load(), snapshot->snapshotSequence);
    }

    // A retired set outlives every snapshot that may point at it: while a block renders, until the
    // audio side has taken a newer snapshot; while none renders, until a newer one is published.
    TEST_F (MorphCellPublicationTest, ARetiredSetWaitsForARunningBlockToMovePastIt)
    {
        giveCellTables (2);
        publish();
        audioTakes();

        processor->setAudioThreadId (currentThreadIdentity() + 1); // a block renders elsewhere
        processor->morph().retireCellTables (2);
        cells().hasState[2] = 0;
        publish(); // the replacing snapshot
        publish();
        EXPECT_EQ (cells().retiredCellTables.size(), 1u) << "the running block may still read it";

        audioTakes();
        publish();
        EXPECT_TRUE (cells().retiredCellTables.empty());
        processor->setAudioThreadId (noThread);
    }

    TEST_F (MorphCellPublicationTest, WithNoBlockRenderingARetiredSetGoesOnceANewerSnapshotIsOut)
    {
        giveCellTables (4);
        publish();
        processor->morph().retireCellTables (4);
        cells().hasState[4] = 0;

        publish();
        EXPECT_EQ (cells().retiredCellTables.size(), 1u) << "not before the replacing snapshot is published";
        publish();
        EXPECT_TRUE (cells().retiredCellTables.empty());
    }
} // namespace
} // namespace shaper::test
