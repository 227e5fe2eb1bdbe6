#pragma once

#include "parts/PartKinds.h"
#include "state/PresetInfo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>

namespace shaper::parts
{

// Part files: one "ZEMRAPART" value tree ("META" then "PAYLOAD") in JUCE's binary stream form,
// kept in the library under Parts/<kind id> (tame parts in Parts/warpPad/Tame). Files come from
// outside (shared, downloaded), so reading is bounded and checked; saving goes through the checked
// replace, so a failed save keeps the old file. Message thread only, except libraryRevision.

inline constexpr const char* partFileExtension = ".quorvanelpart";

/** Rises after every part file save, a failed one too; views that list part files rebuild their
    lists when it differs from the value they last saw. Any thread. */
inline std::atomic<std::uint32_t> libraryRevision{ 0 };

/** META's "name", empty when absent. */
juce::String partName (const juce::ValueTree& part);

/** The library folder of a kind (not created here). */
juce::File partFolder (int kind);

/** The part files directly in the kind's folder, by full path ignoring case. */
juce::Array<juce::File> listPartFiles (int kind);

/** A file in the kind's folder that does not exist yet, named after the sanitised name
    ("Untitled" when nothing is left), with " 2", " 3", ... added while the name is taken. */
juce::File newPartFile (int kind, const juce::String& name);

/** The part tree of a payload (an invalid payload gives an empty PAYLOAD). */
juce::ValueTree buildPartTree (int kind, const juce::String& name, const juce::String& tags, int sourceStage,
                               const juce::ValueTree& payload);

/** The part of a kind captured from a state tree at the address. */
juce::ValueTree capturePart (ShaperAudioProcessor& processor, const juce::ValueTree& state, int kind,
                             const Address& address, const juce::String& name, const juce::String& tags);

/** The same from the processor's current state (stateForParts). */
juce::ValueTree capturePartFromProcessor (ShaperAudioProcessor& processor, int kind, const Address& address,
                                          const juce::String& name, const juce::String& tags);

/** The processor's state tree with the flags preset files use. */
juce::ValueTree stateForParts (ShaperAudioProcessor& processor);

/** The tree's binary stream. */
juce::MemoryBlock treeToBlock (const juce::ValueTree& tree);

/** The part tree a file holds: a regular file under the library cap holding one whole value tree
    (bounded, every text valid UTF-8) of a known kind, with the algorithm instances that can name
    no chain op dropped (slot::dropUnusableInstances); an invalid tree otherwise. */
juce::ValueTree readPartFile (const juce::File& file);

/** Writes the part (with the metadata merged into its META when given); false for a tree that is
    not a part root (nothing written, revision unchanged) and the write's own result otherwise. */
bool savePartFile (const juce::File& file, const juce::ValueTree& part, const presets::PresetInfo* metadata);

/** Sub-part i of a part as a part tree of the sub kind, named "<name> pad <i + 1>"; invalid when
    the kind has no sub-parts or there is no sub-part i. */
juce::ValueTree extractSubPart (const juce::ValueTree& part, int index);

/** How many sub-parts extractSubPart yields. */
int subPartCount (const juce::ValueTree& part);

} // namespace shaper::parts
