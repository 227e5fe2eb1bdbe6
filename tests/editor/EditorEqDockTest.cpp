/*
 * Checks the docked control of the selected EQ node from outside: a test writes node parameters by
 * id, selects the node on the spectrum overlay, installs the "eqNode" claim, then calls the
 * claim's and the docked control's callbacks as a press, drag or wheel turn would. Results are
 * read back as stored fields, as captions and handle positions of the docked view, and as undo
 * step names. The overlay's target and selected node, and the claim now docked, are the state
 * shared by these steps, so they must be set before the callbacks run. Tests on the tick fixture
 * also choose the held modifier keys and run the frames by hand, since key and value changes made
 * elsewhere reach the dock at a frame.
 */
#include "editor/EditorFixture.h"
#include "editor/FakeKeyboard.h"
#include "editor/SpectrumOverlayTestAccess.h"
#include "ui/RepaintCounter.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    using Overlay = ui::SpectrumOverlay;

    // Values as the type parameter stores them. They are not positions on the peek ring: Bell is
    // stored as 0 but sits at ring position 2, and High Pass is stored as 4 but sits at 6. Value
    // 6, used as a bare number below, is the Band Pass.
    enum Type : int
    {
        bell = 0,
        lowShelf = 1,
        lowPass = 3,
        highPass = 4,
        notch = 5,
        allPass = 7,
        tiltShelf = 8,
        vowelBell = 15
    };

    class EditorEqDock : public EditorFixture
    {
    protected:
        // A failed assertion in here makes GoogleTest skip the test body, so the tests use both
        // pointers without checking them.
        void SetUp() override
        {
            EditorFixture::SetUp();
            open();
            overlay = &static_cast<Overlay&> (editor->eqPanel().getSpectrumOverlay());
            // The default target of these tests. The detail filter tests replace it, and the
            // helpers read the overlay's target at each call, so they follow such a change.
            overlay->setTarget ({ 1, false });
            claim = editor->dock().findDockClaim ("eqNode");
            ASSERT_NE (claim, nullptr);
        }

        // Takes the value in its own unit, such as 1000 for 1000 Hz, and converts it, because the
        // host call expects 0 to 1. A failed assertion leaves just this helper, so the test itself
        // runs on.
        void set (const juce::String& id, float plain)
        {
            auto* parameter = processor->findParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        // An id without a value gives -12345, far from the numbers the tests expect, so a wrong id
        // shows up as a failed comparison.
        float raw (const juce::String& id) const
        {
            const auto value = processor->findRawParameterValue (id);
            return value.exists() ? value.get() : -12345.0f;
        }

        // Reads the stored value in plain units; fieldNorm() on the overlay's fields gives the
        // same kind of field as a 0 to 1 handle position.
        float field (int node, int kind) const
        {
            return raw (ui::eqtarget::stageKindId (overlay->getTarget(), node, kind));
        }

        /** Turns a node on with these values, selects it, lets the history take the state as its
            baseline and docks the node claim. */
        void dockNode (int node, int type, float hz = 1000.0f, float db = 0.0f)
        {
            const auto t = overlay->getTarget();
            set (ui::eqtarget::enabledId (t, node), 1.0f);
            set (ui::eqtarget::typeId (t, node), (float) type);
            set (ui::eqtarget::freqId (t, node), hz);
            set (ui::eqtarget::gainId (t, node), db);
            overlay->setSelectedNode (node);
            // Closes the writes above into a step of their own. A test can then tell by steps()[0]
            // whether its action recorded something: it still reads "setup" if not.
            processor->history().commitUndoTransaction ("setup");
            // Installed last, so the docked view is built from a node that already has its values
            // and is selected.
            editor->dock().getDockBroker().install (claim);
        }

        // Newest first: index 0 is the step the next undo takes back.
        juce::StringArray steps() const { return processor->history().undoManager().getUndoDescriptions(); }

        zemra::DualXYControl& docked() { return editor->dock().getDockedControl(); }

        // Both pointers are borrowed from the open editor; the fixture deletes neither.
        Overlay* overlay = nullptr;
        ui::DockClaim* claim = nullptr;
    };

    const juce::ModifierKeys noKeys;
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
    const juce::ModifierKeys ctrlAlt (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);

    // The same, with the frame tick run by hand on a clock and keys the test holds.
    class EditorEqDockTick : public EditorEqDock
    {
    protected:
        // Moves the clock by one frame at 30 frames a second, about 33.3 ms, and hands over both
        // the elapsed and the absolute time so that the two agree.
        void tick()
        {
            constexpr double frameMs = 1000.0 / 30.0;
            nowMs += frameMs;
            editor->tickFrame (frameMs, nowMs);
        }

        // Gives the point where a handle should stand for two fields. The axis numbers used in
        // these tests are 1 frequency, 2 gain, 3 Q, 4 slope, 7 amount, 9 floor and 10 balance.
        juce::Point<float> norms (int node, int xAxis, int yAxis) const
        {
            return { overlay->fields().fieldNorm (overlay->getTarget(), node, xAxis),
                     overlay->fields().fieldNorm (overlay->getTarget(), node, yAxis) };
        }

        static void expectAt (juce::Point<float> shown, juce::Point<float> expected, const char* what)
        {
            EXPECT_NEAR (shown.x, expected.x, 1.0e-4f) << what;
            EXPECT_NEAR (shown.y, expected.y, 1.0e-4f) << what;
        }

        // Set its mods and then call tick(); the docked faces take up the new keys at that frame.
        FakeKeyboard keys;
        double nowMs = 100000.0;
    };
} // namespace

// The whole part of a ring position picks the type, the fraction is the blend towards the next
// type on the ring, and the last argument sets the frequency, where 0.5 gives about 632 Hz.
TEST_F (EditorEqDock, ThePeekRingWritesTypeBlendAndDropsGainOnlyForGainlessTypes)
{
    struct Case
    {
        float ring;
        int type, blendType;
        float blend, gain;
    };
    // Positions wrap at 7: -0.5 becomes 6.5, High Pass half way to Low Pass, and 9.5 becomes 2.5,
    // Bell half way to Notch. 6.99995 counts as a full 7 and so as 0, Low Pass with no blend.
    // Notch at 3.0 drops the gain, while at 3.2 it keeps it because some Low Shelf, which has
    // gain, is mixed in.
    const Case cases[] = {
        { 2.5f, bell, notch, 0.5f, 4.0f },     { 3.2f, notch, lowShelf, 0.2f, 4.0f },
        { 3.0f, notch, lowShelf, 0.0f, 0.0f }, { -0.5f, highPass, lowPass, 0.5f, 0.0f },
        { 6.99995f, lowPass, 6, 0.0f, 0.0f },  { 9.5f, bell, notch, 0.5f, 4.0f },
    };
    for (const auto& c : cases)
    {
        dockNode (2, bell, 1000.0f, 4.0f);
        // The type is written on entering a sector. The cases 3.2 and 3.0 share sector 3, so
        // without this the third case could leave the node at the Bell that dockNode has just set.
        editor->eqPanel().forgetPeekSector();
        editor->eqPanel().applyEqTypePeek (2, c.ring, 0.5f);
        EXPECT_EQ ((int) field (2, eqnode::typeKind), c.type) << c.ring;
        EXPECT_EQ ((int) field (2, eqnode::blendTypeKind), c.blendType) << c.ring;
        EXPECT_NEAR (field (2, eqnode::blendKind), c.blend, 0.01f) << c.ring;
        EXPECT_NEAR (field (2, eqnode::gainKind), c.gain, 0.05f) << c.ring;
        EXPECT_NEAR (field (2, eqnode::freqKind), 632.0f, 0.5f) << c.ring;
    }
}

// The reverse of the peek: the ring position is worked out from the stored type, blend type and
// blend.
TEST_F (EditorEqDock, RingPositionsOfNodes)
{
    dockNode (2, bell);
    set (ui::eqtarget::blendTypeId (overlay->getTarget(), 2), (float) notch);
    set (ui::eqtarget::blendId (overlay->getTarget(), 2), 0.5f);
    // Bell is at 2 and Notch is its next neighbour, so a blend of 0.5 adds up to 2.5. With a blend
    // type that is not the neighbour the fraction is left out, as the next check shows.
    EXPECT_NEAR (editor->eqPanel().eqTypePeekPosition (2), 2.5f, 0.01f);
    set (ui::eqtarget::blendTypeId (overlay->getTarget(), 2), (float) lowPass); // not the next on the ring
    EXPECT_FLOAT_EQ (editor->eqPanel().eqTypePeekPosition (2), 2.0f);
    // These types have no place on the ring and fall back to position 0.
    for (const int type : { allPass, tiltShelf, vowelBell })
    {
        dockNode (3, type);
        EXPECT_FLOAT_EQ (editor->eqPanel().eqTypePeekPosition (3), 0.0f) << type;
    }
    // This lookup clamps where the peek wraps: -3 gives the first type and 9 the last, not the Low
    // Shelf and Bell that wrapping by 7 would give.
    EXPECT_EQ (ui::EqPanel::peekRingType (-3), lowPass);
    EXPECT_EQ (ui::EqPanel::peekRingType (9), highPass);
    EXPECT_EQ (ui::EqPanel::peekRingIndex (allPass), -1);
    EXPECT_EQ (ui::EqPanel::peekRingName (7), "");
    EXPECT_EQ (ui::EqPanel::peekRingNames(),
               (juce::StringArray{ "Low Pass", "Band Pass", "Bell", "Notch", "Low Shelf", "High Shelf", "High Pass" }));
}

TEST_F (EditorEqDock, TheTypeIsWrittenOnlyOnEnteringAnotherSector)
{
    dockNode (2, bell);
    editor->eqPanel().forgetPeekSector();
    editor->eqPanel().applyEqTypePeek (2, 2.2f, 0.5f);
    set (ui::eqtarget::typeId (overlay->getTarget(), 2), (float) allPass); // changed elsewhere meanwhile
    editor->eqPanel().applyEqTypePeek (2, 2.4f, 0.5f);
    EXPECT_EQ ((int) field (2, eqnode::typeKind), allPass);
    editor->eqPanel().applyEqTypePeek (2, 3.4f, 0.5f);
    EXPECT_EQ ((int) field (2, eqnode::typeKind), notch);
}

TEST_F (EditorEqDock, AnOffNodeShowsNoNodeAndDashes)
{
    dockNode (4, bell);
    set (ui::eqtarget::enabledId (overlay->getTarget(), 4), 0.0f);
    // No frame runs in this fixture, so the claim is refreshed by hand to take up the switched-off
    // node.
    claim->onInstall();
    EXPECT_EQ (docked().view().title, "NODE -");
    EXPECT_EQ (claim->mainFace.name, "NODE -");
    juce::String caption, value;
    editor->eqPanel().eqNodeReadout (0, caption, value);
    EXPECT_EQ (caption, "-");
    EXPECT_EQ (value, "-");
    // Only its ON chip is offered.
    const auto chips = editor->eqPanel().eqNodeDockChips (0);
    // Stops the test here when the list has another size, so the index below is valid.
    ASSERT_EQ (chips.size(), 1u);
    EXPECT_EQ (chips[0].label, "ON");
    EXPECT_FALSE (chips[0].isOn());
}

// dockEqNode() returns true when the docked view had to be built again. Faces 0 and 1 share one
// view with a main and an ALT side, while 2 and 3 are built as single faces, so a step into, out
// of or between those two rebuilds it.
TEST_F (EditorEqDock, VowelFacesDockOnlyWhenABuiltFaceIsEnteredOrLeft)
{
    dockNode (2, vowelBell, 500.0f);
    EXPECT_EQ (docked().view().sides[0].main.xCaption, "OPEN");
    EXPECT_EQ (docked().view().sides[0].main.yCaption, "FRONT");
    EXPECT_EQ (docked().view().sides[0].alt.xCaption, "FREQ");
    EXPECT_FALSE (editor->eqPanel().dockEqNode (0));
    EXPECT_FALSE (editor->eqPanel().dockEqNode (1));
    // The face number is kept even though the call returned false.
    EXPECT_EQ (editor->eqPanel().dockFace(), 1);
    EXPECT_TRUE (editor->eqPanel().dockEqNode (2));
    EXPECT_TRUE (docked().view().sides[0].singleFace);
    EXPECT_EQ (docked().view().sides[0].main.xCaption, "BALANCE");
    EXPECT_EQ (docked().view().sides[0].main.yCaption, "FLOOR");
    EXPECT_EQ (docked().view().sides[0].main.name, "3 VOWEL BELL");
    EXPECT_TRUE (editor->eqPanel().dockEqNode (3));
    EXPECT_EQ (docked().view().sides[0].main.xCaption, "");
    EXPECT_TRUE (docked().view().sides[0].main.dimXLabel);
    EXPECT_TRUE (editor->eqPanel().dockEqNode (0));
    EXPECT_FALSE (docked().view().sides[0].singleFace);

    // A Vowel Bell made a Bell goes back to face 0 at the next refresh.
    editor->eqPanel().dockEqNode (2);
    set (ui::eqtarget::typeId (overlay->getTarget(), 2), (float) bell);
    // Writing the type does not refresh the view by itself here; this call does, and it also gives
    // up face 2, which a Bell does not have.
    claim->onInstall();
    EXPECT_EQ (editor->eqPanel().dockFace(), 0);
    EXPECT_EQ (docked().view().sides[0].main.xCaption, "FREQ");
    EXPECT_EQ (docked().view().sides[0].main.yCaption, "GAIN");
}

TEST_F (EditorEqDock, DragsWriteTheFieldsOfTheNodesFaces)
{
    dockNode (0, bell);
    // A press has to be opened before the moves and closed after them, because the undo step is
    // recorded for the press as a whole.
    claim->onGestureBegin();
    docked().callbacks().onMainMoved (0.5f, 0.75f);
    EXPECT_NEAR (field (0, eqnode::freqKind), 632.0f, 0.5f);
    EXPECT_NEAR (overlay->fields().fieldNorm (overlay->getTarget(), 0, 2), 0.75f, 0.001f);
    // Sets a slope away from the expected 96, so that the value read below must come from the ALT
    // move: x at 1 is the steepest slope and y at 0 the lowest Q.
    set (ui::eqtarget::slopeId (overlay->getTarget(), 0), 12.0f);
    docked().callbacks().onAltMoved (1.0f, 0.0f);
    EXPECT_FLOAT_EQ (field (0, eqnode::slopeKind), 96.0f);
    EXPECT_NEAR (field (0, eqnode::qKind), overlay->fields().qRange (overlay->getTarget(), 0).min, 0.01f);
    claim->onGestureEnd();
    EXPECT_EQ (steps()[0], "Adjust EQ node");
    // The main and the ALT move share one press, so they leave a single step right above "setup".
    EXPECT_EQ (steps()[1], "setup");

    // A Tilt Shelf's ALT face writes nothing.
    dockNode (1, tiltShelf);
    // Compared exactly and not within a tolerance later on, since not even a rewrite that rounds
    // the value is allowed.
    const auto q = field (1, eqnode::qKind);
    const auto slope = field (1, eqnode::slopeKind);
    claim->onGestureBegin();
    docked().callbacks().onAltMoved (0.9f, 0.9f);
    claim->onGestureEnd();
    EXPECT_EQ (field (1, eqnode::qKind), q);
    EXPECT_EQ (field (1, eqnode::slopeKind), slope);
    EXPECT_EQ (steps()[0], "setup"); // a press that changed nothing records nothing
}

// A wheel turn moves the type one place along the ring and wraps at both ends. The event counts as
// handled even for a type off the ring, though nothing changes then.
TEST_F (EditorEqDock, TheWheelStepsTheTypeRoundTheRingOneUndoStepEach)
{
    struct Case
    {
        int from;
        float delta;
        int to;
    };
    // High Pass is last on the ring and Low Pass first, so +1 and -1 between them test the wrap.
    // All Pass is not on the ring and stays as it is.
    const Case cases[] = {
        { bell, 1.0f, notch }, { highPass, 1.0f, lowPass }, { lowPass, -1.0f, highPass }, { allPass, 1.0f, allPass }
    };
    for (const auto& c : cases)
    {
        // Docks afresh for each case, which puts a new "setup" on top of the previous case's step;
        // otherwise the All Pass case would find "EQ node type" there.
        dockNode (5, c.from);
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = c.delta;
        EXPECT_TRUE (claim->onWheel (wheel));
        EXPECT_EQ ((int) field (5, eqnode::typeKind), c.to) << c.from;
        EXPECT_EQ (steps()[0], c.from == c.to ? "setup" : "EQ node type") << c.from;
    }

    // Undo takes the type back alone and redo brings it again.
    dockNode (5, bell);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 1.0f;
    claim->onWheel (wheel);
    processor->history().undo();
    EXPECT_EQ ((int) field (5, eqnode::typeKind), bell);
    processor->history().redo();
    EXPECT_EQ ((int) field (5, eqnode::typeKind), notch);

    // A type without gain takes the gain back to 0, as a type chosen in the pop-out does.
    dockNode (5, bell, 1000.0f, 4.0f);
    // Makes sure the gain really is 4 beforehand, so the 0 below is the wheel's doing.
    ASSERT_EQ (field (5, eqnode::gainKind), 4.0f);
    claim->onWheel (wheel);
    EXPECT_EQ ((int) field (5, eqnode::typeKind), notch);
    EXPECT_EQ (field (5, eqnode::gainKind), 0.0f);
}

TEST_F (EditorEqDock, DetailFiltersTakeFreqGainAndQWithoutChips)
{
    // dockNode() is not used here, because it writes a type and this target has none.
    overlay->setTarget ({ 12, false });
    overlay->setSelectedNode (1);
    editor->dock().getDockBroker().install (claim);
    const auto t = overlay->getTarget();
    const auto gain = raw (ui::eqtarget::gainId (t, 1));
    // Without a type the faces are FREQ / Q and SLOPE / Q; the slope has no parameter here.
    claim->onGestureBegin();
    // With no type the main face has Q on its y axis where a Bell has gain, so 0.25 must arrive in
    // field 3.
    docked().callbacks().onMainMoved (0.5f, 0.25f);
    EXPECT_NEAR (raw (ui::eqtarget::freqId (t, 1)), 632.0f, 0.5f);
    EXPECT_NEAR (overlay->fields().fieldNorm (t, 1, 3), 0.25f, 0.01f);
    // The x of 0 has no slope to write to, while the y of 1 takes Q to the top of its range.
    docked().callbacks().onAltMoved (0.0f, 1.0f);
    claim->onGestureEnd();
    EXPECT_NEAR (raw (ui::eqtarget::qId (t, 1)), overlay->fields().qRange (t, 1).max, 0.01f);
    // Neither move may touch the gain, so it is compared exactly with the value read before the
    // press.
    EXPECT_EQ (raw (ui::eqtarget::gainId (t, 1)), gain);
    EXPECT_TRUE (editor->eqPanel().eqNodeDockChips (0).empty());
}

// A pointer position belongs to the face it was made on. When Ctrl changes the face in mid drag,
// the move that meets the change writes nothing, and the following one writes to the new face.
TEST_F (EditorEqDock, CtrlMidDragOnAVowelBellDropsThatMoveThenWritesBalanceAndFloor)
{
    dockNode (6, vowelBell, 500.0f);
    const auto t = overlay->getTarget();
    // Kept to show that the first move after the key change leaves this field of the old face as
    // it was.
    const auto aux1 = raw (ui::eqtarget::auxId (t, 6, 1));
    claim->onGestureBegin();
    editor->eqPanel().latchModifiers (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    docked().callbacks().onMainMoved (0.3f, 0.7f);
    EXPECT_EQ (raw (ui::eqtarget::auxId (t, 6, 1)), aux1);
    EXPECT_EQ (editor->eqPanel().dockFace(), 2);
    docked().callbacks().onMainMoved (0.2f, 0.6f);
    EXPECT_NEAR (overlay->fields().fieldNorm (t, 6, 10), 0.2f, 0.01f);
    EXPECT_NEAR (overlay->fields().fieldNorm (t, 6, 9), 0.6f, 0.01f);
    claim->onGestureEnd();
    // The change of face does not split the press: it still ends as one step.
    EXPECT_EQ (steps()[0], "Adjust EQ node");

    juce::String caption, value;
    editor->eqPanel().eqNodeReadout (0, caption, value);
    // Balance runs both ways from 0.5. At 0.2 it is 0.3 below the centre, and 0.3 / 0.5 is 60 %
    // towards the lows; the floor of 0.6 reads as 60 % directly.
    EXPECT_EQ (caption, "BALANCE LOWS 60 %");
    // The bytes are the UTF-8 form of a middle dot, hence fromUTF8 and not a plain literal.
    EXPECT_EQ (value, juce::String::fromUTF8 ("FLOOR 60 % \xc2\xb7 lows"));
}

TEST_F (EditorEqDock, VowelBellChipsAndReadouts)
{
    dockNode (2, vowelBell, 500.0f);
    const auto first = editor->eqPanel().eqNodeDockChips (0);
    ASSERT_EQ (first.size(), 4u);
    EXPECT_EQ (first[0].label, "English (US)");
    EXPECT_EQ (first[1].label, "SNAP SOFT");
    EXPECT_EQ (first[2].label, "SLOT -");
    EXPECT_EQ (first[3].label, "ON");
    EXPECT_TRUE (first[3].isOn());
    // On this chip and the next, setOn moves to the following choice: English (US) goes on to
    // British, and the snap chip changes the glyph mode.
    first[0].setOn (true);
    EXPECT_EQ (overlay->vowelPad().language, "British");
    first[1].setOn (true);
    EXPECT_EQ (overlay->vowelPad().glyphMode, 2);

    const auto second = editor->eqPanel().eqNodeDockChips (1);
    ASSERT_EQ (second.size(), 2u);
    EXPECT_EQ (second[0].label, "SLOT -");
    EXPECT_EQ (second[1].label, "ON");

    // Switching off through the chip records its own step and also refreshes the dock: the title
    // changes with neither a frame nor an onInstall call.
    second[1].setOn (false);
    EXPECT_EQ (steps()[0], "EQ node on/off");
    EXPECT_EQ (docked().view().title, "NODE -");
}

// refreshDockedEqResponse() returns true when the cached curve had to change. A new dB range alone
// is enough, and a second call with nothing changed returns false.
TEST_F (EditorEqDock, TheDockedResponseIsCachedAndDrawnClippedAboveTheCentre)
{
    dockNode (2, bell, 1000.0f, 6.0f);
    set (ui::eqtarget::qId (overlay->getTarget(), 2), 1.0f);
    overlay->primeValueCache();
    overlay->setDbRange (3.0f);
    EXPECT_TRUE (editor->eqPanel().refreshDockedEqResponse());
    EXPECT_FALSE (editor->eqPanel().refreshDockedEqResponse());
    overlay->setDbRange (6.0f);
    EXPECT_TRUE (editor->eqPanel().refreshDockedEqResponse());
    overlay->setDbRange (3.0f);
    EXPECT_TRUE (editor->eqPanel().refreshDockedEqResponse());

    juce::Image image (juce::Image::ARGB, 200, 140, true);
    {
        // The Graphics object lives in its own block, so drawing is finished before the pixels are
        // read.
        juce::Graphics g (image);
        editor->eqPanel().paintDockedEqResponse (g, { 0.0f, 20.0f, 200.0f, 100.0f });
    }
    // Centre 70, half height 50: +6 dB at a 3 dB range stops at 1.1 half heights, y 15.
    const auto x = (int) std::round (200.0f * overlay->frequencyToUnit (1000.0f));
    // Unclipped, 6 dB at a 3 dB range would reach 2 half heights, y = 70 - 100 = -30, and would
    // cover y 10. Stopped at y 15, it leaves y 10 empty while y 25 is drawn.
    EXPECT_EQ (image.getPixelAt (x, 10).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (x, 25).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (5, 70).getAlpha(), 0); // the centre line
    // Near the left edge, far below 1000 Hz, the bell hardly lifts the response, so nothing but
    // the centre line is drawn there.
    EXPECT_EQ (image.getPixelAt (5, 40).getAlpha(), 0);

    // Another claim docked: the cache is dropped once.
    editor->dock().getDockBroker().install (editor->dock().findDockClaim ("curve"));
    // Dropping the cache counts as a change once; with nothing left to drop, the next call returns
    // false.
    EXPECT_TRUE (editor->eqPanel().refreshDockedEqResponse());
    EXPECT_FALSE (editor->eqPanel().refreshDockedEqResponse());
}

TEST_F (EditorEqDock, TheVowelPadFaceJumpsToThePointerAndFollowsPastItsEdges)
{
    dockNode (2, vowelBell, 500.0f);
    // A reference into the docked view, so nothing may dock again while it is in use. The loop
    // below keeps to this by asking for faces without docking them.
    const auto& main = docked().view().sides[0].main;
    EXPECT_TRUE (main.jumpOnPress);
    EXPECT_TRUE (main.edgeFollow);
    EXPECT_FALSE (docked().view().sides[0].alt.jumpOnPress) << "its FREQ / Q face is nudged as any pad";
    EXPECT_FALSE (docked().view().sides[0].alt.edgeFollow);
    // One type with gain, one without and one off the ring: none of them takes over the vowel
    // pad's behaviour.
    for (const int type : { bell, lowPass, tiltShelf })
    {
        const auto face = editor->eqPanel().eqNodeDockFace (false, type, "1 NODE");
        EXPECT_FALSE (face.jumpOnPress) << type;
        EXPECT_FALSE (face.edgeFollow) << type;
    }
}

TEST_F (EditorEqDock, TwoFieldsThenAReleaseRecordOneStepAndEndBothGestures)
{
    dockNode (0, bell);
    const auto t = overlay->getTarget();
    // A node field belongs to no processor, so its gestures reach the node's own depth count (which
    // the EQ engine reads), not the framework's parameter listeners.
    const auto openGestures = [&]
    { return processor->eqNodes().eqNodeBank (ui::eqtarget::sideOf (t)).gestureDepthOf (0); };
    // A still press: no field moves, so no gesture opens and no step is recorded.
    claim->onGestureBegin();
    // Gestures open with a field's first change and not with the press, so the depth is still 0
    // here.
    EXPECT_EQ (openGestures(), 0);
    claim->onGestureEnd();
    EXPECT_EQ (openGestures(), 0);
    EXPECT_EQ (steps()[0], "setup");

    claim->onGestureBegin();
    docked().callbacks().onMainMoved (0.3f, 0.6f);
    docked().callbacks().onMainMoved (0.4f, 0.7f);
    // The two moves write frequency and gain twice each. A depth of 4 here would mean that every
    // write opened a gesture and the host of counts could no longer return to 0 in pairs.
    EXPECT_EQ (openGestures(), 2) << "each field's gesture opens once";
    claim->onGestureEnd();
    EXPECT_EQ (openGestures(), 0);
    EXPECT_EQ (steps()[0], "Adjust EQ node");
    EXPECT_EQ (steps()[1], "setup");
}

TEST_F (EditorEqDock, ADragOnADetailFilterIsOneStepThatUndoesAndRedoes)
{
    overlay->setTarget ({ 13, false });
    overlay->setSelectedNode (2);
    const auto t = overlay->getTarget();
    // Gives the history a baseline that holds the new target's state, so the drag's step starts
    // from here.
    processor->history().commitUndoTransaction ("setup");
    editor->dock().getDockBroker().install (claim);
    const auto before = raw (ui::eqtarget::freqId (t, 2));
    const auto stepsBefore = steps().size();

    // A still press records nothing.
    claim->onGestureBegin();
    claim->onGestureEnd();
    EXPECT_EQ (steps().size(), stepsBefore);

    claim->onGestureBegin();
    // Two moves with different x values: undo has to return to the frequency before the press, not
    // to the one after the first move.
    docked().callbacks().onMainMoved (0.5f, 0.25f);
    docked().callbacks().onMainMoved (0.75f, 0.25f);
    EXPECT_EQ (processor->history().wholeStateStepDepth(), 1) << "the drag holds its one step open";
    claim->onGestureEnd();
    EXPECT_EQ (processor->history().wholeStateStepDepth(), 0);
    const auto after = raw (ui::eqtarget::freqId (t, 2));
    // If the drag had not changed the frequency, the undo and redo checks below would pass without
    // proving anything.
    ASSERT_NE (after, before);
    ASSERT_EQ (steps().size(), stepsBefore + 1) << "one step for the whole drag";
    EXPECT_EQ (steps()[0], "Adjust EQ node");

    ASSERT_TRUE (processor->history().undo());
    EXPECT_EQ (raw (ui::eqtarget::freqId (t, 2)), before);
    ASSERT_TRUE (processor->history().redo());
    EXPECT_EQ (raw (ui::eqtarget::freqId (t, 2)), after);
}

TEST_F (EditorEqDockTick, CtrlAloneShowsTheTypeRingOfAnEnabledNodeAndTheTickKeepsItsHandle)
{
    dockNode (2, bell, 1000.0f, 4.0f);
    const auto t = overlay->getTarget();
    // Bell at ring position 2 with half a blend to its neighbour Notch, which puts the ring at
    // 2.5.
    set (ui::eqtarget::blendTypeId (t, 2), (float) notch);
    set (ui::eqtarget::blendId (t, 2), 0.5f);
    keys.mods = ctrl;
    tick();
    ASSERT_TRUE (editor->eqPanel().isTypePeekOn());
    EXPECT_TRUE (docked().view().sides[0].singleFace);
    EXPECT_TRUE (docked().view().sides[0].main.isRing());
    // On the ring, x is a position in ring units and may exceed 1, while y stays a 0 to 1 value,
    // here the frequency.
    expectAt (docked().view().sides[0].altPos, { 2.5f, overlay->fields().fieldNorm (t, 2, 1) }, "ring and count");

    // A blend changed elsewhere turns the ring with it; the gain is kept.
    set (ui::eqtarget::blendId (t, 2), 0.25f);
    tick();
    EXPECT_NEAR (docked().view().sides[0].altPos.x, 2.25f, 1.0e-4f);
    // The frame only moves the handle to the stored values. Had it applied the ring position as a
    // drag does, it would be writing to the node.
    EXPECT_EQ (field (2, eqnode::gainKind), 4.0f);

    // Ctrl with Alt is no peek: the node's own faces come back.
    keys.mods = ctrlAlt;
    tick();
    EXPECT_FALSE (editor->eqPanel().isTypePeekOn());
    EXPECT_FALSE (docked().view().sides[0].singleFace);
    EXPECT_EQ (docked().view().sides[0].main.xCaption, "FREQ");
    EXPECT_EQ (docked().view().sides[0].main.yCaption, "GAIN");

    // An off node, a Vowel Bell or another claim takes none.
    keys.mods = ctrl;
    // The node stays a Bell, so being off is the one thing that can stop the peek.
    set (ui::eqtarget::enabledId (t, 2), 0.0f);
    tick();
    EXPECT_FALSE (editor->eqPanel().isTypePeekOn()) << "off node";
    dockNode (3, vowelBell, 500.0f);
    tick();
    EXPECT_FALSE (editor->eqPanel().isTypePeekOn()) << "Vowel Bell";
    // An enabled Bell would take the peek, so what refuses it below is the other claim being
    // docked.
    dockNode (4, bell);
    editor->dock().getDockBroker().install (editor->dock().findDockClaim ("curve"));
    tick();
    EXPECT_FALSE (editor->eqPanel().isTypePeekOn()) << "another claim";
}

TEST_F (EditorEqDockTick, AVowelBellsFaceFollowsTheKeysOrTheLatchedOnes)
{
    dockNode (3, vowelBell, 500.0f);
    struct Case
    {
        juce::ModifierKeys mods;
        int face;
        const char* xCaption;
        bool single;
    };
    // The keys choose the face: Ctrl 2, Ctrl with Alt 3, Alt 1 and none 0. Alt keeps the main
    // caption "OPEN" because faces 0 and 1 share a view. Ctrl comes again at the end to enter a
    // built face from face 0 too.
    for (const auto& c :
         { Case{ ctrl, 2, "BALANCE", true }, Case{ ctrlAlt, 3, "", true }, Case{ alt, 1, "OPEN", false },
           Case{ noKeys, 0, "OPEN", false }, Case{ ctrl, 2, "BALANCE", true } })
    {
        keys.mods = c.mods;
        tick();
        EXPECT_EQ (editor->eqPanel().dockFace(), c.face) << c.face;
        EXPECT_EQ (docked().view().sides[0].main.xCaption, c.xCaption) << c.face;
        EXPECT_EQ (docked().view().sides[0].singleFace, c.single) << c.face;
    }
    // Names count nodes from 1, so node 3 is shown as 4.
    EXPECT_EQ (docked().view().sides[0].main.name, "4 VOWEL BELL");

    // Latched keys win over the live ones.
    editor->eqPanel().latchModifiers (ctrlAlt);
    keys.mods = noKeys;
    tick();
    EXPECT_EQ (editor->eqPanel().dockFace(), 3);
    // An empty optional releases the latch, and the live keys, none at this point, decide again.
    editor->eqPanel().latchModifiers (std::nullopt);
    tick();
    EXPECT_EQ (editor->eqPanel().dockFace(), 0);

    // Another claim docked: face 0 whatever the keys.
    keys.mods = ctrl;
    editor->dock().getDockBroker().install (editor->dock().findDockClaim ("curve"));
    tick();
    EXPECT_EQ (editor->eqPanel().dockFace(), 0);
}

TEST_F (EditorEqDockTick, TheTickRefreshesANewNodeOrTypeAndKeepsTheHandlesOnTheValues)
{
    dockNode (0, bell);
    // Lets the dock settle first, so the changes checked below come from what each step alters.
    tick();
    const auto t = overlay->getTarget();

    // Another node selected: the title and faces follow at the next frame.
    set (ui::eqtarget::enabledId (t, 5), 1.0f);
    set (ui::eqtarget::typeId (t, 5), (float) bell);
    // Node 5 is set up by hand and not with dockNode(), which would install the claim again and
    // hide whether the frame notices the new selection.
    overlay->setSelectedNode (5);
    tick();
    EXPECT_EQ (docked().view().title, "NODE 6");
    EXPECT_EQ (claim->mainFace.name, "6 BELL");

    // A type changed elsewhere.
    set (ui::eqtarget::typeId (t, 5), (float) lowPass);
    tick();
    // A Low Pass has no gain, so the main face's y axis changes to Q.
    EXPECT_EQ (docked().view().sides[0].main.yCaption, "Q");
    EXPECT_EQ (claim->mainFace.name, "6 LOW PASS");

    // Values changed elsewhere move both handles.
    set (ui::eqtarget::freqId (t, 5), 4000.0f);
    set (ui::eqtarget::slopeId (t, 5), 24.0f);
    tick();
    expectAt (docked().view().sides[0].mainPos, norms (5, 1, 3), "FREQ / Q");
    expectAt (docked().view().sides[0].altPos, norms (5, 4, 3), "SLOPE / Q");

    // While the overlay drags the node, the docked control redraws but its handle stays.
    const auto held = docked().view().sides[0].mainPos;
    ui::SpectrumOverlayTestAccess::setNodeGestureOpen (*overlay, true);
    // The frequency goes from 4000 to 200 Hz while the overlay's gesture is open. The handle has
    // to wait, and catches up at the first frame after the gesture closes.
    set (ui::eqtarget::freqId (t, 5), 200.0f);
    tick();
    EXPECT_EQ (docked().view().sides[0].mainPos, held);
    ui::SpectrumOverlayTestAccess::setNodeGestureOpen (*overlay, false);
    tick();
    expectAt (docked().view().sides[0].mainPos, norms (5, 1, 3), "after the drag");

    // A Tilt Shelf's ALT handle sits at (0, 0).
    set (ui::eqtarget::typeId (t, 5), (float) tiltShelf);
    tick();
    expectAt (docked().view().sides[0].altPos, { 0.0f, 0.0f }, "Tilt Shelf");
}

TEST_F (EditorEqDockTick, ABuiltVowelFaceCarriesBothHandlesAndARedockPlacesThemAfresh)
{
    dockNode (1, vowelBell, 500.0f);
    const auto t = overlay->getTarget();
    keys.mods = ctrl;
    tick();
    ASSERT_EQ (editor->eqPanel().dockFace(), 2);
    overlay->fields().setFieldFromNorm (t, 1, 10, 0.8f);
    overlay->fields().setFieldFromNorm (t, 1, 9, 0.3f);
    tick();
    expectAt (docked().view().sides[0].mainPos, norms (1, 10, 9), "BALANCE / FLOOR");
    // A built face has one point, so the main and ALT handles are both placed on it.
    expectAt (docked().view().sides[0].altPos, norms (1, 10, 9), "the same point");

    // A handle moved by hand stays while the node does not change...
    docked().setPosition (0.1f, 0.1f);
    // The frame compares the node's values with those it last placed and leaves the handles alone
    // when they match.
    tick();
    expectAt (docked().view().sides[0].mainPos, { 0.1f, 0.1f }, "unchanged node");
    // ... until a re-dock forgets what the frame placed.
    keys.mods = ctrlAlt;
    // Moves to face 3 first, so that docking face 2 below is a real change and returns true.
    tick();
    keys.mods = ctrl;
    EXPECT_TRUE (editor->eqPanel().dockEqNode (2));
    // -1 lies outside the 0 to 1 range of a handle, so whatever the node holds counts as new at
    // the next frame.
    EXPECT_EQ (editor->eqPanel().handlesSeen().mainX, -1.0f);
    EXPECT_EQ (editor->eqPanel().handlesSeen().cmdY, -1.0f);
    docked().setPosition (0.1f, 0.1f);
    tick();
    expectAt (docked().view().sides[0].mainPos, norms (1, 10, 9), "placed again");

    // The amount moved elsewhere redraws the docked control.
    auto& repaints = countRepaints (docked());
    // The amount is on neither axis of this face, so the repaint cannot come from a handle that
    // moved.
    overlay->fields().setFieldFromNorm (t, 1, 7, 0.9f);
    tick();
    EXPECT_FALSE (repaints.areas.empty());
}

TEST_F (EditorEqDockTick, TheDockedResponseIsTakenEachFrameAndRepaintsTheControlOnlyOnChange)
{
    dockNode (2, bell, 1000.0f, 6.0f);
    overlay->primeValueCache();
    tick();
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        editor->eqPanel().paintDockedEqResponse (g, { 0.0f, 0.0f, 200.0f, 100.0f });
    }
    // The area is 100 high, so y 50 is its centre line.
    EXPECT_GT (image.getPixelAt (5, 50).getAlpha(), 0) << "the frame took the node's response";

    // One more frame before counting starts, so that a repaint left over from docking is not
    // counted.
    tick();
    auto& repaints = countRepaints (docked());
    tick();
    EXPECT_TRUE (repaints.areas.empty()) << "an unchanged node repaints nothing";
    // Nothing but the dB range changes, so the repaint seen after the next frame belongs to it.
    overlay->setDbRange (6.0f);
    tick();
    EXPECT_FALSE (repaints.areas.empty());
}

} // namespace shaper::test

namespace shaper::test
{
namespace
{
    /** The area a recorded text takes in its box, placed as the face justifies its texts. */
    juce::Rectangle<float> textArea (const ui::PaintedText& text, juce::Justification justification)
    {
        // Text wider or taller than its box is taken as filling the box and no more. A text 40
        // wide, centred in a box 100 wide, starts 30 from the left.
        const float width = std::min (text.font.getStringWidthFloat (text.text), text.bounds.getWidth());
        const float height = std::min (text.font.getHeight(), text.bounds.getHeight());
        return justification.appliedToRectangle (juce::Rectangle<float> (width, height), text.bounds);
    }

    // Paints the docked Vowel Bell with text recording on, rebuilds the area of each text, and
    // checks the pad's glyphs against the other texts in both pad orientations.
    TEST_F (EditorEqDock, TheVowelGlyphsKeepClearOfTheFacesCaptionsReadoutsAndName)
    {
        dockNode (2, vowelBell, 500.0f);
        auto& control = docked();
        for (const int orientation : { 0, 1 })
        {
            // A copy is changed and handed back, and the claim is then refreshed so that the
            // docked face takes the orientation before it is painted.
            auto pad = overlay->vowelPad();
            pad.orientation = orientation;
            overlay->setVowelPad (pad);
            editor->eqPanel().refreshEqNodeClaim();
            // Recording is on just for this paint; the texts are copied into the two lists before
            // it is switched off again.
            ui::setPaintedTextRecording (true);
            juce::Image image (juce::Image::ARGB, control.getWidth(), control.getHeight(), true);
            {
                juce::Graphics g (image);
                control.paint (g);
            }
            std::vector<ui::PaintedText> glyphs, faceTexts;
            for (const auto& text : ui::paintedTexts())
                (text.key == "vowelPad.glyph" ? glyphs : faceTexts).push_back (text);
            ui::setPaintedTextRecording (false);
            // With no glyphs the loops below would check nothing and pass, so a minimum is asked
            // for first; the same holds for the other texts further down.
            ASSERT_GT (glyphs.size(), 5u);

            std::vector<std::pair<juce::String, juce::Rectangle<float>>> taken;
            for (const auto& text : faceTexts)
            {
                if (text.text.isEmpty())
                    continue;
                // Boxes that start in the left 30 % belong to the y axis and have their text at
                // the top left; the centre title is centred and the rest sit at the bottom right.
                // In a control 200 wide, a box starting at x 50 counts as y axis, since 50 is
                // below 60.
                const bool yAxis = text.bounds.getX() < (float) control.getWidth() * 0.3f;
                const auto justification = text.key == "pad.centreTitle" ? juce::Justification::centred
                                           : yAxis                       ? juce::Justification::topLeft
                                                                         : juce::Justification::bottomRight;
                // The text is kept with its area so that a failure can name what the glyph
                // overlaps.
                taken.push_back ({ text.text, textArea (text, justification) });
            }
            ASSERT_GE (taken.size(), 3u) << "the axis captions, a readout and the name";
            for (const auto& glyph : glyphs)
            {
                // The glyph itself, centred in its label box.
                const auto ink = textArea (glyph, juce::Justification::centred);
                for (const auto& [text, area] : taken)
                    EXPECT_FALSE (ink.intersects (area))
                        << orientation << ": \"" << glyph.text << "\" at " << ink.toString() << " under \"" << text
                        << "\" at " << area.toString();
            }
        }
    }
} // namespace
} // namespace shaper::test
