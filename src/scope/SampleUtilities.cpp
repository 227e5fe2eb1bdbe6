#include "scope/SampleUtilities.h"

namespace scope::kit
{

SampleFifo::SampleFifo() = default;

int SampleFifo::getFreeSpace() const noexcept { return 0; }
int SampleFifo::getNumReady() const noexcept { return 0; }
int SampleFifo::read (float*, int) noexcept { return 0; }
int SampleFifo::write (const float*, int) noexcept { return 0; }
bool SampleFifo::setSize (int) { return false; }

bool SignalGate::update (float, double) noexcept { return false; }
void SignalGate::reset() noexcept {}

int buildLineStrip (const float*, const float*, int, float, float, StripVertex*, int) noexcept { return 0; }
void rotateToGoniometer (const float*, const float*, int, float, juce::Point<float>*) noexcept {}
float VectorAutoGain::update (const juce::Point<float>*, int, double) noexcept { return 1.0f; }

} // namespace scope::kit
