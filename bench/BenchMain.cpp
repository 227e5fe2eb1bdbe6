#include "editor/XYControlServices.h"
#include "state/SettingsReader.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Processors start timers and parameter trees, so JUCE is initialised for the whole run.
int main (int argc, char** argv)
{
    // The user's settings (a default quality, say) must not change what is measured: unless the
    // runner chose a settings file, the processors read one that does not exist.
    const juce::TemporaryFile noSettings (".xml");
    ::setenv (shaper::SettingsFileReader::fileOverrideVariable, noSettings.getFile().getFullPathName().toRawUTF8(), 0);

    const juce::ScopedJuceInitialiser_GUI juce;
    shaper::ui::installXYControlServices(); // the XY controls measured draw as in an editor
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
