#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE needs its message manager for timers, parameter trees and processors; one initialiser lives
// for the whole test run on the main thread, which acts as the message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
