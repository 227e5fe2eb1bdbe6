#include "state/SettingsReader.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// JUCE needs its message manager for timers, parameter trees and processors; one initialiser lives
// for the whole test run on the main thread, which acts as the message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Processors read the settings file as they are made; unless the runner chose one, the tests get
    // a private file that does not exist until a test writes it, and is removed at the end.
    const juce::TemporaryFile testSettings (".xml");
    ::setenv (shaper::SettingsFileReader::fileOverrideVariable, testSettings.getFile().getFullPathName().toRawUTF8(),
              0);

    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
