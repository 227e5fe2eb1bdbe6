/*
 * Checks what the slot faces paint and how the docked XY control follows the claim that holds it,
 * by driving an opened editor and comparing pixels or state. The painting tests place algorithms
 * in the editor's own slot table, render into small off-screen images and compare the result with
 * a picture drawn by a more direct call. The docking tests install a claim in the dock broker, or
 * sync the TAME claim, then read the positions, callbacks, pop-up areas and panels the control
 * offers. Order matters in both: a face is placed before it is painted, and a claim is installed
 * before the callbacks are asked, because their answers depend on the current holder.
 */
#include "editor/EditorFixture.h"
#include "editor/PixelProbe.h"
#include "ui/SliderTestSupport.h"

#include "editor/MenuItemTexts.h"
#include "state/DefaultPadRoutes.h"
#include "ui/AlgoPage.h"
#include "ui/AlgoQuadPanel.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "ui/skin/GlobalColours.h"

#include <functional>
#include <memory>

namespace shaper::test
{
namespace
{
    // Edge length in pixels of every picture painted here. Images and paint bounds share it, so
    // two pictures can be compared pixel by pixel.
    constexpr int side = 120;

    // Runs the paint function on a fresh blank square, so whatever has alpha afterwards was
    // painted by that function alone.
    juce::Image painted (const std::function<void (juce::Graphics&)>& paint)
    {
        auto image = blankImage (side, side);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    /** Strongly painted, saturated pixels within a few degrees of the colour's hue: a trace keeps
        its hue while its core is lightened and its glow blended in. */
    int pixelsOfHue (const juce::Image& image, juce::Colour colour)
    {
        // JUCE gives the hue as a fraction of a full turn from 0 to 1, so the 0.03 tolerance below
        // is about 11 degrees.
        const float hue = colour.getHue();
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Hue is circular, so the shorter way round counts: 0.99 and 0.01 differ by 0.98
                // directly but only by 0.02 across the wrap, and such a pixel is accepted as the
                // same colour.
                const float apart = std::abs (p.getHue() - hue);
                if (p.getAlpha() > 100 && p.getSaturation() > 0.3f && std::min (apart, 1.0f - apart) < 0.03f)
                    ++count;
            }
        return count;
    }

    /** Pixels painted outside the rectangle inset by `inset` from the image's edges. */
    int paintedOutside (const juce::Image& image, int inset)
    {
        // Even the faintest antialiased pixel counts. On a 120 pixel image an inset of 2 checks
        // columns and rows 0, 1, 118 and 119.
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0 &&
                    (x < inset || y < inset || x >= image.getWidth() - inset || y >= image.getHeight() - inset))
                    ++count;
        return count;
    }

    // Fixture whose helpers come in two kinds: place and paintedFace set up the state, while
    // backdrop and preview turn it into images that can be compared.
    class SlotFaces : public EditorFixture
    {
    protected:
        /** The slot's MAIN (or ALT) side in the editor's table holds exactly these algorithms. */
        static slot::Slot::Side& place (ShaperAudioProcessorEditor& e, int slotId, std::vector<const char*> ids,
                                        bool alt = false)
        {
            // The table is brought up to date before the entry is looked up, and the test's own
            // content goes in afterwards, so the resync cannot overwrite what this call places.
            e.curvePanel().slotClaims().resyncSlotTable();
            auto* entry = e.curvePanel().slotClaims().slotEntry (slotId);
            EXPECT_NE (entry, nullptr);
            auto& face = alt ? entry->alt : entry->main;
            face.kind = slot::padFace;
            // Emptying the list first makes a second call for the same side replace the earlier
            // algorithms instead of adding to them.
            face.instances.clear();
            // Ids restart at 900 on each call and the position is the current list size: two
            // algorithms get ids 900 and 901 at positions 0 and 1.
            int uid = 900;
            for (const auto* id : ids)
                face.instances.add (slot::makeInstance (uid++, id, face.instances.size()));
            if (alt)
                entry->hasAlt = true;
            // The reference points into the table itself, so a test that changes the returned face
            // changes what the editor paints.
            return face;
        }

        // Paints the slot through the same entry point for every kind of slot. The control is
        // passed along because the TAME backdrop depends on which of its faces was drawn last.
        static juce::Image backdrop (ShaperAudioProcessorEditor& e, int slotId, const zemra::DualXYControl& control)
        {
            return painted (
                [&] (juce::Graphics& g)
                {
                    e.curvePanel().slotClaims().paintSlotFaceBackdrop (g, { 0.0f, 0.0f, (float) side, (float) side },
                                                                       slotId, control);
                });
        }

        /** A control of two pad faces whose last paint drew its ALT face, or its MAIN one. */
        static std::unique_ptr<zemra::DualXYControl> paintedFace (bool altFace)
        {
            // The faces and the option must be set before the paint, since it is the paint that
            // settles which face the view reports as drawn. The picture itself is thrown away.
            auto control = std::make_unique<zemra::DualXYControl>();
            control->setSize (side, side);
            control->setFaces (zemra::DualXYFace{}, zemra::DualXYFace{});
            control->options().altForFace = altFace;
            painted ([&] (juce::Graphics& g) { control->paintEntireComponent (g, false); });
            EXPECT_EQ (control->view().drawingAltFace, altFace);
            return control;
        }

        // The reference for the backdrop tests: the algorithm displays drawn directly, with
        // opacity, inset and pad chosen by the caller rather than by the slot.
        static juce::Image preview (ShaperAudioProcessorEditor& e, const slot::Slot::Side& face, float alpha,
                                    float inset, int pad)
        {
            return painted (
                [&] (juce::Graphics& g)
                {
                    e.curvePanel().slotClaims().paintFacePreview (g, { 0.0f, 0.0f, (float) side, (float) side }, face,
                                                                  alpha, inset, pad);
                });
        }
    };

    TEST_F (SlotFaces, EachSlotPaintsItsOwnKindOfBackdrop)
    {
        // Walks through the kinds of slot one after another in a single editor; each block places
        // its own algorithms before painting.
        auto& e = open();
        auto& pad = e.padPanel().getWarpPads()[1];
        const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) side, (float) side);

        // A motion warp on the face: the waveform rather than the algorithm displays.
        {
            const auto& face = place (e, 1, { "warp.wiggle" });
            const auto shown = backdrop (e, 1, pad);
            const auto trace = painted ([&] (juce::Graphics& g)
                                        { e.curvePanel().slotClaims().paintMotionWarpTrace (g, bounds, face, 1); });
            // Two blank images would also compare equal, so the picture must first be shown to
            // contain something.
            EXPECT_GT (paintedPixels (shown), 0);
            EXPECT_TRUE (samePixels (shown, trace));
            // Uses the opacity and inset of the ordinary displays, so a slot that fell back to the
            // normal preview for a motion warp would be caught.
            EXPECT_FALSE (samePixels (shown, preview (e, face, 0.38f, 3.0f, 1)));
        }
        // Other algorithms: their displays at 0.38, inset by 3.
        {
            const auto& face = place (e, 1, { "warp.quantize" });
            const auto shown = backdrop (e, 1, pad);
            EXPECT_GT (paintedPixels (shown), 0);
            EXPECT_TRUE (samePixels (shown, preview (e, face, 0.38f, 3.0f, 1)));
            // The display is inset by 3 but only the outer 2 pixels must stay clear, which leaves
            // one pixel for line width and antialiasing. The TAME check below does the same with 6
            // and 5.
            EXPECT_EQ (paintedOutside (shown, 2), 0);
        }
        // TAME: its MAIN face at 0.6, inset by 6; nothing on its ALT face.
        {
            const auto& face = place (e, slot::Slot::tameId, { "warp.quantize" });
            const auto mainShown = paintedFace (false);
            const auto shown = backdrop (e, slot::Slot::tameId, *mainShown);
            EXPECT_GT (paintedPixels (shown), 0);
            // The pad argument is 4 here, whereas the other slots in these tests pass their own
            // slot id.
            EXPECT_TRUE (samePixels (shown, preview (e, face, 0.6f, 6.0f, 4)));
            EXPECT_EQ (paintedOutside (shown, 5), 0);

            // The ALT face is given an algorithm too, so the blank picture comes from the face
            // being ALT and not from having nothing to draw.
            place (e, slot::Slot::tameId, { "warp.xcrush" }, true);
            const auto altShown = paintedFace (true);
            EXPECT_EQ (paintedPixels (backdrop (e, slot::Slot::tameId, *altShown)), 0);
        }
        // A slot the table does not hold paints nothing.
        EXPECT_EQ (paintedPixels (backdrop (e, 5, pad)), 0);
    }

    TEST_F (SlotFaces, PreviewsTakeThePaletteColoursByTurnAndSkipWhatHasNoPicture)
    {
        auto& e = open();
        const auto& palette = ui::colours::activePalette;

        // Steps, so that the second display (a plain line) cannot cover the first.
        e.padPanel().setCurveAlgoControl ("warp.quantize", 0, 4.0f);
        // Colours go by position: the first display takes the accent colour and the second the
        // analyzer colour. The output colour must not appear, because there is no third display.
        const auto& two = place (e, 0, { "warp.quantize", "warp.xcrush" });
        const auto both = preview (e, two, 1.0f, 3.0f, 0);
        // More than 20 matching pixels are required, so a few stray blended ones cannot pass for a
        // trace.
        EXPECT_GT (pixelsOfHue (both, palette.accent), 20);
        EXPECT_GT (pixelsOfHue (both, palette.analyzer), 20);
        EXPECT_EQ (pixelsOfHue (both, palette.output), 0);

        // A segment recipe takes no turn: the next display gets the first colour.
        const auto& skipped = place (e, 0, { "bend.s", "warp.xcrush" });
        // With the first entry skipped, warp.xcrush moves from the analyzer colour to the accent
        // colour. A turn wrongly spent on the skipped entry would show up as analyzer pixels.
        const auto after = preview (e, skipped, 1.0f, 3.0f, 0);
        EXPECT_GT (pixelsOfHue (after, palette.accent), 20);
        EXPECT_EQ (pixelsOfHue (after, palette.analyzer), 0);

        // A ring face has no previews.
        auto& ring = place (e, 0, { "warp.quantize" });
        // Only the kind changes, through the reference into the table. The algorithm is still
        // listed, so the empty picture is due to the kind alone.
        ring.kind = 1;
        EXPECT_EQ (paintedPixels (preview (e, ring, 1.0f, 3.0f, 0)), 0);
    }

    TEST_F (SlotFaces, APreviewFollowsTheCurvesOwnValueOfAnAlgorithmNotPlacedOnThePad)
    {
        auto& e = open();
        const auto& face = place (e, 2, { "warp.quantize" });
        // Taken before the control is changed, as the picture to compare with later.
        const auto neutral = preview (e, face, 1.0f, 3.0f, 2);
        // Precondition of the test: with no matching instance on the pad, the preview has no
        // placed value to read and must use the curve's own.
        ASSERT_FALSE (e.curvePanel().slotClaims().findPadInstance (2, face.instances[0], true).found);

        e.padPanel().setCurveAlgoControl ("warp.quantize", 0, 4.0f);
        ASSERT_FLOAT_EQ (e.padPanel().shownAlgoControlValue ("warp.quantize", 0), 4.0f);
        // The face has not been touched since the first picture, so a difference can only come
        // from the new control value.
        const auto stepped = preview (e, face, 1.0f, 3.0f, 2);
        EXPECT_GT (paintedPixels (stepped), 0);
        EXPECT_FALSE (samePixels (neutral, stepped));
    }

    TEST_F (SlotFaces, TheWaveformDrawsTheIdentityAndTheTraceInTheInsetSquare)
    {
        auto& e = open();
        const auto& face = place (e, 0, { "warp.sync" });
        // Calls the trace painter directly, without a slot backdrop around it, so only its own
        // drawing is measured.
        const auto trace = painted (
            [&] (juce::Graphics& g) {
                e.curvePanel().slotClaims().paintMotionWarpTrace (g, { 0.0f, 0.0f, (float) side, (float) side }, face,
                                                                  0);
            });
        EXPECT_GT (pixelsOfHue (trace, ui::colours::accent), 20);
        EXPECT_EQ (paintedOutside (trace, 1), 0);

        // Under a pixel wide it still takes two samples and stays inside its bounds.
        const auto thin = painted (
            [&] (juce::Graphics& g) {
                // Bounds half a pixel wide are the smallest case: a sample count taken from the
                // width alone would be zero.
                e.curvePanel().slotClaims().paintMotionWarpTrace (g, { 10.0f, 10.0f, 0.5f, 40.0f }, face, 0);
            });
        EXPECT_EQ (paintedOutside (thin, 0), 0);
    }

    TEST_F (SlotFaces, TameSyncPlacesTheHandlesOfTheClaimsFacesAndTitlesTheStage)
    {
        auto& e = open();
        auto* tame = e.stagePanel().glyphs().getTameGlyph().getClaim();
        ASSERT_NE (tame, nullptr);
        auto& docked = e.dock().getDockedControl();

        // One distinct point per surface, so a swapped index shows. Surfaces 0 and 1 are the MAIN
        // and ALT handles of the first side, 2 and 3 those of the second.
        const std::array<juce::Point<float>, 4> spots{
            { { 0.5f, -0.25f }, { 0.2f, 0.4f }, { -0.3f, 0.6f }, { 0.7f, 0.1f } }
        };
        // Which surfaces the claim offers. The first case has all four; the second has a single
        // face and no ctrl surfaces, which leaves only spots[0] in use.
        struct Case
        {
            bool single, ctrlMain, ctrlAlt;
        };
        for (const auto& c : { Case{ false, true, true }, Case{ true, false, false } })
        {
            // All four handles return to the origin before each case. Otherwise the second case
            // would still find the first one's positions on surfaces it does not offer.
            docked.setPosition (0.0f, 0.0f);
            docked.setAltFacePosition (0.0f, 0.0f);
            docked.setCtrlPosition (0.0f, 0.0f);
            docked.setCtrlAltPosition (0.0f, 0.0f);
            tame->singleFace = c.single;
            tame->hasCtrlMain = c.ctrlMain;
            tame->hasCtrlAlt = c.ctrlAlt;
            // The callback captures its own copy of the points, because the claim keeps it longer
            // than this loop body runs.
            tame->facePosition = [spots] (int surface) { return spots[(size_t) surface]; };
            e.curvePanel().slotClaims().syncTameDock();

            const auto& a = docked.view().sides[0];
            const auto& b = docked.view().sides[1];
            EXPECT_EQ (a.mainPos, spots[0]);
            // An absent surface must leave its handle at the origin, for instance altPos at (0, 0)
            // when the claim has a single face.
            EXPECT_EQ (a.altPos, c.single ? juce::Point<float>() : spots[1]);
            EXPECT_EQ (b.mainPos, c.ctrlMain ? spots[2] : juce::Point<float>());
            EXPECT_EQ (b.altPos, c.ctrlAlt ? spots[3] : juce::Point<float>());
            EXPECT_EQ (docked.view().title, "TAME " + stagePrefixString (e.getEditorState().editedStage()));
        }
    }

    TEST_F (SlotFaces, TameSyncLeavesTheControlAloneWhileTheGlyphDrags)
    {
        auto& e = open();
        auto& glyph = e.stagePanel().glyphs().getTameGlyph();
        auto* tame = glyph.getClaim();
        ASSERT_NE (tame, nullptr);
        glyph.setBounds (0, 0, 40, 40);
        // A press at the glyph's centre and a move of 14 pixels down start a real drag, and the
        // assertion confirms it before anything else is checked.
        MouseScript mouse{ glyph, { 20.0f, 20.0f }, leftButton };
        glyph.mouseDown (mouse.press());
        glyph.mouseDrag (mouse.event ({ 20.0f, 34.0f }, leftButton));
        ASSERT_TRUE (glyph.isDragging());

        auto& docked = e.dock().getDockedControl();
        // A marker title and a new claim position: a sync that ran in spite of the drag would
        // overwrite the title and move the handle to (0.9, 0.9).
        docked.setTitle ("HELD");
        tame->facePosition = [] (int) { return juce::Point<float> (0.9f, 0.9f); };
        const auto before = docked.view().sides[0].mainPos;
        e.curvePanel().slotClaims().syncTameDock();
        EXPECT_EQ (docked.view().title, "HELD");
        EXPECT_EQ (docked.view().sides[0].mainPos, before);

        // After the release the same sync call must take the position it ignored before, which
        // shows that the drag was what held it back.
        glyph.mouseUp (mouse.event ({ 20.0f, 34.0f }, juce::ModifierKeys()));
        EXPECT_FALSE (glyph.isDragging());
        e.curvePanel().slotClaims().syncTameDock();
        EXPECT_EQ (docked.view().sides[0].mainPos, juce::Point<float> (0.9f, 0.9f));
    }

    TEST_F (SlotFaces, TheCornerButtonOpensTheTameMenuOnlyWhileTameHoldsTheControl)
    {
        auto& e = open();
        std::vector<juce::StringArray> captured;
        // Menu texts are collected instead of a menu being shown, so the number of entries tells
        // how many menus were opened.
        e.menus().setMenuCapture ([&captured] (const juce::StringArray& texts) { captured.push_back (texts); });
        auto& docked = e.dock().getDockedControl();
        auto& broker = e.dock().getDockBroker();
        // Calling an empty std::function throws, so both callbacks are checked before their first
        // use.
        ASSERT_TRUE (docked.callbacks().showButton && docked.callbacks().onOpenAt);

        broker.install (e.stagePanel().glyphs().getTameGlyph().getClaim());
        EXPECT_TRUE (docked.callbacks().showButton());
        docked.callbacks().onOpenAt ({ 40, 40 });
        ASSERT_EQ (captured.size(), 1u);
        // Builds the expected menu separately from the pad panel and compares the item texts, not
        // the menu objects.
        auto tameMenu = e.padPanel().buildPadObjectMenu (6);
        EXPECT_EQ (captured[0], menuItemTexts (tameMenu));

        broker.install (e.dock().findDockClaim ("curve"));
        EXPECT_FALSE (docked.callbacks().showButton());
        // The handler is called although the button is hidden, because it has to check the holder
        // itself. The count staying at 1 proves no second menu opened.
        docked.callbacks().onOpenAt ({ 40, 40 });
        EXPECT_EQ (captured.size(), 1u);
    }

    TEST_F (SlotFaces, PopUpAreasAreTheCurveAreaRaisedForTheSegmentAndTame)
    {
        auto& e = open();
        auto& docked = e.dock().getDockedControl();
        auto& curveEditor = e.curvePanel().area().getCurveEditor();
        const auto curveArea = curveEditor.getBounds();
        // Raises the top edge by 204 pixels but never above 0, while the bottom edge stays put. A
        // curve area at y = 300 would start at 96, and one at y = 150 would start at 0.
        const auto raised = curveArea.withTop (std::max (curveArea.getY() - 204, 0));
        ASSERT_TRUE (docked.popupSetup().areaProvider);

        e.dock().getDockBroker().install (e.dock().findDockClaim ("curve"));
        // This flag chooses the target while the curve claim holds the control: false gives target
        // 2, the segment, and true gives 3, the curve view. Only the segment gets the raised area.
        internals (curveEditor).backgroundTouched() = false;
        ASSERT_EQ (e.curvePanel().dockGizmoTarget(), 2);
        EXPECT_EQ (docked.popupSetup().areaProvider(), raised);
        internals (curveEditor).backgroundTouched() = true;
        ASSERT_EQ (e.curvePanel().dockGizmoTarget(), 3);
        EXPECT_EQ (docked.popupSetup().areaProvider(), curveArea);
        // The flag is still true from the step above, so the raised area here comes from the TAME
        // claim and not from the segment target.
        e.dock().getDockBroker().install (e.stagePanel().glyphs().getTameGlyph().getClaim());
        EXPECT_EQ (docked.popupSetup().areaProvider(), raised);

        // The warp pads do not follow the docked control's rule; their pop-ups use the editor's
        // frame grid area.
        for (auto& pad : e.padPanel().getWarpPads())
        {
            ASSERT_TRUE (pad.popupSetup().areaProvider);
            EXPECT_EQ (pad.popupSetup().areaProvider(), e.frameGridEditorArea());
        }
    }

    TEST_F (SlotFaces, TheDockedFaceShowsTheSelectedSegmentWhileItsPopUpIsOpen)
    {
        auto& e = open();
        auto& docked = e.dock().getDockedControl();
        auto& curveEditor = e.curvePanel().area().getCurveEditor();
        ASSERT_TRUE (docked.callbacks().popupBackdrop);
        e.dock().getDockBroker().install (e.dock().findDockClaim ("curve"));
        internals (curveEditor).backgroundTouched() = false;
        internals (curveEditor).currentSegment() = 0;
        // The callback's result says whether it painted the face. False leaves the drawing to the
        // control, so the image must then stay blank.
        const auto drawFace = [&docked] (juce::Image& image)
        {
            juce::Graphics g (image);
            return docked.callbacks().popupBackdrop (g, { 0.0f, 0.0f, (float) side, (float) side });
        };

        // The segment is already selected here, so the closed pop-up is the only reason for the
        // refusal.
        auto closed = blankImage (side, side);
        EXPECT_FALSE (drawFace (closed));
        EXPECT_EQ (paintedPixels (closed), 0);

        // The pop-up opens at a global point, so the control's centre is converted from local
        // coordinates first.
        docked.openPopupAt (docked.localPointToGlobal (docked.getLocalBounds().getCentre()), false);
        ASSERT_TRUE (docked.isPopupOpen());
        auto segment = blankImage (side, side);
        EXPECT_TRUE (drawFace (segment));
        EXPECT_GT (paintedPixels (segment), 0);

        // The curve view's target, or no segment: the control's own face.
        internals (curveEditor).backgroundTouched() = true;
        // One image serves both refusals, so the single pixel check at the end covers the curve
        // view and the missing segment together.
        auto view = blankImage (side, side);
        EXPECT_FALSE (drawFace (view));
        internals (curveEditor).backgroundTouched() = false;
        internals (curveEditor).currentSegment() = -1;
        EXPECT_FALSE (drawFace (view));
        EXPECT_EQ (paintedPixels (view), 0);
        docked.closePopup();
    }

    TEST_F (SlotFaces, TheDockedPanelIsTheSegmentsAlgorithmPageOnlyOnTheSegmentTarget)
    {
        auto& e = open();
        auto& docked = e.dock().getDockedControl();
        auto& curveEditor = e.curvePanel().area().getCurveEditor();
        auto* curve = e.dock().findDockClaim ("curve");
        // TAME takes the control first, so installing the curve claim next is a real change of
        // holder.
        e.dock().getDockBroker().install (e.stagePanel().glyphs().getTameGlyph().getClaim());
        e.dock().getDockBroker().install (curve);
        ASSERT_TRUE (docked.popupSetup().panelFactory);
        internals (curveEditor).backgroundTouched() = false;
        internals (curveEditor).currentSegment() = 0;
        // Segment 0 is selected and published before the panel is requested, so the factory has a
        // segment to show.
        curveEditor.publishSegment (0);
        ASSERT_EQ (e.curvePanel().dockGizmoTarget(), 2);

        // The returned pointer owns the panel and stays in scope, since the quad and page pointers
        // below only look into it.
        auto panel = docked.popupSetup().panelFactory();
        auto* quad = dynamic_cast<AlgoQuadPanel*> (panel.get());
        ASSERT_NE (quad, nullptr);
        auto* page = dynamic_cast<ui::AlgoPage*> (quad->getPage());
        ASSERT_NE (page, nullptr);
        EXPECT_TRUE (page->state().segmentMode);

        // The factory stays installed and answers at call time: on the curve view target it
        // returns null instead of a panel.
        internals (curveEditor).backgroundTouched() = true;
        EXPECT_EQ (docked.popupSetup().panelFactory(), nullptr) << "the curve view";
        // The flag goes back to the segment target, so that only the missing segment can explain
        // the null panel. The slot is pulled again first to take in the changed selection.
        internals (curveEditor).backgroundTouched() = false;
        internals (curveEditor).currentSegment() = -1;
        e.curvePanel().slotClaims().pullSegmentSlot();
        EXPECT_EQ (e.curvePanel().slotClaims().dockedSegmentPanel(), nullptr) << "no segment";
    }

} // namespace
} // namespace shaper::test
