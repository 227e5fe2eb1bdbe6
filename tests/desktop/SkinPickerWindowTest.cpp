/*
 * Drives a SkinPicker through the peer of a real window and checks how it reacts to the wheel, to
 * clicks outside it, and to losing the keyboard focus. The fixture fills the left of the window
 * with the picker and leaves a strip on the right where a plain component lies, so the point (270,
 * 50) is outside the picker but over that component. Closing and taking the focus back happen in
 * tick(), which the tests call by hand, so each stage can be checked before and after it.
 */
#include "DesktopWindow.h"
#include "support/MessagePump.h"

#include "support/FreshTempFolder.h"
#include "ui/SkinPicker.h"
#include "ui/skin/SkinLibrary.h"

#include <gtest/gtest.h>

namespace shaper::ui
{
namespace
{
    // The picker beside another component in one window, wheel events sent through the window's
    // peer as the windowing system sends them.
    class SkinPickerWindow : public ::testing::Test
    {
    protected:
        SkinPickerWindow()
        {
            // Three fresh folders replace the skin roots, so the skins installed on the machine
            // cannot influence a test. The destructor deletes them and removes the override.
            juce::Array<juce::File> roots;
            for (const auto* stem : { "picker-builtin", "picker-common", "picker-user" })
                roots.add (test::makeFreshTempFolder (stem));
            skin::setRootsForTesting (roots);
            skin::resetForTesting();
            // The collapsed groups are static and outlive a picker. A group left collapsed by an
            // earlier test would change the rows of this one.
            SkinPicker::collapsedGroups().clear();
            std::vector<SkinPicker::Item> items;
            for (int i = 0; i < 30; ++i)
                items.push_back ({ "Skin " + juce::String (i).paddedLeft ('0', 2), "Set", {} });
            SkinPicker::Host host;
            host.onChoose = [] (const juce::String&) {};
            // Closing destroys nothing here: the fixture keeps owning the picker, so a test can
            // still ask a closed one for its state.
            host.onClose = [] {};
            picker = std::make_unique<SkinPicker> (std::move (items), "Skin 00", host);
            window = std::make_unique<test::DesktopWindow> (other, juce::Rectangle<int> (250, 0, 50, 200));
            window->window.setSize (300, 310);
            // The picker ends at x = 240 in a window 300 wide, while the other component starts at
            // x = 250.
            picker->setBounds (0, 0, 240, 296);
            window->window.addAndMakeVisible (*picker);
        }

        // The order matters. The picker goes first, so that whatever it posts on the way out is
        // already queued when the messages are delivered, and the folders are deleted while
        // skin::roots() still lists the temporary ones.
        ~SkinPickerWindow() override
        {
            picker.reset();
            window.reset();
            // Runs the revert the picker posted, then forgets the temporary roots.
            shaper::test::deliverPosted();
            for (const auto& root : skin::roots())
                root.deleteRecursively();
            skin::resetForTesting();
            skin::setRootsForTesting (std::nullopt);
        }

        // Moves the pointer before turning the wheel, and advances the window's clock by 20 ms so
        // the wheel event is later than the move. A negative deltaY steps forward through the
        // skins or scrolls the list down.
        void wheel (juce::Point<float> at, float deltaY, bool smooth)
        {
            juce::MouseWheelDetails details{};
            details.deltaY = deltaY;
            details.isSmooth = smooth;
            window->move (at);
            window->timeMs += 20;
            if (auto* peer = window->window.getPeer())
                peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, window->timeMs, details);
        }

        // Needs a selected item, because the index is used without a range check.
        juce::String selected() const { return picker->getItems()[(size_t) picker->getSelectedItem()].name; }

        // Declared first so that it is destroyed last, after the window that shows it.
        juce::Component other;
        std::unique_ptr<SkinPicker> picker;
        std::unique_ptr<test::DesktopWindow> window;
    };

    TEST_F (SkinPickerWindow, TheWheelOverTheRestOfTheWindowStepsThroughTheSkins)
    {
        ASSERT_TRUE (picker->isShowing());
        // The false argument asks whether the picker is modal at all, not whether it is the
        // foremost modal component.
        EXPECT_TRUE (picker->isCurrentlyModal (false));
        const juce::Point<float> outside{ 270.0f, 50.0f };
        // A wheel that is not smooth moves one skin per event: 00 to 01, back to 00, then past the
        // start to 29.
        wheel (outside, -0.5f, false);
        EXPECT_EQ (selected(), "Skin 01");
        wheel (outside, 0.5f, false);
        wheel (outside, 0.5f, false);
        EXPECT_EQ (selected(), "Skin 29") << "wraps to the last";

        wheel (outside, -0.15f, true);
        EXPECT_EQ (selected(), "Skin 29") << "a smooth wheel steps every 0.2";
        // The smooth deltas add up across events. The 0.15 kept from before and this 0.3 make
        // 0.45, which is two steps of 0.2: from 29 to 00 to 01. Without the kept part it would be
        // one step, ending at 00.
        wheel (outside, -0.3f, true);
        EXPECT_EQ (selected(), "Skin 01");
        EXPECT_EQ (picker->getPreviewName(), "Skin 01");
    }

    TEST_F (SkinPickerWindow, TheWheelOverTheListScrollsItInstead)
    {
        ASSERT_TRUE (picker->isShowing());
        const auto listCentre = picker->getViewport().getBounds().getCentre().toFloat();
        window->move (listCentre); // hovering highlights the row under the pointer
        // Read after the move, because hovering alone can change the selection. What follows then
        // tests the wheel only.
        const auto before = picker->getSelectedItem();
        wheel (listCentre, -0.5f, false);
        EXPECT_EQ (picker->getSelectedItem(), before);
        EXPECT_GT (picker->getViewport().getViewPositionY(), 0);
    }

    TEST_F (SkinPickerWindow, AClickOutsideWhileModalClosesAndRestores)
    {
        ASSERT_TRUE (picker->isCurrentlyModal (false));
        window->press ({ 270.0f, 50.0f }, juce::ModifierKeys::leftButtonModifier);
        window->release ({ 270.0f, 50.0f });
        picker->tick(); // the picker closes at the first tick after the release
        EXPECT_TRUE (picker->isClosing());
        EXPECT_FALSE (picker->isVisible());
        EXPECT_FALSE (picker->isCurrentlyModal (false));
    }

    // Holds the button across a tick to show that the picker stays modal until the release. If it
    // let go at the press, the drag or the release would land on the component below as half a
    // click.
    TEST_F (SkinPickerWindow, AClickOutsideOnlyClosesThePickerAndNeverReachesWhatIsUnderIt)
    {
        struct Counter : juce::MouseListener
        {
            int presses = 0, releases = 0;
            void mouseDown (const juce::MouseEvent&) override { ++presses; }
            void mouseUp (const juce::MouseEvent&) override { ++releases; }
        } heard;
        // The listener is a local object while the component belongs to the fixture, so it has to
        // be removed before the test body ends.
        other.addMouseListener (&heard, false);
        const juce::Point<float> outside{ 270.0f, 50.0f };
        window->press (outside, juce::ModifierKeys::leftButtonModifier);
        picker->tick();
        EXPECT_TRUE (picker->isCurrentlyModal (false)) << "modal until the button is let go";
        window->send (outside + juce::Point<float> (4.0f, 6.0f), juce::ModifierKeys::leftButtonModifier);
        window->release (outside);
        picker->tick();
        EXPECT_TRUE (picker->isClosing());
        EXPECT_FALSE (picker->isCurrentlyModal (false));
        EXPECT_EQ (heard.presses, 0);
        EXPECT_EQ (heard.releases, 0);

        window->press (outside, juce::ModifierKeys::leftButtonModifier);
        window->release (outside);
        EXPECT_EQ (heard.presses, 1) << "the next click reaches it";
        other.removeMouseListener (&heard);
    }

    TEST_F (SkinPickerWindow, ThePanelIsOpaqueAndTheSearchBoxTakesTheFocus)
    {
        // The snapshot holds the picker and its children without what lies behind them, so an
        // alpha below 255 would mean the window shows through at that point.
        const auto snapshot = picker->createComponentSnapshot (picker->getLocalBounds(), true);
        for (const auto& at : { juce::Point<int> (120, 100), juce::Point<int> (120, 200), juce::Point<int> (20, 150) })
            EXPECT_EQ (snapshot.getPixelAt (at.x, at.y).getAlpha(), 255) << at.toString();

        // The other component takes the focus first, so the picker's grab has to win it from a
        // component that wants it.
        other.setWantsKeyboardFocus (true);
        other.grabKeyboardFocus();
        picker->grabKeyboardFocus();
        EXPECT_TRUE (picker->getSearchBox().hasKeyboardFocus (false));

        // The window's focus events may hand the focus to what held it before the picker opened.
        juce::Component::unfocusAllComponents();
        // The true argument includes child components, so this also rules out the search box still
        // holding the focus.
        ASSERT_FALSE (picker->hasKeyboardFocus (true));
        picker->tick();
        EXPECT_TRUE (picker->getSearchBox().hasKeyboardFocus (false)) << "the next tick takes it back";
    }
} // namespace
} // namespace shaper::ui
