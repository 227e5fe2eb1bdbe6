#pragma once

#include "ui/VDragBar.h"

namespace shaper
{

// A vertical drag strip that shows its value in decibels with one decimal. Owned by the editor;
// message thread.
class GainReadout : public VDragBar
{
public:
    GainReadout();

    /** The text the readout shows: the value with one decimal and " dB". */
    juce::String readoutText() const;

    void paint (juce::Graphics&) override;

private:
    const char* styleKey = "gainReadout.value";
};

} // namespace shaper
