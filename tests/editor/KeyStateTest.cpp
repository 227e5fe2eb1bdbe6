/*
 * Drives the escape latch and the alt query with a fake keyboard in place of the real one. After a
 * clear, a held escape is not reported until a poll has seen the key up or the latch is armed by
 * hand; from then on a held key answers true to repeated polls. The latch is reached through free
 * functions, not an object, so a test that relies on its state sets it first. The last test checks
 * that opening the editor performs the clear.
 */
#include "editor/KeyState.h"
#include "editor/EditorFixture.h"
#include "editor/FakeKeyboard.h"

#include <vector>

namespace shaper::test
{
namespace
{
    TEST (EscapeLatch, AnEscapeHeldSinceTheLatchWasClearedCountsOnlyAfterItWasLetGo)
    {
        FakeKeyboard keys;
        keys.holdEscape();
        ui::clearEscapeLatch();
        EXPECT_FALSE (ui::escapePressed()) << "held since before the clear";
        EXPECT_FALSE (ui::escapePressed());

        keys.releaseAll();
        EXPECT_FALSE (ui::escapePressed()) << "up: arms the latch, reports nothing";

        keys.holdEscape();
        EXPECT_TRUE (ui::escapePressed());
        EXPECT_TRUE (ui::escapePressed()) << "a true answer keeps the latch: every poller of the frame sees it";
    }

    // Arming stands in for the poll that sees the key up, so a key still down since the clear
    // counts at once. Another clear takes that back.
    TEST (EscapeLatch, ArmingCountsAnEscapeKeyPressAsSeenUp)
    {
        FakeKeyboard keys;
        keys.holdEscape();
        ui::clearEscapeLatch();
        ASSERT_FALSE (ui::escapePressed());
        ui::armEscapeLatch();
        EXPECT_TRUE (ui::escapePressed());
        ui::clearEscapeLatch();
        EXPECT_FALSE (ui::escapePressed());
    }

    TEST (EscapeLatch, PollsTheLayoutsEscapeKeyElseCode27)
    {
        struct Case
        {
            int mapping;
            int polled;
        };
        // A mapping of -1 means the layout offers no key for escape, and the code falls back to
        // 27. Other mappings pass through unchanged.
        for (const auto& c :
             { Case{ juce::KeyPress::escapeKey, juce::KeyPress::escapeKey }, Case{ 0x1234, 0x1234 }, Case{ -1, 27 } })
        {
            FakeKeyboard keys;
            keys.escapeMapping = c.mapping;
            EXPECT_EQ (ui::escapeKeyCode(), c.polled) << c.mapping;
            // Emptied so that the size check counts only the queries of a single escapePressed
            // call.
            keys.polled.clear();
            ui::escapePressed();
            ASSERT_EQ (keys.polled.size(), 1u);
            EXPECT_EQ (keys.polled.front(), c.polled) << c.mapping;

            // Only the expected code is down, so a true answer proves that this very code was
            // looked up.
            keys.down = { c.polled };
            ui::armEscapeLatch();
            EXPECT_TRUE (ui::escapePressed()) << c.mapping;
        }
    }

    TEST (KeyState, AltHeldReadsOnlyTheAltModifier)
    {
        FakeKeyboard keys;
        struct Case
        {
            int flags;
            bool alt;
        };
        for (const auto& c : { Case{ 0, false }, Case{ juce::ModifierKeys::altModifier, true },
                               Case{ juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier, false },
                               Case{ juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier, true } })
        {
            keys.mods = juce::ModifierKeys (c.flags);
            EXPECT_EQ (ui::altHeld(), c.alt) << c.flags;
        }
    }

    using EscapeOnOpen = EditorFixture;

    TEST_F (EscapeOnOpen, AnEscapeHeldWhileTheEditorOpensClosesNothingUntilPressedAgain)
    {
        FakeKeyboard keys;
        ui::armEscapeLatch(); // seen up while an earlier window was open
        keys.holdEscape();
        // Shows the latch is armed beforehand, so the false answer after open() can only come from
        // opening.
        ASSERT_TRUE (ui::escapePressed());

        open();
        EXPECT_FALSE (ui::escapePressed()) << "the editor cleared the latch";
        keys.releaseAll();
        EXPECT_FALSE (ui::escapePressed());
        keys.holdEscape();
        EXPECT_TRUE (ui::escapePressed());
    }
} // namespace
} // namespace shaper::test
