#include "DesktopEditor.h"

#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "support/MessagePump.h"
#include "ui/DisplayArea.h"
#include "ui/EditorSize.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using shaper::ShaperAudioProcessor;
using shaper::ShaperAudioProcessorEditor;

// An editor in a window of its own on the desktop, on an injected 1280 x 800 display, with
// "Fit screen" chosen in an emptied settings file.
class EditorWindow : public shaper::test::DesktopEditor
{
protected:
    void beforeOpen() override { shaper::settings::setInt ("uiScreenPct", 100); }

    // The fit re-checks still pending fire and do nothing, so none is left at exit (the later one
    // falls due 900 ms after it was scheduled).
    static constexpr int latestFitRecheckMs = 1000;
    void afterEditorGone() override { ASSERT_TRUE (shaper::test::deliverPastTimersDueWithin (latestFitRecheckMs)); }

    // The fit for the display less the frame the window peer reports (none without a manager).
    juce::Rectangle<int> expectedFit() const
    {
        const auto insets = shaper::ui::windowFrameInsets (editor->getPeer());
        const auto size = shaper::ui::fitEditorSizeWithin (1280 - insets.width, 800 - insets.height);
        return { size.width, size.height };
    }
};

TEST_F (EditorWindow, TheFitReChecksBringTheWindowToTheScreenWithoutMarkingAUserSize)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_EQ (editor->windowSizer().getFitRechecksScheduled(), 1);
    processor->editorSide().uiProperties().editorUserSet = false;
    editor->setSize (600, 622);
    processor->editorSide().uiProperties().editorUserSet = false;

    ASSERT_TRUE (shaper::test::deliverPastTimersDueWithin (latestFitRecheckMs)); // both re-checks have run
    EXPECT_EQ (editor->getLocalBounds().getWidth(), expectedFit().getWidth());
    EXPECT_EQ (editor->getHeight(), expectedFit().getHeight());
    EXPECT_FALSE (processor->editorSide().uiProperties().editorUserSet) << "the correction is not the user's size";
}

TEST_F (EditorWindow, ANonForcedReCheckLeavesAUserSizeAndAOnePixelDifferenceAlone)
{
    editor->setSize (600, 622);
    ASSERT_TRUE (processor->editorSide().uiProperties().editorUserSet);
    editor->windowSizer().runFitRecheck (false);
    EXPECT_EQ (editor->getWidth(), 600) << "the user chose this size";

    const auto fit = expectedFit();
    editor->setSize (fit.getWidth() + 1, fit.getHeight() - 1);
    editor->windowSizer().runFitRecheck (true);
    EXPECT_EQ (editor->getWidth(), fit.getWidth() + 1) << "within one pixel: nothing";

    editor->setSize (600, 622);
    editor->windowSizer().runFitRecheck (true);
    EXPECT_EQ (editor->getWidth(), fit.getWidth()) << "forced: the fit again";
}

TEST_F (EditorWindow, AReCheckAfterTheEditorIsGoneDoesNothing)
{
    editor->windowSizer().scheduleFitRecheck (true);
    editor.reset();
    EXPECT_TRUE (shaper::test::deliverPastTimersDueWithin (latestFitRecheckMs)) << "the re-checks ran into nothing";
}

TEST_F (EditorWindow, FitScreenSizesForTheDisplayUnderTheWindow)
{
    editor->windowSizer().setUiScreenPercent (50);
    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_EQ (shaper::settings::getInt ("uiScalePct", -1), 0);
    editor->windowSizer().setUiScreenPercent (100);
    EXPECT_EQ (editor->getWidth(), expectedFit().getWidth());
    EXPECT_EQ (editor->getHeight(), expectedFit().getHeight());
    const auto insets = shaper::ui::windowFrameInsets (editor->getPeer());
    EXPECT_GE (insets.width, 0);
    EXPECT_GE (insets.height, 0);
    EXPECT_FALSE (shaper::ui::windowFrameInsets (nullptr).valid);
}

} // namespace
