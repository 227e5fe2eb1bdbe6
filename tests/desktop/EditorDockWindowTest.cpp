#include "DesktopEditor.h"

#include "editor/KeyState.h"
#include "editor/PadBase.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "ui/DisplayArea.h"
#include "zemra/DualXYPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
using shaper::ShaperAudioProcessor;
using shaper::ShaperAudioProcessorEditor;

// An editor in a window of its own, pressed through its peer as the windowing system would.
class EditorDockWindow : public shaper::test::DesktopEditor
{
protected:
    /** A point of the editor where a press reaches the component or one of its children (other
        components may cover parts of it), searched on a grid from its top-left; null when none. */
    std::optional<juce::Point<float>> reachablePoint (juce::Component& target)
    {
        const auto area = target.getLocalBounds();
        for (int y = 1; y < 8; ++y)
            for (int x = 1; x < 8; ++x)
            {
                const juce::Point<int> local (area.getX() + area.getWidth() * x / 8,
                                              area.getY() + area.getHeight() * y / 8);
                const auto at = editor->getLocalPoint (&target, local);
                auto* hit = editor->getComponentAt (at);
                if (hit == &target || target.isParentOf (hit))
                    return at.toFloat();
            }
        return {};
    }

    /** Presses and releases the component; false when no part of it can be reached. */
    bool click (juce::Component& target)
    {
        const auto at = reachablePoint (target);
        if (!at)
            return false;
        send (*at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        send (*at, {});
        return true;
    }
};

TEST_F (EditorDockWindow, EachBorrowerPressedInstallsItsClaim)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    // The layout gives the scroll scope's chrome no bounds of its own: give it a corner to be pressed in.
    auto& chrome = editor->scopePanel().chrome().getScrollScopeChrome();
    if (chrome.getBounds().isEmpty())
    {
        chrome.setBounds (0, 0, 60, 30);
        chrome.toFront (false);
    }
    struct Row
    {
        juce::Component* borrower;
        const char* claim;
    };
    const Row rows[]{
        { &editor->scopePanel().chrome().getScopeEye(), "eye" },
        { &editor->padPanel().getGridPad(), "curve" },
        { &editor->scopePanel().chrome().getScrollScopeChrome(), "scroll" },
        { &editor->dock().glide().knob(), "smooth" },
        { &editor->eqPanel().getSpectrumOverlay(), "eqNode" },
        { &editor->stagePanel().controls().overSlopeSlider(), "over" },
        { &editor->padPanel().getMorphPad(), "curve" },
        { &editor->curvePanel().area().getCurveEditor(), "curve" },
    };
    for (const auto& row : rows)
    {
        // The curve area holds one of the curve editor, the grid pad and the morph pad on top: a
        // pad takes presses while it is faded fully in, the curve editor while both are out.
        for (juce::Component* curveArea : std::initializer_list<juce::Component*>{ &editor->padPanel().getGridPad(),
                                                                                   &editor->padPanel().getMorphPad() })
            dynamic_cast<shaper::ui::PadBase&> (*curveArea).setOpacity (curveArea == row.borrower ? 1.0f : -1.0f);
        auto* claim = editor->dock().findDockClaim (row.claim);
        ASSERT_NE (claim, nullptr) << row.claim;
        // Start from another claim so that the press has something to change.
        editor->dock().getDockBroker().install (
            editor->dock().findDockClaim (juce::String (row.claim) == "ring" ? "quad" : "ring"));
        ASSERT_TRUE (click (*row.borrower)) << row.claim << ": covered";
        EXPECT_EQ (editor->dock().getDockBroker().activeClaim(), claim) << row.claim;
    }
}

TEST_F (EditorDockWindow, EscapeMidDragEndsTheFullSizeGestureOnceAndTheNextPressInstalls)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    bool escapeDown = false;
    shaper::ui::setKeyStateSource (
        { {}, [&escapeDown] (int code) { return escapeDown && code == shaper::ui::escapeKeyCode(); }, {} });

    auto& docked = editor->dock().getDockedControl();
    docked.options().modifierReader = [] { return juce::ModifierKeys(); };
    auto* curve = editor->dock().findDockClaim ("curve");
    ASSERT_EQ (editor->dock().getDockBroker().activeClaim(), curve);
    int begun = 0, ended = 0;
    curve->onGestureBegin = [&begun] { ++begun; };
    curve->onGestureEnd = [&ended] { ++ended; };

    // The curve claim opens the pop-up large over the curve area.
    docked.openPopup (docked.getScreenBounds().getCentre(), false, nullptr, {});
    ASSERT_TRUE (docked.isPopupOpen());
    ASSERT_TRUE (docked.isPopupFullSize());
    docked.renderClockTick (200.0); // the opening animation ends
    const auto regions = docked.popupRegions();
    ASSERT_FALSE (regions.empty());
    ASSERT_EQ (regions.front().name, "padPopup.surface");
    // The regions are given in the layer the pop-up sits in.
    const auto surface = regions.front().bounds.getCentre().roundToInt();
    const auto at = editor->getLocalPoint (&editor->getPopupLayer(), surface).toFloat();
    ASSERT_EQ (editor->getComponentAt (at.roundToInt()), docked.view().popup.get());

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    send (at, left);
    send (at + juce::Point<float> (12.0f, -8.0f), left);
    ASSERT_EQ (begun, 1) << "the surface drag began the claim's gesture";
    ASSERT_TRUE (editor->dock().getDockBroker().isGestureActive());

    docked.renderClockTick (33.0); // Escape up: the latch is armed
    escapeDown = true;
    docked.renderClockTick (33.0);
    EXPECT_FALSE (docked.isPopupOpen()) << "Escape closed the full-size pop-up";
    EXPECT_EQ (ended, 1) << "closing ended the drag's gesture";
    EXPECT_FALSE (editor->dock().getDockBroker().isGestureActive());

    docked.renderClockTick (33.0);
    send (at + juce::Point<float> (20.0f, -10.0f), left);
    send (at + juce::Point<float> (20.0f, -10.0f), {});
    escapeDown = false;
    EXPECT_EQ (begun, 1);
    EXPECT_EQ (ended, 1) << "the release after the close ends nothing more";

    ASSERT_TRUE (click (editor->scopePanel().chrome().getScopeEye()));
    EXPECT_EQ (editor->dock().getDockBroker().activeClaim(), editor->dock().findDockClaim ("eye"))
        << "the next press installs";
}

} // namespace
