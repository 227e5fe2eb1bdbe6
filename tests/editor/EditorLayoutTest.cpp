/*
 * Checks where the layout pass puts the editor's elements, in the coordinates of a design 911 wide
 * and 944 high. Positions come from a registry shared by the whole program: with the default rows
 * in it they decide, and without them the pass uses rectangles of its own. The tour finds its
 * targets by the same keys, so its lookups are checked here too. A test that empties the registry
 * has to fill it again before it ends.
 */
#include "editor/EditorFixture.h"

#include "editor/EditorTuneDefaults.h"
#include "state/TuneRegistry.h"
#include "ui/help/TourText.h"

#include <set>

namespace shaper::test
{
namespace
{
    using EditorLayout = EditorFixture;
    using Rect = juce::Rectangle<int>;

    // Removes only the keys listed in the defaults table. The table itself is untouched, which is
    // why fillEditorTuneDefaults can restore the rows later.
    void clearDefaults()
    {
        for (const auto& row : ui::editorTuneDefaults())
            ui::tuneRegistry().remove (row.key);
    }

    TEST_F (EditorLayout, OnAnEmptyRegistryThePassKeepsItsProvisionalRectangles)
    {
        auto& shown = open();
        // The rows go after the editor has opened, so the second pass has to move elements that
        // the first one had already placed.
        clearDefaults();
        shown.runLayoutPass();
        EXPECT_EQ (shown.layout().curveArea, Rect (206, 290, 499, 499));
        EXPECT_EQ (keyed ("curveEditor").getBounds(), Rect (206, 290, 499, 499));
        ASSERT_GE (shown.layout().padPanelRects.size(), 2u);
        EXPECT_EQ (shown.layout().padPanelRects[1], Rect (209, 815, 118, 118));
        EXPECT_EQ (keyed ("pad1Widget").getBounds(), Rect (209, 815, 118, 118));
        EXPECT_EQ (keyed ("spectrum").getBounds(), Rect (206, 106, 499, 126));
        EXPECT_EQ (keyed ("kneeKnob").getBounds(), Rect (81, 500, 110, 19)) << "the row rule: 66 px label";
        EXPECT_EQ (keyed ("kneeLabel").getBounds(), Rect (14, 498, 66, 23));
        ASSERT_EQ (shown.layout().panelRects.size(), 8u);
        EXPECT_EQ (shown.layout().panelRects[6], Rect (206, 106, 499, 126)) << "index 6 holds the spectrum";
        // Puts the rows back for the tests that run later in the same program.
        ui::fillEditorTuneDefaults();
    }

    TEST_F (EditorLayout, TheDefaultsPlaceTheElements)
    {
        auto& shown = open();
        EXPECT_EQ (shown.layout().curveArea, Rect (177, 244, 559, 559));
        EXPECT_EQ (shown.curvePanel().area().getLinkBadge().getBounds(), Rect (183, 250, 58, 16));
        EXPECT_EQ (keyed ("spectrum").getBounds(), Rect (175, 100, 562, 110));
        EXPECT_EQ (shown.layout().fullWidthScopeStrip, Rect (0, 39, 911, 171));
        EXPECT_EQ (keyed ("inGain").getBounds(), Rect (52, 108, 73, 379));
        EXPECT_EQ (shown.globalStrip().getGainMeter().getBounds(), Rect (52, 108, 73, 379));
        // The handle is as tall as the gain meter and reaches 40 px past it on both sides: 12 to
        // 165 around 52 to 125.
        EXPECT_EQ (shown.globalStrip().getCeilingHandle (false).getBounds(), Rect (12, 108, 153, 379));
        EXPECT_EQ (shown.globalStrip().getCeilingHandle (true).getBounds(), Rect (748, 108, 153, 379));
        EXPECT_EQ (keyed ("tameGlyph").getBounds(), Rect (741, 810, 77, 77));
        EXPECT_EQ (keyed ("curveMixSlider").getBounds(), Rect (741, 888, 77, 51));
        EXPECT_EQ (keyed ("slideReadBtn").getBounds(), Rect (18, 920, 52, 18));
        EXPECT_EQ (keyed ("compGlyph").getBounds(), Rect (362, 213, 39, 29));

        // Hidden elements are given their bounds like the others, so they are in the right place
        // if they are shown later.
        auto& gridReveal = keyed ("gridRevealSlider");
        EXPECT_FALSE (gridReveal.isVisible());
        EXPECT_EQ (gridReveal.getBounds(), Rect (725, 704, 166, 22)) << "hidden, but where the pass put it";
        EXPECT_FALSE (keyed ("stageOverview").isVisible()) << "mode 1: its owner decides";
        EXPECT_TRUE (keyed ("inGain").isVisible());
        EXPECT_FALSE (keyed ("waterfallBtn").isVisible());

        auto* detail = dynamic_cast<juce::Label*> (&keyed ("detailLabel"));
        ASSERT_NE (detail, nullptr);
        EXPECT_EQ (detail->getText(), "DETAIL");
        EXPECT_FLOAT_EQ (detail->getFont().getHeight(), 22.0f);
        // The label above carries its text size in its font, while this control carries it as the
        // component property "fontPx".
        EXPECT_DOUBLE_EQ ((double) keyed ("autoGain").getProperties()["fontPx"], 12.0);
    }

    TEST_F (EditorLayout, ElementRectanglesForTheTourComeFromPanelsAndVisibleComponents)
    {
        auto& shown = open();
        EXPECT_EQ (shown.tuneKeys().elementRectForKey ("panel_osc"), Rect (175, 40, 562, 60));
        EXPECT_EQ (shown.tuneKeys().elementRectForKey ("pad_bender"), Rect (0, 629, 175, 175));
        EXPECT_EQ (shown.tuneKeys().elementRectForKey ("inGain"), Rect (52, 108, 73, 379));
        // A hidden element and an unknown key both give an empty rectangle, so a caller cannot
        // tell the two apart by the result.
        EXPECT_TRUE (shown.tuneKeys().elementRectForKey ("waterfallBtn").isEmpty()) << "hidden by its entry";
        EXPECT_TRUE (shown.tuneKeys().elementRectForKey ("noSuchKey").isEmpty());
        EXPECT_EQ (juce::String (ui::panelKey (9)), "panel_9");
        EXPECT_EQ (ui::padPanelId (7), "pad_7");
    }

    TEST_F (EditorLayout, EveryTourTargetIsADefaultsKey)
    {
        std::set<juce::String> keys;
        for (const auto& row : ui::editorTuneDefaults())
            keys.insert (row.key);
        const auto pages = ui::parseTour (ui::tourText());
        // Without any pages the loops below would check nothing and the test would pass.
        ASSERT_FALSE (pages.empty());
        for (const auto& page : pages)
            for (const auto& step : page.steps)
                for (const auto& target : step.at)
                    EXPECT_EQ (keys.count (target), 1u) << target;
    }

    TEST_F (EditorLayout, EveryMemberLiesInTheWindowAtTheSmallestAndLargestSize)
    {
        auto& shown = open();
        const Rect design (0, 0, 911, 944);
        // The first two sizes keep the design's shape: 417 / 432 and 2600 / 2694 are both about
        // 911 / 944. The third is far wider than high, so the content has to be fitted to the
        // height to stay inside the window.
        for (const auto& size :
             { ui::EditorSize{ 417, 432 }, ui::EditorSize{ 2600, 2694 }, ui::EditorSize{ 2600, 500 } })
        {
            shown.setSize (size.width, size.height);
            // getBoundsInParent takes a component's transform into account, so this is the area
            // the content really covers in the window.
            const auto shownContent = shown.getContent().getBoundsInParent();
            EXPECT_TRUE (shown.getLocalBounds().contains (shownContent)) << size.width;
            for (const auto& registration : ui::tuneComponents())
            {
                auto* component = registration.component.getComponent();
                ASSERT_NE (component, nullptr) << registration.key;
                // The full-scope panel, and the controls it places inside itself, are placed by
                // full-scope mode, which comes later.
                if (juce::String (registration.key) == "fullScopeRoot" ||
                    keyed ("fullScopeRoot").isParentOf (component))
                    continue;
                const auto bounds = component->getBounds();
                EXPECT_FALSE (bounds.isEmpty()) << registration.key;
                // An overlap with the design area is enough; the element need not lie wholly
                // inside it.
                EXPECT_FALSE (design.getIntersection (bounds).isEmpty()) << registration.key;
            }
        }
    }

} // namespace
} // namespace shaper::test
