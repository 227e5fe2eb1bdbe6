/*
 * Opens a real plugin editor and checks when its notices appear, close, replace one another or
 * stay away. The tests work on a processor made by the plugin's factory function and on an editor
 * built over it by open(). A warning from the curve panel is posted rather than shown at once, so
 * a test causes it, pumps the message queue and then asks getOpenDialog() what is open. The
 * settings file and the display area outlive a single test, so the fixture resets them on both
 * sides of it.
 */
#include "chain/Chain.h"
#include "chain/algo/AlgoCatalogue.h"
#include "curve/CurveModel.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "support/ConstantCurveTable.h"
#include "support/MessagePump.h"
#include "ui/AlgoPage.h"
#include "ui/DisplayArea.h"
#include "ui/FullAreaPage.h"

#include <gtest/gtest.h>

#include <memory>

// The factory function that JUCE's plugin wrappers call. Its result is a raw pointer that the
// caller must own.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{
namespace
{
    // An editor whose notices open as real windows on the display.
    class EditorNoticeWindow : public ::testing::Test
    {
    protected:
        // The settings go first, so a processor or editor that reads them finds nothing left by an
        // earlier run.
        void SetUp() override
        {
            settings::settingsFile().deleteFile();
            ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 1280, 800); });
            // The cast is unchecked and holds as long as the factory builds a
            // ShaperAudioProcessor.
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        }

        // The editor was built on a reference to the processor, so it has to be destroyed before
        // it.
        void TearDown() override
        {
            editor.reset();
            processor.reset();
            ui::setDisplayAreaForTesting ({});
            settings::settingsFile().deleteFile();
        }

        // The assignment destroys an old editor after the new one is built. A test that reopens
        // therefore resets editor first, or two would briefly share the processor.
        ShaperAudioProcessorEditor& open()
        {
            editor = std::make_unique<ShaperAudioProcessorEditor> (*processor);
            return *editor;
        }

        std::unique_ptr<ShaperAudioProcessor> processor;
        std::unique_ptr<ShaperAudioProcessorEditor> editor;
    };

    constexpr int stage = c2r2;

    // Builds a chain of one op with the algorithm's default controls, then overwrites control 0.
    // The uid is fixed, so chainOf ("warp.gamma") and chainOf ("warp.gamma", 0.9f) differ in that
    // value alone.
    chain::ChainPtr chainOf (const char* id, float value = 0.5f)
    {
        chain::Op op;
        op.setAlgoId (id);
        op.uid = 7;
        algo::defaultControlValues (id, op.values);
        op.values[0] = value;
        return chain::makeChain ({ op });
    }

    // Returns a reference into the processor's own stage; callers hold an EditLock while they
    // change it.
    model::CurveModel& layerA (ShaperAudioProcessor& processor)
    {
        return processor.stageArea().stage (stage).layers[0];
    }

    // Null means no button or more than one, so a non-null result also proves that the window has
    // a single button among its direct children.
    juce::TextButton* onlyButton (juce::Component& window)
    {
        juce::TextButton* found = nullptr;
        int buttons = 0;
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                found = button;
                ++buttons;
            }
        return buttons == 1 ? found : nullptr;
    }

    TEST_F (EditorNoticeWindow, ANoticeIsANonBlockingWindowClosedByReturnAndReplacedByTheNext)
    {
        auto& shown = open();
        shown.dialogs().showNotice ("First", "one");
        // Nothing is pumped before this, so the window must already exist when showNotice returns.
        auto* first = dynamic_cast<juce::AlertWindow*> (shown.dialogs().getOpenDialog());
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->getName(), "First");
        EXPECT_EQ (first->getDescription(), "one");
        auto* ok = onlyButton (*first);
        ASSERT_NE (ok, nullptr);
        EXPECT_EQ (ok->getButtonText(), "OK");
        EXPECT_TRUE (ok->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));

        shown.dialogs().showNotice ("Second", "two");
        auto* second = shown.dialogs().getOpenDialog();
        ASSERT_NE (second, nullptr);
        EXPECT_EQ (second->getName(), "Second");
        deliverPosted(); // the replaced window's close leaves the new one open
        EXPECT_EQ (shown.dialogs().getOpenDialog(), second);

        // The key goes straight to the window, but the dialog is let go through the message queue,
        // hence the wait.
        EXPECT_TRUE (second->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_TRUE (deliverUntil ([&shown] { return shown.dialogs().getOpenDialog() == nullptr; }));
    }

    TEST_F (EditorNoticeWindow, StaleFramesWarnOncePerArrangementChangeNeverOnTheFirstTickOrForValues)
    {
        struct Case
        {
            // How many cells get a saved frame, which is also the count the message must quote.
            int frames;
        };
        for (const auto c : { Case{ 1 }, Case{ 2 } })
        {
            // The previous case's editor goes before the layer is rebuilt, so it never sees this
            // setup as a change.
            editor.reset();
            {
                ShaperAudioProcessor::EditLock lock (*processor);
                auto& layer = layerA (*processor);
                layer.setChain (chainOf ("warp.gamma"));
                // Both cells are emptied because the processor is kept between cases, and a
                // leftover frame would falsify the count.
                for (int cell = 0; cell < 2; ++cell)
                    layer.clearFrame (cell);
                for (int cell = 0; cell < c.frames; ++cell)
                    ASSERT_TRUE (layer.setFrame (cell, layer, constantTable (0.5f)));
            }
            auto& shown = open(); // its first tick only remembers the chains
            deliverPosted();
            EXPECT_EQ (shown.dialogs().getOpenDialog(), nullptr);

            {
                ShaperAudioProcessor::EditLock lock (*processor);
                // Same algorithm, with control 0 going from 0.5 to 0.9: the arrangement is
                // unchanged, so no warning may follow.
                layerA (*processor).setChain (chainOf ("warp.gamma", 0.9f));
            }
            shown.renderClockTick (0.0);
            deliverPosted();
            EXPECT_EQ (shown.dialogs().getOpenDialog(), nullptr) << "control values only";

            {
                ShaperAudioProcessor::EditLock lock (*processor);
                // A different algorithm id changes the arrangement that the frames were saved
                // under.
                layerA (*processor).setChain (chainOf ("warp.ripple"));
            }
            shown.renderClockTick (0.0);
            EXPECT_EQ (shown.dialogs().getOpenDialog(), nullptr) << "delivered later, never inside the tick";
            deliverPosted();
            auto* notice = shown.dialogs().getOpenDialog();
            ASSERT_NE (notice, nullptr) << c.frames;
            EXPECT_EQ (notice->getName(), "Saved frames are stale");
            EXPECT_EQ (notice->getDescription(), ui::CurvePanel::staleFramesMessage (c.frames));

            EXPECT_TRUE (notice->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
            ASSERT_TRUE (deliverUntil ([&shown] { return shown.dialogs().getOpenDialog() == nullptr; }));
            // The chain is still warp.ripple and the frames are still there, so a second notice
            // here would mean the change was not remembered.
            shown.renderClockTick (0.0);
            deliverPosted();
            EXPECT_EQ (shown.dialogs().getOpenDialog(), nullptr) << "once per change";
        }
    }

    TEST_F (EditorNoticeWindow, AStaleNoticeIsDroppedWhileADialogIsOpenOrOnceTheEditorIsGone)
    {
        auto& shown = open();
        shown.dialogs().showNotice ("Open", "already");
        auto* first = shown.dialogs().getOpenDialog();
        // Called directly, so no chain or frame is needed. Both warnings are posted while a dialog
        // is open, and neither may take its place.
        shown.curvePanel().warnFramesBroken (3);
        shown.curvePanel().warnFramesBroken (0);
        deliverPosted();
        EXPECT_EQ (shown.dialogs().getOpenDialog(), first);

        shown.curvePanel().warnFramesBroken (1);
        editor.reset();
        deliverPosted(); // must not touch the destroyed editor
    }
    TEST_F (EditorNoticeWindow, APageCommitThatReplacesThePadsAlgorithmsWarnsOfTheStaleFrames)
    {
        auto& shown = open();
        // Without a saved frame there would be nothing to go stale.
        shown.padPanel().saveFrameToGrid();
        shown.curvePanel().checkStaleFrames(); // what a tick does: the first look only remembers
        deliverPosted();
        ASSERT_EQ (shown.dialogs().getOpenDialog(), nullptr);
        // built owns the page, and page below is just a typed view of it.
        auto built = shown.padPanel().algoPages().makeAlgoPage (1);
        auto* page = dynamic_cast<ui::AlgoPage*> (built.get());
        ASSERT_NE (page, nullptr);
        // No tick or checkStaleFrames() call follows in the test, so the warning has to come from
        // the commit.
        page->removeAlgorithm (0);
        deliverPosted();
        auto* notice = shown.dialogs().getOpenDialog();
        ASSERT_NE (notice, nullptr) << "the commit itself looks at the saved frames";
        EXPECT_EQ (notice->getName(), "Saved frames are stale");
    }

} // namespace
} // namespace shaper::test
