/*
 * Checks the link table, which holds an id, part flags and excluded names for a group and stage,
 * and its conversion to and from a LINKS tree. In the tree a child C names its cell with col and
 * st and carries the id in g, the flags in sub and the names, joined by commas, in out. The tests
 * build trees by hand, read them, and compare the state or the tree written back. The last two
 * tests cover the queries on the state and the tables that map parameter names to groups.
 */
#include "params/LinkState.h"
#include "params/LinksTree.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    // A void argument leaves its property out altogether, so entry ({}, 3) gives a child without
    // col, which is not the same as col 0.
    juce::ValueTree entry (const juce::var& group, const juce::var& stage)
    {
        juce::ValueTree child ("C");
        if (!group.isVoid())
            child.setProperty ("col", group, nullptr);
        if (!stage.isVoid())
            child.setProperty ("st", stage, nullptr);
        return child;
    }

    // A ValueTree is a shared handle, so the children are added as they are and not copied; their
    // order is kept, which the duplicate test depends on.
    juce::ValueTree links (std::initializer_list<juce::ValueTree> children)
    {
        juce::ValueTree tree ("LINKS");
        for (const auto& child : children)
            tree.appendChild (child, nullptr);
        return tree;
    }
} // namespace

TEST (LinkState, ExampleWritesThreeChildrenInOrder)
{
    // The ids are set for c2r1 before c1r1 and the curve flags last; the expected children come
    // sorted by group and then stage number: (0, 0), (0, 5), (1, 2). Cells with nothing set get no
    // child.
    LinkState state;
    state.linkIds[gainGroup][c2r1] = 1;
    state.linkIds[gainGroup][c1r1] = 1;
    state.exclusions[gainGroup][c2r1].add ("outGain");
    state.partFlags[curveGroup][c3r2] = nodesPart;

    const auto tree = writeLinksTree (state);
    ASSERT_TRUE (tree.hasType ("LINKS"));
    ASSERT_EQ (tree.getNumChildren(), 3);
    const auto first = tree.getChild (0);
    // Comparing XML text also pins the order in which the writer sets the properties: col, st, g,
    // then out.
    EXPECT_EQ (first.toXmlString(),
               entry (0, 0).setProperty ("g", 1, nullptr).setProperty ("out", "outGain", nullptr).toXmlString());
    EXPECT_EQ (tree.getChild (1).toXmlString(), entry (0, 5).setProperty ("g", 1, nullptr).toXmlString());
    EXPECT_EQ (tree.getChild (2).toXmlString(), entry (1, 2).setProperty ("sub", 2, nullptr).toXmlString());
    EXPECT_EQ (readLinksTree (tree), state);
}

TEST (LinkState, EmptyStateWritesNoTreeAndReadsBackEmpty)
{
    // An empty state gives an invalid tree, not an empty LINKS node, and the reader has to accept
    // that invalid tree as well as one of another type.
    EXPECT_FALSE (writeLinksTree (LinkState{}).isValid());
    EXPECT_EQ (readLinksTree (juce::ValueTree()), LinkState{});
    EXPECT_EQ (readLinksTree (juce::ValueTree ("OTHER")), LinkState{});
}

TEST (LinkState, ReaderClampsAndSkips)
{
    struct Case
    {
        const char* what;
        juce::ValueTree child;
        int group, stage, id, flags;
    };
    // A bad or missing col or st drops the whole child, since there is no cell to put it in; a
    // group of -1 marks these rows. Bad values of g and sub are brought into range instead, 0 to 2
    // and 0 to 15. The value 1e300 doesn't fit an int, so the reader must refuse it before using
    // it as an index.
    const Case cases[] = {
        { "col 5 ignored", entry (5, 0).setProperty ("g", 1, nullptr), -1, -1, 0, 0 },
        { "st 12 ignored", entry (0, 12).setProperty ("g", 1, nullptr), -1, -1, 0, 0 },
        { "col missing ignored", entry ({}, 3).setProperty ("g", 1, nullptr), -1, -1, 0, 0 },
        { "st missing ignored", entry (2, {}).setProperty ("g", 1, nullptr), -1, -1, 0, 0 },
        { "g 7 reads 2", entry (0, 1).setProperty ("g", 7, nullptr), 0, 1, 2, 0 },
        { "g -3 reads 0", entry (0, 1).setProperty ("g", -3, nullptr), 0, 1, 0, 0 },
        { "sub 255 reads 15", entry (1, 4).setProperty ("sub", 255, nullptr), 1, 4, 0, 15 },
        { "huge double col ignored", entry (1e300, 0).setProperty ("g", 1, nullptr), -1, -1, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto state = readLinksTree (links ({ c.child }));
        if (c.group < 0)
        {
            EXPECT_EQ (state, LinkState{}) << c.what;
            continue;
        }
        EXPECT_EQ (state.linkIdOf (c.group, c.stage), c.id) << c.what;
        EXPECT_EQ (state.partFlags[(size_t) c.group][(size_t) c.stage], c.flags) << c.what;
    }
}

TEST (LinkState, EmptyExclusionNamesSurviveRoundTrip)
{
    // The text splits into three names with an empty one in the middle. Dropping that one would
    // change the text on the next write.
    const auto state = readLinksTree (links ({ entry (0, 3).setProperty ("out", "drive,,outGain", nullptr) }));
    ASSERT_EQ (state.exclusions[0][3].size(), 3);
    EXPECT_EQ (state.exclusions[0][3][1], "");
    EXPECT_EQ (writeLinksTree (state).getChild (0)["out"].toString(), "drive,,outGain");
}

TEST (LinkState, DuplicatesLaterIdAndFlagsWinExclusionsAppend)
{
    // The second child has no sub, yet the flags end at 0 and not at the earlier 1: a later child
    // replaces id and flags even with a missing property, and just the names add up.
    const auto state = readLinksTree (links ({
        entry (1, 6).setProperty ("g", 1, nullptr).setProperty ("sub", 1, nullptr).setProperty ("out", "mix", nullptr),
        entry (1, 6).setProperty ("g", 2, nullptr).setProperty ("out", "framePos", nullptr),
    }));
    EXPECT_EQ (state.linkIdOf (1, 6), 2);
    EXPECT_EQ (state.partFlags[1][6], 0);
    EXPECT_EQ (state.exclusions[1][6], juce::StringArray ({ "mix", "framePos" }));
}

TEST (LinkState, FlagsWithoutIdWriteSubOnly)
{
    // Flags alone are enough for a child to be written, and g is left out instead of being written
    // as 0.
    LinkState state;
    state.partFlags[curveGroup][c4r1] = warpsPart;
    const auto child = writeLinksTree (state).getChild (0);
    EXPECT_FALSE (child.hasProperty ("g"));
    EXPECT_EQ ((int) child["sub"], 8);
}

TEST (LinkState, Queries)
{
    LinkState state;
    // Group 5 and stage 12 are one past the end and must answer 0 without touching the arrays.
    EXPECT_EQ (state.linkIdOf (5, 0), 0);
    EXPECT_EQ (state.linkIdOf (0, 12), 0);
    EXPECT_EQ (state.linkedStages (0, 3).size(), 0);

    // A stage that is alone on its id counts itself as a member but makes nothing active; that
    // takes a second stage with the same id.
    state.linkIds[dynGroup][4] = 2;
    EXPECT_EQ (state.linkedStages (dynGroup, 4).size(), 1);
    EXPECT_FALSE (state.anyActive());
    state.linkIds[dynGroup][9] = 2;
    EXPECT_TRUE (state.anyActive());
    const auto members = state.linkedStages (dynGroup, 9);
    ASSERT_EQ (members.size(), 2);
    // Members come in stage order, whichever stage was asked about.
    EXPECT_EQ (members.stages[0], 4);
    EXPECT_EQ (members.stages[1], 9);

    // Id 1 now has stage 0 alone and is cleared by the pruning, while id 2 keeps its two stages.
    state.linkIds[dynGroup][0] = 1;
    state.pruneSingletons (dynGroup);
    EXPECT_EQ (state.linkIdOf (dynGroup, 0), 0);
    EXPECT_EQ (state.linkIdOf (dynGroup, 4), 2);

    // This stage has no partner, yet its parameter counts as linked: the answer depends on its own
    // id, flags and exclusions. A set flag takes that part out of the link, here the one "mix"
    // belongs to.
    state.linkIds[curveGroup][1] = 1;
    EXPECT_TRUE (state.isParamLinked (curveGroup, 1, "mix"));
    state.partFlags[curveGroup][1] = scalarsPart;
    EXPECT_FALSE (state.isParamLinked (curveGroup, 1, "mix"));
    state.exclusions[dynGroup][4].add ("time");
    EXPECT_FALSE (state.isParamLinked (dynGroup, 4, "time"));
    EXPECT_TRUE (state.isParamLinked (dynGroup, 4, "atk"));
}

TEST (LinkState, GroupTables)
{
    // An identifier needs a stage prefix and an exact, case-sensitive name after it; otherwise the
    // group is -1.
    const struct
    {
        const char* id;
        int group;
    } cases[] = { { "c2r1_framePosY", 1 }, { "inGain", -1 },      { "c2r1_", -1 },        { "c4r3_drive", 0 },
                  { "c1r2_scSrc", 2 },     { "c3r1_chanSep", 3 }, { "c3r1_eqN1Gain", 4 }, { "c3r1_Drive", -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (linkGroupOfParamId (c.id), c.group) << c.id;

    EXPECT_EQ (paramIdSuffix ("c2r1_drive"), "drive");
    EXPECT_STREQ (linkGroupName (4), "EQ");
    EXPECT_STREQ (linkGroupName (5), "?");
    const auto& eq = linkGroupParams (eqGroup);
    // The list is 12 nodes of 19 names, 12 * 19 = 228, laid out node by node. Index 2 * 19 + 1 =
    // 39 is thus the second name of the third node, and 227 the last of the twelfth.
    ASSERT_EQ (eq.size(), 228);
    EXPECT_EQ (eq[0], "eqN1Gain");
    EXPECT_EQ (eq[2 * 19 + 1], "eqN3Freq");
    EXPECT_EQ (eq[227], "eqN12Weight");
    EXPECT_TRUE (linkGroupParams (-1).isEmpty());
    EXPECT_EQ (largestLinkGroupSize(), 228);
}

} // namespace shaper
