/*
 * Runs the link operations (copy, link, unlink, link all, curve parts, re-sync) and checks the
 * values and ids they leave, along with the undo step they record. Most tests prepare a state,
 * call settle() so that the preparation is not part of any step, run one operation and then read
 * the history. The order matters: edits made after settle() would end up in the step under test.
 * The last two tests send the link state through the saved plugin state, once intact and once
 * filled with random entries.
 */
#include "processor/links/LinkTestFixture.h"

namespace shaper::test
{

class LinkOperations : public LinkFixture
{
protected:
    juce::String lastStep() { return processor->history().undoManager().getUndoDescription(); }
    // Tells something about an operation just after settle(); otherwise a step left by the setup
    // would make it true as well.
    bool anyStep() { return processor->history().undoManager().canUndo(); }
    /** Setup edits become the baseline, so a step holds only the operation. */
    void settle()
    {
        processor->history().recaptureBaseline();
        processor->history().undoManager().clearUndoHistory();
    }
    // Gives 0 for a stage that is in no link of the group.
    int id (int group, int stage) { return processor->links().state().linkIdOf (group, stage); }
};

TEST_F (LinkOperations, CopyOntoItselfDoesNothing)
{
    hostWrite (param ("c2r1_drive"), 0.8f);
    settle();
    // A group of -1 copies the whole stage, a group number just that group. Both must stop early
    // when source and target are the same, without leaving an empty step.
    processor->links().copyStage (c2r1, c2r1, -1, true);
    processor->links().copyStage (c2r1, c2r1, gainGroup, true);
    EXPECT_FALSE (anyStep());
}

TEST_F (LinkOperations, DynPartCopiesOnlyItsNames)
{
    const char* dynNames[] = { "time", "atk", "asym", "look", "scSrc" };
    float value = 0.2f;
    // The values climb from 0.3 to 0.7, a different one for each name, so a copy that mixed up two
    // names would show.
    for (const char* name : dynNames)
        hostWrite (param (juce::String ("c2r1_") + name), value += 0.1f);
    // drive lies outside the DYN names. Its 0.9 must not turn up in c3r1.
    hostWrite (param ("c2r1_drive"), 0.9f);
    const float driveBefore = param ("c3r1_drive").getValue();
    settle();

    processor->links().copyStage (c2r1, c3r1, dynGroup, true);
    for (const char* name : dynNames)
        EXPECT_FLOAT_EQ (param (juce::String ("c3r1_") + name).getValue(),
                         param (juce::String ("c2r1_") + name).getValue())
            << name;
    EXPECT_FLOAT_EQ (param ("c3r1_drive").getValue(), driveBefore);
    // No glide mark was set on the source, so the copy must not create one on the target.
    EXPECT_EQ (processor->model().noGlideMask (c3r1), 0);
    EXPECT_EQ (lastStep(), "Copy DYN");
}

TEST_F (LinkOperations, GainCopiesNoGlideMarksAtEqualValues)
{
    processor->model().setNoGlide ("c2r1_drive", true);
    processor->model().setNoGlide ("c2r1_outGain", true);
    settle();
    // With equal values the marks are the only difference to copy. A copy that compared values
    // alone would skip them and record no step.
    ASSERT_FLOAT_EQ (param ("c2r1_drive").getValue(), param ("c3r1_drive").getValue());
    processor->links().copyStage (c2r1, c3r1, gainGroup, true);
    EXPECT_TRUE (processor->model().isGlideDisabled ("c3r1_drive"));
    EXPECT_TRUE (processor->model().isGlideDisabled ("c3r1_outGain"));
    EXPECT_EQ (lastStep(), "Copy GAIN");
}

TEST_F (LinkOperations, CopyCreatesMissingTargetCell)
{
    // The test depends on these defaults: a source whose cell exists and a target whose cell does
    // not. If the target existed, nothing would have to be created.
    ASSERT_TRUE (processor->stageArea().stage (c2r2).cellExists);
    ASSERT_FALSE (processor->stageArea().stage (c3r1).cellExists);
    hostWrite (param ("c2r2_drive"), 0.77f);
    processor->model().curveForEdit (c2r2, 0).nodes[0].y = 0.3f;
    settle();
    // Taken after settle(), so it is the state that one undo has to bring back.
    const auto before = wholeState();

    processor->links().copyStage (c2r2, c3r1, -1, true);
    EXPECT_TRUE (processor->stageArea().stage (c3r1).cellExists);
    EXPECT_NEAR (param ("c3r1_drive").getValue(), 0.77f, 1.0e-6f);
    EXPECT_FLOAT_EQ (processor->stateCodec().stageCurve (c3r1, 0)->nodes[0].y, 0.3f);
    // The cell, its sends and the copy are one step, and one undo takes all of them back.
    EXPECT_EQ (steps(), 1);
    EXPECT_EQ (lastStep(), "Copy stage");
    const auto after = wholeState();

    ASSERT_TRUE (processor->history().undo());
    EXPECT_FALSE (processor->stageArea().stage (c3r1).cellExists);
    EXPECT_EQ (wholeState(), before);
    // Redo has to create the cell again along with the copied values, which is why the whole state
    // is compared and not one parameter.
    ASSERT_TRUE (processor->history().redo());
    EXPECT_EQ (wholeState(), after);
}

TEST_F (LinkOperations, EachOperationIsOneWholeStateStepThatUndoesByteForByte)
{
    struct Case
    {
        const char* step;
        // A plain function pointer, so the lambdas below capture nothing and are handed the
        // processor when they run.
        void (*run) (ShaperAudioProcessor&);
    };
    const Case cases[] = {
        { "Copy stage", [] (ShaperAudioProcessor& p) { p.links().copyStage (c2r2, c3r1, -1, true); } },
        { "Copy GAIN", [] (ShaperAudioProcessor& p) { p.links().copyStage (c2r2, c2r1, gainGroup, true); } },
        { "Link CURVE", [] (ShaperAudioProcessor& p) { p.links().linkStages (curveGroup, c2r2, c4r3, true); } },
        { "Unlink CURVE", [] (ShaperAudioProcessor& p) { p.links().linkStages (curveGroup, c1r1, c1r2, false); } },
        { "Link all GAIN", [] (ShaperAudioProcessor& p) { p.links().linkAll (gainGroup, c2r2); } },
        { "Unlink curve part", [] (ShaperAudioProcessor& p) { p.links().setCurvePartLink (c1r1, nodesPart, false); } },
        { "Re-sync CURVE", [] (ShaperAudioProcessor& p) { p.links().relinkToStage (c2r2); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        // Repeats the fixture's setup for each case, so that one case does not build on the result
        // of the one before.
        SetUp();
        hostWrite (param ("c2r2_drive"), 0.77f);
        processor->model().curveForEdit (c2r2, 0).nodes[0].y = 0.3f;
        // A CURVE link whose partner's curve drifted, for the unlink and the re-sync.
        link (curveGroup, { c1r1, c1r2, c2r2 });
        processor->model().curveForEdit (c1r2, 0).nodes[0].y = -0.4f;
        settle();
        const auto before = wholeState();

        c.run (*processor);
        EXPECT_EQ (steps(), 1);
        EXPECT_EQ (lastStep(), c.step);
        const auto after = wholeState();
        // An operation that changed nothing would pass the undo comparison without proving
        // anything, so the case stops here.
        ASSERT_NE (after, before);

        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (wholeState(), before);
        ASSERT_TRUE (processor->history().redo());
        EXPECT_EQ (wholeState(), after);
    }
}

TEST_F (LinkOperations, LinkAndUnlinkTable)
{
    // One row is the link id of each stage before the operation, the operation, and the ids
    // expected after it. Stages left out of a list are 0, that is unlinked: { 1, 0, 0, 0, 0, 1 }
    // joins stages 0 and 5.
    struct Case
    {
        const char* what;
        std::array<int, numStages> before;
        int source, target;
        bool link;
        std::array<int, numStages> after;
        const char* step; // nullptr: no step
    };
    // In the third row stage 3 leaves link 2 for link 1. Stage 2 would then be alone in link 2, so
    // its id drops to 0 and the result is { 1, 1, 0, 1 }. In the second row stages 4 and 5 are
    // both unlinked and ids 1 and 2 are in use, so no link can be made. In the fifth row the
    // source is in link 1 and the target in link 2: the target is cleared and link 2 lives on with
    // stages 3 and 5.
    const Case cases[] = {
        { "new link takes id 1", {}, 0, 5, true, { 1, 0, 0, 0, 0, 1 }, "Link GAIN" },
        { "both ids taken: nothing", { 1, 1, 2, 2 }, 4, 5, true, { 1, 1, 2, 2 }, nullptr },
        { "target leaves link 2, which is pruned", { 1, 1, 2, 2 }, 0, 3, true, { 1, 1, 0, 1 }, "Link GAIN" },
        { "second-to-last unlink leaves both unlinked", { 1, 0, 0, 0, 0, 1 }, 0, 5, false, {}, "Unlink GAIN" },
        { "unlink from a stranger still clears",
          { 1, 1, 0, 2, 2, 2 },
          0,
          4,
          false,
          { 1, 1, 0, 2, 0, 2 },
          "Unlink GAIN" },
        { "source equals target", { 1, 1 }, 1, 1, false, { 1, 1 }, nullptr },
    };
    for (const auto& c : cases)
    {
        // Writes every stage, zeros included, which wipes out the ids the previous row left.
        for (int stage = 0; stage < numStages; ++stage)
            processor->links().state().linkIds[gainGroup][(size_t) stage] = (std::uint8_t) c.before[(size_t) stage];
        // The ids were stored directly, so the tables have to be rebuilt before the operation
        // runs.
        releaseLock();
        settle();
        processor->links().linkStages (gainGroup, c.source, c.target, c.link);
        for (int stage = 0; stage < numStages; ++stage)
            EXPECT_EQ (id (gainGroup, stage), c.after[(size_t) stage]) << c.what << " stage " << stage;
        // A refused operation must leave the history empty, not just the ids unchanged.
        if (c.step == nullptr)
            EXPECT_FALSE (anyStep()) << c.what;
        else
            EXPECT_EQ (lastStep(), c.step) << c.what;
    }
}

TEST_F (LinkOperations, LinkingSyncsPartnersFromSource)
{
    hostWrite (param ("c2r1_drive"), 0.66f);
    settle();
    processor->links().linkStages (gainGroup, c2r1, c4r2, true);
    // The partner has the value without a tick: linking copies from the source itself and does not
    // wait for the drain.
    EXPECT_NEAR (param ("c4r2_drive").getValue(), 0.66f, 1.0e-4f);
    // The copy must not leave events behind, or the next drain would treat them as changes.
    EXPECT_EQ (processor->links().pendingLinkChanges(), 0);
    // The new link gave both stages their id, so one undo has to clear both.
    processor->history().undo();
    EXPECT_EQ (id (gainGroup, c4r2), 0);
    EXPECT_EQ (id (gainGroup, c2r1), 0);
}

TEST_F (LinkOperations, CurvePartBits)
{
    settle();
    // The bits work in reverse: a set bit means the part is not linked. All parts are linked by
    // default, so this call changes nothing and records no step.
    processor->links().setCurvePartLink (c2r1, nodesPart, true);
    EXPECT_FALSE (anyStep());
    processor->links().setCurvePartLink (c2r1, nodesPart, false);
    EXPECT_EQ (processor->links().state().partFlags[curveGroup][c2r1], nodesPart);
    EXPECT_EQ (lastStep(), "Unlink curve part");
    processor->links().setCurvePartLink (c2r1, nodesPart, true);
    EXPECT_EQ (processor->links().state().partFlags[curveGroup][c2r1], 0);
    EXPECT_EQ (lastStep(), "Link curve part");
}

TEST_F (LinkOperations, LinkAllOnEqCopiesBothSidesExceptExclusions)
{
    constexpr int node = 0, gainField = 0, freqField = 1;
    processor->eqNodes().setEqNodeField (c2r1, node, gainField, 6.0f, 0);
    processor->eqNodes().setEqNodeField (numStages + c2r1, node, freqField, 3210.0f, 0);
    // eqN1Gain is node 0, field 0, the gain set above on the main EQ. c3r3 should keep its own
    // gain and still take the frequency of the pre EQ.
    processor->links().state().exclusions[eqGroup][c3r3].add ("eqN1Gain");
    settle();

    processor->links().linkAll (eqGroup, c2r1);
    // Read back from the source instead of repeating 6 and 3210, since a bank may hold a snapped
    // value.
    const float gain = processor->eqNodes().eqNodeBank (c2r1).value (node, gainField);
    const float freq = processor->eqNodes().eqNodeBank (numStages + c2r1).value (node, freqField);
    // The source is among the stages checked: it carries id 1 like its partners.
    for (int stage = 0; stage < numStages; ++stage)
    {
        EXPECT_EQ (id (eqGroup, stage), 1);
        EXPECT_FLOAT_EQ (processor->eqNodes().eqNodeBank (numStages + stage).value (node, freqField), freq) << stage;
        if (stage == c3r3)
            EXPECT_NE (processor->eqNodes().eqNodeBank (stage).value (node, gainField), gain);
        else
            EXPECT_FLOAT_EQ (processor->eqNodes().eqNodeBank (stage).value (node, gainField), gain) << stage;
    }
    EXPECT_EQ (lastStep(), "Link all EQ");
}

TEST_F (LinkOperations, LinkedStateTravelsThroughTheState)
{
    processor->links().linkStages (gainGroup, c2r1, c1r1, true);
    processor->links().state().exclusions[gainGroup][c2r1].add ("outGain");
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);

    // createPluginFilter() hands over a raw pointer that the caller owns, so it goes straight into
    // a unique_ptr.
    std::unique_ptr<ShaperAudioProcessor> other (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    other->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (other->links().state(), processor->links().state());

    // A default state carries no "LINKS" and loading it unlinks everything.
    std::unique_ptr<ShaperAudioProcessor> fresh (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    juce::MemoryBlock defaults;
    fresh->getStateInformation (defaults);
    EXPECT_FALSE (fresh->stateCodec().buildStateTree (true, true, false).getChildWithName ("LINKS").isValid());
    // other is still linked from the first load, so this shows that a missing "LINKS" resets the
    // links and does not leave the old ones.
    other->setStateInformation (defaults.getData(), (int) defaults.getSize());
    EXPECT_EQ (other->links().state(), LinkState{});
}

TEST_F (LinkOperations, CorruptLinksInStateTouchNothingElse)
{
    // A known value stored next to the corrupt links. It has to survive the load.
    hostWrite (param ("c2r1_drive"), 0.61f);
    auto tree = processor->stateCodec().buildStateTree (true, true, false);
    juce::ValueTree links ("LINKS");
    // The fixed seed makes each run produce the same 200 entries.
    juce::Random random (77);
    // The ranges mix plausible and impossible values: col runs from -2 to 6, st from -2 to 13 and
    // g from -50 to 49, sub is any int, and out holds up to 399 repeated names.
    for (int i = 0; i < 200; ++i)
        links.appendChild (juce::ValueTree ("C")
                               .setProperty ("col", random.nextInt (9) - 2, nullptr)
                               .setProperty ("st", random.nextInt (16) - 2, nullptr)
                               .setProperty ("g", random.nextInt (100) - 50, nullptr)
                               .setProperty ("sub", random.nextInt(), nullptr)
                               .setProperty ("out", juce::String::repeatedString (",x", random.nextInt (400)), nullptr),
                           nullptr);
    tree.appendChild (links, nullptr);
    processor->stateCodec().addPackedParameters (tree);
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);

    std::unique_ptr<ShaperAudioProcessor> other (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    other->setStateInformation (stream.getData(), (int) stream.getDataSize());
    EXPECT_NEAR (findParameter (other->parameters(), "c2r1_drive")->getValue(), 0.61f, 1.0e-6f);
    for (int group = 0; group < numLinkGroups; ++group)
        for (int stage = 0; stage < numStages; ++stage)
        {
            // Whatever was read, an id may not exceed 2 and the part flags may not use more than
            // the four lowest bits.
            EXPECT_LE (other->links().state().linkIds[(size_t) group][(size_t) stage], 2);
            EXPECT_LE (other->links().state().partFlags[(size_t) group][(size_t) stage], 15);
        }
}

} // namespace shaper::test
