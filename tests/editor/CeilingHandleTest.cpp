/*
 * Tests the ceiling handle without an editor, bound straight to the parameters of a processor from
 * the plugin factory. Hand-built mouse events go in through click() and drag() and are checked in
 * the parameters. In the other direction, a parameter is set and the line's height or the painted
 * pixels are checked. The heights follow one linear scale, with 0 dB at y 6 and -24 dB at y 176,
 * so 85 pixels are 12 dB.
 */
#include "editor/CeilingHandle.h"
#include "editor/PixelProbe.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/skin/GlobalColours.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// The standard JUCE factory function, declared here because the test calls it directly. The caller
// owns the processor it returns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{
namespace
{
    // A handle 150 by 200 (a track of 170 from y 6 to 176) on the input clip stage's parameters.
    class CeilingHandleTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            handle.setBounds (0, 0, 150, 200);
            // The parameter tree and the live level are passed separately, which lets a later test
            // bind the level without the tree.
            handle.bind (&processor->parameters(), processor->parameters().getRawParameterValue ("inClipDb"));
        }

        void setPlain (const char* id, float value)
        {
            // The host call takes a value from 0 to 1, so the plain value goes through the
            // parameter's range first.
            auto* parameter = processor->parameters().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        float plain (const char* id) const { return processor->parameters().getRawParameterValue (id)->load(); }
        bool switchedOn() const { return plain ("inClipOn") > 0.5f; }

        juce::MouseEvent event (juce::Point<float> at, int clicks = 1, bool dragged = false)
        {
            const auto time = juce::Time (1000);
            // The handle is both the event's component and its originator, so positions are in its
            // own coordinates. pressAt is handed over as the press position, from which JUCE
            // measures a drag.
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &handle, &handle, time, pressAt, time, clicks, dragged);
        }

        void click (juce::Point<float> at, int clicks = 1)
        {
            // Set before the first event is built, since event() reads it.
            pressAt = at;
            handle.mouseDown (event (at, clicks));
            handle.mouseUp (event (at, clicks));
        }

        void drag (juce::Point<float> from, juce::Point<float> to)
        {
            pressAt = from;
            handle.mouseDown (event (from));
            handle.mouseDrag (event (to, 1, true));
            handle.mouseUp (event (to, 1, true));
        }

        juce::Image render()
        {
            auto image = blankImage (handle.getWidth(), handle.getHeight());
            juce::Graphics g (image);
            handle.paint (g);
            return image;
        }

        // Declared before the handle and so destroyed after it, which keeps the bound parameters
        // alive for as long as the handle exists.
        std::unique_ptr<ShaperAudioProcessor> processor;
        ui::CeilingHandle handle{ "inClipOn", "inClipDb", "inCeilingHandle.tooltip" };
        juce::Point<float> pressAt;
    };

    TEST_F (CeilingHandleTest, TheLineSitsAtTheCeilingOnTheTrack)
    {
        // y = 6 + 170 * (-dB / 24), so -12 dB gives 6 + 85 = 91.
        for (auto [db, y] : { std::pair{ -24.0f, 176.0f }, std::pair{ -12.0f, 91.0f }, std::pair{ 0.0f, 6.0f } })
        {
            setPlain ("inClipDb", db);
            EXPECT_FLOAT_EQ (handle.handleY(), y) << db;
        }
        EXPECT_EQ (handle.trackBounds(), juce::Rectangle<float> (50.0f, 6.0f, 50.0f, 170.0f));
    }

    TEST_F (CeilingHandleTest, ADragSwitchesTheStageOnAndMovesTheCeiling)
    {
        setPlain ("inClipOn", 0.0f);
        setPlain ("inClipDb", 0.0f);
        // Starts on the line at 0 dB and moves down 85 of the track's 170 pixels, which is half of
        // 24 dB.
        drag ({ 75.0f, 6.0f }, { 75.0f, 91.0f });
        EXPECT_NEAR (plain ("inClipDb"), -12.0f, 1.0e-4f);
        EXPECT_TRUE (switchedOn()) << "on at the first move, and the release does not toggle";
        EXPECT_FALSE (handle.isGestureActive());

        drag ({ 10.0f, 91.0f }, { 10.0f, 300.0f }); // from a side column, past the track's end
        // The pointer goes 209 pixels down with only 85 left on the track, so the value stops at
        // -24 dB.
        EXPECT_NEAR (plain ("inClipDb"), -24.0f, 1.0e-4f);
    }

    TEST_F (CeilingHandleTest, AClickInTheMiddleTogglesAndNearAnEdgeDoesNothing)
    {
        setPlain ("inClipOn", 0.0f);
        click ({ 75.0f, 6.0f });
        EXPECT_TRUE (switchedOn());
        click ({ 75.0f, 6.0f });
        EXPECT_FALSE (switchedOn());
        // 35 and 115 lie outside the track's column from 50 to 100, and 0 and 149 are the
        // outermost pixels.
        for (float x : { 0.0f, 35.0f, 115.0f, 149.0f })
        {
            click ({ x, 6.0f });
            EXPECT_FALSE (switchedOn()) << x;
        }
    }

    TEST_F (CeilingHandleTest, ADoubleClickResetsTheCeilingAndKeepsTheSwitch)
    {
        for (const bool wasOn : { false, true })
        {
            setPlain ("inClipOn", wasOn ? 1.0f : 0.0f);
            setPlain ("inClipDb", -12.0f);
            const juce::Point<float> middle{ 75.0f, 91.0f };
            // Follows JUCE's order for a double click: two presses with releases, then
            // mouseDoubleClick(). The first click alone toggles the switch, so the rest of the
            // sequence has to put it back.
            click (middle, 1);
            click (middle, 2);
            handle.mouseDoubleClick (event (middle, 2));
            EXPECT_FLOAT_EQ (plain ("inClipDb"), 0.0f);
            EXPECT_EQ (switchedOn(), wasOn);
        }
    }

    TEST_F (CeilingHandleTest, TheHandleTakesThePointerOnlyNearItsLine)
    {
        setPlain ("inClipDb", -12.0f);
        // The reach is 15 pixels either way, inclusive, across the whole width: y 76 and 106 hit,
        // 75 and 107 miss.
        EXPECT_TRUE (handle.hitTest (0, 91 + 15));
        EXPECT_TRUE (handle.hitTest (149, 91 - 15));
        EXPECT_FALSE (handle.hitTest (75, 91 + 16));
        EXPECT_FALSE (handle.hitTest (75, 91 - 16));
    }

    TEST_F (CeilingHandleTest, AHandleWithoutATrackWritesNothingOnADrag)
    {
        // This is 170 pixels lower than the usual 200, which is the full length of the usual
        // track, so nothing is left to map a drag onto.
        handle.setBounds (0, 0, 150, 30);
        setPlain ("inClipDb", -6.0f);
        drag ({ 75.0f, 6.0f }, { 75.0f, 20.0f });
        EXPECT_FLOAT_EQ (plain ("inClipDb"), -6.0f);
    }

    TEST_F (CeilingHandleTest, AnUnboundHandleIgnoresThePointer)
    {
        handle.bind (nullptr, nullptr);
        // setPlain() writes to the processor directly, so it still works while the handle is
        // unbound.
        setPlain ("inClipOn", 0.0f);
        drag ({ 75.0f, 6.0f }, { 75.0f, 91.0f });
        click ({ 75.0f, 6.0f });
        EXPECT_FALSE (switchedOn());
        EXPECT_FLOAT_EQ (handle.handleY(), 6.0f) << "no live level reads as 0 dB";
    }

    TEST_F (CeilingHandleTest, TheLineIsTheCeilingColourOnAndDimWithOffBesideItOff)
    {
        setPlain ("inClipDb", -12.0f);
        // The line is drawn at alpha 0.9, so its colour comes back within a step of rounding.
        auto near = [] (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 &&
                   std::abs (a.getBlue() - b.getBlue()) <= 2 && a.getAlpha() > 200;
        };
        // If the two colours were this close, the checks below could not tell on from off.
        ASSERT_FALSE (near (ui::colours::ceilingLine, ui::colours::textDim));
        handle.showStage (true, 0.0f);
        auto on = render();
        EXPECT_TRUE (near (on.getPixelAt (75, 91), ui::colours::ceilingLine));

        handle.showStage (false, 0.0f);
        auto off = render();
        // near() also wants an alpha above 200. Forcing it to full leaves only the colour to be
        // compared here.
        EXPECT_TRUE (near (off.getPixelAt (75, 91).withAlpha (1.0f), ui::colours::textDim));
        // "OFF" is drawn left of the line in the dim colour.
        int dimText = 0;
        // Rows 82 to 99 surround the line at y 91, and columns 0 to 42 end before the track begins
        // at 50.
        for (int y = 82; y < 100; ++y)
            for (int x = 0; x < 43; ++x)
                dimText += off.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_GT (dimText, 0);

        // The level stays bound, so the line remains at -12 dB and the same band of pixels is the
        // right place to look.
        handle.bind (nullptr, processor->parameters().getRawParameterValue ("inClipDb"));
        auto unbound = render();
        int readout = 0;
        for (int y = 82; y < 100; ++y)
            for (int x = 0; x < 43; ++x)
                readout += unbound.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_EQ (readout, 0) << "no readouts without the tree";
    }

} // namespace
} // namespace shaper::test
