/*
 * Checks the docked XY control: which claim it shows, the faces and drag settings of each claim,
 * and where its pop-up opens. Claims are looked up by title, and each points to a drag
 * configuration held elsewhere, so the tests compare addresses for identity and use a
 * field-by-field helper for content. The curve claim takes its configuration from the curve
 * editor, the others from the dock. The last test changes the curve editor's state and reads how
 * the pop-up area follows.
 */
#include "editor/EditorFixture.h"
#include "editor/XYControlClock.h"
#include "ui/curve/CurveEditorTestAccess.h"

namespace shaper::test
{
namespace
{
    using EditorDock = EditorFixture;
    using Drag = ui::DockedControl::DragConfig;

    // Compares the fifteen snapping, step, shift and pixel fields one by one with exact equality.
    // A field added to the configuration has to be added here too, or a difference in it goes
    // unnoticed.
    bool sameAxisRules (const zemra::DualXYConfig& a, const zemra::DualXYConfig& b)
    {
        return a.snapX == b.snapX && a.stepsX == b.stepsX && a.shiftX == b.shiftX && a.snapY == b.snapY &&
               a.stepsY == b.stepsY && a.shiftY == b.shiftY && a.snapAngle == b.snapAngle &&
               a.angleSteps == b.angleSteps && a.shiftAngle == b.shiftAngle && a.snapCount == b.snapCount &&
               a.countSteps == b.countSteps && a.shiftCount == b.shiftCount && a.pxPerItem == b.pxPerItem &&
               a.pxPerCount == b.pxPerCount && a.pxPerFine == b.pxPerFine;
    }

    TEST_F (EditorDock, TheCurveClaimIsInForceFromTheStartWithTheCurvesDragFeel)
    {
        auto& shown = open();
        auto* curve = shown.dock().findDockClaim ("curve");
        ASSERT_NE (curve, nullptr);
        // Nothing has been clicked or claimed since open(), so the curve claim must already be the
        // active one.
        EXPECT_EQ (shown.dock().getDockBroker().activeClaim(), curve);

        const auto& docked = shown.dock().getDockedControl();
        // Compares addresses: the control has to use the curve editor's own configuration, so that
        // both follow the same settings, and not a copy with equal values.
        EXPECT_EQ (docked.view().config, &shown.curvePanel().area().getCurveEditor().dragConfig());
        EXPECT_TRUE (docked.popupSetup().popupMode);
        EXPECT_FALSE (docked.view().sides[0].singleFace);
        EXPECT_TRUE (docked.view().sides[0].main.showTitle);
        EXPECT_EQ (docked.view().sides[0].alt.kind, zemra::DualXYFace::ring);
        EXPECT_EQ (docked.view().sides[0].ringItems, juce::StringArray ({ "SINE", "TRI", "SQR", "STEP", "SAW" }));
        EXPECT_FALSE (docked.view().hasCtrlMain || docked.view().hasCtrlAlt);
    }

    TEST_F (EditorDock, TheClaimsCarryTheirFacesFlagsAndConfigurations)
    {
        auto& shown = open();
        struct Row
        {
            const char* title;
            const char* mainX;
            const char* mainY;
            const char* mainName;
            bool unipolar;
            const char* altX;
            const char* altName;
            bool single;
            Drag config;
        };
        // One row for each claim, with empty captions where a face has none. "smooth", for
        // example, has GLIDE and SYNC on its main pad, is unipolar and has a single face, so its
        // second face stays without texts.
        const Row rows[]{
            { "eye", "XFADE", "OPACITY", "FADING", false, "OSC-VEC", "TRACE", false, Drag::eye },
            { "scroll", "XFADE", "TIME", "OSCILLOSCOPE", false, "XFADE", "LINE", false, Drag::scroll },
            { "eqNode", "", "", "", false, "", "", false, Drag::eqNode },
            { "quad", "COLL", "BIPOLAR", "QUADRANT", true, "", "", true, Drag::quad },
            { "ctc", "ATTACK", "RELEASE", "COMP", true, "LOOK", "COMP ALT", false, Drag::ctc },
            { "smooth", "GLIDE", "SYNC", "", true, "", "", true, Drag::smooth },
            { "over", "OVER", "", "", true, "", "", true, Drag::over },
        };
        for (const auto& row : rows)
        {
            const auto* claim = shown.dock().findDockClaim (row.title);
            ASSERT_NE (claim, nullptr) << row.title;
            EXPECT_EQ (claim->mainFace.kind, zemra::DualXYFace::pad) << row.title;
            EXPECT_EQ (claim->mainFace.xCaption, row.mainX) << row.title;
            EXPECT_EQ (claim->mainFace.yCaption, row.mainY) << row.title;
            EXPECT_EQ (claim->mainFace.name, row.mainName) << row.title;
            EXPECT_EQ (claim->mainFace.unipolar, row.unipolar) << row.title;
            EXPECT_EQ (claim->altFace.xCaption, row.altX) << row.title;
            EXPECT_EQ (claim->altFace.name, row.altName) << row.title;
            EXPECT_EQ (claim->singleFace, row.single) << row.title;
            EXPECT_FALSE (claim->hasCtrlMain || claim->hasCtrlAlt || claim->popupMode || claim->mutedNeedle)
                << row.title;
            // Again an identity check: the claim must point to the dock's entry for this very
            // enumerator. Equal content would not do, since most of these configurations hold the
            // same default values.
            EXPECT_EQ (claim->config, &shown.dock().getDragConfig (row.config)) << row.title;
        }
        EXPECT_EQ (shown.dock().findDockClaim ("eq"), nullptr) << "no claim of that name is built";

        auto* parameter = processor->parameters().getParameter ("smoothMs");
        ASSERT_NE (parameter, nullptr);
        // The pad's start position in x is the parameter's default, which getDefaultValue()
        // already gives as 0..1, the range of a unipolar pad.
        EXPECT_EQ (shown.dock().findDockClaim ("smooth")->mainFace.defaultPos.x, parameter->getDefaultValue());
        EXPECT_EQ (shown.dock().findDockClaim ("smooth")->mainFace.defaultPos.y, 0.0f);
    }

    TEST_F (EditorDock, TheStereoRingClaimIsOneTextRingWithAMutedNeedle)
    {
        auto& shown = open();
        const auto* ring = shown.dock().findDockClaim ("ring");
        ASSERT_NE (ring, nullptr);
        const auto& face = ring->mainFace;
        EXPECT_EQ (face.kind, zemra::DualXYFace::ring);
        EXPECT_EQ (face.items,
                   juce::StringArray ({ "L/R", "M/S", "SWAP", "S/M", "L/R inv", "M/S inv", "SWAP inv", "S/M inv" }));
        EXPECT_EQ (face.ringMax, 1.0f);
        EXPECT_EQ (face.name, "STEREO");
        EXPECT_TRUE (face.itemsAsText);
        // Although the claim has a single face, its second face is filled with the same texts and
        // name as the first.
        EXPECT_EQ (ring->altFace.items, face.items);
        EXPECT_EQ (ring->altFace.name, "STEREO");
        EXPECT_TRUE (ring->singleFace && ring->mutedNeedle);
        EXPECT_EQ (ring->config, &shown.dock().getDragConfig (Drag::ring));
    }

    TEST_F (EditorDock, TwoConfigurationsDifferFromTheDefaults)
    {
        auto& shown = open();
        const zemra::DualXYConfig defaults;
        // The expected values start as a copy of the defaults and change only the fields that
        // differ: one for the node, four for the ring. Its 8 angle steps equal the number of texts
        // on the stereo ring.
        auto eqNode = defaults;
        eqNode.angleSteps = 7;
        auto ring = defaults;
        ring.angleSteps = 8;
        ring.snapCount = true;
        ring.countSteps = 1;
        ring.pxPerCount = 200.0f;
        // All eleven, the last one included.
        for (size_t i = 0; i < ui::DockedControl::claimCount; ++i)
        {
            // The cast walks through the enumerators by number, so they have to run from 0 to
            // claimCount - 1 without gaps.
            const auto which = (Drag) i;
            const auto& expected = which == Drag::eqNode ? eqNode : (which == Drag::ring ? ring : defaults);
            EXPECT_TRUE (sameAxisRules (shown.dock().getDragConfig (which), expected)) << i;
        }
        EXPECT_TRUE (sameAxisRules (shown.curvePanel().area().getCurveEditor().dragConfig(), defaults));
    }

    TEST_F (EditorDock, TheDockedControlEditsOnPressAndOpensItsPopUpInTheLayer)
    {
        auto& shown = open();
        auto& docked = shown.dock().getDockedControl();
        EXPECT_TRUE (docked.view().interactive);
        EXPECT_TRUE (docked.popupSetup().popupFlags[1]);
        EXPECT_FALSE (docked.popupSetup().popupFlags[0]);
        EXPECT_EQ (docked.popupSetup().popupOwner, &docked);
        EXPECT_EQ (docked.popupSetup().host, &shown.getPopupLayer());
        EXPECT_EQ (shaper::ui::XYControlClock::clockOf (docked), &shown.getRenderClock());
        // An empty function object would throw when called, so the test stops here if no provider
        // is set.
        ASSERT_TRUE (docked.popupSetup().areaProvider);
        auto& curve = shown.curvePanel().area().getCurveEditor();
        // The curve's bounds are relative to its parent, so the parent is the component to convert
        // from; the result is in the layer's coordinates, like the provider's.
        const auto curveArea = shown.getPopupLayer().getLocalArea (curve.getParentComponent(), curve.getBounds());
        // The curve view's pop-up covers the curve area; the segment's reaches 204 pixels higher.
        internals (curve).backgroundTouched() = true;
        // The provider is asked again after each change of the flag, so it must work out the area
        // at the time of the call and not keep an earlier one.
        EXPECT_EQ (docked.popupSetup().areaProvider(), curveArea);
        internals (curve).backgroundTouched() = false;
        // withTop() leaves the bottom edge in place, so the area grows upwards. A curve area
        // starting at y = 300 would begin at 96; one starting at 150 would stop at 0, the top of
        // the layer.
        EXPECT_EQ (docked.popupSetup().areaProvider(), curveArea.withTop (std::max (curveArea.getY() - 204, 0)));
        EXPECT_FALSE (docked.popupSetup().areaProvider().isEmpty());
    }
} // namespace
} // namespace shaper::test
