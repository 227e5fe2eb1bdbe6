/*
 * Exercises the blending of EQ node values between morph cells, first through direct fixture calls
 * and then through blocks rendered on a second thread. A typical test writes a node field on the
 * live bank, stores that state in a cell, builds the cell set and moves the morph position, then
 * reads the live bank back. Since a cell takes the state current when it is filled, the write has
 * to come before its fillCell call. Expected values are worked out with the field table's own
 * range and snapping, so the tests follow the table when its ranges change.
 */
#include "processor/MorphFixture.h"

#include "support/AllocationGuard.h"

#include <cmath>
#include <thread>

namespace shaper::test
{
namespace
{
    // Field indices within a node, with the same values as eqfield::gain and eqfield::freq.
    constexpr int gain = 0, freq = 1;
    constexpr int middleSide = c2r2; // the middle stage's main EQ, on the default path

    // Morph cells holding EQ nodes, blended through the processor's own morph blend.
    class EqNodeMorphProcessorTest : public MorphFixture
    {
    protected:
        // Reads the bank the processor is using now, so the result reflects the latest blend or
        // edit, not what a cell stores.
        float live (int side, int node, int field) { return processor->eqNodes().eqNodeBank (side).load (node, field); }
        float defaultOf (int node, int field) const
        {
            return processor->eqNodes().getEqFieldTable().entry (node, field).defaultValue;
        }
        // Maps a plain value to the field's 0 to 1 scale, the scale on which the expected blends
        // are interpolated.
        float unit (int node, int field, float plainValue) const
        {
            return processor->eqNodes().getEqFieldTable().entry (node, field).range.convertTo0to1 (plainValue);
        }
        // Goes back from the 0 to 1 scale to a plain value and snaps it, because the blended
        // values are compared with snapped ones.
        float plainAt (int node, int field, float t) const
        {
            const auto& table = processor->eqNodes().getEqFieldTable();
            return table.snap (node, field, table.entry (node, field).range.convertFrom0to1 (t));
        }

        /** Cells 0 and 3 with different drive and node-0 gains on one middleSide. */
        void fillTwoCells (int eqSide, float gainA, float gainB)
        {
            // The live gain is rewritten between the two fills, so cell 0 keeps gainA and cell 3
            // keeps gainB. Swapping a write with its fill would store the wrong gain. The bank is
            // left at gainB afterwards, so a test must blend before it reads a mixed value.
            processor->eqNodes().setEqNodeField (eqSide, 0, gain, gainA, 1);
            fillCell (0, { { "c2r2_drive", -12.0f } });
            processor->eqNodes().setEqNodeField (eqSide, 0, gain, gainB, 1);
            fillCell (3, { { "c2r2_drive", 12.0f } });
            buildCells();
        }
    };

    TEST_F (EqNodeMorphProcessorTest, PreparedCellsCarryTheirEqNodesIntoTheCellSet)
    {
        // Node 2 and an uneven frequency make a wrong node or field offset show up in the stored
        // table.
        processor->eqNodes().setEqNodeField (middleSide, 2, freq, 321.0f, 1);
        fillCell (5, {});
        buildCells();
        const auto* set = processor->morph().newestMorphCellSet();
        ASSERT_NE (set, nullptr);
        const auto& values = set->cellFloats[5];
        ASSERT_EQ (values.size(), (size_t) eqnode::numCellEqValues);
        // The table is laid out by side, then node, then field: node 2's freq lies 2 * numFields +
        // 1 values into the part that belongs to middleSide. The stored value is the snapped one,
        // hence the snap on the expected side.
        EXPECT_FLOAT_EQ (values[(size_t) (middleSide * eqnode::numNodeValues + 2 * eqnode::numFields + freq)],
                         processor->eqNodes().getEqFieldTable().snap (2, freq, 321.0f));
        // The byte table has one entry per side, telling whether the cell holds EQ values for it.
        // The neighbouring side was not edited and must read 0.
        EXPECT_EQ (set->cellBytes[5][(size_t) middleSide], 1);
        EXPECT_EQ (set->cellBytes[5][(size_t) (middleSide + 1)], 0) << "a middleSide left at defaults stores no tree";
        EXPECT_TRUE (set->cellFloats[4].empty()) << "an empty cell has no tables";
    }

    TEST_F (EqNodeMorphProcessorTest, TheBlendFollowsTheWeightsBetweenTwoCells)
    {
        fillTwoCells (middleSide, -6.0f, 12.0f);
        struct Case
        {
            // Position along the row of cells; 0 is cell 0 and 3 is cell 3.
            float x;
            float weightOfSecond;
        };
        // Cells 1 and 2 are empty, so the two filled cells share the whole stretch and the second
        // one's weight is x / 3. At x = 1 the expected gain is a third of the way from -6 to 12 on
        // the 0 to 1 scale, which would be 0 dB if the range were linear.
        for (const auto& c :
             { Case{ 0.0f, 0.0f }, Case{ 1.0f, 1.0f / 3.0f }, Case{ 2.0f, 2.0f / 3.0f }, Case{ 3.0f, 1.0f } })
        {
            blendAt (c.x, 0.0f);
            const float t0 = unit (0, gain, -6.0f), t1 = unit (0, gain, 12.0f);
            EXPECT_NEAR (live (middleSide, 0, gain), plainAt (0, gain, t0 + (t1 - t0) * c.weightOfSecond), 1.0e-4f)
                << c.x;
        }
    }

    TEST_F (EqNodeMorphProcessorTest, AHandEditWithTwoCellsSurvivesBlendsUntilTheCellsArePreparedAgain)
    {
        fillTwoCells (middleSide, -6.0f, 12.0f);
        blendAt (1.0f, 0.0f);
        // The user write mode is what sets the mark for this field; the blend at 2.0 must then
        // leave the 3 dB alone although the position has moved.
        processor->eqNodes().setEqNodeField (middleSide, 0, gain, 3.0f, EqNodes::userEqWriteMode);
        EXPECT_TRUE (processor->eqNodes().getEqNodeMorph().isMarked (middleSide, 0, gain));
        blendAt (2.0f, 0.0f);
        EXPECT_FLOAT_EQ (live (middleSide, 0, gain), 3.0f);

        // Flags the cells as changed so that buildCells prepares a new set. Taking up that set is
        // what clears the marks and hands the field back to the blend.
        processor->morph().bookkeeping().cellsChanged = true;
        buildCells();
        EXPECT_FALSE (processor->eqNodes().getEqNodeMorph().marksSet());
        // The position lies well away from 1.5, where a linear range would itself blend to 3 dB
        // and hide a mark that was still in force.
        blendAt (2.5f, 0.0f);
        EXPECT_NE (live (middleSide, 0, gain), 3.0f);
    }

    TEST_F (EqNodeMorphProcessorTest, AMorphWriteIsNoHandEdit)
    {
        // Filling and building must leave no marks either, since marksSet covers the whole morph
        // and not just the field written below.
        fillTwoCells (middleSide, -6.0f, 12.0f);
        processor->eqNodes().setEqNodeField (middleSide, 1, gain, 5.0f, EqNodes::morphEqWriteMode);
        EXPECT_FALSE (processor->eqNodes().getEqNodeMorph().marksSet());
    }

    // The rendering thread's engine steps blend the EQ nodes without allocating, and the drive
    // the cells hold moves a sine's level between theirs.
    TEST_F (EqNodeMorphProcessorTest, ARenderedMorphMovesLevelAndEqGainWithoutAllocating)
    {
        // Clipping, ceiling and the other stages switched off here could level out the difference
        // in drive that the RMS comparison relies on.
        for (const char* id : { "inClipOn", "outClipOn", "dcBlockOn", "ceilLevel", "osFactor", "idleSuspend" })
            setPlain (id, 0.0f);
        fillTwoCells (middleSide, -6.0f, 12.0f);
        prepare (48000.0, 480);
        // Renders 40 blocks at one position and returns the RMS of the last ten. Allocations are
        // added to the caller's counter, so one total covers all three positions.
        auto rmsAt = [&] (float x, std::size_t& allocations)
        {
            // The parameter is normalised while x counts cells from 0 to 3, so x = 1.5 is sent as
            // 0.5.
            parameter ("morphPos").setValueNotifyingHost (x / 3.0f);
            double sum = 0.0;
            int count = 0;
            std::thread render (
                [&]
                {
                    // The processor is told which thread is the audio thread before the first
                    // block, and the id is withdrawn again before the thread ends.
                    processor->setAudioThreadId (currentThreadIdentity());
                    juce::AudioBuffer<float> buffer (4, 480);
                    for (int block = 0; block < 40; ++block)
                    {
                        buffer.clear();
                        // The phase comes from the running sample number, so the sine continues
                        // across block borders without a step that would disturb the level.
                        for (int i = 0; i < 480; ++i)
                            for (int channel = 0; channel < 2; ++channel)
                                buffer.setSample (channel, i,
                                                  0.25f *
                                                      (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 *
                                                                        (double) (block * 480 + i) / 48000.0));
                        // Opened after the buffer is made and filled, so the count covers
                        // processBlock and not the test's own work.
                        const ScopedAllocationGuard guard;
                        processor->processBlock (buffer, midi);
                        allocations += guard.count();
                        // The first 30 blocks, 300 ms, let the level settle. The ten measured ones
                        // hold 4800 samples, exactly 44 periods of 440 Hz, so the RMS does not
                        // depend on where the sine is cut.
                        if (block >= 30)
                            for (int i = 0; i < 480; ++i)
                            {
                                sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
                                ++count;
                            }
                    }
                    processor->setAudioThreadId (noThread);
                });
            // The join has to come before sum and count are read, as the other thread writes them
            // without a lock.
            render.join();
            return std::sqrt (sum / std::max (1, count));
        };
        std::size_t allocations = 0;
        const double low = rmsAt (0.0f, allocations);
        // Has to be read before the next rmsAt call, which moves the live gain on.
        const float gainLow = live (middleSide, 0, gain);
        const double middle = rmsAt (1.5f, allocations);
        const double high = rmsAt (3.0f, allocations);
        EXPECT_EQ (allocations, 0u);
        EXPECT_GT (middle, low * 1.1) << low << " " << middle << " " << high;
        EXPECT_GT (high, middle * 1.1) << low << " " << middle << " " << high;
        // At either end one cell has the full weight, so the gain must be that cell's snapped
        // value, not merely close to it.
        EXPECT_FLOAT_EQ (gainLow, processor->eqNodes().getEqFieldTable().snap (0, gain, -6.0f));
        EXPECT_FLOAT_EQ (live (middleSide, 0, gain), processor->eqNodes().getEqFieldTable().snap (0, gain, 12.0f));
    }

    // Without any test shortcut: cells stored, the tick prepares and publishes them, and the
    // rendering thread's engine steps blend the EQ nodes at the host-automated position.
    TEST_F (EqNodeMorphProcessorTest, TheTickPreparesStoredCellsForTheRenderedBlend)
    {
        processor->eqNodes().setEqNodeField (middleSide, 0, gain, -6.0f, 1);
        fillCell (0, {});
        processor->eqNodes().setEqNodeField (middleSide, 0, gain, 12.0f, 1);
        fillCell (3, {});
        prepare (48000.0, 480);
        // Takes the place of buildCells in the other tests and has to run before the render thread
        // starts, so that the blocks find a published set.
        processor->tick (ShaperAudioProcessor::tickSeconds);
        // A normalised 1/3 is cell position 1, where cell 3 weighs one third; the expectation at
        // the end uses the same fraction.
        parameter ("morphPos").setValueNotifyingHost (1.0f / 3.0f);
        std::thread render (
            [&]
            {
                processor->setAudioThreadId (currentThreadIdentity());
                juce::AudioBuffer<float> buffer (4, 480);
                for (int block = 0; block < 8; ++block)
                {
                    buffer.clear();
                    processor->processBlock (buffer, midi);
                }
                processor->setAudioThreadId (noThread);
            });
        render.join();
        processor->tick (ShaperAudioProcessor::tickSeconds);
        const float t0 = unit (0, gain, -6.0f), t1 = unit (0, gain, 12.0f);
        EXPECT_NEAR (live (middleSide, 0, gain), plainAt (0, gain, t0 + (t1 - t0) / 3.0f), 1.0e-4f);
    }

} // namespace
} // namespace shaper::test
