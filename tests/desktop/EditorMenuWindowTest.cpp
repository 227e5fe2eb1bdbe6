#include "DesktopEditor.h"

#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "state/TuneKeys.h"
#include "support/MessagePump.h"
#include "ui/DisplayArea.h"
#include "ui/RepaintCounter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using shaper::ShaperAudioProcessor;
using shaper::ShaperAudioProcessorEditor;

// An editor's menus on a real desktop, where a host can close the editor while one is open.
class EditorMenuWindow : public shaper::test::DesktopEditor
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        DesktopEditor::TearDown();
    }

    /** The open menu's window: the desktop component that is neither the editor nor one of its own
        windows. */
    static juce::Component* openMenuWindow (const juce::Component* besides)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i);
                window != besides && window->isShowing() && window->getName() == "menu")
                return window;
        return nullptr;
    }

    // Counts every value a parameter reports.
    struct WriteCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++writes; }
        void parameterGestureChanged (int, bool) override { ++writes; }
        int writes = 0;
    };
};

TEST_F (EditorMenuWindow, AChoiceInTheSyncMenuAfterTheEditorClosedWritesNothing)
{
    auto* sync = processor->parameters().getParameter ("smoothSync");
    ASSERT_NE (sync, nullptr);
    sync->setValueNotifyingHost (sync->convertTo0to1 (3.0f));
    const float before = sync->getValue();

    auto& knob = editor->dock().glide().knob();
    juce::Desktop::setMousePosition (knob.getScreenBounds().getCentre());
    editor->dock().glide().showSmoothSyncMenu();
    auto* menu = openMenuWindow (editor.get());
    ASSERT_NE (menu, nullptr) << "the menu opens on the desktop";
    const juce::Component::SafePointer<juce::Component> menuAlive (menu);

    WriteCounter counter;
    sync->addListener (&counter);
    editor.reset(); // the host closes the editor under the open menu

    // The first item ("Off") chosen by the keys would write 0 if the choice reached anything.
    if (menuAlive != nullptr)
    {
        menuAlive->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        if (menuAlive != nullptr)
            menuAlive->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
    // The menu's own callbacks are posted: delivered until it has gone, and what it posted on the way.
    EXPECT_TRUE (shaper::test::deliverUntil ([&menuAlive] { return menuAlive == nullptr; }))
        << "the menu has closed and run its result";
    shaper::test::deliverPosted();

    sync->removeListener (&counter);
    EXPECT_EQ (counter.writes, 0);
    EXPECT_EQ (sync->getValue(), before);
}

TEST_F (EditorMenuWindow, ADismissedMenuAnswersZeroOnlyWhenAskedAndTheMorphCellMenuAsks)
{
    // Without the frame tick only the menus' own answers run.
    editor->getRenderClock().detach (*editor);
    auto* reveal = dynamic_cast<juce::Slider*> (shaper::ui::tuneComponentForKey ("morphRevealSlider"));
    ASSERT_NE (reveal, nullptr);
    reveal->setValue (1.0, juce::sendNotificationSync);
    auto& pad = editor->padPanel().getMorphPad();
    juce::Desktop::setMousePosition (pad.getScreenBounds().getCentre());

    // A plain menu says nothing when dismissed; one shown to report its dismissal answers 0.
    for (const bool report : { false, true })
    {
        std::vector<int> answers;
        juce::PopupMenu menu;
        menu.addItem (1, "One");
        editor->menus().showEditorMenu (
            menu, pad, [&answers] (int id) { answers.push_back (id); }, false, report);
        auto* window = openMenuWindow (editor.get());
        ASSERT_NE (window, nullptr) << report;
        const juce::Component::SafePointer<juce::Component> shown (window);
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (shaper::test::deliverUntil ([&shown] { return shown == nullptr; }));
        shaper::test::deliverPosted();
        EXPECT_EQ (answers, report ? std::vector<int>{ 0 } : std::vector<int>{}) << report;
    }

    // The morph cell menu is one that asks: its dismissal repaints the pad after the resync.
    editor->padPanel().showMorphCellMenu (1);
    auto* window = openMenuWindow (editor.get());
    ASSERT_NE (window, nullptr);
    const juce::Component::SafePointer<juce::Component> shown (window);
    shaper::test::deliverPosted();
    auto& repaints = shaper::test::countRepaints (pad);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (shaper::test::deliverUntil ([&shown] { return shown == nullptr; }));
    shaper::test::deliverPosted();
    EXPECT_FALSE (repaints.areas.empty());
}
} // namespace

namespace
{
// The morph cell menu driven as a musician drives it: a right press on a cell of the shown morph
// pad opens the real menu, and its first item, chosen with the keys, stores the state there.
TEST_F (EditorMenuWindow, ARightPressOnAMorphCellOpensItsMenuAndItsFirstItemStoresTheState)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    auto* reveal = dynamic_cast<juce::Slider*> (shaper::ui::tuneComponentForKey ("morphRevealSlider"));
    ASSERT_NE (reveal, nullptr);
    reveal->setValue (1.0, juce::sendNotificationSync);
    editor->padPanel().syncMorphPad();
    auto& pad = editor->padPanel().getMorphPad();
    ASSERT_TRUE (pad.isVisible());
    // Cell 6 (index 5): second column, second row from the top.
    const auto cell =
        editor->getLocalPoint (&pad, juce::Point<float> (pad.getWidth() * 0.375f, pad.getHeight() * 0.375f));
    auto* hit = editor->getComponentAt (cell.roundToInt());
    ASSERT_TRUE (hit == &pad || pad.isParentOf (hit));
    ASSERT_FALSE (processor->morph().cellBlobs().filled[5]);

    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    send (cell, right);
    send (cell, {});
    juce::Component* menu = nullptr;
    ASSERT_TRUE (
        shaper::test::deliverUntil ([&menu, this] { return (menu = openMenuWindow (editor.get())) != nullptr; }))
        << "the cell's menu opens";
    const juce::Component::SafePointer<juce::Component> shown (menu);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    if (shown != nullptr)
        shown->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (shaper::test::deliverUntil ([this] { return processor->morph().cellBlobs().filled[5]; }))
        << "\"Save the current state to cell 6\" stored it";
    EXPECT_FALSE (processor->morph().cellBlobs().filled[4]);
}
} // namespace
