/*
 * Checks the editor's pre-rendered background: when it is rendered again, what frames, plates and
 * title colours put into it, and how the scope's veil is laid over it. The fixture swaps in fresh
 * skin roots; a test then sets a skin or keeps the reset state, opens the editor, bakes or paints,
 * and compares single pixels or image handles. The current skin, the roots and the tune registry
 * outlive an editor, so a skin is set before open() and changed state is put back. The timing test
 * runs this same executable as a child process and reads what it prints.
 */
#include "EditorFixture.h"
#include "PixelProbe.h"
#include "state/TuneRegistry.h"
#include "support/ChildProcess.h"
#include "support/FreshTempFolder.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/SkinLibrary.h"

#include <cstdlib>

namespace shaper::test
{
namespace
{
    namespace skin = ui::skin;

    // An editor whose skin roots are three fresh folders, so no installed skin is found.
    class SkinnedEditor : public EditorFixture
    {
    protected:
        // The roots are replaced before the reset, and both come before the base SetUp, so nothing
        // the base class does can meet a skin installed on the machine or one left current by an
        // earlier test.
        void SetUp() override
        {
            for (const auto* name : { "builtin", "common", "user" })
                roots.add (makeFreshTempFolder (juce::String ("bake-") + name));
            skin::setRootsForTesting (roots);
            skin::resetForTesting();
            EditorFixture::SetUp();
        }

        // Undoes SetUp in reverse. The base class is torn down while the test roots are still in
        // force. The built-in palette is then written back to the globals, which outlive the
        // editor and could carry a test's colours into the next one. The folders are deleted last,
        // when the override no longer names them.
        void TearDown() override
        {
            EditorFixture::TearDown();
            skin::resetForTesting();
            skin::applyPaletteToGlobals (skin::builtIn().main);
            skin::setRootsForTesting (std::nullopt);
            for (auto& root : roots)
                root.deleteRecursively();
        }

        /** Paints the content into an image through a transform of the given scale. */
        juce::Image paintAt (float scale)
        {
            // The image covers the 911 x 944 design area at the given scale, with the scale held
            // at 0.05 or more so that scale 0 still gives an image to paint into. The transform
            // below takes the scale as passed, without that floor.
            const int w = std::max (1, juce::roundToInt (911.0f * std::max (scale, 0.05f)));
            const int h = std::max (1, juce::roundToInt (944.0f * std::max (scale, 0.05f)));
            juce::Image image (juce::Image::ARGB, w, h, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            // Calls the content's paint directly instead of waiting for a repaint. The scale tests
            // rely on this call to bring the bake up to the transform's scale before it returns.
            editor->getContent().onPaint (g);
            return image;
        }

        /** Bakes at scale 1 and returns the bake. */
        juce::Image bake()
        {
            editor->getSkinBackground().rebake();
            return editor->getSkinBackground().getBakedBackground();
        }

        static juce::Image solid (juce::Colour colour, int size = 300)
        {
            // Created without clearing, because clear() overwrites every pixel with the colour
            // anyway.
            juce::Image image (juce::Image::ARGB, size, size, false);
            image.clear (image.getBounds(), colour);
            return image;
        }

        // Counts exact matches, alpha included. The right and bottom edges are exclusive, as in
        // juce::Rectangle, so an empty area counts 0.
        static int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 argb)
        {
            int count = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    count += image.getPixelAt (x, y).getARGB() == argb ? 1 : 0;
            return count;
        }

        // The folders of one test, filled in SetUp and deleted with their content in TearDown.
        juce::Array<juce::File> roots;
    };

    TEST_F (SkinnedEditor, BakeFollowsTheDisplayScale)
    {
        open();
        paintAt (1.5f);
        EXPECT_EQ (editor->getSkinBackground().getBakedBackground().getWidth(), 1366) << "1366.5 rounds to even";
        EXPECT_EQ (editor->getSkinBackground().getBakedBackground().getHeight(), 1416);
        // Comparing two juce::Image objects asks whether they share the same pixel data, not
        // whether the pixels look alike. Holding this handle also keeps the old pixels alive, so a
        // new bake cannot turn up at the same address and pass for the old one.
        const auto kept = editor->getSkinBackground().getPlainBake();

        // 1.5004 is 0.0004 away from the baked 1.5 and changes nothing; 1.502 is 0.002 away and
        // forces a new bake. The bake scale stays at 1.5 after the small step and does not follow
        // the paint.
        paintAt (1.5004f);
        EXPECT_TRUE (editor->getSkinBackground().getPlainBake() == kept) << "a change below 0.001 keeps the bake";
        EXPECT_FLOAT_EQ (editor->getSkinBackground().getBakeScale(), 1.5f);

        paintAt (1.502f);
        EXPECT_FALSE (editor->getSkinBackground().getPlainBake() == kept);
        EXPECT_FLOAT_EQ (editor->getSkinBackground().getBakeScale(), 1.502f);

        // The bake has the same lower bound as paintAt: 0.05 x 911 = 45.55 rounds to 46, and 0.05
        // x 944 = 47.2 rounds to 47.
        paintAt (0.0f);
        EXPECT_EQ (editor->getSkinBackground().getBakedBackground().getWidth(), 46);
        EXPECT_EQ (editor->getSkinBackground().getBakedBackground().getHeight(), 47);
    }

    TEST_F (SkinnedEditor, PaintDrawsTheBakeOverTheWholeDesignArea)
    {
        open();
        const auto shown = paintAt (1.0f);
        const auto& baked = editor->getSkinBackground().getBakedBackground();
        ASSERT_EQ (baked.getWidth(), 911);
        // At scale 1 a point names the same pixel in both images. The points include the first
        // pixel and the last one, (910, 943), so a bake drawn shifted or too small would show at
        // the corners.
        for (const auto& point : { juce::Point<int> (0, 0), { 455, 300 }, { 910, 943 }, { 100, 500 } })
            EXPECT_EQ (shown.getPixelAt (point.x, point.y).getARGB(), baked.getPixelAt (point.x, point.y).getARGB())
                << point.toString();
    }

    TEST_F (SkinnedEditor, FrameOnTopDrawsBodiesFirst)
    {
        // Two opaque, clearly different colours, so one pixel tells which layer is visible at the
        // centre.
        const auto frameColour = juce::Colour (0xff00ff00);
        const auto panelColour = juce::Colour (0xff203040);
        for (const bool onTop : { false, true })
        {
            // No folder: the images stay decoded between bakes (a folder skin reloads them from disk).
            skin::Skin custom;
            custom.chrome.panel = panelColour;
            custom.frame = solid (frameColour);
            custom.frameOnTop = onTop;
            // Darkening and well polish are turned off so that the colours can be compared
            // exactly.
            custom.panelDarken = 0.0f;
            custom.wellPolish = false;
            // The skin has to be current before open() builds the editor. The reset at the end of
            // the pass drops that editor, so the next pass opens a new one with the other flag.
            skin::setCurrent (custom);
            open();
            const auto image = bake();
            // The centre of the input panel.
            const auto centre = editor->getPanelRects()[0].getCentre();
            // With the flag off the centre shows the frame's 0xff00ff00; with it on, the panel's
            // own 0xff203040.
            EXPECT_EQ (image.getPixelAt (centre.x, centre.y).getARGB(), (onTop ? panelColour : frameColour).getARGB())
                << onTop;
            editor.reset();
        }
    }

    TEST_F (SkinnedEditor, PlateFramesAndHiddenPanels)
    {
        // A plate with the frame "none" fills the whole panel rectangle; another plate keeps the inset.
        for (const bool noFrame : { false, true })
        {
            skin::Skin custom;
            custom.wellPolish = false;
            skin::Plate plate;
            plate.image = solid (juce::Colours::red);
            plate.frameOverride = noFrame;
            // The plate is stored under "input" but looked up under "panel_IN"; the two asserts
            // below make sure that this mapping works before any pixel is judged.
            custom.plates["input"] = plate;
            skin::setCurrent (custom);
            open();
            const auto image = bake();
            const auto panel = editor->getPanelRects()[0];
            ASSERT_TRUE (skin::hasPlate ("panel_IN"));
            ASSERT_TRUE (skin::plateFor ("panel_IN")->image.isValid());
            const int y = panel.getCentreY();
            // A panel may start left of the image, where a pixel read gives transparent black, so
            // the column is held at 0 or above.
            const int left = std::max (0, panel.getX());
            // The edge pixel is red exactly when the frame is "none". Three pixels further in it
            // is red in both passes, so the inset on this side is at most 3 pixels.
            EXPECT_EQ (image.getPixelAt (left, y).getARGB() == 0xffff0000u, noFrame) << noFrame;
            EXPECT_EQ (image.getPixelAt (left + 3, y).getARGB(), 0xffff0000u) << noFrame;
            editor.reset();
        }

        // A hidden tune entry leaves the panel out: its rectangle shows the ground and the vignette.
        skin::resetForTesting();
        open();
        // Index 6 is the panel that the tune registry calls "panel_tame".
        const auto panel = editor->getPanelRects()[6];
        const auto point = panel.getCentre();
        const auto shown = bake().getPixelAt (point.x, point.y).getARGB();
        ui::tuneRegistry().entry ("panel_tame").hidden = true;
        const auto hidden = bake().getPixelAt (point.x, point.y).getARGB();
        // The registry is shared with later tests, so the entry is shown again before anything is
        // judged.
        ui::tuneRegistry().entry ("panel_tame").hidden = false;

        juce::Image ground (juce::Image::ARGB, 911, 944, true);
        {
            const auto& chrome = editor->getMainLookAndFeel().palette();
            juce::Graphics g (ground);
            g.fillAll (chrome.bg);
            // A radial gradient: its centre is at half the width, 911 / 2 = 455.5, and at 0.3 x
            // 944 = 283.2. The second point lies 708 lower, 0.75 x 944, which sets the radius.
            juce::ColourGradient vignette (chrome.panel.brighter (0.14f), 455.5f, 283.2f, chrome.bg, 455.5f, 991.2f,
                                           true);
            vignette.addColour (0.55, chrome.bg.brighter (0.03f));
            g.setGradientFill (vignette);
            // The opacity has to follow the gradient, because setting a fill replaces the one that
            // the opacity was applied to.
            g.setOpacity (0.85f);
            g.fillRect (ground.getBounds());
        }
        // This exact match holds only while the drawing above repeats the bake's ground step for
        // step: base colour, gradient points, middle stop and opacity.
        EXPECT_EQ (hidden, ground.getPixelAt (point.x, point.y).getARGB());
        EXPECT_NE (shown, hidden);
    }

    TEST_F (SkinnedEditor, ATuneChangeRebakesAtTheNextFrame)
    {
        open();
        // Starts from a finished bake, so the first tick has nothing to catch up on and a later
        // change of image can be put down to the registry.
        bake();
        const auto kept = editor->getSkinBackground().getPlainBake();
        editor->tickFrame (33.0, 1000.0);
        ASSERT_TRUE (editor->getSkinBackground().getPlainBake() == kept)
            << "a frame without a tune change keeps the bake";

        const auto point = editor->getPanelRects()[6].getCentre();
        ui::tuneRegistry().entry ("panel_tame").hidden = true;
        editor->tickFrame (33.0, 1033.0);
        const auto rebaked = editor->getSkinBackground().getPlainBake();
        // Restored before the ASSERT below, since a failing ASSERT leaves the test at once and the
        // panel would stay hidden for later tests. This write is itself a tune change, which the
        // tick at 1066 has to pick up.
        ui::tuneRegistry().entry ("panel_tame").hidden = false;

        ASSERT_TRUE (rebaked.isValid());
        EXPECT_FALSE (rebaked == kept);
        EXPECT_NE (rebaked.getPixelAt (point.x, point.y).getARGB(), kept.getPixelAt (point.x, point.y).getARGB())
            << "the hidden panel has left the bake";
        editor->tickFrame (33.0, 1066.0);
        EXPECT_FALSE (editor->getSkinBackground().getPlainBake() == rebaked) << "showing it again rebakes too";
    }

    TEST_F (SkinnedEditor, VeilIsCompositedIntoACopy)
    {
        open();
        bake();
        auto& veil = editor->scopePanel().chrome().getScrollScopeVeil();
        veil.setVisible (true);
        // The veil covers columns 300 to 499 and rows 400 to 499; the points checked below sit on
        // and just outside these limits.
        veil.setBounds (300, 400, 200, 100);

        // 0.0005 of 255 is about 0.13, less than one 8-bit step. Such a veil counts as absent, and
        // both getters then hand out the same image instead of a copy.
        veil.setAlpha (0.0005f);
        editor->skinApplier().syncBakedVeil();
        EXPECT_TRUE (editor->getSkinBackground().getBakedBackground() == editor->getSkinBackground().getPlainBake());

        veil.setAlpha (0.5f);
        editor->skinApplier().syncBakedVeil();
        const auto& plain = editor->getSkinBackground().getPlainBake();
        const auto& veiled = editor->getSkinBackground().getBakedBackground();
        ASSERT_FALSE (veiled == plain);

        // The renderer's blend and Colour::overlaidWith round apart by at most one step a channel.
        const auto veiledAsExpected = [&] (int x, int y)
        {
            // Alpha 0.5 is 127.5 of 255, which rounds to 128. The plain bake must have stayed
            // unveiled, since it serves as the base of the expected colour.
            const auto want =
                plain.getPixelAt (x, y).overlaidWith (ui::colours::scopeGround.withAlpha ((juce::uint8) 128));
            const auto got = veiled.getPixelAt (x, y);
            return got.getAlpha() == want.getAlpha() && std::abs (got.getRed() - want.getRed()) <= 1 &&
                   std::abs (got.getGreen() - want.getGreen()) <= 1 && std::abs (got.getBlue() - want.getBlue()) <= 1;
        };
        EXPECT_TRUE (veiledAsExpected (400, 450));
        EXPECT_TRUE (veiledAsExpected (300, 400)) << "top corners are square";
        // (300, 499) is the bottom left pixel inside the bounds, left untouched by the rounding;
        // (299, 450) is one column outside.
        EXPECT_EQ (veiled.getPixelAt (300, 499).getARGB(), plain.getPixelAt (300, 499).getARGB())
            << "bottom corners are rounded";
        EXPECT_EQ (veiled.getPixelAt (299, 450).getARGB(), plain.getPixelAt (299, 450).getARGB());

        veil.setVisible (false);
        editor->skinApplier().syncBakedVeil();
        EXPECT_TRUE (editor->getSkinBackground().getBakedBackground() == editor->getSkinBackground().getPlainBake())
            << "a hidden veil is not drawn";
    }

    TEST_F (SkinnedEditor, WordmarkColour)
    {
        struct Case
        {
            const char* folder;
            std::optional<juce::Colour> label;
            juce::uint32 expected;
        };
        // Without a folder the title keeps 0xfffda856 although the accent is set. With a folder it
        // takes the accent, 0xff11aa33, unless the skin has a label colour, which then wins.
        const Case cases[] = { { "", std::nullopt, 0xfffda856 },
                               { "folder", std::nullopt, 0xff11aa33 },
                               { "folder", juce::Colour (0xff3366cc), 0xff3366cc } };
        for (const auto& c : cases)
        {
            skin::Skin custom;
            // A loaded skin names its folder by an absolute path; this one need not exist.
            const juce::String folderName (c.folder);
            custom.folder = folderName.isEmpty() ? juce::String()
                                                 : juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                       .getChildFile (folderName)
                                                       .getFullPathName();
            custom.main.accent = juce::Colour (0xff11aa33);
            custom.main.label = c.label;
            skin::setCurrent (custom);
            open();
            const auto image = bake();
            const auto title = editor->getSkinBackground().getSkinGeometry().title;
            ASSERT_FALSE (title.isEmpty());
            // Glyph edges blend with the ground, so only fully covered pixels match the colour;
            // more than 20 of them are enough to tell text from chance. The rectangles can be used
            // as pixel areas because the bake is at scale 1.
            EXPECT_GT (countColour (image, title.getUnion (editor->getSkinBackground().getSkinGeometry().subtitle),
                                    c.expected),
                       20)
                << c.folder << " " << juce::String::toHexString ((int) c.expected);
            editor.reset();
        }
    }

    TEST_F (SkinnedEditor, LayoutFillsThePlateGeometry)
    {
        open();
        const auto& geometry = editor->getSkinBackground().getSkinGeometry();
        // The name and rectangle lists are filled by open(), with no bake asked for here. Entry 0
        // must pair its name with the rectangle at index 0 of the editor's own list.
        ASSERT_EQ (geometry.panels.size(), editor->getPanelRects().size());
        EXPECT_EQ (geometry.panels[0].first, "panel_IN");
        EXPECT_EQ (geometry.panels[0].second, editor->getPanelRects()[0]);
        ASSERT_EQ (geometry.pads.size(), editor->getPadPanelRects().size());
        EXPECT_EQ (geometry.pads[0].first, "pad_bender");
        EXPECT_EQ (geometry.spectrum, editor->scopePanel().getSpectrumView().getBounds());
        EXPECT_EQ (geometry.headerLine, 46);
    }

    // The timing switch is read at every rebake; the child prints a marker, then rebakes twice.
    constexpr const char* timingChildMarker = "SHAPER_BAKE_TIMING_CHILD";

    TEST_F (SkinnedEditor, TimingChildRebakesTwice)
    {
        if (std::getenv (timingChildMarker) == nullptr)
            GTEST_SKIP() << "runs only as a child of SkinnedEditor.TimingLinePerRebake";
        // The editor is opened before the marker is printed, so any bake made while opening falls
        // before it and is not counted by the parent.
        open();
        std::printf ("MARK\n");
        // Output to a pipe is buffered in blocks, so the marker is flushed to reach the parent
        // ahead of whatever the rebakes write.
        std::fflush (stdout);
        editor->getSkinBackground().rebake();
        editor->getSkinBackground().rebake();
    }

    TEST (SkinTiming, OneLinePerRebakeOnlyWithTheSwitch)
    {
        for (const bool on : { false, true })
        {
            // Removes a switch inherited from the caller's environment, so the first pass really
            // runs without it. The second pass defines it again for the child only.
            juce::String command = "env -u ZEMRA_SKIN_TIMING ";
            command << timingChildMarker << "=1 " << (on ? "ZEMRA_SKIN_TIMING= " : "") << "'" << thisExecutable()
                    << "' --gtest_filter=SkinnedEditor.TimingChildRebakesTwice 2>/dev/null";
            juce::String output;
            if (FILE* pipe = ::popen (command.toRawUTF8(), "r"))
            {
                char buffer[512];
                while (std::fgets (buffer, sizeof (buffer), pipe) != nullptr)
                    output << buffer;
                ::pclose (pipe);
            }
            // Drops the marker and everything before it, such as the test runner's own banner.
            // Without a marker the result is empty.
            const auto lines = juce::StringArray::fromLines (output.fromFirstOccurrenceOf ("MARK\n", false, false));
            int timingLines = 0;
            for (const auto& line : lines)
                if (line.startsWith ("rebake "))
                {
                    ++timingLines;
                    // From "rebake 12.3 ms (decode + bake + release)" this takes "12.3", which
                    // must consist of digits and a point with one digit after it.
                    const auto ms =
                        line.fromFirstOccurrenceOf ("rebake ", false, false).upToFirstOccurrenceOf (" ", false, false);
                    EXPECT_TRUE (ms.containsOnly ("0123456789.") &&
                                 ms.fromLastOccurrenceOf (".", false, false).length() == 1)
                        << line;
                    EXPECT_TRUE (line.endsWith (" ms (decode + bake + release)")) << line;
                }
            // Without this check the pass with the switch off would also succeed if the child had
            // never started or had skipped its test, as no timing lines are expected there.
            ASSERT_TRUE (output.contains ("MARK")) << output;
            EXPECT_EQ (timingLines, on ? 2 : 0) << output;
        }
    }
} // namespace
} // namespace shaper::test
