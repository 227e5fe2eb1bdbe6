#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui::noglide
{

// The editor's rules for the per-stage "no glide" marks: which parameters may jump instead of
// gliding, when the output gain shares the drive's mark, the menu items that switch a mark, the
// undoable switch itself and the small step drawn over a control whose parameter jumps. The marks
// live in the processor; nothing here keeps a copy. Message thread.

/** (parameter identifier, label) pairs, in the order a menu or chip row lists them. */
using ParamList = std::vector<std::pair<juce::String, juce::String>>;

/** One parameter of a list that can be marked. */
struct Entry
{
    juce::String id;
    juce::String label;
    /** The output gain while its stage's invert link is on: it reads and writes the drive's mark. */
    bool followsDrive = false;
};

/** The identifier is a stage's "outGain" while that stage's "invLink" is above 0.5. */
bool followsDrive (ShaperAudioProcessor& processor, const juce::String& id);

/** The mark the parameter obeys (the drive's for a following output gain); false when the
    identifier cannot be marked. */
bool isSet (ShaperAudioProcessor& processor, const juce::String& id);

/** The pairs that can be marked, in order; a lone remaining entry loses its label. */
std::vector<Entry> glideEntries (ShaperAudioProcessor& processor, const ParamList& list);

/** The menu text of an entry: "No glide (jump)", its label after ": ", and the linked note. */
juce::String itemText (const Entry& entry);

/** Adds one item per entry that can be marked (disabled while it follows the drive, ticked while
    set); choosing one switches the mark and then calls onDone. Returns the number added. */
int addItems (juce::PopupMenu& menu, ShaperAudioProcessor& processor, const ParamList& list,
              std::function<void()> onDone);

/** Switches the parameter's own mark as one undo step "No glide"; nothing for an identifier that
    cannot be marked. */
void toggle (ShaperAudioProcessor& processor, const juce::String& id);

/** The step mark in the top-right corner of bounds: 1.2 px, mitred, square ends. */
void paintMark (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour);

} // namespace shaper::ui::noglide
