/*
 * Checks how the full scope view, the editor state and the controls around them keep each other in
 * step. Tests open an editor, act on the view by its callbacks, buttons or setters, and read the
 * result from the editor state, the looks or the visibility of other components. Button clicks
 * arrive through the message queue and have to be pumped, while direct callbacks are read back at
 * once. The registry tests go through free functions instead of the editor, so they use keys of
 * their own or match on the component.
 */
#include "editor/EditorFixture.h"
#include "state/TuneRegistry.h"
#include "support/MessagePump.h"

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
        // One reset callback serves both cases: it ends in mode 0 outside the full scope and in
        // mode 2 inside it.
        const Row rows[]{ { false, 0 }, { true, 2 } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.fullScope);
            // The editor is opened anew for each row and dropped at the end of the loop body, so
            // references taken here must not be kept across rows.
            auto& shown = open();
            shown.scopePanel().fullScopeMode().setFullScope (row.fullScope);
            auto& panel = shown.scopePanel().fullScopeMode().getFullScopeView();
            // Stops the test before an unset callback is called.
            ASSERT_TRUE (panel.onReset);
            // The mode a reset finds is first the scroll scope's own reset (0).
            panel.onReset();
            EXPECT_EQ (shown.getEditorState().scopeMode(), row.modeAfter);
            EXPECT_FLOAT_EQ (shown.getEditorState().scrollTraceCrossfade(), 0.35f);
            EXPECT_FLOAT_EQ (shown.getEditorState().scrollLineWidth(), 1.0f);
            editor.reset();
        }
    }

    // The start values and the reset values have to agree, 0.35 and 1 in both tests. A change to
    // one default needs the same change in the other. The full scope view is read as well, since
    // it holds its own copy of the values shown on its controls.
    TEST_F (ScopePanels, TheScrollScopeFirstOpensWithTheValuesItsResetGives)
    {
        auto& shown = open();
        EXPECT_FLOAT_EQ (shown.getEditorState().scrollTraceCrossfade(), 0.35f);
        EXPECT_FLOAT_EQ (shown.getEditorState().scrollLineWidth(), 1.0f);
        shown.scopePanel().fullScopeMode().setFullScope (true);
        const auto& values = shown.scopePanel().fullScopeMode().getFullScopeView().getValues();
        EXPECT_FLOAT_EQ (values.inOut, 0.35f) << "IN-OUT";
        EXPECT_FLOAT_EQ (values.line, 1.0f) << "LINE";
    }

    // Walks scope-only through on, off and on again, then leaves the full scope while it is still
    // on. That last route must restore the controls and the curve without another click.
    TEST_F (ScopePanels, ScopeOnlyTakesTheCurveAwayAndGivesItBack)
    {
        auto& shown = open();
        // The size is fixed before the first snapshot, because the pixel counts compared later
        // depend on it.
        shown.setBounds (0, 0, 911, 944);
        auto& curve = shown.curvePanel().area().getCurveEditor();
        const auto paintedCurvePixels = [&curve]
        {
            const auto image = curve.createComponentSnapshot (curve.getLocalBounds(), false);
            int painted = 0;
            // Sampling every second pixel both ways reads a quarter of the image. The count is
            // exact enough to compare because all snapshots use the same grid.
            for (int y = 0; y < image.getHeight(); y += 2)
                for (int x = 0; x < image.getWidth(); x += 2)
                    painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            return painted;
        };
        shown.scopePanel().fullScopeMode().setFullScope (true);
        const int withCurve = paintedCurvePixels();
        // Without painted pixels here, the later count of zero would prove nothing.
        ASSERT_GT (withCurve, 0);

        auto& scopeOnly = shown.scopePanel().fullScopeMode().getFullScopeView().scopeOnlyButton();
        scopeOnly.triggerClick();
        // triggerClick posts its click instead of running it, so messages are delivered until the
        // state changes. Reading the state straight after the call would see the old value.
        ASSERT_TRUE (deliverUntil ([&shown] { return shown.getEditorState().scopeOnly(); }));
        EXPECT_EQ (paintedCurvePixels(), 0) << "the curve is out of the way";
        EXPECT_FLOAT_EQ (shown.scopePanel().getLookReadings().curveVisibility, 0.0f);
        EXPECT_FALSE (shown.scopePanel().fullScopeMode().getFullScopeView().resetButton().isVisible())
            << "and so are the panel's controls";
        // The cast gives both entries the same pointer type, which a braced list in a range loop
        // needs.
        for (auto* control : { (juce::Component*) &shown.stagePanel().glyphs().getResetCluster(),
                               &shown.scopePanel().chrome().getScopeEye() })
        {
            // Confirms that the control really lies over the panel. Both rectangles are in parent
            // coordinates, so their positions are compared directly.
            EXPECT_TRUE (shown.scopePanel().fullScopeMode().getFullScopeView().getBounds().contains (
                control->getBounds().getCentre()));
            EXPECT_FALSE (control->isVisible()) << "the editor's controls over the scopes go too";
        }

        scopeOnly.triggerClick();
        ASSERT_TRUE (deliverUntil ([&shown] { return !shown.getEditorState().scopeOnly(); }));
        // The exact count must return, which shows that the curve comes back whole and not half
        // faded.
        EXPECT_EQ (paintedCurvePixels(), withCurve) << "a second click brings them back";
        EXPECT_TRUE (shown.scopePanel().fullScopeMode().getFullScopeView().resetButton().isVisible());
        EXPECT_TRUE (shown.stagePanel().glyphs().getResetCluster().isVisible());
        EXPECT_TRUE (shown.scopePanel().chrome().getScopeEye().isVisible());

        // Scope-only is on again for the exit below, so the controls that reappear do so because
        // of the exit and not because of a click.
        scopeOnly.triggerClick();
        ASSERT_TRUE (deliverUntil ([&shown] { return shown.getEditorState().scopeOnly(); }));
        shown.scopePanel().fullScopeMode().setFullScope (false);
        EXPECT_TRUE (shown.stagePanel().glyphs().getResetCluster().isVisible())
            << "leaving the full scope brings them back too";
        EXPECT_FLOAT_EQ (shown.scopePanel().getLookReadings().curveVisibility, 1.0f);
    }

    // Calls the panel's callback directly, so no messages need pumping. The third step goes back
    // to true after false, which leaves scope-only on when the hit checks start.
    TEST_F (ScopePanels, ScopeOnlyFollowsThePanelAndThePanelTakesHitsThroughItsGate)
    {
        auto& shown = open();
        auto& panel = shown.scopePanel().fullScopeMode().getFullScopeView();
        ASSERT_TRUE (panel.onScopeOnlyChanged && panel.hitGate);
        for (bool on : { true, false, true })
        {
            panel.onScopeOnlyChanged (on);
            EXPECT_EQ (shown.getEditorState().scopeOnly(), on);
        }
        shown.scopePanel().fullScopeMode().setFullScope (true);
        // The gate and the owner have to agree: owner 1 goes with an open gate, owner 5 with a
        // closed one.
        EXPECT_EQ (shown.scopePanel().fullScopeMode().padHitOwner(), 1);
        EXPECT_TRUE (panel.hitGate());
        shown.scopePanel().fullScopeMode().setFullScope (false);
        EXPECT_EQ (shown.scopePanel().fullScopeMode().padHitOwner(), 5) << "the curve editor's, with nothing over it";
        EXPECT_FALSE (panel.hitGate());
    }

    // The panel asks the registry for a rectangle by key and passes a fallback. The fallback is
    // returned both for an entry without the flag and for a key that has no entry.
    TEST_F (ScopePanels, ThePanelPlacesItsControlsThroughTheTuneRegistry)
    {
        auto& shown = open();
        auto& panel = shown.scopePanel().fullScopeMode().getFullScopeView();
        ASSERT_TRUE (panel.boundsFor);
        const juce::Rectangle<int> fallback (1, 2, 30, 40);

        // The keys carry the test's own prefix, which keeps them apart from the entries of real
        // controls.
        auto& withBounds = ui::tuneRegistry().entry ("scopePanelsTest.placed");
        withBounds.bounds = { 5, 6, 70, 80 };
        withBounds.hasBounds = true;
        auto& withoutFlag = ui::tuneRegistry().entry ("scopePanelsTest.unplaced");
        // A full rectangle with the flag off shows that the flag decides, not whether the bounds
        // are empty.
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
        // Collects what the panel itself reports, so a control added there later is checked here
        // without a change to this test.
        shown.scopePanel().fullScopeMode().getFullScopeView().registerIds (
            [&placed] (const juce::String& key, juce::Component& component) { placed.emplace_back (key, &component); });
        ASSERT_FALSE (placed.empty());
        for (const auto& [key, component] : placed)
        {
            SCOPED_TRACE (key);
            // -1 stands for no registration found and fails the comparison below, so a missing
            // control and a wrong mode are both caught.
            int mode = -1;
            for (const auto& registration : ui::tuneComponents())
                if (registration.component.getComponent() == component && key == registration.key)
                    mode = registration.mode;
            EXPECT_EQ (mode, 1);
        }
    }

    // Sends look values from the panel to the stored looks and on to the docked eye. All six
    // values differ between the two rows, so the second row cannot pass on what the first left
    // behind.
    TEST_F (ScopePanels, LookChangesAreStoredAndADockedEyeFollowsThem)
    {
        auto& shown = open();
        auto& ui = processor->editorSide().uiProperties();
        auto& docked = shown.dock().getDockedControl();
        // The eye has to hold the dock before the rows run, since the handle position is read from
        // the docked control's view.
        shown.dock().getDockBroker().install (shown.dock().findDockClaim ("eye"));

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
            auto& look = shown.scopePanel().fullScopeMode().getScopeLookView();
            look.setValues (row.values);
            // Setting fills the panel and emitting sends its values on, in place of a user moving
            // a control.
            look.emitValues();
            EXPECT_NEAR (ui.vecDecay, row.values.decay, 1e-4f);
            EXPECT_FLOAT_EQ (ui.vecBright, row.values.bright);
            EXPECT_FLOAT_EQ (ui.vecContrast, row.values.contrast);
            EXPECT_FLOAT_EQ (ui.vecBeamW, row.values.beamWidth);
            EXPECT_FLOAT_EQ (ui.oscTraceW, row.values.traceWidth);
            EXPECT_EQ (ui.vecBrush, row.values.brush);
            EXPECT_NEAR (docked.view().sides[0].altPos.y, row.cmdY, 1e-3f);
        }
    }
} // namespace
} // namespace shaper::test
