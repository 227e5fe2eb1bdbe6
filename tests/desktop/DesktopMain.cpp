#include "editor/XYControlServices.h"
#include "support/AssertionTrap.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>

// The main thread acts as the message thread for the whole run, as in the unit tests. The program
// counts as a stand-alone application so that JUCE installs its own X error handlers: without a
// window manager (a bare Xvfb) some window properties are refused, which Xlib's default handler
// would turn into an exit.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    std::signal (SIGPIPE, SIG_IGN);                  // JUCE's message queue at shutdown, as in the unit tests' main
    const shaper::test::AssertionTrap assertionTrap; // outlives the framework, whose shutdown may assert
    const juce::ScopedJuceInitialiser_GUI juce;
    shaper::ui::installXYControlServices(); // as in an editor
    return RUN_ALL_TESTS();
}
