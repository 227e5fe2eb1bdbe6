/*
 * Tests three things: how element ids resolve to rectangles of an editor geometry, how a plate
 * image is fitted, clipped and darkened inside an area, and how the current skin's wordmark is
 * scaled and tinted. The drawing tests paint into an in-memory image and read single pixels back
 * once the graphics context has gone out of scope. Plate drawing takes its plate as an argument,
 * while plate lookup and wordmark drawing read the skin installed by setCurrent, so those tests
 * must install a skin first.
 */
#include "SkinTestSupport.h"

#include "ui/skin/PlateDrawing.h"
#include "ui/skin/WordmarkReader.h"

namespace shaper::ui::skin
{
namespace
{
    using namespace test;

    EditorGeometry layout()
    {
        EditorGeometry geometry;
        geometry.headerLine = 46;
        geometry.spectrum = { 10, 100, 500, 200 };
        geometry.curveEditor = { 10, 320, 500, 300 };
        geometry.curveMix = { 520, 320, 40, 300 };
        geometry.panels = { { "panel_IN", { 0, 50, 80, 400 } }, { "panel_osc", { 600, 50, 300, 100 } } };
        geometry.pads = { { "pad_bender", { 600, 200, 150, 150 } }, { "pad1Panel", { 760, 200, 140, 140 } } };
        return geometry;
    }

    TEST (PlateRegions, Table)
    {
        const auto geometry = layout();
        // The header is 3 px shorter than the header line: 46 gives 43. The toolbar fills the gap
        // between the spectrum's bottom, 100 + 200 = 300, and the curve editor's top at 320, so it
        // is 20 high. Ids are case-sensitive, and an id that the geometry doesn't hold gives an
        // empty rectangle.
        const std::pair<const char*, juce::Rectangle<int>> cases[] = {
            { "@header", { 0, 0, 911, 43 } },
            { "@spectrum", { 10, 100, 500, 200 } },
            { "@toolbar", { 10, 300, 500, 20 } },
            { "@curvemix", { 520, 320, 40, 300 } },
            { "panel_osc", { 600, 50, 300, 100 } },
            { "pad1Panel", { 760, 200, 140, 140 } },
            { "@Header", {} },
            { "waveform", {} },
            { "panel_OUT", {} },
        };
        for (const auto& [id, bounds] : cases)
            EXPECT_EQ (regionBounds (geometry, id), bounds) << id;
    }

    TEST (PlateRegions, ShortToolbarAndLowHeaderLine)
    {
        auto geometry = layout();
        // The gap between spectrum and curve editor must be at least 8 px to count as a toolbar: 7
        // gives an empty rectangle, 8 gives one 8 high.
        geometry.curveEditor.setY (geometry.spectrum.getBottom() + 7);
        EXPECT_TRUE (regionBounds (geometry, "@toolbar").isEmpty());
        geometry.curveEditor.setY (geometry.spectrum.getBottom() + 8);
        EXPECT_EQ (regionBounds (geometry, "@toolbar").getHeight(), 8);

        // 3 - 3 leaves a header of height 0, the lowest line that needs no clamping.
        geometry.headerLine = 3;
        EXPECT_EQ (regionBounds (geometry, "@header").getHeight(), 0);
    }

    class Plates : public SkinStateTest
    {
    protected:
        // The right half takes width - width / 2, so an odd width still gets every pixel written.
        // That matters because the image is created without being cleared.
        static juce::Image halves (juce::Colour left, juce::Colour right, int width = 200, int height = 100)
        {
            juce::Image image (juce::Image::ARGB, width, height, false);
            image.clear ({ 0, 0, width / 2, height }, left);
            image.clear ({ width / 2, 0, width - width / 2, height }, right);
            return image;
        }

        // Opaque white lets a test tell an untouched pixel, 0xffffffff, from a painted one.
        static juce::Image canvas()
        {
            juce::Image image (juce::Image::ARGB, 300, 100, false);
            image.clear (image.getBounds(), juce::Colours::white);
            return image;
        }
    };

    TEST_F (Plates, PlateForUsesElementIdsOfTheCurrentSkin)
    {
        Skin skin;
        Plate plate;
        plate.image = halves (juce::Colours::red, juce::Colours::blue);
        // Plates are stored under names that differ from the element ids: this one is found as
        // "panel_osc", and asking for "waveform" itself finds nothing.
        skin.plates["waveform"] = plate;
        // The map already holds its own copy, so this disables just the second entry. That entry
        // has a valid image, which shows that the flag alone hides a plate.
        plate.enabled = false;
        skin.plates["tame"] = plate;
        setCurrent (skin);

        EXPECT_NE (plateFor ("panel_osc"), nullptr);
        EXPECT_TRUE (hasPlate ("panel_osc"));
        EXPECT_EQ (plateFor ("waveform"), nullptr);
        EXPECT_EQ (plateFor ("panel_tame"), nullptr);
        EXPECT_EQ (plateFor ("panel_IN"), nullptr);
        EXPECT_FALSE (hasPlate ("@spectrum"));
    }

    TEST_F (Plates, CoverFollowsTheFocusAndStaysInTheArea)
    {
        Plate plate;
        plate.image = halves (juce::Colours::red, juce::Colours::blue);
        plate.fit = PlateFit::cover;
        plate.focusY = 0.5f;

        // A 200 by 100 image covers the 100 by 100 area at scale 1 and is 100 px too wide. Focus 0
        // keeps its left edge, so all that shows is red; focus 1 shifts it 100 px left, so all
        // that shows is blue.
        const std::pair<float, juce::Colour> cases[] = { { 0.0f, juce::Colours::red }, { 1.0f, juce::Colours::blue } };
        for (const auto& [focus, seen] : cases)
        {
            plate.focusX = focus;
            auto image = canvas();
            {
                juce::Graphics g (image);
                drawPlate (g, plate, { 50.0f, 0.0f, 100.0f, 100.0f });
            }
            EXPECT_EQ (image.getPixelAt (60, 50).getARGB(), seen.getARGB()) << focus;
            EXPECT_EQ (image.getPixelAt (140, 50).getARGB(), seen.getARGB()) << focus;
            // The area spans x 50 to 150. The image's surplus width must be clipped there and not
            // spill onto x 40 or 160.
            EXPECT_EQ (image.getPixelAt (40, 50).getARGB(), 0xffffffffu) << focus;
            EXPECT_EQ (image.getPixelAt (160, 50).getARGB(), 0xffffffffu) << focus;
        }
    }

    TEST_F (Plates, ContainStretchTileAndClip)
    {
        Plate plate;
        plate.image = halves (juce::Colours::red, juce::Colours::blue, 100, 100);

        // The square image fits at scale 1 and takes 100 of the 200 px. Focus 0 puts it at the
        // left edge, leaving x 100 to 200 bare.
        plate.fit = PlateFit::contain;
        plate.focusX = 0.0f;
        auto image = canvas();
        {
            juce::Graphics g (image);
            drawPlate (g, plate, { 0.0f, 0.0f, 200.0f, 100.0f });
        }
        EXPECT_EQ (image.getPixelAt (10, 50).getARGB(), juce::Colours::red.getARGB());
        EXPECT_EQ (image.getPixelAt (90, 50).getARGB(), juce::Colours::blue.getARGB());
        EXPECT_EQ (image.getPixelAt (150, 50).getARGB(), 0xffffffffu) << "the uncovered part stays";

        // Stretching doubles the width, so the colours now meet at x 100 instead of 50, and x 90
        // turns from blue to red.
        plate.fit = PlateFit::stretch;
        image = canvas();
        {
            juce::Graphics g (image);
            drawPlate (g, plate, { 0.0f, 0.0f, 200.0f, 100.0f });
        }
        EXPECT_EQ (image.getPixelAt (90, 50).getARGB(), juce::Colours::red.getARGB());
        EXPECT_EQ (image.getPixelAt (110, 50).getARGB(), juce::Colours::blue.getARGB());

        // Tiles repeat every 10 px: x 17 is 7 px into the second tile, hence blue, and x 22 is 2
        // px into the third, hence red. The clip path ends at x 30, well inside the 200 px area.
        plate.fit = PlateFit::tile;
        plate.image = halves (juce::Colours::red, juce::Colours::blue, 10, 10);
        image = canvas();
        {
            juce::Graphics g (image);
            juce::Path clip;
            clip.addRectangle (0.0f, 0.0f, 30.0f, 100.0f);
            drawPlate (g, plate, { 0.0f, 0.0f, 200.0f, 100.0f }, &clip);
        }
        EXPECT_EQ (image.getPixelAt (2, 5).getARGB(), juce::Colours::red.getARGB());
        EXPECT_EQ (image.getPixelAt (17, 5).getARGB(), juce::Colours::blue.getARGB());
        EXPECT_EQ (image.getPixelAt (22, 95).getARGB(), juce::Colours::red.getARGB());
        EXPECT_EQ (image.getPixelAt (40, 5).getARGB(), 0xffffffffu) << "outside the clip path";
    }

    TEST_F (Plates, OverlayDarkensAtItsOpacity)
    {
        Plate plate;
        plate.image = halves (juce::Colours::white, juce::Colours::white, 4, 4);
        plate.overlayColour = juce::Colours::black;
        // Opacity is limited to 0 to 1, so 3 acts like 1 and -1 like 0. Half black over white is
        // 127.5, hence the tolerance of 1.
        const std::pair<float, int> cases[] = {
            { 0.5f, 127 }, { 1.0f, 0 }, { 3.0f, 0 }, { 0.0f, 255 }, { -1.0f, 255 }
        };
        for (const auto& [opacity, level] : cases)
        {
            plate.overlayOpacity = opacity;
            auto image = canvas();
            {
                juce::Graphics g (image);
                drawPlate (g, plate, { 0.0f, 0.0f, 100.0f, 100.0f });
            }
            EXPECT_NEAR (image.getPixelAt (50, 50).getRed(), level, 1) << opacity;
            EXPECT_EQ (image.getPixelAt (150, 50).getRed(), 255) << opacity;
        }
    }

    TEST_F (Plates, NothingForNoImageOrEmptyAreaOrWildFocus)
    {
        Plate plate;
        plate.overlayOpacity = 1.0f;
        plate.overlayColour = juce::Colours::black;
        auto image = canvas();
        {
            juce::Graphics g (image);
            // The overlay is fully opaque black here, so it would show if it were painted without
            // an image.
            drawPlate (g, plate, { 0.0f, 0.0f, 100.0f, 100.0f });
            plate.image = halves (juce::Colours::red, juce::Colours::red, 4, 4);
            drawPlate (g, plate, { 0.0f, 0.0f, 0.0f, 100.0f });
            // With the overlay off, just the image itself could mark the canvas in the last call.
            plate.overlayOpacity = 0.0f;
            plate.fit = PlateFit::cover;
            // The 4 by 4 image covers 100 by 50 at scale 25, which leaves 50 px of surplus height
            // for the focus to act on. A focus this large must end with nothing drawn.
            plate.focusY = 1.0e30f;
            drawPlate (g, plate, { 0.0f, 0.0f, 100.0f, 50.0f });
        }
        // This point lies inside both non-empty areas, so one check covers all three calls.
        EXPECT_EQ (image.getPixelAt (50, 25).getARGB(), 0xffffffffu);
    }

    class Wordmark : public Plates
    {
    protected:
        static EditorGeometry titleLayout()
        {
            EditorGeometry geometry;
            geometry.title = { 100, 20, 200, 40 };
            geometry.subtitle = { 150, 30, 150, 20 };
            geometry.undo = { 500, 10, 30, 30 };
            return geometry;
        }

        // The image starts transparent, so alpha 0 means that nothing was drawn there. The context
        // itself isn't scaled, so a different scale argument must not change the size or position.
        static juce::Image draw (float scale = 1.0f)
        {
            juce::Image image (juce::Image::ARGB, 600, 100, true);
            juce::Graphics g (image);
            drawWordmark (titleLayout(), g, scale);
            return image;
        }

        // The rectangle fills the whole 2:1 view box, so the painted pixels show the wordmark's
        // full bounds. The fill text is pasted in as attributes of that rectangle.
        static void install (const juce::String& fill, std::optional<juce::Colour> tint = std::nullopt)
        {
            Skin skin;
            skin.wordmarkDrawable = WordmarkReader::parse (
                R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100"><rect width="200" height="100" )" +
                fill + "/></svg>");
            skin.wordmarkTint = tint;
            setCurrent (std::move (skin));
        }
    };

    // Title area 300 by 40 (title and subtitle united): 38 high (2 less than the area), 76 wide, from
    // the area's left edge, centred on the title at y 40.
    TEST_F (Wordmark, TwoToOneSvgIsDrawnSeventySixByThirtyEight)
    {
        install ("fill=\"#ff0000\"");
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = draw (scale);
            // The mark covers x 100 to 176 and y 21 to 59. The first two probes lie just inside
            // opposite corners, the other four just outside each side.
            EXPECT_EQ (image.getPixelAt (101, 22).getARGB(), 0xffff0000u) << scale;
            EXPECT_EQ (image.getPixelAt (174, 57).getARGB(), 0xffff0000u) << scale;
            EXPECT_EQ (image.getPixelAt (178, 40).getAlpha(), 0) << scale;
            EXPECT_EQ (image.getPixelAt (98, 40).getAlpha(), 0) << scale;
            EXPECT_EQ (image.getPixelAt (140, 19).getAlpha(), 0) << scale;
            EXPECT_EQ (image.getPixelAt (140, 60).getAlpha(), 0) << scale;
        }
    }

    TEST_F (Wordmark, WhiteTintKeepsEachPixelsAlpha)
    {
        install ("fill=\"#ff0000\" fill-opacity=\"0.5\"");
        const auto plain = draw().getPixelAt (140, 40);
        install ("fill=\"#ff0000\" fill-opacity=\"0.5\"", juce::Colours::white);
        const auto tinted = draw().getPixelAt (140, 40);
        EXPECT_NEAR (plain.getAlpha(), 128, 1);
        EXPECT_EQ (tinted.getAlpha(), plain.getAlpha());
        // Stored premultiplied at alpha 128, white reads back within a step or two of 255.
        EXPECT_GE (tinted.getRed(), 252);
        EXPECT_GE (tinted.getGreen(), 252);
        EXPECT_GE (tinted.getBlue(), 252);
        // Without a tint the mark stays red, so the white above comes from the tint and not from
        // the SVG.
        EXPECT_LE (plain.getGreen(), 3);
    }

    TEST_F (Wordmark, RasterWordmarkAndNothingWithoutRoom)
    {
        Skin skin;
        // The raster is 2:1 as well, so it is enlarged to 76 by 38. Its own 40 px would end at x
        // 139, just short of the pixel checked.
        skin.wordmarkImage = juce::Image (juce::Image::ARGB, 40, 20, false);
        skin.wordmarkImage.clear (skin.wordmarkImage.getBounds(), juce::Colours::lime);
        setCurrent (std::move (skin));
        EXPECT_EQ (draw().getPixelAt (140, 40).getARGB(), juce::Colours::lime.getARGB());

        auto geometry = titleLayout();
        // Undo now starts at the title's left edge, so no width is left for the wordmark and it is
        // skipped.
        geometry.undo.setX (100);
        juce::Image image (juce::Image::ARGB, 600, 100, true);
        {
            juce::Graphics g (image);
            drawWordmark (geometry, g, 1.0f);
        }
        EXPECT_EQ (image.getPixelAt (101, 40).getAlpha(), 0);
    }

} // namespace
} // namespace shaper::ui::skin
