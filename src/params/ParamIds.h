#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace shaper
{

// Builders and parsers of the parameter identifiers of stages, bands and routing sends. Identifiers
// are stored by hosts and in saved states, so none of them may ever change.

/** A routing send: kind 0-2 source column, 3 output, 4 input; source row; target row 0-2 or 3 for
    the next column's band-split bus (-1 where it has no meaning). */
struct SendAddress
{
    int kind = -1;
    int row = -1;
    int target = -1;
};

constexpr int numSends = 43;
constexpr int numCellSends = 27;
constexpr int numBusSends = 9;

/** Position 0-42 of a send in every send mask, or -1 for an address that names no send. */
int sendIndex (const SendAddress& address) noexcept;

/** [any thread] Display name of a stage ("C2R1"); the empty string for anything but 0-11. */
const juce::String& stageDisplayName (int stageId);

juce::String scSrcParamId (int stageId);
juce::String bandOutGainParamId (int band);
juce::String bandDriveParamId (int band);
juce::String bandMixParamId (int band);
juce::String bandFramePosParamId (int band);
juce::String bandFramePosYParamId (int band);
juce::String bandSlewParamId (int band);
juce::String bandSoloParamId (int band);
juce::String bandMuteParamId (int band);
juce::String outSendParamId (int row);
juce::String routingParamIdString (int kind, int row, int target);

/** Fills the address for exactly the 43 send identifiers; false (address untouched) otherwise. */
bool parseRoutingParamId (const char* id, SendAddress& address) noexcept;

/** Parses the band solo/mute identifiers of all four columns; false (outputs untouched) otherwise. */
bool parseBandMuteSoloParamId (const char* id, int& column, bool& isMute, int& band);

/** Writes the band-split identifier of a column (1-4) into out (at least 12 bytes), NUL-terminated:
    which 0 "bands", 1 "xover1", anything else "xover2"; bare for column 3, else after "col", the
    column digit and "_". */
void crossoverParamId (int column, int which, char* out) noexcept;

/** Parses a band-split identifier into column 1-4 and which 0-2; false (outputs untouched) for
    anything else, including the "col3_" forms. */
bool parseCrossoverParamId (const char* id, int& column, int& which) noexcept;

/** Writes the solo or mute identifier of a column's band 0-2 into out (at least 11 bytes),
    NUL-terminated; returns its length. */
int bandMuteSoloParamId (int column, bool mute, int band, char* out) noexcept;

/** The same identifiers as juce::Strings. */
juce::String crossoverParamIdString (int column, int which);
juce::String bandMuteSoloParamIdString (int column, bool mute, int band);

/** [any thread] A stage's prefix as a string ("c2r1_"); empty for anything but 0-11. */
const juce::String& stagePrefixString (int stageId);

/** [any thread] The stage's prefix without its "_", upper-cased; the same as stageDisplayName. */
const juce::String& stageLabel (int stageId);

/** The 24 detail-EQ identifiers: input nodes 1-4 ("Gain", "Freq", "Q" each), then output nodes 1-4. */
juce::StringArray detailEqParamIds();

/** The parameter with this identifier, or null. */
juce::RangedAudioParameter* findParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id);

/** The ordered identifiers of stage shape that curve snapshots capture (247, or 235 without the
    over-slope lanes). */
juce::StringArray allStageParamIds();

/** Whether the identifier, after its stage prefix if it has one, is framePos, framePosY, symWarp or
    qcCollapse. */
bool isCurveBoundName (const juce::String& id);

} // namespace shaper
