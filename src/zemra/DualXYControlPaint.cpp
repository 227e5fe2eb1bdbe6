#include "zemra/DualXYControl.h"

namespace zemra
{

void DualXYControl::paint (juce::Graphics&) {}
void DualXYControl::paintPadFace (juce::Graphics&, juce::Rectangle<float>, const PadPaint&, const Scheme&) {}
void DualXYControl::paintRingFace (juce::Graphics&, juce::Rectangle<float>, const RingPaint&, const Scheme&) {}
void DualXYControl::paintTitle (juce::Graphics&, juce::Rectangle<float>, const juce::String&, const Scheme&) {}
void DualXYControl::paintPopupButton (juce::Graphics&, juce::Rectangle<float>, bool, const Scheme&) {}
DualXYControl::PadPaint DualXYControl::padPaintRecord (int, float, float, int, bool, bool, const juce::String&,
                                                       const juce::String&) const
{
    return {};
}
DualXYControl::RingPaint DualXYControl::ringPaintRecord (int, bool, bool) const { return {}; }
void DualXYControl::faceReadouts (int, juce::String&, juce::String&) const {}
juce::String DualXYControl::readoutWithoutName (const juce::String& readout, const juce::String&) { return readout; }

} // namespace zemra
