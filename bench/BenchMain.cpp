#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// Processors start timers and parameter trees, so JUCE is initialised for the whole run.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
