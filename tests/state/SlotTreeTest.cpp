/*
 * Checks how slot routings turn into juce::ValueTree nodes and back, and what the readers make of
 * odd or damaged stored values. Small trees built with node and instTree go through the read
 * functions, while routings from defaultPadRoute and test::movedSlot go through the write
 * functions first. The single-topic checks sit in the readCases table, which one test runs entry
 * by entry. The tests after it fix the order of written properties and compare whole routings
 * after write, read and write. The last test covers the number parsing and formatting that such
 * texts rely on.
 */
#include "state/SlotTestTrees.h"
#include "state/SlotTreeText.h"

#include "chain/algo/AlgoRegistry.h"

#include <gtest/gtest.h>

#include <functional>

namespace shaper::slot
{
namespace
{
    using test::node;

    // Builds an INST with id 3 and the given key, then sets the extra properties one by one, so a
    // test names just the property it is about. An extra called "id" or "key" would replace the
    // preset one.
    juce::ValueTree instTree (const char* key, std::initializer_list<std::pair<const char*, juce::var>> more = {})
    {
        auto tree = node ("INST", { { "id", 3 }, { "key", key } });
        for (const auto& [name, value] : more)
            tree.setProperty (name, value, nullptr);
        return tree;
    }

    // Returns the names in stored order. The callers compare whole arrays, so a property written
    // in another place fails as surely as a missing one.
    juce::StringArray propertyNames (const juce::ValueTree& tree)
    {
        juce::StringArray names;
        for (int i = 0; i < tree.getNumProperties(); ++i)
            names.add (tree.getPropertyName (i).toString());
        return names;
    }

    using Case = std::pair<const char*, std::function<void()>>;

    // Each body is a void lambda, so a failing ASSERT_ leaves that case alone and the loop in
    // ReadCases goes on with the next one.
    const std::vector<Case> readCases{
        { "absent hasAlt reads true; false writes no alt side and reads an empty alt",
          []
          {
              EXPECT_TRUE (readSlot (node ("SLOT", { { "id", 1 } })).hasAlt);
              auto routing = defaultPadRoute (1);
              routing.hasAlt = false;
              const auto written = writeSlot (routing);
              // The one child is the main side. A reader that expects two children must therefore
              // allow for a slot without its alt.
              ASSERT_EQ (written.getNumChildren(), 1);
              EXPECT_EQ (written.getChild (0)["which"].toString(), "main");
              const auto read = readSlot (written);
              EXPECT_FALSE (read.hasAlt);
              EXPECT_TRUE (read.alt.instances.isEmpty());
              EXPECT_EQ (read.main.instances.size(), 2);
          } },
        { "which absent or Alt reads main; a later side wins; kind 2 is a pad",
          []
          {
              // The comparison with "alt" is case-sensitive, so "Alt" counts as main. Two of the
              // three sides are then main, and the last one replaces the earlier one whole: kind 2
              // with warp.sync gives way to kind 1 with warp.wiggle, with no merging of their
              // instances.
              const auto read = readSlot (
                  node ("SLOT", {},
                        { node ("SIDE", { { "which", "alt" }, { "kind", 1 } }, { instTree ("fold.tri") }),
                          node ("SIDE", { { "kind", 2 } }, { instTree ("warp.sync") }),
                          node ("SIDE", { { "which", "Alt" }, { "kind", 1 } }, { instTree ("warp.wiggle") }) }));
              EXPECT_EQ (read.alt.kind, ringFace);
              EXPECT_EQ (read.alt.instances.getReference (0).algoId, "fold.tri");
              EXPECT_EQ (read.main.kind, ringFace);
              EXPECT_EQ (read.main.instances.getReference (0).algoId, "warp.wiggle");
              // Kind 1 gives ringFace, as above; 2 and -1 both fall back to padFace rather than
              // being clamped to the nearest kind.
              EXPECT_EQ (readSide (node ("SIDE", { { "kind", 2 } })).kind, padFace);
              EXPECT_EQ (readSide (node ("SIDE", { { "kind", -1 } })).kind, padFace);
          } },
        { "ids outside 0-6 read as 0",
          []
          {
              // 6 is the last id kept and 7 the first refused. 1 << 33 does not fit 32 bits and
              // must not come out as some other slot, and an id stored as the double 5.0 still
              // reads as 5.
              for (const auto& [stored, expected] : std::vector<std::pair<juce::var, int>>{
                       { 6, 6 }, { 7, 0 }, { -1, 0 }, { juce::var (juce::int64 (1) << 33), 0 }, { 5.0, 5 } })
                  EXPECT_EQ (readSlot (node ("SLOT", { { "id", stored } })).id, expected) << stored.toString();
          } },
        { "wheel texts",
          []
          {
              // One stored text with the instance and rank expected at each of the three wheel
              // places.
              struct WheelCase
              {
                  const char* text;
                  std::array<int, 3> insts;
                  std::array<int, 3> ranks;
              };
              // Tokens are split at single spaces and each takes the next place, empty ones too:
              // the two leading spaces in "  9:2" use up places 0 and 1, so 9 lands in place 2. A
              // "-" holds a place unbound, and a fourth token is dropped. Within a token, text
              // after the digits and a third part are ignored, so "-4x:7y:9" gives -4 and 7.
              // Numbers too large for an int stop at its limits.
              const WheelCase cases[] = {
                  { "5:1", { 5, 0, 0 }, { 1, 0, 0 } },
                  { "0:3", { 0, 0, 0 }, { 3, 0, 0 } },
                  { "1:0 2:1 3:2 4:3", { 1, 2, 3 }, { 0, 1, 2 } },
                  { "- 7:0", { 0, 7, 0 }, { 0, 0, 0 } },
                  { "  9:2", { 0, 0, 9 }, { 0, 0, 2 } },
                  { "-4x:7y:9", { -4, 0, 0 }, { 7, 0, 0 } },
                  { "99999999999:-99999999999", { 2147483647, 0, 0 }, { -2147483647 - 1, 0, 0 } },
                  { ":5 :", { 0, 0, 0 }, { 5, 0, 0 } },
              };
              for (const auto& c : cases)
              {
                  const auto read = readSlot (node ("SLOT", { { "wheel", c.text } }));
                  for (int i = 0; i < 3; ++i)
                  {
                      EXPECT_EQ (read.wheel[(size_t) i].inst, c.insts[(size_t) i]) << c.text << " " << i;
                      // A place is bound when its instance is not 0. So -4 is bound, while "0:3"
                      // is not, even though its rank is read.
                      EXPECT_EQ (read.wheel[(size_t) i].bound, c.insts[(size_t) i] != 0) << c.text << " " << i;
                      // The rank of an unbound place is compared at place 0 alone, where "0:3" and
                      // ":5 :" carry a rank without an instance.
                      if (c.insts[(size_t) i] != 0 || i == 0)
                      {
                          EXPECT_EQ (read.wheel[(size_t) i].rank, c.ranks[(size_t) i]) << c.text << " " << i;
                      }
                  }
              }
              Slot routing;
              // Binding just the middle place shows why "-" is written: without the leading one, 7
              // would move to place 0 when read back. With no place bound the property is left out
              // altogether.
              routing.wheel[1] = { 7, 0, true };
              EXPECT_EQ (writeSlot (routing)["wheel"].toString(), "- 7:0 -");
              EXPECT_FALSE (writeSlot (Slot{}).hasProperty ("wheel"));
          } },
        { "p and ov texts as written",
          []
          {
              auto instance = makeInstance (3, "warp.wiggle", 0);
              instance.values.set (0, 0.5f);
              // A value near the top of the float range, to show that the text stays in plain
              // decimals with no exponent however long it gets.
              instance.values.set (1, -3.0e38f);
              instance.overrides.getReference (0).on = true;
              const auto written = writeInstance (instance);
              EXPECT_EQ (written["p"].toString().upToFirstOccurrenceOf (" ", false, false), "0.500000000");
              // The float nearest to 3e38 is slightly larger than 3e38, and the text spells out
              // that exact float, hence the 5 in the tenth digit.
              EXPECT_TRUE (written["p"].toString().fromFirstOccurrenceOf (" ", false, false).startsWith ("-3000000005"))
                  << written["p"].toString();
              EXPECT_TRUE (written["p"].toString().endsWith (".000000000"));
              // A token is on:lo:hi:skew. One override that is on is enough to write them all,
              // because a token belongs to a value by its position; the second token here is an
              // override that is off.
              EXPECT_EQ (written["ov"].toString(), "1:0.000000:1.000000:0 0:0.000000:1.000000:0");
              EXPECT_FLOAT_EQ (readInstance (written).values[1], -3.0e38f);
              // With every override off there is nothing to store, so the whole property goes.
              instance.overrides.getReference (0).on = false;
              EXPECT_FALSE (writeInstance (instance).hasProperty ("ov"));
              EXPECT_FALSE (writeInstance (makeInstance (8, "bend.s", 0)).hasProperty ("p"));
          } },
        { "ov tokens",
          []
          {
              // Seven tokens give seven overrides, although the double space lies between two of
              // them: empty tokens are skipped here, while in the wheel text they take up a place.
              // The algorithm's own count of values does not cut the list either.
              const auto read =
                  readInstance (instTree ("warp.sync", { { "ov", "1:0.25:0.75 1:0.25:0.75:5  0:nan:inf:2:9 "
                                                                 "7:-0.5:1e3 x 1::0.5:1 1:0.1:0.2:1" } }));
              ASSERT_EQ (read.overrides.size(), 7);
              // "1:0.25:0.75" lacks the skew, so the whole token is refused: the override is off
              // with the full range 0 to 1, and the leading 1 and the two limits count for
              // nothing.
              const auto& three = read.overrides.getReference (0);
              EXPECT_FALSE (three.on);
              EXPECT_EQ (three.lo, 0.0f);
              EXPECT_EQ (three.hi, 1.0f);
              // All four parts are there, so the token counts. Just the skew of 5 is refused and
              // reads as 0, whereas the skews 2 and 1 further down are kept.
              const auto& skewed = read.overrides.getReference (1);
              EXPECT_TRUE (skewed.on);
              EXPECT_EQ (skewed.lo, 0.25f);
              EXPECT_EQ (skewed.hi, 0.75f);
              EXPECT_EQ (skewed.skew, 0);
              // "0:nan:inf:2:9": each limit that is not finite takes its own end of the full
              // range, lo 0 and hi 1. The skew is still read, and the fifth part is ignored.
              const auto& nonFinite = read.overrides.getReference (2);
              EXPECT_EQ (nonFinite.lo, 0.0f);
              EXPECT_EQ (nonFinite.hi, 1.0f);
              EXPECT_EQ (nonFinite.skew, 2);
              EXPECT_FALSE (read.overrides.getReference (3).on); // "7:-0.5:1e3" has three parts
              EXPECT_FALSE (read.overrides.getReference (4).on); // "x"
              EXPECT_TRUE (read.overrides.getReference (5).on);  // "1::0.5:1": an empty part reads 0
              EXPECT_EQ (read.overrides.getReference (5).lo, 0.0f);
              EXPECT_EQ (read.overrides.getReference (5).hi, 0.5f);
              EXPECT_EQ (read.overrides.getReference (6).skew, 1);
          } },
        { "p: a chain-valued algorithm drops it; short is padded, long kept; non-finite takes the default",
          []
          {
              // The stored 0.7 is dropped for bend.el, but its one override remains, so the two
              // arrays need not have the same length.
              const auto chainValued = readInstance (instTree ("bend.el", { { "p", "0.7" } }));
              EXPECT_TRUE (chainValued.values.isEmpty());
              EXPECT_EQ (chainValued.overrides.size(), 1);
              // The single stored 4 stays in front and the other three places are filled up, so
              // code that indexes by parameter finds all four. The overrides are brought to the
              // same count.
              const auto padded = readInstance (instTree ("warp.sync", { { "p", "4" } }));
              EXPECT_EQ (padded.values, juce::Array<float> ({ 4.0f, 0.0f, 0.0f, 0.0f }));
              EXPECT_EQ (padded.overrides.size(), 4);
              // warp.wiggle has two values of its own, yet the third stored one is kept and gets
              // an override as well. Surrounding and doubled spaces add no values here.
              const auto longer = readInstance (instTree ("warp.wiggle", { { "p", " 2  0.5 9 " } }));
              EXPECT_EQ (longer.values, juce::Array<float> ({ 2.0f, 0.5f, 9.0f }));
              EXPECT_EQ (longer.overrides.size(), 3);
              // The fallback depends on the position: "nan" at place 0 becomes 1 and "inf" at
              // place 1 becomes 0, the defaults of warp.wiggle. Past those two places there is no
              // default, so "1e39", too large for a float, and "-inf" become 0.
              const auto odd = readInstance (instTree ("warp.wiggle", { { "p", "nan inf 0.25 1e39 -inf" } }));
              EXPECT_EQ (odd.values, juce::Array<float> ({ 1.0f, 0.0f, 0.25f, 0.0f, 0.0f }));
              // A key that is not known still keeps its numbers, so the data survives being read
              // and written again. There are no defaults to take, so "nan" becomes 0. One override
              // token for two values is filled up to two.
              const auto unknown = readInstance (instTree ("gone.algo", { { "p", "nan 3" }, { "ov", "1:0:1:0" } }));
              EXPECT_TRUE (unknown.unknown);
              EXPECT_EQ (unknown.values, juce::Array<float> ({ 0.0f, 3.0f }));
              EXPECT_EQ (unknown.overrides.size(), 2);
              // Two values but three tokens give three overrides: the longer of the two lists sets
              // the count.
              const auto manyOverrides =
                  readInstance (instTree ("warp.wiggle", { { "ov", "1:0:1:0 1:0:1:0 1:0:1:0" } }));
              EXPECT_EQ (manyOverrides.overrides.size(), 3);
          } },
        { "instance fields: bind clamped, the rest as stored",
          []
          {
              // A bind of 3 reads as 0, not as the nearest allowed value, while 2 is kept (last
              // line of this case). seg and win go through without a range check, and sdLo needs
              // more than 32 bits, so reading it as an int would lose it.
              const auto read = readInstance (instTree ("warp.sync", { { "bind", 3 },
                                                                       { "seg", 4 },
                                                                       { "win", -9 },
                                                                       { "pos", 2 },
                                                                       { "sdLo", -(juce::int64 (5) << 40) },
                                                                       { "cross", 1 } }));
              EXPECT_EQ (read.bind, 0);
              EXPECT_EQ (read.seg, 4);
              EXPECT_EQ (read.win, -9);
              EXPECT_EQ (read.sdLo, -(juce::int64 (5) << 40));
              // With no properties at all, seg and win read as -1 rather than 0, and an absent key
              // counts as an unknown algorithm.
              const auto defaults = readInstance (node ("INST"));
              EXPECT_EQ (defaults.seg, -1);
              EXPECT_EQ (defaults.win, -1);
              EXPECT_TRUE (defaults.unknown);
              EXPECT_EQ (readInstance (instTree ("warp.sync", { { "bind", 2 } })).bind, 2);
          } },
        { "assigns, macros and routes: clamps and defaults",
          []
          {
              // An axis of 4 or 9, a dk of 2 and a wr of 4 read as 0, while a wf of 3 is within
              // range. X and ODD are skipped without leaving a gap in the arrays. The assign stays
              // unbound despite its inst of 3, because bound is a property of its own here, not
              // derived from inst as on the wheel.
              const auto side =
                  readSide (node ("SIDE", {},
                                  { node ("ASSIGN", { { "axis", 4 }, { "inst", 3 }, { "rank", 1 } }),
                                    node ("MACRO", { { "axis", 9 } },
                                          { node ("ROUTE", { { "dk", 2 }, { "wr", 4 }, { "wf", 3 }, { "dep", 0.5 } }),
                                            node ("X"), node ("ROUTE") }),
                                    node ("ODD") }));
              ASSERT_EQ (side.assigns.size(), 1);
              EXPECT_EQ (side.assigns.getReference (0).axis, 0);
              EXPECT_FALSE (side.assigns.getReference (0).bound);
              ASSERT_EQ (side.macros.size(), 1);
              EXPECT_EQ (side.macros.getReference (0).axis, 0);
              ASSERT_EQ (side.macros.getReference (0).routes.size(), 2);
              const auto& route = side.macros.getReference (0).routes.getReference (0);
              EXPECT_EQ (route.dk, 0);
              EXPECT_EQ (route.wr, 0);
              EXPECT_EQ (route.wf, 3);
              EXPECT_EQ (route.dep, 0.5f);
              // A ROUTE without properties is on, with wc and oHi at 1, so not every missing
              // number may be read as 0.
              const auto& plain = side.macros.getReference (0).routes.getReference (1);
              EXPECT_EQ (plain.wc, 1.0f);
              EXPECT_EQ (plain.oHi, 1.0f);
              EXPECT_TRUE (plain.on);
              EXPECT_EQ (readRoute (node ("ROUTE", { { "dk", 1 } })).dk, 1);
          } },
        { "isDefaultSlotTree and nonEmptyOrInvalid",
          []
          {
              // All the rest is as the default for slot 0, so the missing id alone is what makes
              // the answer false.
              auto withoutId = writeSlot (defaultPadRoute (0));
              withoutId.removeProperty ("id", nullptr);
              EXPECT_FALSE (isDefaultSlotTree (withoutId));
              EXPECT_FALSE (isDefaultSlotTree (node ("SLOT")));
              EXPECT_FALSE (nonEmptyOrInvalid (node ("SLOTS")).isValid());
              const auto list = node ("SLOTS", {}, { node ("X") });
              // ValueTree's == asks whether both refer to the same node, so this shows that the
              // list itself comes back, not a copy. A child of any type makes it non-empty, even
              // X.
              EXPECT_EQ (nonEmptyOrInvalid (list), list);
              // Both the type and a stored id count: 6 is a pad slot and 4 is not, a SLOT without
              // an id is not one, and neither is a STAGE with id 1.
              EXPECT_TRUE (isPadSlotTree (node ("SLOT", { { "id", 6 } })));
              EXPECT_FALSE (isPadSlotTree (node ("SLOT")));
              EXPECT_FALSE (isPadSlotTree (node ("SLOT", { { "id", 4 } })));
              EXPECT_FALSE (isPadSlotTree (node ("STAGE", { { "id", 1 } })));
          } },
        { "lists: only SLOT children of a SLOTS node",
          []
          {
              juce::Array<Slot> routings{ defaultPadRoute (2), test::movedSlot (5) };
              auto list = writeSlotList (routings);
              // The stray node goes between the two slots, so a reader that stopped at it, or
              // counted it, would miss slot 5 at index 1.
              list.addChild (node ("STAGE", { { "n", 1 } }), 1, nullptr);
              const auto read = readSlotList (list);
              ASSERT_EQ (read.size(), 2);
              EXPECT_EQ (read.getReference (1).id, 5);
              EXPECT_TRUE (readSlotList (node ("SLOT")).isEmpty());
              // No routings still give a valid, empty SLOTS node; nonEmptyOrInvalid is what turns
              // such a node into an invalid tree.
              EXPECT_EQ (writeSlotList ({}).getNumChildren(), 0);
              EXPECT_TRUE (writeSlotList ({}).hasType ("SLOTS"));
          } },
    };

    TEST (SlotTree, ReadCases)
    {
        for (const auto& [name, check] : readCases)
        {
            // Puts the name of the case into each failure message, since all cases share one test.
            SCOPED_TRACE (name);
            check();
        }
    }

    // isEquivalentTo, used by the round trips below, does not look at the order of properties, so
    // the order is fixed here. A new property has to be added to these lists at the place where it
    // is written.
    TEST (SlotTree, PropertiesAreWrittenInTheirOrder)
    {
        const auto written = writeSlot (test::movedSlot (1));
        EXPECT_EQ (propertyNames (written), juce::StringArray ({ "id", "hasAlt", "wheel" }));
        const auto side = written.getChild (0);
        EXPECT_EQ (propertyNames (side), juce::StringArray ({ "which", "kind", "mix", "custom" }));
        EXPECT_EQ (propertyNames (side.getChild (0)), juce::StringArray ({ "id", "key", "bind", "seg", "win", "pos",
                                                                           "sdLo", "sdHi", "cross", "p", "ov" }));
        juce::StringArray childTypes;
        for (const auto& child : side)
            childTypes.add (child.getType().toString());
        // Children are grouped by type: all instances, then the assigns, then the macros.
        EXPECT_EQ (childTypes, juce::StringArray ({ "INST", "INST", "ASSIGN", "ASSIGN", "MACRO" }));
        EXPECT_EQ (propertyNames (side.getChild (2)), juce::StringArray ({ "axis", "inst", "rank", "bound" }));
        EXPECT_EQ (propertyNames (side.getChild (4).getChild (0)),
                   juce::StringArray ({ "dk", "dsl", "din", "drk", "dpid", "wa", "wb", "wc", "wd", "wr", "wf", "oLo",
                                        "oHi", "dep", "on" }));
        // The stored type matters as well as the value: sdHi has to be a 64-bit integer or large
        // positions would be cut short.
        EXPECT_TRUE (side["mix"].isDouble());
        EXPECT_TRUE (side.getChild (0)["sdHi"].isInt64());
    }

    // A routing with every field moved: read back field by field, and write, read, write gives an
    // equivalent tree.
    TEST (SlotTree, MovedRoutingsRoundTrip)
    {
        for (const int id : { 0, 1, 4, 5, 6 })
        {
            SCOPED_TRACE (id);
            const auto original = test::movedSlot (id);
            const auto written = writeSlot (original);
            const auto read = readSlot (written);
            // Equal trees alone prove too little: a field that the writer leaves out is missing
            // from both and they still match. The checks below therefore look at the fields
            // themselves.
            EXPECT_TRUE (writeSlot (read).isEquivalentTo (written))
                << written.toXmlString() << writeSlot (read).toXmlString();

            EXPECT_EQ (read.id, id);
            EXPECT_EQ (read.wheel[0].inst, 3);
            EXPECT_EQ (read.wheel[0].rank, 1);
            // The unbound place between two bound ones must survive, or instance 30 would move
            // from place 2 to place 1.
            EXPECT_FALSE (read.wheel[1].bound);
            EXPECT_EQ (read.wheel[2].inst, 30);
            const auto& first = read.main.instances.getReference (0);
            EXPECT_EQ (first.bind, 2);
            EXPECT_EQ (first.seg, 5);
            EXPECT_EQ (first.win, 7);
            EXPECT_EQ (first.sdLo, original.main.instances.getReference (0).sdLo);
            EXPECT_EQ (first.sdHi, original.main.instances.getReference (0).sdHi);
            EXPECT_EQ (first.cross, 9);
            EXPECT_EQ (first.values, original.main.instances.getReference (0).values);
            EXPECT_EQ (first.overrides.getReference (1).lo, 0.25f);
            EXPECT_EQ (first.overrides.getReference (1).skew, 2);
            EXPECT_TRUE (first.overrides.getReference (1).on);
            // Exact comparison on purpose: nine decimals are enough to bring this float back bit
            // for bit, where six would give 0.333333.
            EXPECT_EQ (read.main.instances.getReference (1).values[1], 0.333333343f);
            EXPECT_TRUE (read.main.custom);
            EXPECT_EQ (read.main.mix, 0.5f);
            EXPECT_EQ (read.main.assigns.size(), 2);
            const auto& route = read.main.macros.getReference (0).routes.getReference (0);
            EXPECT_EQ (route.dpid, "c2r1_drive");
            EXPECT_EQ (route.dk, 1);
            EXPECT_EQ (route.dsl, 4);
            EXPECT_EQ (route.wr, 3);
            EXPECT_EQ (route.wf, 2);
            EXPECT_EQ (route.oLo, -1.0f);
            EXPECT_FALSE (route.on);
            // The alt side has to come back as well, including an instance whose algorithm is
            // unknown and its one value.
            EXPECT_EQ (read.alt.kind, ringFace);
            EXPECT_TRUE (read.alt.instances.getReference (1).unknown);
            EXPECT_EQ (read.alt.instances.getReference (1).values, juce::Array<float> ({ 7.5f }));
        }
    }

    // Compares trees alone, without looking at single fields; the routing's id in the message
    // tells which one failed.
    TEST (SlotTree, BuiltInRoutingsRoundTrip)
    {
        for (const auto& routing : defaultPadRoutes())
        {
            const auto written = writeSlot (routing);
            EXPECT_TRUE (writeSlot (readSlot (written)).isEquivalentTo (written)) << routing.id;
        }
    }

} // namespace
} // namespace shaper::slot

namespace shaper::slot::treeText
{
namespace
{
    TEST (SlotTreeText, NumberTextsReadTotally)
    {
        // The fallback of -7 tells two outcomes apart. Text without a leading number reads as 0,
        // and "0x1f" stops at the x, so it is 0 too. Text that names a number no finite float can
        // hold gives the fallback, and so does "1e-400", which is too small. 3.4e38 lies just
        // below the largest float and is kept.
        const std::pair<const char*, float> decimals[] = {
            { "0.5", 0.5f },
            { " +0.25", 0.25f },
            { "-2x", -2.0f },
            { "", 0.0f },
            { "x", 0.0f },
            { "0x1f", 0.0f },
            { "nan", -7.0f },
            { "-inf", -7.0f },
            { "1e39", -7.0f },
            { "1e-400", -7.0f },
            { "1e3999999999999999999", -7.0f },
            { "3.4e38", 3.4e38f },
        };
        for (const auto& [text, expected] : decimals)
            EXPECT_EQ (finiteDecimal (text, -7.0f), expected) << text;

        // Reading stops at the first character that is not a digit, and values out of range stop
        // at the int limits. A leading minus is taken but a plus is not, so "+4" is 0 here, while
        // finiteDecimal reads " +0.25". The lowest int is spelled -2147483647 - 1 because
        // 2147483648 by itself does not fit an int.
        const std::pair<const char*, int> integers[] = {
            { "12", 12 },
            { " -3", -3 },
            { "7y", 7 },
            { "", 0 },
            { "-", 0 },
            { "+4", 0 },
            { "x9", 0 },
            { "-2147483648", -2147483647 - 1 },
            { "2147483648", 2147483647 },
            { "-99999999999999999999999", -2147483647 - 1 },
        };
        for (const auto& [text, expected] : integers)
            EXPECT_EQ (leadingInteger (text), expected) << text;

        // Values are written with nine decimals and override ranges with six, which is why the two
        // kinds of text differ in length in the cases above.
        EXPECT_EQ (fixed (0.5f, valueDecimals), "0.500000000");
        EXPECT_EQ (fixed (-0.25f, rangeDecimals), "-0.250000");
    }
} // namespace
} // namespace shaper::slot::treeText
