#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace shaper::ui
{

// The guided tour's words: an embedded, hand-edited text of pages, steps, target lines and callout
// lines, parsed afresh each time the tour starts. Pure functions; message thread in practice.

/** One callout of the tour. */
struct TourStep
{
    juce::StringArray at; // element identifiers to highlight, in the order written
    juce::String title;
    juce::String body; // help markup, trimmed, lines joined with "\n"
};

/** One page of steps; each page is one dot in the callout. */
struct TourPage
{
    juce::String title;
    std::vector<TourStep> steps;
};

/** The embedded tour text, empty when the resource is absent. */
juce::String tourText();

/** The text without HTML comments, each "<!--" through the next "-->" or to the end. */
juce::String stripHtmlComments (const juce::String& text);

/** The pages of a tour text; never fails, and no page comes back without steps. */
std::vector<TourPage> parseTour (const juce::String& text);

/** Every "{cmd}" replaced by the command key's name, then every "{alt}" by the alternate key's. */
juce::String fillKeyNames (const juce::String& text);

} // namespace shaper::ui
