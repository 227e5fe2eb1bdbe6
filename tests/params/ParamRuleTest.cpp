/*
 * Checks the rule table that sorts parameter identifiers into classes and scopes. The first row
 * that accepts an identifier decides, so the order of the rows is part of the behaviour, and the
 * last row accepts what no other row took. The tests pin some rows by index, look up known
 * identifiers, and compare the quick search with a plain walk through the table. Inserting or
 * moving a row shifts the indexes expected here.
 */
#include "params/ParamRule.h"

#include "engine/StageId.h"

#include <gtest/gtest.h>

#include <vector>

namespace shaper
{
namespace
{
    TEST (ParamRule, TableHasItsRowsInOrder)
    {
        struct Row
        {
            int index;
            const char* pattern;
            ParamRule::MatchKind kind;
        };
        using K = ParamRule::MatchKind;
        // Rows 41 and 150 have no pattern text; their kind alone decides the match. The texts in
        // brackets are labels for rows that recognise a whole family of identifiers.
        for (const auto& r :
             { Row{ 0, "c2r1_node", K::startsWith }, Row{ 41, nullptr, K::warpName }, Row{ 45, "inGain", K::exact },
               Row{ 98, "mix", K::exact }, Row{ 126, "node", K::gridNameStart }, Row{ 146, "(send)", K::send },
               Row{ 149, "(listen)", K::bandListen }, Row{ 150, nullptr, K::any } })
        {
            const auto* rule = ParamRule::at (r.index);
            ASSERT_NE (rule, nullptr);
            EXPECT_EQ (rule->kind, r.kind) << r.index;
            if (r.pattern == nullptr)
                EXPECT_EQ (rule->pattern, nullptr) << r.index;
            else
                EXPECT_STREQ (rule->pattern, r.pattern) << r.index;
        }
        // Row 150 is the last, and one past it gives null instead of reading beyond the table.
        EXPECT_EQ (ParamRule::at (151), nullptr);
    }

    TEST (ParamRule, IdentifiersFindTheirRows)
    {
        struct Case
        {
            const char* id;
            int row;
            unsigned classCode;
            unsigned scope;
            int morphClass;
        };
        // The same name can meet different rows by its prefix: drive finds row 6 in c2r1, 15 in
        // c3r2 and 130 in c1r1, and without a prefix falls through to 150. So do c1r1_ with
        // nothing after it and col3_bands, although col1 and col4 have a bands row. Scope 1
        // doesn't require a prefix, as in_bus and cellExists show.
        const Case cases[]{
            { "c1r1_drive", 130, 2, 1, 1 },
            { "c3r2_drive", 15, 2, 1, 1 },
            { "c2r1_drive", 6, 2, 1, 1 },
            { "drive", 150, 0, 0, 0 },
            { "outGain", 46, 4, 2, 0 },
            { "c2r1_outGain", 33, 2, 1, 1 },
            { "mix", 98, 4, 2, 0 },
            { "c1r1_mix", 131, 2, 1, 1 },
            { "bandSolo0", 21, 4, 2, 0 },
            { "col2_solo0", 149, 4, 2, 0 },
            { "col4_bands", 147, 3, 1, 2 },
            { "col4_xover2", 148, 2, 1, 1 },
            { "bands", 42, 3, 1, 2 },
            { "in_bus", 146, 2, 1, 1 },
            { "s2r3_to_r1", 146, 2, 1, 1 },
            { "c1r2_nodeCountB", 126, 1, 1, 3 },
            { "c2r1_nodeCount", 0, 1, 1, 3 },
            { "c4r1_wSync", 41, 1, 1, 3 },
            { "cellExists", 113, 0, 1, 0 },
            { "editorW", 106, 0, 2, 0 },
            { "", 150, 0, 0, 0 },
            { "c1r1_framePos", 128, 2, 1, 3 },
            { "c1r1_scSrc", 139, 3, 1, 2 },
            { "c1r1_invLink", 134, 3, 1, 2 },
            { "col1_bands", 147, 3, 1, 2 },
            { "c1r1_nodeCount", 126, 1, 1, 3 },
            { "c1r1_slew", 133, 4, 1, 0 },
            { "inGain", 45, 4, 2, 0 },
            { "c3r1_framePosY", 25, 2, 1, 3 },
            { "c2r1_symWarp", 92, 2, 1, 3 },
            { "c3r3_qcCollapse", 91, 2, 1, 3 },
            { "c4r3_overSlope", 145, 2, 1, 1 },
            { "c3r1_overSlope", 38, 2, 1, 1 },
            { "eqSlot3Gain", 17, 4, 2, 0 },
            { "padLane0_0A0", 20, 4, 2, 0 },
            { "inDpEqN1Gain", 11, 4, 2, 0 },
            { "c3r2_segSlotX", 30, 1, 1, 3 },
            { "c2r1_look", 61, 4, 1, 0 },
            { "c1r3_look", 137, 4, 1, 0 },
            { "col3_bands", 150, 0, 0, 0 },
            { "c1r1_", 150, 0, 0, 0 },
            { "slideRead", 125, 0, 1, 0 },
        };

        for (const auto& c : cases)
        {
            const auto* rule = ParamRule::find (c.id);
            // The index identifies the exact row, since two rows can give the same class and scope
            // and hide a wrong match.
            EXPECT_EQ (ParamRule::indexOf (rule), c.row) << c.id;
            EXPECT_EQ (ParamRule::classCode (c.id), c.classCode) << c.id;
            EXPECT_EQ (ParamRule::scopeOf (c.id), c.scope) << c.id;
            EXPECT_EQ (ParamRule::classOf (c.id), c.morphClass) << c.id;
            // Being stage bound is the same as having scope 1, so the two answers must not drift
            // apart.
            EXPECT_EQ (ParamRule::isStageBound (c.id), c.scope == 1) << c.id;
        }
    }

    // The search skips rows that cannot match; it must still find the first row whose own test
    // accepts the identifier, for identifiers built from every row's pattern in every position.
    TEST (ParamRule, SearchFindsTheFirstRowWhoseTestMatches)
    {
        // These are added by hand because rows such as the send, listen and warp ones have no
        // pattern from which a matching identifier could be built. Some, like col3_bands and
        // cellExistsX, are near misses.
        std::vector<juce::String> ids{ "",           "c1r1_",       "s2r3_to_r1",  "in_bus",
                                       "col4_bands", "col2_solo0",  "col1_xover1", "col3_bands",
                                       "c4r1_wSync", "c1r3_wTSlew", "x",           "cellExistsX" };
        for (int row = 0; row < ParamRule::numRules; ++row)
        {
            const char* pattern = ParamRule::at (row)->pattern;
            if (pattern == nullptr)
                continue;
            // The bare pattern suits exact rows, and the two longer forms separate them from rows
            // that match a beginning. With the 12 stage prefixes added, a row yields 3 + 3 * 12 =
            // 39 identifiers.
            for (const juce::String& name :
                 { juce::String (pattern), juce::String (pattern) + "1", juce::String (pattern) + "Slot3" })
            {
                ids.push_back (name);
                for (int stage = 0; stage < numStages; ++stage)
                    ids.push_back (juce::String (stagePrefix (stage)) + name);
            }
        }

        for (const auto& id : ids)
        {
            // The reference result asks each row in order and stops at the first that accepts. It
            // is slow but skips nothing, so a row wrongly passed over by the search shows up as a
            // different index.
            int expected = -1;
            for (int row = 0; row < ParamRule::numRules && expected < 0; ++row)
                if (ParamRule::at (row)->matches (id))
                    expected = row;
            EXPECT_EQ (ParamRule::indexOf (ParamRule::find (id)), expected) << id;
        }
    }

    TEST (ParamRule, StageFamilies)
    {
        // The grid takes in c1r1 and c4r3 but not c4r1, so the column alone doesn't decide it. A
        // prefix with no name after it is refused too.
        EXPECT_TRUE (isGridStageId ("c1r1_drive"));
        EXPECT_TRUE (isGridStageId ("c4r3_x"));
        EXPECT_FALSE (isGridStageId ("c4r1_drive"));
        EXPECT_FALSE (isGridStageId ("c1r1_"));
        EXPECT_TRUE (isColumn3StageId ("c3r2_mix"));
        EXPECT_FALSE (isColumn3StageId ("c2r1_mix"));
    }
} // namespace
} // namespace shaper
