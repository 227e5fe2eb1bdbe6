/*
 * Drives a CursorLock with hand-built mouse events and checks, through a recording sink, when the
 * pointer is hidden, when it is let go and which screen point it returns to. The fixture installs
 * the sink before each of its tests and clears it afterwards; the last test uses no fixture and
 * runs without one.
 */
#include "editor/CursorLock.h"

#include <gtest/gtest.h>

namespace
{
using shaper::ui::CursorLock;
using shaper::ui::CursorLockSink;

juce::MouseEvent pressEvent (juce::Component& component, juce::Point<float> down, juce::Point<float> now)
{
    const auto time = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), now, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, time, down, time, 1, true);
}

struct SinkFixture : ::testing::Test
{
    CursorLockSink sink;
    juce::Component parent, child;

    void SetUp() override
    {
        shaper::ui::installCursorLockSink (&sink);
        parent.setBounds (100, 50, 400, 300);
        child.setBounds (10, 20, 50, 50);
        parent.addAndMakeVisible (child);
    }
    void TearDown() override { shaper::ui::installCursorLockSink (nullptr); }
};

TEST_F (SinkFixture, SecondEngageKeepsTheFirstPressPoint)
{
    CursorLock lock{};
    lock.engage (pressEvent (child, { 5, 6 }, { 30, 30 }));
    lock.engage (pressEvent (child, { 9, 9 }, { 40, 40 }));
    EXPECT_EQ (sink.engageCount, 1);
    EXPECT_TRUE (sink.pointerHidden);
    // Parent (100, 50) plus child (10, 20) plus press (5, 6) gives (115, 76); the second press at
    // (9, 9) would have given (119, 79).
    EXPECT_EQ (lock.restorePoint, juce::Point<float> (115, 76));
    lock.release();
    EXPECT_EQ (sink.releaseCount, 1);
    EXPECT_FALSE (sink.pointerHidden);
    EXPECT_EQ (sink.restorePoint, juce::Point<float> (115, 76));
}

TEST_F (SinkFixture, ReleaseWithoutEngageAndDestructionMidDrag)
{
    {
        CursorLock idle{};
        idle.release();
        EXPECT_EQ (sink.releaseCount, 0);
        CursorLock dragging{};
        // Still engaged when the block ends, so the one release counted below has to come from its
        // destructor.
        dragging.engage (pressEvent (child, {}, {}));
    }
    EXPECT_EQ (sink.engageCount, 1);
    EXPECT_EQ (sink.releaseCount, 1);
}

TEST_F (SinkFixture, ScaledComponentRestoresToTheTransformedPressPoint)
{
    // The scale also acts on the child's position: (5, 5) becomes (15, 25), doubles to (30, 50),
    // and the parent's (100, 50) makes it (130, 100).
    child.setTransform (juce::AffineTransform::scale (2.0f));
    CursorLock lock{};
    lock.engage (pressEvent (child, { 5, 5 }, { 20, 20 }));
    lock.release();
    // (5, 5) in the child, moved by its position (10, 20), then scaled by 2, then into the parent's place.
    EXPECT_EQ (sink.restorePoint, juce::Point<float> (130, 100));
}

TEST (CursorLockWithoutSink, AComponentOffScreenIsNotLocked)
{
    juce::Component loose;
    loose.setBounds (0, 0, 10, 10);
    CursorLock lock{};
    // The component has no parent and no desktop window, so engage must leave the lock open.
    lock.engage (pressEvent (loose, {}, {}));
    EXPECT_FALSE (lock.engaged);
    lock.release();
}

} // namespace
