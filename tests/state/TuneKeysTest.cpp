#include "state/TuneKeys.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaper::ui;

TEST (TuneKeys, SlugsInterningAndComponentKeys)
{
    struct Case
    {
        const char* text;
        const char* slug;
    };
    for (const auto& c : { Case{ "COMP ALT", "comp_alt" }, Case{ "  BRIGHT  ", "bright" }, Case{ "a--b  c", "a_b_c" },
                           Case{ "", "" }, Case{ "**", "" } })
        EXPECT_EQ (tuneKeySlug (c.text), juce::String (c.slug)) << c.text;

    const char* first = internTuneKey ("barSlider.name.bright");
    EXPECT_EQ (internTuneKey (juce::String ("barSlider.name.") + "bright"), first);
    EXPECT_STREQ (first, "barSlider.name.bright");

    juce::Component component;
    EXPECT_EQ (tuneKeyOfComponent (component), nullptr);
    setTuneKeyOfComponent (component, "scope.box");
    EXPECT_STREQ (tuneKeyOfComponent (component), "scope.box");
    component.getProperties().set ("tuneKey", 12);
    EXPECT_EQ (tuneKeyOfComponent (component), nullptr) << "only a text is a key";

    EXPECT_EQ (TunePaintScope::current(), nullptr);
    {
        const TunePaintScope outer (component);
        juce::Component inner;
        {
            const TunePaintScope nested (inner);
            EXPECT_EQ (TunePaintScope::current(), &inner);
        }
        EXPECT_EQ (TunePaintScope::current(), &component);
    }
    EXPECT_EQ (TunePaintScope::current(), nullptr);
}

} // namespace
