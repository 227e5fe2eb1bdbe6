#include "editor/EditorFixture.h"
#include "state/TuneRegistry.h"

#include <vector>

namespace shaper::test
{
namespace
{
    using ScopePanels = EditorFixture;

    TEST_F (ScopePanels, ResetRestoresTheScrollScopeAndInFullScopeShowsTheWideMode)
    {
        struct Row
        {
            bool fullScope;
            int modeAfter;
        };
        const Row rows[]{ { false, 0 }, { true, 2 } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.fullScope);
            auto& shown = open();
            shown.setFullScope (row.fullScope);
            auto& panel = shown.getFullScopePanel();
            ASSERT_TRUE (panel.onReset);
            // The mode a reset finds is first the scroll scope's own reset (0).
            panel.onReset();
            EXPECT_EQ (shown.getScopeMode(), row.modeAfter);
            EXPECT_FLOAT_EQ (shown.getScrollTraceCrossfade(), 0.35f);
            EXPECT_FLOAT_EQ (shown.getScrollLineWidth(), 1.0f);
            editor.reset();
        }
    }

    TEST_F (ScopePanels, ScopeOnlyFollowsThePanelAndThePanelTakesHitsThroughItsGate)
    {
        auto& shown = open();
        auto& panel = shown.getFullScopePanel();
        ASSERT_TRUE (panel.onScopeOnlyChanged && panel.hitGate);
        for (bool on : { true, false, true })
        {
            panel.onScopeOnlyChanged (on);
            EXPECT_EQ (shown.isScopeOnly(), on);
        }
        // The panel takes hits only while the full-scope view owns the curve area.
        EXPECT_EQ (shown.padHitOwner(), 5);
        EXPECT_FALSE (panel.hitGate());
        shown.setFullScope (true);
        EXPECT_EQ (shown.padHitOwner(), 1);
        EXPECT_TRUE (panel.hitGate());
    }

    TEST_F (ScopePanels, ThePanelPlacesItsControlsThroughTheTuneRegistry)
    {
        auto& shown = open();
        auto& panel = shown.getFullScopePanel();
        ASSERT_TRUE (panel.boundsFor);
        const juce::Rectangle<int> fallback (1, 2, 30, 40);

        auto& withBounds = ui::tuneRegistry().entry ("scopePanelsTest.placed");
        withBounds.bounds = { 5, 6, 70, 80 };
        withBounds.hasBounds = true;
        auto& withoutFlag = ui::tuneRegistry().entry ("scopePanelsTest.unplaced");
        withoutFlag.bounds = { 9, 9, 9, 9 };
        withoutFlag.hasBounds = false;

        struct Row
        {
            const char* key;
            juce::Rectangle<int> expected;
        };
        const Row rows[]{ { "scopePanelsTest.placed", { 5, 6, 70, 80 } },
                          { "scopePanelsTest.unplaced", fallback },
                          { "scopePanelsTest.absent", fallback } };
        for (const auto& row : rows)
            EXPECT_EQ (panel.boundsFor (row.key, fallback), row.expected) << row.key;
    }

    TEST_F (ScopePanels, ThePanelsControlsAreRegisteredSoTheRegistryMayOnlyHideThem)
    {
        auto& shown = open();
        std::vector<std::pair<juce::String, juce::Component*>> placed;
        shown.getFullScopePanel().registerIds ([&placed] (const juce::String& key, juce::Component& component)
                                               { placed.emplace_back (key, &component); });
        ASSERT_FALSE (placed.empty());
        for (const auto& [key, component] : placed)
        {
            SCOPED_TRACE (key);
            int mode = -1;
            for (const auto& registration : ui::tuneComponents())
                if (registration.component.getComponent() == component && key == registration.key)
                    mode = registration.mode;
            EXPECT_EQ (mode, 1);
        }
    }

    TEST_F (ScopePanels, LookChangesAreStoredAndADockedEyeFollowsThem)
    {
        auto& shown = open();
        auto& ui = processor->editorSide().uiProperties();
        auto& docked = shown.getDockedControl();
        shown.getDockBroker().install (shown.findDockClaim ("eye"));

        struct Row
        {
            ui::ScopeLookPanel::Values values;
            float cmdY; // where the eye's decay handle lands
        };
        const Row rows[]{
            { { 10.0f, 3.0f, 0.5f, 9.0f, 2.0f, true }, 1.0f },
            { { 0.316228f, 1.5f, 1.0f, 3.0f, 0.5f, false }, 0.0f },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.values.decay);
            auto& look = shown.getScopeLookPanel();
            look.setValues (row.values);
            look.emitValues();
            EXPECT_NEAR (ui.vecDecay, row.values.decay, 1e-4f);
            EXPECT_FLOAT_EQ (ui.vecBright, row.values.bright);
            EXPECT_FLOAT_EQ (ui.vecContrast, row.values.contrast);
            EXPECT_FLOAT_EQ (ui.vecBeamW, row.values.beamWidth);
            EXPECT_FLOAT_EQ (ui.oscTraceW, row.values.traceWidth);
            EXPECT_EQ (ui.vecBrush, row.values.brush);
            EXPECT_NEAR (docked.sides[0].altPos.y, row.cmdY, 1e-3f);
        }
    }
} // namespace
} // namespace shaper::test
