#include "DesktopEditor.h"

#include "curve/CurveModel.h"
#include "editor/PadBase.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using shaper::ShaperAudioProcessor;

// The morph and frame pads over the curve area of an editor in a window of its own, pressed and
// dragged through the window's peer.
class EditorPadsWindow : public shaper::test::DesktopEditor
{
protected:
    shaper::ui::PadBase& morph() { return dynamic_cast<shaper::ui::PadBase&> (editor->padPanel().getMorphPad()); }
    shaper::ui::PadBase& grid() { return dynamic_cast<shaper::ui::PadBase&> (editor->padPanel().getGridPad()); }

    /** Shows the one pad fully and fades the other out, so that presses in the curve area reach it. */
    void showOnly (shaper::ui::PadBase& pad)
    {
        for (auto* each : { &morph(), &grid() })
            each->setOpacity (each == &pad ? 1.0f : -1.0f);
    }

    /** The point at the fractions (fx, fy) of the pad's width and height, in the editor's coordinates. */
    juce::Point<float> at (juce::Component& pad, float fx, float fy)
    {
        const auto area = pad.getLocalBounds().toFloat();
        return editor->getLocalPoint (&pad, juce::Point<float> (area.getWidth() * fx, area.getHeight() * fy));
    }

    bool reaches (juce::Component& pad, juce::Point<float> point)
    {
        auto* hit = editor->getComponentAt (point.roundToInt());
        return hit == &pad || pad.isParentOf (hit);
    }

    /** One press, an optional drag and a release, the press far enough from the last one never to
        count as a double click. */
    void gesture (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
    {
        timeMs += 2000;
        // The peer reads the keys held from the global state, as the windowing system sets it.
        juce::ModifierKeys::currentModifiers = mods;
        const auto held = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        send (from, held);
        if (to != from)
            send (to, held);
        send (to, mods);
        juce::ModifierKeys::currentModifiers = {};
    }

    float raw (const char* id) { return processor->parameterSet().rawParameterValue (id)->load(); }
    bool morphFilled (int cell) { return processor->morph().cellBlobs().filled[(size_t) cell]; }
    bool frameHeld (int cell)
    {
        ShaperAudioProcessor::EditLock lock (*processor);
        return processor->frames().layerCurve (editor->getEditorState().editedStage(), 0)->hasFrame (cell);
    }
    juce::String lastStep() { return processor->history().undoManager().getUndoDescription(); }

    static juce::ModifierKeys ctrl() { return juce::ModifierKeys (juce::ModifierKeys::ctrlModifier); }
    static juce::ModifierKeys shift() { return juce::ModifierKeys (juce::ModifierKeys::shiftModifier); }
};

TEST_F (EditorPadsWindow, TheMorphPadsMarkerReachesTheCornersAndCtrlClicksStoreAndClear)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    auto& pad = morph();
    showOnly (pad);
    struct Case
    {
        float fx, fy, pos, y;
    };
    for (const auto c : { Case{ 0.005f, 0.995f, 0.0f, 0.0f }, Case{ 0.995f, 0.005f, 3.0f, 3.0f } })
    {
        processor->morph().setMorphPosition (1.0f, 1.0f);
        const auto from = at (pad, 0.375f, 0.375f);
        const auto to = at (pad, c.fx, c.fy);
        ASSERT_TRUE (reaches (pad, from));
        ASSERT_TRUE (reaches (pad, to));
        gesture (from, to);
        EXPECT_FLOAT_EQ (raw ("morphPos"), c.pos);
        EXPECT_FLOAT_EQ (raw ("morphY"), c.y);
    }

    // The cell numbered 6: stored by one Ctrl+click, cleared by the next.
    const auto cell6 = at (pad, 0.375f, 0.375f);
    gesture (cell6, cell6, ctrl());
    EXPECT_TRUE (morphFilled (5));
    gesture (cell6, cell6, ctrl());
    EXPECT_FALSE (morphFilled (5));
}

TEST_F (EditorPadsWindow, FramePadPressesSaveDeleteAndArrangeAsSteps)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    auto& pad = grid();
    showOnly (pad);
    const auto cell3 = at (pad, 0.625f, 0.125f);
    ASSERT_TRUE (reaches (pad, cell3));
    gesture (cell3, cell3, ctrl());
    EXPECT_TRUE (frameHeld (2));
    EXPECT_EQ (lastStep(), "Save frame to cell");
    gesture (cell3, cell3, ctrl());
    EXPECT_FALSE (frameHeld (2));
    EXPECT_EQ (lastStep(), "Delete frame");

    gesture (cell3, cell3, ctrl());
    const auto onto = at (pad, 0.875f, 0.875f);
    ASSERT_TRUE (reaches (pad, onto));
    gesture (at (pad, 0.55f, 0.05f), onto, shift());
    EXPECT_TRUE (frameHeld (15));
    EXPECT_FALSE (frameHeld (2));
    EXPECT_EQ (lastStep(), "Arrange grid");
}

} // namespace

TEST_F (EditorPadsWindow, ACellsMenuOpensAtTheCellNotBelowThePad)
{
    for (auto* pad : { &grid(), &morph() })
    {
        showOnly (*pad);
        const auto cell = at (*pad, 0.1f, 0.1f);
        const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
        const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
        timeMs += 2000;
        send (cell, right);
        send (cell, {});
        juce::Component* menu = nullptr;
        shaper::test::deliverUntil (
            [&]
            {
                auto& desktop = juce::Desktop::getInstance();
                for (int i = windowsBefore; i < desktop.getNumComponents(); ++i)
                    if (auto* shown = desktop.getComponent (i); shown != nullptr && shown->isVisible())
                        menu = shown;
                return menu != nullptr;
            });
        ASSERT_NE (menu, nullptr) << "a right-click on a cell opens its menu";
        const auto pressed = editor->localPointToGlobal (cell).roundToInt();
        // The menu hangs from the pointer, not from the bottom of the 559-pixel pad.
        EXPECT_LT (std::abs (menu->getScreenY() - pressed.y), 40)
            << menu->getScreenBounds().toString() << " for " << pressed.toString();
        juce::PopupMenu::dismissAllActiveMenus();
        shaper::test::deliverUntil ([&] { return juce::Desktop::getInstance().getNumComponents() <= windowsBefore; });
    }
}
