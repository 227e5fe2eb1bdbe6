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

/** The parameter with this identifier, or null. */
juce::RangedAudioParameter* findParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id);

/** The ordered identifiers of stage shape that curve snapshots capture (247, or 235 without the
    over-slope lanes). */
juce::StringArray allStageParamIds();

/** Whether the identifier, after its stage prefix if it has one, is framePos, framePosY, symWarp or
    qcCollapse. */
bool isCurveBoundName (const juce::String& id);

} // namespace shaper
