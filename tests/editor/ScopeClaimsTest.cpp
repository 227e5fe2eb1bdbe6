/*
 * Checks how two borrowers of the docked control, the eye and the scroll scope, use it in both
 * directions. One direction calls the control's move callbacks with pad coordinates, then compares
 * the stored settings and the readout text. The other changes a setting, docks again and compares
 * where the handles land. Docking has to come first, because the callbacks and handles are those
 * of the claim that is active. Each test runs a table against a single editor, so what one row
 * stores is still there for the next.
 */
#include "editor/EditorFixture.h"
#include "ui/SliderTestSupport.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    using ScopeClaims = EditorFixture;

    // Presses the component as the user would, so that the dock broker lends it the docked control;
    // the curve claim is put back first, so every press installs afresh and refreshes the handles.
    void pressToDock (ShaperAudioProcessorEditor& editor, juce::Component& borrower)
    {
        editor.dock().getDockBroker().install (editor.dock().findDockClaim ("curve"));
        MouseScript script{ borrower, { 4.0f, 4.0f }, leftButton };
        // The press is handed to the broker directly and no release follows it.
        editor.dock().getDockBroker().mouseDown (script.press());
    }

    std::pair<juce::String, juce::String> readouts (zemra::DualXYControl& docked, int surface)
    {
        juce::String first, second;
        // A claim without readout text yields two empty strings, which fail the caller's
        // comparison instead of calling an empty callback.
        if (docked.callbacks().readoutText)
            docked.callbacks().readoutText (surface, first, second);
        return { first, second };
    }

    // Coordinates are clamped to -1..1 before they are mapped. On MAIN, x is the crossfade and
    // opacity is (y + 1) * 0.9, so y = 0 gives 0.9 and reads as 50 % of the 1.8 maximum. On CMD,
    // mix is (x + 1) / 2 and decay runs logarithmically from 0.01 to 10 s: y = 0 gives 0.01 *
    // sqrt(1000) = 0.316 s.
    TEST_F (ScopeClaims, TheEyeMovesFadeOpacityScopeTypeAndDecayAndReadsThemBack)
    {
        auto& shown = open();
        auto& docked = shown.dock().getDockedControl();
        pressToDock (shown, shown.scopePanel().chrome().getScopeEye());
        ASSERT_EQ (shown.dock().getDockBroker().activeClaim(), shown.dock().findDockClaim ("eye"));
        const auto& ui = processor->editorSide().uiProperties();

        struct Row
        {
            int surface; // 0 MAIN, 1 CMD
            float x, y;
            float crossfade, opacity, mix, decay; // -1: not this face's value
            const char* first;
            const char* second;
        };
        const Row rows[]{
            { 0, 0.0f, 1.0f, 0.0f, 1.8f, -1, -1, "XF 0.00", "OP 100 %" },
            { 0, 0.5f, -1.0f, 0.5f, 0.0f, -1, -1, "XF 0.50", "OP 0 %" },
            { 0, -3.0f, 5.0f, -1.0f, 1.8f, -1, -1, "XF -1.00", "OP 100 %" },
            { 0, 1.0f, 0.0f, 1.0f, 0.9f, -1, -1, "XF 1.00", "OP 50 %" },
            { 1, 0.0f, 0.0f, -1, -1, 0.5f, 0.316228f, "MIX 50 %", "DECAY 0.32 s" },
            { 1, -1.0f, -1.0f, -1, -1, 0.0f, 0.01f, "MIX 0 %", "DECAY 0.01 s" },
            { 1, 1.0f, 1.0f, -1, -1, 1.0f, 10.0f, "MIX 100 %", "DECAY 10.00 s" },
            { 1, 3.0f, -4.0f, -1, -1, 1.0f, 0.01f, "MIX 100 %", "DECAY 0.01 s" },
            // 0.125 of the range is 12.5 percent: the half goes to the even 12.
            { 1, -0.75f, 0.0f, -1, -1, 0.125f, 0.316228f, "MIX 12 %", "DECAY 0.32 s" },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.first);
            auto& move = row.surface == 0 ? docked.callbacks().onMainMoved : docked.callbacks().onAltMoved;
            ASSERT_TRUE (move);
            move (row.x, row.y);
            // A crossfade of -1 is a real value here as well as the marker for "not this face", so
            // the surface has to decide whether it is compared.
            if (row.crossfade > -1.5f && row.surface == 0)
            {
                EXPECT_FLOAT_EQ (ui.scopeCrossfade, row.crossfade);
            }
            if (row.opacity >= 0.0f)
            {
                EXPECT_NEAR (ui.scopeOpacity, row.opacity, 1e-6f);
            }
            if (row.mix >= 0.0f)
            {
                EXPECT_FLOAT_EQ (shown.getEditorState().typeMix(), row.mix);
            }
            if (row.decay >= 0.0f)
            {
                // The tolerance scales with the value because decay spans three decades: 1e-4 at
                // 10 s, but 1e-7 at 0.01 s.
                EXPECT_NEAR (ui.vecDecay, row.decay, row.decay * 1e-5f);
            }
            const auto [first, second] = readouts (docked, row.surface);
            EXPECT_EQ (first, row.first);
            EXPECT_EQ (second, row.second);
        }
    }

    // The inverse of the move mapping. Opacity 0.45 gives 0.45 / 0.9 - 1 = -0.5, and decay
    // 0.316228 is the logarithmic middle, so 0. Values outside the pad's range land on its edge:
    // decay 0.005 sits at -1 like 0.01, and opacity 3 sits at 1 like 1.8. The mix is not touched
    // by any row, so the CMD handle's x stays at -1.
    TEST_F (ScopeClaims, TheEyePlacesItsHandlesFromTheStoredValuesClampedBeforeTheLogarithm)
    {
        auto& shown = open();
        auto& docked = shown.dock().getDockedControl();
        auto& ui = processor->editorSide().uiProperties();

        struct Row
        {
            float crossfade, opacity, decay;
            juce::Point<float> main, cmd;
        };
        const Row rows[]{
            { 0.0f, 1.8f, 10.0f, { 0.0f, 1.0f }, { -1.0f, 1.0f } },
            { -0.5f, 0.0f, 0.01f, { -0.5f, -1.0f }, { -1.0f, -1.0f } },
            { 0.25f, 0.9f, 0.005f, { 0.25f, 0.0f }, { -1.0f, -1.0f } },
            { 0.0f, 3.0f, 50.0f, { 0.0f, 1.0f }, { -1.0f, 1.0f } },
            { 0.0f, 0.45f, 0.316228f, { 0.0f, -0.5f }, { -1.0f, 0.0f } },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.decay);
            ui.scopeCrossfade = row.crossfade;
            ui.scopeOpacity = row.opacity;
            ui.vecDecay = row.decay;
            // A leftover title makes the last check meaningful: installing the eye's claim has to
            // clear it.
            docked.setTitle ("stale");
            pressToDock (shown, shown.scopePanel().chrome().getScopeEye());
            EXPECT_NEAR (docked.view().sides[0].mainPos.x, row.main.x, 1e-5f);
            EXPECT_NEAR (docked.view().sides[0].mainPos.y, row.main.y, 1e-5f);
            EXPECT_NEAR (docked.view().sides[0].altPos.x, row.cmd.x, 1e-5f);
            EXPECT_NEAR (docked.view().sides[0].altPos.y, row.cmd.y, 1e-5f);
            EXPECT_EQ (docked.view().title, juce::String());
        }
    }

    // The window runs logarithmically and downwards, from 4000 ms at the bottom to 5 ms at the
    // top, so y = 0 gives sqrt(5 * 4000) = 141.4 ms. The line width is checked at its ends, 0.35
    // and 4 px, and y = 9 is clamped to the top.
    TEST_F (ScopeClaims, TheScrollClaimMovesWindowCrossfadeAndLineWidth)
    {
        auto& shown = open();
        auto& docked = shown.dock().getDockedControl();
        pressToDock (shown, shown.scopePanel().chrome().getScrollScopeChrome());
        ASSERT_EQ (shown.dock().getDockBroker().activeClaim(), shown.dock().findDockClaim ("scroll"));

        struct Row
        {
            int surface;
            float x, y;
            float crossfade, windowMs, lineWidth; // -1: not this face's value
            const char* first;
            const char* second;
        };
        const Row rows[]{
            { 0, 0.0f, 1.0f, 0.0f, 5.0f, -1, "XF 0.00", "WIN 5 ms" },
            { 0, 0.5f, 0.0f, 0.5f, 141.421f, -1, "XF 0.50", "WIN 141 ms" },
            { 0, -2.0f, -1.0f, -1.0f, 4000.0f, -1, "XF -1.00", "WIN 4000 ms" },
            { 1, 0.25f, 1.0f, 0.25f, -1, 4.0f, "XF 0.25", "LINE 4.00 px" },
            { 1, 0.0f, -1.0f, 0.0f, -1, 0.35f, "XF 0.00", "LINE 0.35 px" },
            { 1, 0.0f, 9.0f, 0.0f, -1, 4.0f, "XF 0.00", "LINE 4.00 px" },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.second);
            auto& move = row.surface == 0 ? docked.callbacks().onMainMoved : docked.callbacks().onAltMoved;
            ASSERT_TRUE (move);
            move (row.x, row.y);
            // Both faces carry the crossfade on x, so this comparison needs no surface check,
            // unlike the eye's.
            EXPECT_FLOAT_EQ (shown.getEditorState().scrollTraceCrossfade(), row.crossfade);
            if (row.windowMs > 0.0f)
            {
                EXPECT_NEAR (shown.scopePanel().getScrollScope().getWindowMs(), row.windowMs, row.windowMs * 1e-4f);
            }
            if (row.lineWidth > 0.0f)
            {
                EXPECT_NEAR (shown.getEditorState().scrollLineWidth(), row.lineWidth, 1e-5f);
            }
            const auto [first, second] = readouts (docked, row.surface);
            EXPECT_EQ (first, row.first);
            EXPECT_EQ (second, row.second);
        }
    }

    // Window values beyond the pad's range pin the handle to the nearer edge: 2 ms shows at the
    // top like 5 ms, and 5000 ms at the bottom. Docking again after the change is what refreshes
    // the handle.
    TEST_F (ScopeClaims, TheScrollHandlesFollowAWindowSetElsewhere)
    {
        auto& shown = open();
        auto& docked = shown.dock().getDockedControl();
        struct Row
        {
            float windowMs;
            float mainY;
        };
        // The view takes 2 to 5000 ms; the pad covers 5 to 4000 ms, the top the shortest.
        const Row rows[]{ { 2.0f, 1.0f }, { 5000.0f, -1.0f }, { 5.0f, 1.0f }, { 141.421356f, 0.0f } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.windowMs);
            shown.scopePanel().getScrollScope().setWindowMs (row.windowMs);
            pressToDock (shown, shown.scopePanel().chrome().getScrollScopeChrome());
            EXPECT_NEAR (docked.view().sides[0].mainPos.y, row.mainY, 1e-4f);
            EXPECT_EQ (docked.view().title, "OSCILLOSCOPE");
        }
    }

    // The order of the rows matters, since full scope carries over: the first eye press turns it
    // on, the second turns it off, and the scroll row must leave it off while the control opens
    // its own popup.
    TEST_F (ScopeClaims, ARightPressIsTheEyesButTheScrollScopeLeavesItToTheControl)
    {
        auto& shown = open();
        auto& docked = shown.dock().getDockedControl();
        docked.setBounds (0, 0, 80, 80);
        MouseScript right{ docked, { 40.0f, 40.0f }, rightButton };

        struct Row
        {
            const char* borrower;
            bool fullScopeAfter;
            bool popupOpen;
        };
        const Row rows[]{ { "eye", true, false }, { "eye", false, false }, { "scroll", false, true } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.borrower);
            const bool eye = juce::String (row.borrower) == "eye";
            pressToDock (shown, eye ? shown.scopePanel().chrome().getScopeEye()
                                    : shown.scopePanel().chrome().getScrollScopeChrome());
            docked.mouseDown (right.press());
            EXPECT_EQ (shown.getEditorState().fullScope(), row.fullScopeAfter);
            EXPECT_EQ (docked.isPopupOpen(), row.popupOpen);
            // Closed here so that no popup stays open when the row ends.
            if (docked.isPopupOpen())
                docked.closePopup();
        }
    }
} // namespace
} // namespace shaper::test
