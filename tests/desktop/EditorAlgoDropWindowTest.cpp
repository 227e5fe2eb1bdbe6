#include "DesktopEditor.h"

#include "chain/algo/AlgoRegistry.h"
#include "parts/PadApply.h"
#include "state/Settings.h"
#include "ui/help/TooltipTable.h"
#include "ui/help/WhatsNew.h"
#include "zemra/DualXYPopup.h"

#include <gtest/gtest.h>

#include <optional>

namespace shaper::test
{
namespace
{
    // Pad 1's pop-up in an editor of its own window, with its algorithm page: a tile is pressed on
    // the page and dragged onto the pad, through the window's peer as the windowing system sends
    // it; the drop lands where the pop-up's preview said, in the pad's routing in the processor.
    class EditorAlgoDropWindow : public DesktopEditor
    {
    protected:
        void beforeOpen() override
        {
            settings::setBool ("earlyAccessNoticeShown", true);
            settings::setBool ("tourShown", true);
            settings::setString ("lastSeenVersion", ui::currentVersion);
        }

        zemra::DualXYControl& pad() { return editor->padPanel().getWarpPads()[0]; }

        void openPopup()
        {
            pad().openPopup (pad().getScreenBounds().getCentre(), false, nullptr, {});
            ASSERT_TRUE (pad().isPopupOpen());
            ASSERT_TRUE (pad().isPopupFullSize());
            pad().renderClockTick (200.0); // the opening animation ends
            paintPopup();
        }

        /** The page records where its tiles are when it paints. */
        void paintPopup()
        {
            auto& popup = *pad().view().popup;
            juce::Image image (juce::Image::ARGB, std::max (popup.getWidth(), 1), std::max (popup.getHeight(), 1),
                               true);
            juce::Graphics g (image);
            popup.paintEntireComponent (g, true);
        }

        /** Where on the pop-up the page shows the algorithm's tile: the first point of a fine grid
            over the page whose help names the algorithm (the page tells its tiles by their help). */
        std::optional<juce::Point<float>> tileOf (const char* algoId)
        {
            const auto caption = juce::String (algo::find (algoId)->caption) + "\n";
            auto& popup = *pad().view().popup;
            const auto area = popup.layout().panelRect();
            // Wheeled down through the palette a notch at a time until the tile shows.
            for (int notch = 0; notch < 40; ++notch)
            {
                for (float y = area.getY() + 2.0f; y < area.getBottom(); y += 4.0f)
                    for (float x = area.getX() + 2.0f; x < area.getRight(); x += 4.0f)
                        if (popup.panelInView()->helpTextAt ({ x, y }).startsWith (caption))
                            return juce::Point<float> (x + 6.0f, y + 6.0f);
                juce::MouseWheelDetails wheel{};
                wheel.deltaY = -0.25f;
                const auto over = inEditor (area.getCentre());
                juce::Desktop::setMousePosition (editor->localPointToGlobal (over).roundToInt());
                editor->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, over, timeMs += 20,
                                                     wheel);
                paintPopup();
            }
            return {};
        }

        juce::Point<float> inEditor (juce::Point<float> onPopup)
        {
            return editor->getLocalPoint (pad().view().popup.get(), onPopup);
        }

        void click (juce::Point<float> at)
        {
            timeMs += 2000;
            send (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
            send (at, {});
        }

        /** Presses the algorithm's tile and drops it at the fractions of the pad surface. */
        void dropTile (const char* algoId, float fx, float fy)
        {
            const auto tile = tileOf (algoId);
            ASSERT_TRUE (tile.has_value()) << algoId;
            ASSERT_TRUE (
                pad().view().popup->panelInView()->helpTextAt (*tile).startsWith (algo::find (algoId)->caption));
            const auto from = inEditor (*tile);
            const auto surface = pad().view().popup->layout().surfaceRect();
            const auto to = inEditor (surface.getTopLeft() +
                                      juce::Point<float> (surface.getWidth() * fx, surface.getHeight() * fy));
            timeMs += 2000;
            const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
            send (from, held);
            for (int step = 1; step <= 6; ++step)
            {
                send (from + (to - from) * ((float) step / 6.0f), held);
                paintPopup(); // the preview is drawn while the tile hangs over the pad
            }
            hint = pad().view().popup->state().dropHint;
            send (to, {});
            paintPopup();
        }

        /** The algorithm that drives the axis (0 X, 1 Y, 2 CMD X) on the main side of the stage's pad 1. */
        juce::String onAxis (int axis)
        {
            const auto routing = parts::effectiveStageSlots (*processor, editor->getEditorState().editedStage())[0];
            for (const auto& assign : routing.main.assigns)
                if (assign.bound && assign.axis == axis)
                    if (const auto* instance = routing.main.findInstance (assign.inst))
                        return instance->algoId;
            return {};
        }

        juce::String hint;
    };

    TEST_F (EditorAlgoDropWindow, ATileDroppedOnTheXTriangleTakesXAndLeavesY)
    {
        openPopup();
        ASSERT_EQ (onAxis (0), "xform.stretch");
        ASSERT_EQ (onAxis (1), "xform.stretch");
        dropTile ("warp.bounce", 0.85f, 0.8f);
        EXPECT_TRUE (hint.startsWith ("BOUNCE on X")) << hint;
        EXPECT_EQ (onAxis (0), "warp.bounce");
        EXPECT_EQ (onAxis (1), "xform.stretch") << "Y keeps the algorithm both axes shared";
    }

    TEST_F (EditorAlgoDropWindow, ATileDroppedOnTheEmptyCtrlFaceLandsOnCtrlXAlsoWhenXAndYHoldTwo)
    {
        openPopup();
        ASSERT_TRUE (onAxis (2).isEmpty());
        // X and Y drive two algorithms now, as many as the pad's face holds.
        dropTile ("warp.bounce", 0.85f, 0.8f);
        ASSERT_EQ (onAxis (0), "warp.bounce");
        ASSERT_EQ (onAxis (1), "xform.stretch");
        // The third of the four face tabs: Ctrl's main face, empty so far ("CTRL +").
        const auto tabs = pad().view().popup->layout().faceTabsRect();
        click (inEditor (tabs.getTopLeft() + juce::Point<float> (tabs.getWidth() * 0.625f, tabs.getHeight() * 0.5f)));
        ASSERT_EQ (pad().view().forcedSide, 1);
        paintPopup();
        dropTile ("warp.gamma", 0.85f, 0.8f);
        EXPECT_TRUE (hint.startsWith ("GAMMA on " + juce::String (ui::commandKeyName()).toUpperCase() + " X")) << hint;
        EXPECT_EQ (onAxis (2), "warp.gamma");
        EXPECT_EQ (onAxis (0), "warp.bounce");
        EXPECT_EQ (onAxis (1), "xform.stretch");
    }

} // namespace
} // namespace shaper::test
