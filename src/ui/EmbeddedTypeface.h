#pragma once

#include "ui/LineBoxTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

/** The line box the editor's font sizes were chosen for: that of "Lucida Sans Unicode", whose
    ascent and descent (2246 and 901 units of a 2048-unit em) reach far beyond its glyphs. */
constexpr LineBox designLineBox{ 2246.0 / 2048.0, 901.0 / 2048.0 };

/** The sans-serif typeface compiled into the program (DejaVu Sans, book or bold), presented in the
    design line box so that a font height gives glyphs of the size the layout expects; made once and
    shared. Null only when the embedded file cannot be read. Message thread. */
juce::Typeface::Ptr embeddedSansTypeface (bool bold);

// The process-wide default look-and-feel while the embedded typeface stands in for the design
// typeface: JUCE's V4 look with one change, fonts on the default sans-serif name resolve to the
// embedded typeface of their weight. Made by useEmbeddedSansTypeface and deleted at JUCE's shutdown.
class EmbeddedTypefaceLookAndFeel final : public juce::LookAndFeel_V4, private juce::DeletedAtShutdown
{
public:
    EmbeddedTypefaceLookAndFeel();
    ~EmbeddedTypefaceLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
};

/** Makes the embedded typeface the default sans-serif typeface of the whole process (every font on
    the default name, in any look-and-feel); a second call changes nothing. Message thread. */
void useEmbeddedSansTypeface();

/** Gives the process JUCE's own default look-and-feel back (the design typeface was found). */
void stopUsingEmbeddedSansTypeface();

/** Whether fonts on the default sans-serif name now resolve to the embedded typeface. */
bool embeddedSansTypefaceInUse();

} // namespace shaper::ui
