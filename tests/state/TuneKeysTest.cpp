/*
 * Checks the keys under which interface parts can be tuned, and what tuning does to a component's
 * visibility, bounds, text and font. Texts become interned keys, components are registered under
 * them, and values set through tuneRegistry().entry() take effect in later calls such as
 * applyTuneVisibility, tunedBounds and tuneText. Nothing here resets those entries, so the tests
 * that set them use different keys. Bounds are converted through the root of the editor that a
 * component sits in.
 */
#include "state/TuneKeys.h"

#include <gtest/gtest.h>

#include <memory>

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
    // Letters become lower case and each run of other characters becomes a single underscore, with
    // none at either end. A text without letters or digits gives an empty slug.
    for (const auto& c : { Case{ "COMP ALT", "comp_alt" }, Case{ "  BRIGHT  ", "bright" }, Case{ "a--b  c", "a_b_c" },
                           Case{ "", "" }, Case{ "**", "" } })
        EXPECT_EQ (tuneKeySlug (c.text), juce::String (c.slug)) << c.text;

    const char* first = internTuneKey ("barSlider.name.bright");
    // The text is put together at run time, so equal pointers show that equal texts share one
    // stored copy. That is what allows keys to be compared by address, as the loop over
    // tuneComponents() does.
    EXPECT_EQ (internTuneKey (juce::String ("barSlider.name.") + "bright"), first);
    EXPECT_STREQ (first, "barSlider.name.bright");

    juce::Component component;
    EXPECT_EQ (tuneKeyOfComponent (component), nullptr);
    setTuneKeyOfComponent (component, "scope.box");
    EXPECT_STREQ (tuneKeyOfComponent (component), "scope.box");
    // The key is kept in the component's own properties under "tuneKey", where other code could
    // store a value that is not a text.
    component.getProperties().set ("tuneKey", 12);
    EXPECT_EQ (tuneKeyOfComponent (component), nullptr) << "only a text is a key";

    EXPECT_EQ (TunePaintScope::current(), nullptr);
    {
        // Scopes nest: the end of the inner one brings back the outer component, not nullptr.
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

TEST (TuneKeys, SlugsOfDisplayTexts)
{
    EXPECT_EQ (tuneKeySlug ("Hi-Pass Cut 2"), "hi_pass_cut_2");
    EXPECT_EQ (tuneKeySlug ("  --A&B--  "), "a_b");
}

// Registering the second component also takes the key off the first, so a key leads to one
// component at a time.
TEST (TuneKeys, ASecondComponentUnderAKeyReplacesTheFirst)
{
    const char* key = internTuneKey ("tuneKeysTest.replace");
    juce::Component first, second;
    registerTuneComponent (key, first);
    registerTuneComponent (key, second);
    int underKey = 0;
    for (const auto& registration : tuneComponents())
        if (registration.key == key)
        {
            ++underKey;
            EXPECT_EQ (registration.component.getComponent(), &second);
        }
    EXPECT_EQ (underKey, 1);
    EXPECT_STREQ (tuneKeyOfComponent (second), key);
    EXPECT_EQ (tuneKeyOfComponent (first), nullptr);
}

// Mode 0 sets visibility both ways, so it even shows a component that was hidden beforehand. Mode
// 1 can just hide: once hidden, that component stays so after the flag is cleared, and its owner
// has to show it again.
TEST (TuneKeys, VisibilityFollowsTheHiddenFlagByMode)
{
    juce::Component decided, onlyHidden;
    decided.setVisible (false);
    onlyHidden.setVisible (true);
    registerTuneComponentWithMode (internTuneKey ("tuneKeysTest.decided"), decided, 0);
    registerTuneComponentWithMode (internTuneKey ("tuneKeysTest.onlyHidden"), onlyHidden, 1);

    applyTuneVisibility();
    EXPECT_TRUE (decided.isVisible()) << "no entry: visible";
    EXPECT_TRUE (onlyHidden.isVisible());

    tuneRegistry().entry ("tuneKeysTest.decided").hidden = true;
    tuneRegistry().entry ("tuneKeysTest.onlyHidden").hidden = true;
    applyTuneVisibility();
    EXPECT_FALSE (decided.isVisible());
    EXPECT_FALSE (onlyHidden.isVisible());

    tuneRegistry().entry ("tuneKeysTest.decided").hidden = false;
    tuneRegistry().entry ("tuneKeysTest.onlyHidden").hidden = false;
    applyTuneVisibility();
    EXPECT_TRUE (decided.isVisible());
    EXPECT_FALSE (onlyHidden.isVisible()) << "mode 1 never shows";
}

// One editor's component tree: a root (at its own place on the screen) with a panel at
// (100 + offset, 50) holding a child at (10, 5).
struct EditorTree
{
    explicit EditorTree (int offset)
    {
        // The root gets a position of its own, 2100 for an offset of 300, so a conversion that
        // wrongly added it would show up in the results.
        root.setBounds (offset * 7, 0, 911, 944);
        panel.setBounds (100 + offset, 50, 400, 300);
        child.setBounds (10, 5, 200, 100);
        root.addAndMakeVisible (panel);
        panel.addAndMakeVisible (child);
        setTuneRoot (root);
    }
    // Runs before the members are destroyed, so the root is still a whole component when it is
    // deregistered.
    ~EditorTree() { clearTuneRoot (root); }

    juce::Component root, panel, child;
};

TEST (TuneKeys, TunedBoundsConvertThroughTheRoot)
{
    const EditorTree editor (0);
    const juce::Rectangle<float> area (1.4f, 2.6f, 20.2f, 10.0f);
    // The child lies at (110, 55) in the root: 1.4 + 110 = 111.4 gives 111 and 2.6 + 55 = 57.6
    // gives 58. The width is rounded by itself, 20.2 to 20; rounding the right edge of 131.6
    // instead would give 21.
    EXPECT_EQ (componentRectToRoot (&editor.child, area), juce::Rectangle<int> (111, 58, 20, 10));

    const char* key = internTuneKey ("tuneKeysTest.bounds");
    EXPECT_EQ (tunedBounds (key, area, &editor.child), area) << "no entry";

    auto& entry = tuneRegistry().entry (key);
    entry.hasBounds = true;
    entry.bounds = { 111, 58, 20, 10 };
    EXPECT_EQ (tunedBounds (key, area, &editor.child), area) << "the own rounded bounds: unchanged, unrounded";

    // Stored bounds are in root coordinates and come back in the child's: 200 - 110 = 90 and 100 -
    // 55 = 45.
    entry.bounds = { 200, 100, 30, 12 };
    EXPECT_EQ (tunedBounds (key, area, &editor.child), juce::Rectangle<float> (90.0f, 45.0f, 30.0f, 12.0f));

    {
        // There is no component argument here; the offset comes from the component of the current
        // paint scope. The result is not rounded.
        const TunePaintScope scope (editor.child);
        EXPECT_EQ (tuneToRootSpace (area), area.translated (110.0f, 55.0f));
    }
    EXPECT_EQ (tuneToRootSpace (area), area) << "nothing painted";
}

TEST (TuneKeys, TwoEditorsConvertThroughTheirOwnRoots)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 10.0f, 10.0f);
    auto older = std::make_unique<EditorTree> (0);
    auto newer = std::make_unique<EditorTree> (300);
    EXPECT_EQ (componentRectToRoot (&older->child, area), juce::Rectangle<int> (110, 55, 10, 10));
    EXPECT_EQ (componentRectToRoot (&newer->child, area), juce::Rectangle<int> (410, 55, 10, 10));

    // Closing either editor, the newer or the older, must leave the conversion of the other one as
    // it was.
    newer.reset();
    EXPECT_EQ (componentRectToRoot (&older->child, area), juce::Rectangle<int> (110, 55, 10, 10));

    newer = std::make_unique<EditorTree> (300);
    older.reset();
    EXPECT_EQ (componentRectToRoot (&newer->child, area), juce::Rectangle<int> (410, 55, 10, 10));
    newer.reset();
    // Without a component there is no offset to add, and the area is just rounded.
    EXPECT_EQ (componentRectToRoot (nullptr, area), juce::Rectangle<int> (0, 0, 10, 10)) << "no root";
}

TEST (TuneKeys, TunedTextSetsTheTunedFont)
{
    // A small image gives the Graphics something to draw on; the test reads back its current font,
    // not its pixels.
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (image);
    const char* key = internTuneKey ("tuneKeysTest.caption");

    EXPECT_EQ (tuneText (g, key, {}, "GAIN", 12.0f, juce::Font::plain), "GAIN");
    EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), 12.0f);

    auto& entry = tuneRegistry().entry (key);
    entry.fontHeight = 16.0f;
    entry.bold = true;
    entry.text = "DRIVE";
    // tuneText returns the text to draw and sets the font on g as a side effect. The entry's text,
    // height and bold flag win over the "GAIN", 12 and plain passed in.
    EXPECT_EQ (tuneText (g, key, {}, "GAIN", 12.0f, juce::Font::plain), "DRIVE");
    EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), 16.0f);
    EXPECT_TRUE (g.getCurrentFont().isBold());

    const juce::Font given (16.0f, juce::Font::bold);
    // The variant that takes a whole font follows the same entry: the text is replaced, while
    // height and style already match the given font.
    EXPECT_EQ (tuneTextForFont (g, key, {}, "GAIN", given), "DRIVE");
    EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), 16.0f);
    EXPECT_TRUE (g.getCurrentFont().isBold());
}

} // namespace
