/*
 * Exercises a registry of per-key overrides for fonts, texts, bounds, numbers and visibility. Each
 * test starts from a fresh registry, writes through setFont or entry, then reads through getters
 * that take the caller's default and return it where the key sets nothing. Two pieces of
 * bookkeeping are pinned down as well: a generation counter that moves on changes but not on
 * reads, and integer ids handed out to keys.
 */
#include "state/TuneRegistry.h"

#include <gtest/gtest.h>

namespace
{
using shaper::ui::TuneRegistry;

TEST (TuneRegistry, FontFollowsAnEntryOnlyWhenItSetsAHeight)
{
    TuneRegistry registry;

    const auto plain = registry.font ("tooltip.body", 13.0f, juce::Font::plain);
    EXPECT_FLOAT_EQ (plain.getHeight(), 13.0f);
    EXPECT_FALSE (plain.isBold());
    EXPECT_EQ (registry.find ("tooltip.body"), nullptr);

    // A height of zero makes the whole font entry inert: the bold flag is ignored too, so the
    // caller gets 13 plain and not 13 bold.
    registry.setFont ("tooltip.body", 0.0f, juce::Font::bold);
    const auto unchanged = registry.font ("tooltip.body", 13.0f, juce::Font::plain);
    EXPECT_FLOAT_EQ (unchanged.getHeight(), 13.0f);
    EXPECT_FALSE (unchanged.isBold());

    registry.setFont ("tooltip.body", 16.0f, juce::Font::bold);
    const auto tuned = registry.font ("tooltip.body", 13.0f, juce::Font::plain);
    EXPECT_FLOAT_EQ (tuned.getHeight(), 16.0f);
    EXPECT_TRUE (tuned.isBold());

    EXPECT_FLOAT_EQ (registry.font ("help.body", 13.0f, juce::Font::plain).getHeight(), 13.0f) << "other keys";
}

TEST (TuneRegistry, EveryChangeBumpsTheGeneration)
{
    TuneRegistry registry;
    const auto start = registry.generation();

    registry.setFont ("tour.body", 14.0f, juce::Font::plain);
    EXPECT_EQ (registry.generation(), start + 1);
    registry.remove ("tour.body");
    EXPECT_EQ (registry.generation(), start + 2);
    registry.remove ("tour.body");
    EXPECT_EQ (registry.generation(), start + 2) << "nothing removed";
}

TEST (TuneRegistry, AKeyWithoutEntryLeavesEveryDefault)
{
    TuneRegistry registry;
    const auto font = registry.font ("presetMenuBtn", 15.0f, juce::Font::bold | juce::Font::italic);
    EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    EXPECT_TRUE (font.isBold());
    EXPECT_TRUE (font.isItalic());
    EXPECT_EQ (registry.text ("presetMenuBtn", "PRESET"), "PRESET");
    EXPECT_EQ (registry.bounds ("presetMenuBtn", { 1, 2, 3, 4 }), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_EQ (registry.intValue ("presetMenuBtn", 7), 7);
    EXPECT_FLOAT_EQ (registry.floatValue ("presetMenuBtn", 0.5f), 0.5f);
    EXPECT_FALSE (registry.isHidden ("presetMenuBtn"));
    EXPECT_EQ (registry.generation(), 1u) << "reading never counts as a change";
}

TEST (TuneRegistry, EntryFieldsOverrideTheirDefaults)
{
    TuneRegistry registry;
    // The fields are written through the returned reference after entry has done its counting.
    auto& entry = registry.entry ("padPopup.scheme");
    entry.hasText = true; // an empty text with has-text blanks the caption
    entry.bounds = { 10, 20, 30, 40 };
    entry.hasBounds = true;
    entry.intValue = 3;
    entry.hasIntValue = true;
    // Two floats are set so that their order shows: floatValue must answer 0.25 from float2, not
    // 0.75 from float3.
    entry.float2 = 0.25f;
    entry.hasFloat2 = true;
    entry.float3 = 0.75f;
    entry.hasFloat3 = true;
    entry.hidden = true;

    EXPECT_EQ (registry.text ("padPopup.scheme", "SCHEME"), juce::String());
    EXPECT_EQ (registry.bounds ("padPopup.scheme", {}), juce::Rectangle<int> (10, 20, 30, 40));
    EXPECT_EQ (registry.intValue ("padPopup.scheme", 0), 3);
    EXPECT_FLOAT_EQ (registry.floatValue ("padPopup.scheme", 0.0f), 0.25f) << "the first float that is set";
    EXPECT_TRUE (registry.isHidden ("padPopup.scheme"));

    auto& other = registry.entry ("curveEditor");
    other.text = "EDIT";
    EXPECT_EQ (registry.text ("curveEditor", "CURVE"), "EDIT") << "a text without has-text still counts";
    // The counter starts at 1 and the two entry calls bring it to 3; the many field writes in
    // between add nothing.
    EXPECT_EQ (registry.generation(), 3u);
}

TEST (TuneRegistry, KeyIdsAreGivenInFirstSeenOrderAndKept)
{
    TuneRegistry registry;
    EXPECT_EQ (registry.keyId ("a"), 1);
    EXPECT_EQ (registry.keyId ("b"), 2);
    EXPECT_EQ (registry.keyId ("a"), 1);
    // Null and the empty string share one id. This line uses up id 3, which is why "c" gets 4
    // below.
    EXPECT_EQ (registry.keyId ((const char*) nullptr), registry.keyId (""));
    registry.find ("c");
    EXPECT_EQ (registry.keyId ("c"), 4) << "a lookup interns the key";
}

TEST (TuneRegistry, TypefaceNameTravelsWithTheHeight)
{
    TuneRegistry registry;
    registry.setFont ("scope.title", 18.0f, juce::Font::italic, "Sans");
    // The default is bold and the entry italic: the entry's style replaces the default's flags and
    // is not merged with them.
    const auto font = registry.font ("scope.title", 12.0f, juce::Font::bold);
    EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);
    EXPECT_TRUE (font.isItalic());
    EXPECT_FALSE (font.isBold());
    EXPECT_EQ (font.getTypefaceName(), "Sans");
}

} // namespace
