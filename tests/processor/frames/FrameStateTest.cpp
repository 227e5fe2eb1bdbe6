/*
 * Sends frames, ghosts, kept wavetable sources and slot pools through the host's bytes, the state
 * tree and the undo history, and checks what comes back. Most cases fill one processor with
 * moveFramesGhostAndSource, write its state and load it into another that starts without those
 * items. The cases with damaged input change the tree in between and turn it into host bytes with
 * bytesOf, so it takes the same way in as a real restore. The last test has two processors share
 * one source while other threads keep making and dropping sources.
 */
#include "support/ConstantCurveTable.h"
#include "support/ProcessorFixture.h"
#include "support/SmallSource.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace shaper::test
{
namespace
{
    // Frames, ghosts, kept wavetable sources and slot pools in the state tree, the host's bytes and
    // the undo snapshot; and children of those kinds that a crafted state corrupts.
    class FrameStateTest : public ::testing::Test
    {
    protected:
        static constexpr int stage = c2r3;

        static std::unique_ptr<ShaperAudioProcessor> makeProcessor()
        {
            // The plugin factory hands over ownership of a base class pointer, which is cast down
            // and given to the unique_ptr. Cases make several processors, to play the one that
            // saved and the one that loads.
            return std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        }

        /** Two saved frames, a ghost on cell 5 and a kept source with moved settings. */
        static void moveFramesGhostAndSource (ShaperAudioProcessor& p)
        {
            auto& layer = p.stageArea().stage (stage).layers[0];
            ASSERT_TRUE (layer.storeFrame (2, constantTable (0.25f)));
            ASSERT_TRUE (layer.storeFrame (5, constantTable (-0.75f)));
            // Selecting cell 5 comes before the capture, because the ghost records the cell it was
            // taken on. The node inserted in between makes the ghost's curve differ from the plain
            // frame.
            p.frames().selectFrameCell (stage, 5);
            ASSERT_GE (layer.insertNode (0.4f, 0.7f), 0);
            p.frames().captureGhost (stage, 0);
            ASSERT_NE (p.frames().ghostOf (stage).curve, nullptr);

            // The settings are given distinct values, so that one lost or swapped on the way
            // through a state shows in the comparison. The frame map entry sits at cell 5, one of
            // the two cells with a saved frame.
            auto& kept = p.frames().stageSource (stage);
            kept.source = makeSmallSource (0.37f);
            kept.am = 0.5f;
            kept.sk = 30.0f;
            kept.pick = { 1, 2, 6, 2, 9 };
            kept.name = "waves.wav";
            kept.frameMap[5] = { 4, 0x1234, true };
        }

        static juce::MemoryBlock bytesOf (ShaperAudioProcessor& p, juce::ValueTree tree)
        {
            // A ValueTree is a handle to shared data, so passing it by value does not protect the
            // caller's tree: the packed parameters are added to that one too.
            p.stateCodec().addPackedParameters (tree);
            juce::MemoryBlock block;
            juce::MemoryOutputStream stream (block, false);
            tree.writeToStream (stream);
            stream.flush();
            // The stream may reserve more memory than it has written. Cutting the block to the
            // written size keeps stray bytes off the end of the state.
            block.setSize (stream.getDataSize());
            return block;
        }

        static void load (ShaperAudioProcessor& p, const juce::MemoryBlock& bytes)
        {
            p.setStateInformation (bytes.getData(), (int) bytes.getSize());
        }
    };

    TEST_F (FrameStateTest, FramesGhostsAndSourcesSurviveAHostSaveAndRestore)
    {
        auto source = makeProcessor();
        moveFramesGhostAndSource (*source);
        juce::MemoryBlock saved;
        source->getStateInformation (saved);

        auto target = makeProcessor();
        // Proves that the target starts empty, so whatever the checks below find must have come
        // from the load.
        ASSERT_EQ (target->frames().ghostOf (stage).curve, nullptr);
        ASSERT_FALSE (target->frames().stageSource (stage).hasSource());
        load (*target, saved);

        auto& layer = target->stageArea().stage (stage).layers[0];
        ASSERT_TRUE (layer.hasFrame (2));
        ASSERT_TRUE (layer.hasFrame (5));
        EXPECT_EQ (layer.frameTable (5)[100], -0.75f);

        const auto& ghost = target->frames().ghostOf (stage);
        ASSERT_NE (ghost.curve, nullptr);
        EXPECT_EQ (ghost.cell, 5);
        EXPECT_TRUE (ghost.snapped);
        // Cell 5 is column 1, row 1 of a grid four wide, hence 1 and 1.
        EXPECT_EQ (ghost.gridX, 1.0f);
        EXPECT_EQ (ghost.gridY, 1.0f);
        EXPECT_EQ (ghost.stamp, 1);
        EXPECT_EQ (ghost.curve->nodes.size(), source->frames().ghostOf (stage).curve->nodes.size());

        const auto& kept = target->frames().stageSource (stage);
        ASSERT_TRUE (kept.hasSource());
        // The fingerprint compares the content of the two sources; whether both processors hold
        // the same object is left to other cases.
        EXPECT_EQ (kept.source->fingerprint(), source->frames().stageSource (stage).source->fingerprint());
        EXPECT_EQ (kept.pick, source->frames().stageSource (stage).pick);
        EXPECT_EQ (kept.frameMap, source->frames().stageSource (stage).frameMap);
        EXPECT_EQ (kept.name, "waves.wav");
        EXPECT_FLOAT_EQ (kept.sk, 30.0f);

        // A state without them takes them away again.
        auto fresh = makeProcessor();
        juce::MemoryBlock empty;
        fresh->getStateInformation (empty);
        // Loading replaces and does not merge: a state without a ghost or source clears the ones
        // the target had, so nothing of the previous preset lingers.
        load (*target, empty);
        EXPECT_EQ (target->frames().ghostOf (stage).curve, nullptr);
        EXPECT_FALSE (target->frames().stageSource (stage).hasSource());
    }

    TEST_F (FrameStateTest, TheIncludeFlagsChooseHowSourcesAndPoolsAreWritten)
    {
        auto p = makeProcessor();
        // With nothing to write these children are left out altogether and not written empty.
        const auto fresh = p->stateCodec().buildStateTree (true, true, false);
        for (const char* type : { "GHOST", "WTSRC", "SLOTPOOLS" })
            EXPECT_FALSE (fresh.getChildWithName (type).isValid()) << type;

        moveFramesGhostAndSource (*p);
        // Claims a slot so that the pools have something to write; the untouched processor above
        // produced no such child.
        p->pools().eqPool().claim (0x123);
        struct Case
        {
            bool morphAndPrefs, poolsAndSources, byReference;
            bool sources, reference;
        };
        // A source is written when both of the first two flags are set, so turning off either one
        // drops it. The third flag then picks the form: "ref" in place of "data".
        const Case cases[] = {
            { true, true, false, true, false },
            { true, true, true, true, true },
            { false, true, false, false, false },
            { true, false, false, false, false },
        };
        for (const auto& c : cases)
        {
            const auto tree = p->stateCodec().buildStateTree (c.morphAndPrefs, c.poolsAndSources, c.byReference);
            const auto source = tree.getChildWithName ("WTSRC");
            EXPECT_EQ (source.isValid(), c.sources);
            EXPECT_EQ (tree.getChildWithName ("SLOTPOOLS").isValid(), c.sources);
            // For an absent child getChildWithName returns an invalid tree, whose hasProperty is
            // false. The property checks therefore hold in the cases without a source too.
            EXPECT_EQ (source.hasProperty ("ref"), c.reference);
            EXPECT_EQ (source.hasProperty ("data"), c.sources && !c.reference);
            // Ghosts do not depend on these flags; the child is there in all four cases.
            EXPECT_TRUE (tree.getChildWithName ("GHOST").isValid());
        }
    }

    TEST_F (FrameStateTest, UndoBringsBackGhostAndSourceByReference)
    {
        auto p = makeProcessor();
        moveFramesGhostAndSource (*p);
        const auto* keptSource = p->frames().stageSource (stage).source.get();
        // Commits the filled state first, so that the later step has it to return to.
        p->history().commitUndoTransaction ("edit");

        p->frames().dropGhost (stage);
        // Drops the stage's hold on the source. The object has to stay alive through the undo
        // snapshot, and the pointer comparison below shows that undo brings back that very object
        // and not a copy of its samples.
        p->frames().stageSource (stage).reset();
        p->history().commitUndoTransaction ("clear");
        ASSERT_TRUE (p->history().undo());
        ASSERT_NE (p->frames().ghostOf (stage).curve, nullptr);
        EXPECT_EQ (p->frames().ghostOf (stage).cell, 5);
        EXPECT_EQ (p->frames().stageSource (stage).source.get(), keptSource) << "the snapshot pinned the source";
        EXPECT_EQ (p->frames().stageSource (stage).name, "waves.wav");
        // Redo must clear both items again, so the step works in either direction.
        ASSERT_TRUE (p->history().redo());
        EXPECT_EQ (p->frames().ghostOf (stage).curve, nullptr);
        EXPECT_FALSE (p->frames().stageSource (stage).hasSource());
    }

    TEST_F (FrameStateTest, ARefusedChildLeavesOnlyItsStageWithoutTheItem)
    {
        auto source = makeProcessor();
        moveFramesGhostAndSource (*source);
        // A second, undamaged source that serves as the control: refusing the one on the damaged
        // stage must not take this one with it.
        source->frames().stageSource (4).source = makeSmallSource (0.9f);
        // Written with the samples inside and not by reference, since the next lines need data
        // that can disagree with its header.
        auto tree = source->stateCodec().buildStateTree (true, true, false);
        // The loop variable is a handle to the child itself, so setting a property on it changes
        // the tree.
        for (auto child : tree)
            if (child.hasType ("WTSRC") && (int) child["st"] == stage)
                child.setProperty ("nf", 9, nullptr); // data no longer matches
        // A ghost with a stage but no curve, and below it a reference with nothing in it to find a
        // source by. Both are to be passed over without stopping the rest of the load.
        tree.appendChild (juce::ValueTree ("GHOST", { { "st", 7 } }), nullptr);
        tree.appendChild (juce::ValueTree ("WTSRC", { { "st", 12 }, { "ref", true } }), nullptr);

        auto target = makeProcessor();
        load (*target, bytesOf (*source, tree));
        EXPECT_FALSE (target->frames().stageSource (stage).hasSource());
        EXPECT_TRUE (target->frames().stageSource (4).hasSource());
        EXPECT_NE (target->frames().ghostOf (stage).curve, nullptr);
        EXPECT_EQ (target->frames().ghostOf (7).curve, nullptr);
        EXPECT_TRUE (target->stageArea().stage (stage).layers[0].hasFrame (5));
    }

    // Mutated "EQNODES", "SLOTPOOLS", "GHOST" and "WTSRC" children inside a valid state, with a fixed
    // budget: the loader never crashes and leaves only values in range and finite.
    TEST_F (FrameStateTest, FuzzedChildrenLoadOnlySaneValues)
    {
        auto source = makeProcessor();
        moveFramesGhostAndSource (*source);
        source->frames().stageSource (0).source = makeSmallSource (1.7f);
        // Moves an EQ value and claims a node slot, so the base tree has "EQNODES" and "SLOTPOOLS"
        // children to mutate beside the ghost and the sources.
        source->eqNodes().eqNodeBank (3).values[1] = 1234.0f;
        source->pools().nodePool().claim (0x10000005);
        const auto base = source->stateCodec().buildStateTree (true, true, false);

        // A fixed seed gives the same mutations on each run, so a failing round can be repeated.
        std::mt19937 random (35);
        const auto nan = std::numeric_limits<double>::quiet_NaN();
        // A mix of numbers that are not finite or do not fit an int, indices just outside a range,
        // malformed or overlong lists, and blocks of a size that fits no header. Each may land on
        // any key, so a property can also arrive with the wrong type.
        const juce::var oddValues[] = { nan,
                                        std::numeric_limits<double>::infinity(),
                                        -1.0e300,
                                        (juce::int64) 0x7fffffffffffll,
                                        -1,
                                        12,
                                        65536,
                                        juce::String ("1:2:3:4:5"),
                                        juce::String ("16:1:ff:1,3:9:zz:1,:::,99999999999999999999:1:1:1"),
                                        juce::String ("ffffffffffffffffff"),
                                        juce::String(),
                                        juce::var (juce::MemoryBlock (7, true)),
                                        juce::var (juce::MemoryBlock (256, true)),
                                        true };
        const char* keys[] = { "st",   "fs",   "nf",   "pcm", "id",   "am", "lp",    "sk",    "slots",
                               "pick", "nm",   "data", "ref", "au",   "av", "trump", "stage", "pre",
                               "i",    "Gain", "Freq", "Q",   "kind", "t",  "locked" };
        // One target serves all the rounds, so each state is loaded over whatever the last one
        // left, and leftovers have to pass the checks as well.
        auto target = makeProcessor();
        for (int round = 0; round < 150; ++round)
        {
            // Needs a deep copy. Plain assignment would share the data, and the mutations would
            // pile up in base from round to round.
            auto tree = base.createCopy();
            for (int edit = 0; edit < 6; ++edit)
            {
                auto child = tree.getChild ((int) (random() % (unsigned) tree.getNumChildren()));
                // A pick of another child type is skipped and not drawn again, so a round makes at
                // most six edits and may make none.
                if (!(child.hasType ("GHOST") || child.hasType ("WTSRC") || child.hasType ("EQNODES") ||
                      child.hasType ("SLOTPOOLS")))
                    continue;
                // Sometimes one level down: the "N", "SLOTPOOL" or "CURVE" children.
                if (child.getNumChildren() > 0 && random() % 2 == 0)
                    child = child.getChild ((int) (random() % (unsigned) child.getNumChildren()));
                const auto& key = keys[random() % std::size (keys)];
                child.setProperty (key, oddValues[random() % std::size (oddValues)], nullptr);
                // Roughly one edit in five also leaves a twin beside the child, so the loader
                // meets two entries for the same stage or node.
                if (random() % 5 == 0)
                    child.getParent().appendChild (child.createCopy(), nullptr);
            }
            if (round % 10 == 0)
            {
                // A "data" block whose header claims more than 32 bits of samples.
                juce::ValueTree big ("WTSRC");
                // 65536 * 65537 is 4295032832, which is 65536 more than 32 bits can hold. A
                // product taken in 32 bits would wrap to a harmless looking 65536, while the block
                // that follows has less than 4096 bytes.
                big.setProperty ("st", 2, nullptr);
                big.setProperty ("fs", 0x10000, nullptr);
                big.setProperty ("nf", 0x10001, nullptr);
                big.setProperty ("data", juce::MemoryBlock ((size_t) (random() % 4096), true), nullptr);
                tree.appendChild (big, nullptr);
            }
            load (*target, bytesOf (*source, tree));

            for (int s = 0; s < numStages; ++s)
            {
                const auto& ghost = target->frames().ghostOf (s);
                // A refused ghost is a good outcome as well, so the ranges are checked just for
                // one that was loaded.
                if (ghost.curve != nullptr)
                {
                    EXPECT_TRUE (ghost.gridX >= 0.0f && ghost.gridX <= 3.0f);
                    EXPECT_TRUE (ghost.gridY >= 0.0f && ghost.gridY <= 3.0f);
                    EXPECT_TRUE (ghost.cell >= -1 && ghost.cell < framesPerSet);
                    EXPECT_TRUE (ghost.curve->frames.empty());
                }
                const auto& kept = target->frames().stageSource (s);
                if (kept.hasSource())
                {
                    const auto& src = *kept.source;
                    EXPECT_GE (src.frames(), 2);
                    EXPECT_LE (src.sampleBytes(), wt::maxSourceBytes);
                    for (const float x : src.floatSamples())
                        ASSERT_TRUE (std::isfinite (x));
                    EXPECT_TRUE (std::isfinite (kept.am) && std::isfinite (kept.lp) && std::isfinite (kept.sk));
                    // These index the source's frames, so they must lie below its frame count. For
                    // last, -1 is allowed as well, and a step below 1 would keep a walk over the
                    // frames from advancing.
                    EXPECT_TRUE (kept.pick.first >= 0 && kept.pick.first < src.frames());
                    EXPECT_TRUE (kept.pick.last >= -1 && kept.pick.last < src.frames());
                    EXPECT_GE (kept.pick.step, 1);
                    // An entry may be -1, naming no frame, or must point inside the source that
                    // was loaded with it.
                    for (const auto& entry : kept.frameMap)
                        EXPECT_TRUE (entry.frame >= -1 && entry.frame < src.frames());
                }
            }
            for (int side = 0; side < eqnode::numSides; ++side)
                for (const float v : target->eqNodes().eqNodeBank (side).values)
                    ASSERT_TRUE (std::isfinite (v));
            // What the mutations never touch arrives unchanged.
            EXPECT_TRUE (target->stageArea().stage (stage).layers[0].hasFrame (5)) << round;
        }
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    // Two processors share one kept source by fingerprint while other threads make and drop
    // sources in the same registry.
    TEST (KeptSourceThreads, TwoProcessorsShareOneSourceUnderConcurrentMakes)
    {
        std::unique_ptr<ShaperAudioProcessor> first (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        std::unique_ptr<ShaperAudioProcessor> second (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        std::vector<float> samples (512);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::cos (0.05f * (float) i);
        // 64 times 8 covers the 512 samples exactly. The makers below cut the same samples into
        // two frames of 32, 64 or 128, so none of them makes this very source.
        first->frames().stageSource (2).source = wt::makeSource (samples.data(), samples.size(), 64, 8, true);

        std::atomic<bool> stop{ false };
        std::vector<std::thread> makers;
        for (int t = 0; t < 3; ++t)
            makers.emplace_back (
                [&samples, &stop, t]
                {
                    // The result is dropped at once, so sources keep coming and going in the
                    // registry while the main thread looks one up.
                    while (!stop.load())
                        (void) (wt::makeSource (samples.data(), samples.size(), 32 << t, 2, t == 1));
                });

        int shared = 0;
        for (int round = 0; round < 100; ++round)
        {
            juce::ValueTree state ("ZEMRA");
            state.appendChild (wt::writeSourceRef (2, first->frames().stageSource (2)), nullptr);
            second->frames().readWavetableSources (state, nullptr);
            // Compares pointers: both processors must hold the same object, not two with equal
            // content. The outcome is counted and checked after the join, because an ASSERT that
            // returned from here would destroy running threads and end the process.
            shared += second->frames().stageSource (2).source == first->frames().stageSource (2).source ? 1 : 0;
        }
        // The threads loop until this is set, so it has to come before the joins. They hold
        // references to samples and stop, so they must be joined before those locals go away.
        stop.store (true);
        for (auto& maker : makers)
            maker.join();
        EXPECT_EQ (shared, 100);
    }
} // namespace
} // namespace shaper::test
