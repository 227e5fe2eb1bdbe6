#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
} // namespace shaper

namespace shaper::parts
{

// The six kinds of part file and their constant table: what each holds, how it is captured from a
// state tree and how it is applied to the processor. Message thread only.

/** The part kinds; the values index the kinds table. Lookups that find nothing give -1. */
enum Kind : int
{
    curve = 0,
    segment = 1,
    tame = 2,
    stage = 3,
    warpPad = 4,
    warpBank = 5
};

inline constexpr int kindCount = 6;

/** Where a part is captured from or applied to. A plain value. */
struct Address
{
    int stage = 0;
    int layer = 0;             // 1 is layer B, anything else layer A
    int segment = 0;           // the segment a segment capture reads (its left node)
    std::vector<int> segments; // the segments a segment apply writes; empty = every segment
    int pad = 0;               // slot id: 0-3 the warp pads, 6 the TAME pad
    unsigned layoutPads = 15;  // bits 0-3: warp pads whose routing a bank apply installs
    unsigned valuePads = 15;   // bits 0-3: warp pads whose values a bank apply writes
};

/** A part tree with the address it is to be applied to. */
struct AddressedTree
{
    juce::ValueTree tree;
    Address address;
};

using CaptureFn = juce::ValueTree (*) (ShaperAudioProcessor&, const juce::ValueTree& state, const Address&);
using ApplyFn = bool (*) (ShaperAudioProcessor&, const juce::ValueTree& payload, const Address&, juce::String* error);
using ExtractFn = juce::ValueTree (*) (const juce::ValueTree& payload, int index);

/** One row of the kinds table. An operation this build does not provide is null: capturing
    through it gives no payload and applying through it is refused. */
struct PartKind
{
    int kind;
    const char* id;
    const char* displayName;
    const char* holds;
    const char* applies;
    const char* leavesAlone;
    CaptureFn capture;
    ApplyFn apply;
    int subKind;
    ExtractFn extractSub;
};

/** The six rows in kind order. */
extern const PartKind kindsTable[kindCount];

/** Sets count to 6 and returns the table. */
const PartKind* allKinds (int& count);

/** The row of a kind 0-5. */
const PartKind& kindInfo (int kind);

/** The kind whose id is exactly the text, else -1. */
int kindFromId (const juce::String& id);

/** The kind of a part tree: root "ZEMRAPART" whose META "kind" text is a kind's id; else -1. */
int kindOf (const juce::ValueTree& tree);

} // namespace shaper::parts
