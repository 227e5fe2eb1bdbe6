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
} // namespace
