#include "DesktopEditor.h"

#include "support/MessagePump.h"
#include "ui/SkinPicker.h"

namespace shaper::test
{
namespace
{
    // The editor's keyboard focus around its own dialogs and its skin picker, in a real window: what
    // a musician types or presses after one of them closes.
    class EditorFocusWindow : public DesktopEditor
    {
    protected:
        // The first-run notices would open over the editor while the test waits for its dialogs.
        void beforeOpen() override { skipFirstRunNotices(); }

        int nodeCount()
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            return (int) processor->model().curveForEdit (editor->getEditorState().editedStage(), 0).nodes.size();
        }

        juce::Point<float> curveCentre()
        {
            auto& curve = editor->curvePanel().area().getCurveEditor();
            return editor->getLocalPoint (&curve, curve.getLocalBounds().getCentre().toFloat());
        }

        void click (juce::Point<float> at)
        {
            send (at, juce::ModifierKeys::leftButtonModifier);
            send (at, {});
        }

        /** A click on the dialog's button as the windowing system sends it to the dialog's window. */
        static void clickDialogButton (juce::AlertWindow& dialog, const juce::String& text)
        {
            for (auto* child : dialog.getChildren())
            {
                auto* button = dynamic_cast<juce::TextButton*> (child);
                if (button == nullptr || button->getButtonText() != text)
                    continue;
                auto* peer = dialog.getPeer();
                ASSERT_NE (peer, nullptr);
                const auto at = dialog.getLocalPoint (button, button->getLocalBounds().getCentre()).toFloat();
                juce::Desktop::setMousePosition (dialog.localPointToGlobal (at).roundToInt());
                const auto sendAt = [peer, at] (juce::ModifierKeys mods, juce::int64 ms)
                {
                    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, ms);
                };
                const auto now = juce::Time::currentTimeMillis();
                sendAt (juce::ModifierKeys::leftButtonModifier, now);
                sendAt ({}, now + 20);
                // The pointer leaves the dialog's place, which may lie over the editor's controls.
                juce::Desktop::setMousePosition ({ 0, 0 });
                return;
            }
            FAIL() << "no button " << text;
        }
    };

    TEST_F (EditorFocusWindow, AfterThePadDialogClosesTheKeysReachTheEditorAgain)
    {
        for (const auto* answer : { "APPLY", "CANCEL" })
        {
            SCOPED_TRACE (answer);
            editor->grabKeyboardFocus();
            ASSERT_TRUE (editor->hasKeyboardFocus (true));
            editor->presetBar().askImportToggles ("Load preset: Lead", {});
            auto* dialog = dynamic_cast<juce::AlertWindow*> (editor->dialogs().getOpenDialog());
            ASSERT_NE (dialog, nullptr);
            ASSERT_TRUE (deliverUntil ([dialog] { return dialog->isShowing(); }));
            dialog->grabKeyboardFocus(); // where the window manager puts it
            clickDialogButton (*dialog, answer);
            ASSERT_TRUE (deliverUntil ([this] { return editor->dialogs().getOpenDialog() == nullptr; }));
            deliverPosted();

            EXPECT_TRUE (editor->hasKeyboardFocus (true)) << "the focus comes back without a click";
            const int stage = editor->getEditorState().editedStage();
            EXPECT_TRUE (editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::rightKey)));
            EXPECT_NE (editor->getEditorState().editedStage(), stage) << "the next key reaches the editor";
        }
    }

    TEST_F (EditorFocusWindow, TheEditorTakesTheKeysFromTheWindowThatHoldsIt)
    {
        // The window a host or the stand-alone puts the editor in takes the focus for itself when
        // it opens and when a dialog's window goes.
        editor->removeFromDesktop();
        juce::Component holder;
        holder.setWantsKeyboardFocus (true);
        holder.setBounds (10, 10, editor->getWidth(), editor->getHeight());
        holder.addAndMakeVisible (*editor);
        editor->setTopLeftPosition (0, 0);
        holder.addToDesktop (0);
        holder.setVisible (true);
        holder.grabKeyboardFocus();
        ASSERT_TRUE (holder.hasKeyboardFocus (false));

        editor->tickFrame (33.0, 33.0);
        EXPECT_TRUE (editor->hasKeyboardFocus (true)) << "the next frame takes it into the editor";
        holder.removeChildComponent (editor.get());
        holder.removeFromDesktop();
        editor->addToDesktop (0); // as the fixture left it, for its tear-down
    }

    TEST_F (EditorFocusWindow, TheSkinPickerTakesTheTypingAndAClickOutsideOnlyClosesIt)
    {
        editor->grabKeyboardFocus();
        editor->overlays().openSkinPicker ({ { "Ember", {}, {} }, { "Frost", {}, {} } });
        auto* picker = editor->overlays().getSkinPicker();
        ASSERT_NE (picker, nullptr);
        ASSERT_TRUE (picker->isShowing());
        EXPECT_TRUE (picker->getSearchBox().hasKeyboardFocus (false));
        EXPECT_TRUE (editor->getPeer()->handleKeyPress (juce::KeyPress ('f', {}, 'f')));
        EXPECT_EQ (picker->getSearchBox().getText(), "f") << "typing goes to the search box at once";

        const int before = nodeCount();
        const auto onCurve = curveCentre();
        ASSERT_FALSE (
            picker->getBounds().contains (editor->getContent().getLocalPoint (editor.get(), onCurve).toInt()));
        click (onCurve);
        picker->tick();
        EXPECT_TRUE (picker->isClosing());
        EXPECT_EQ (nodeCount(), before) << "the click only closed the picker";

        deliverPosted();
        timeMs += 1000; // a click of its own, not the second of a double-click
        click (onCurve);
        EXPECT_EQ (nodeCount(), before + 1) << "the next click on the curve adds its node";
    }

} // namespace
} // namespace shaper::test
