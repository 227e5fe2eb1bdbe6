#include "support/AssertionTrap.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>

// The engine test program's main: no processor is made here, so no settings file is chosen. The main
// thread acts as the message thread, as in the other test programs.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // A message posted while JUCE's Linux message queue shuts down must not end the program with
    // SIGPIPE after its tests have passed (see TestMain.cpp).
    std::signal (SIGPIPE, SIG_IGN);

    const shaper::test::AssertionTrap assertionTrap;
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
