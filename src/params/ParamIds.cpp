/*
 * Builds and parses the text identifiers of the stage, band, crossover, mute and solo, and routing
 * parameters, and lists them for callers that need them all. Routing identifiers parse into a
 * kind, row and target address, which sendIndex turns into a flat slot number. Builders and
 * parsers are written separately, so a changed spelling has to be changed on both sides. Column 3
 * is the exception throughout: its crossover, mute and solo identifiers carry no "col" prefix.
 * Stage names and prefixes come from tables filled once on first use.
 */
#include "params/ParamIds.h"

#include "engine/StageId.h"
#include "params/EnvSwitches.h"

#include <array>
#include <cstring>

namespace shaper
{

namespace
{
    // In an address, kinds 0-2 are source columns, 3 is the output and 4 the input; targets 0-2
    // are rows and 3 is the bus.
    constexpr int busTarget = 3;
    constexpr int outputKind = 3;
    constexpr int inputKind = 4;
    // Slots run without gaps: 0-26 column to row, 27-29 row to output, 30-32 input to row, 33-41
    // column to bus, 42 input to bus.
    constexpr int firstOutputSend = 27;
    constexpr int firstInputSend = 30;
    constexpr int firstBusSend = 33;
    constexpr int inputBusSend = 42;

    // Returns false for the terminator, which the parsers rely on to stop before reading past the
    // end of a short string.
    bool isDigitIn (char c, char lowest, char highest) noexcept
    {
        return c >= lowest && c <= highest;
    }

    // Bands count from 0 but rows from 1 in the identifier: band 0 with "drive" gives
    // "c3r1_drive".
    juce::String bandStageId (int band, const char* name)
    {
        return juce::String ("c3r") + juce::String (band + 1) + "_" + name;
    }
} // namespace

// Returns -1 for an address that names no send. The target is ignored for the output kind and the
// row for the input kind, so the -1 that the parser puts there does no harm.
int sendIndex (const SendAddress& a) noexcept
{
    const bool rowValid = a.row >= 0 && a.row <= 2;
    const bool targetRow = a.target >= 0 && a.target <= 2;

    if (a.kind >= 0 && a.kind <= 2 && rowValid)
    {
        // Column 1, row 2, target 0 gives 1 * 9 + 2 * 3 + 0 = 15. To the bus, column 2, row 1
        // gives 33 + 2 * 3 + 1 = 40.
        if (targetRow)
            return a.kind * 9 + a.row * 3 + a.target;
        if (a.target == busTarget)
            return firstBusSend + a.kind * 3 + a.row;
        return -1;
    }

    if (a.kind == outputKind && rowValid)
        return firstOutputSend + a.row;

    if (a.kind == inputKind)
    {
        if (targetRow)
            return firstInputSend + a.target;
        if (a.target == busTarget)
            return inputBusSend;
    }

    return -1;
}

const juce::String& stageDisplayName (int stageId)
{
    // The one entry beyond the stages stays empty and answers invalid ids, so a reference can be
    // returned in each case. Taking one character less than the prefix drops its underscore:
    // "c2r1_" becomes "C2R1".
    static const std::array<juce::String, numStages + 1> names = []
    {
        std::array<juce::String, numStages + 1> table;
        for (int stage = 0; stage < numStages; ++stage)
            table[(size_t) stage] = juce::String (stagePrefix (stage), stagePrefixLength - 1).toUpperCase();
        return table;
    }();

    // As unsigned, a negative id becomes a huge number, so one comparison sends both kinds of bad
    // id to the empty entry.
    const auto index = static_cast<unsigned> (stageId);
    return names[index < (unsigned) numStages ? index : (unsigned) numStages];
}

juce::String scSrcParamId (int stageId)
{
    return juce::String (stagePrefix (stageId)) + "scSrc";
}
juce::String bandOutGainParamId (int band)
{
    return bandStageId (band, "outGain");
}
juce::String bandDriveParamId (int band)
{
    return bandStageId (band, "drive");
}
juce::String bandMixParamId (int band)
{
    return bandStageId (band, "mix");
}
juce::String bandFramePosParamId (int band)
{
    return bandStageId (band, "framePos");
}
juce::String bandFramePosYParamId (int band)
{
    return bandStageId (band, "framePosY");
}
juce::String bandSlewParamId (int band)
{
    return bandStageId (band, "slew");
}
// Solo and mute identifiers use the band number from 0, unlike the band's stage identifiers, which
// count rows from 1.
juce::String bandSoloParamId (int band)
{
    return "bandSolo" + juce::String (band);
}
juce::String bandMuteParamId (int band)
{
    return "bandMute" + juce::String (band);
}
juce::String outSendParamId (int row)
{
    return "out_r" + juce::String (row + 1);
}

juce::String routingParamIdString (int kind, int row, int target)
{
    char text[16] = {};
    routingParamId (kind, row, target, text);
    return juce::String (text);
}

bool parseRoutingParamId (const char* id, SendAddress& address) noexcept
{
    if (id == nullptr)
        return false;

    // The input has no source row, hence -1. Tested on its own because the "in_r" form below
    // requires a digit.
    if (std::strcmp (id, "in_bus") == 0)
    {
        address = { inputKind, -1, busTarget };
        return true;
    }

    // The order of the tests matters: the digit check fails on a terminator, so id[5] is read only
    // when id[4] is a real character. The final comparison rejects trailing text.
    if (std::strncmp (id, "in_r", 4) == 0 && isDigitIn (id[4], '1', '3') && id[5] == '\0')
    {
        address = { inputKind, -1, id[4] - '1' };
        return true;
    }

    if (std::strncmp (id, "out_r", 5) == 0 && isDigitIn (id[5], '1', '3') && id[6] == '\0')
    {
        address = { outputKind, id[5] - '1', -1 };
        return true;
    }

    // Each test stops the chain at the terminator, so an identifier shorter than four characters
    // is never read beyond its end.
    if (id[0] != 's' || !isDigitIn (id[1], '1', '3') || id[2] != 'r' || !isDigitIn (id[3], '1', '3'))
        return false;

    const int column = id[1] - '1';
    const int row = id[3] - '1';
    const char* rest = id + 4;

    if (std::strcmp (rest, "_to_bus") == 0)
    {
        address = { column, row, busTarget };
        return true;
    }

    // "s2r3_to_r1" gives column 1, row 2, target 0, all counted from 0.
    if (std::strncmp (rest, "_to_r", 5) == 0 && isDigitIn (rest[5], '1', '3') && rest[6] == '\0')
    {
        address = { column, row, rest[5] - '1' };
        return true;
    }

    return false;
}

// Tries the spelling of each column, mode and band until one matches, so partial matches cannot
// pass. The column comes back counted from 1 and the band from 0: "col2_mute1" gives column 2,
// mute, band 1. It builds strings on the way and so allocates memory.
bool parseBandMuteSoloParamId (const char* id, int& column, bool& isMute, int& band)
{
    if (id == nullptr)
        return false;

    const juce::String text (id);

    for (int col = 1; col <= numColumns; ++col)
        for (int mute = 0; mute < 2; ++mute)
            for (int b = 0; b < numRows; ++b)
            {
                const juce::String candidate =
                    col == 3 ? juce::String (mute ? "bandMute" : "bandSolo") + juce::String (b)
                             : "col" + juce::String (col) + (mute ? "_mute" : "_solo") + juce::String (b);

                if (text == candidate)
                {
                    column = col;
                    isMute = mute != 0;
                    band = b;
                    return true;
                }
            }

    return false;
}

// The caller's buffer needs at least 12 bytes, for "col4_xover2" and its terminator. The column
// must be a single digit, and a value of which other than 0 or 1 selects "xover2".
void crossoverParamId (int column, int which, char* out) noexcept
{
    const char* name = which == 0 ? "bands" : (which == 1 ? "xover1" : "xover2");
    char* write = out;

    if (column != 3)
    {
        *write++ = 'c';
        *write++ = 'o';
        *write++ = 'l';
        *write++ = (char) ('0' + column);
        *write++ = '_';
    }

    // Also writes the terminator, which the prefix code above does not.
    std::strcpy (write, name);
}

bool parseCrossoverParamId (const char* id, int& column, int& which) noexcept
{
    if (id == nullptr)
        return false;

    int parsedColumn = 3;
    const char* name = id;

    if (std::strncmp (id, "col", 3) == 0 && isDigitIn (id[3], '1', '4') && id[4] == '_')
    {
        // Column 3 is spelled without a prefix, so "col3_bands" is refused and each control keeps
        // a single identifier.
        if (id[3] == '3')
            return false;
        parsedColumn = id[3] - '0';
        name = id + 5;
    }

    int parsedWhich = -1;
    if (std::strcmp (name, "bands") == 0)
        parsedWhich = 0;
    else if (std::strcmp (name, "xover1") == 0)
        parsedWhich = 1;
    else if (std::strcmp (name, "xover2") == 0)
        parsedWhich = 2;
    else
        return false;

    // Reached once the name has matched, so a failed parse leaves both outputs as they were.
    column = parsedColumn;
    which = parsedWhich;
    return true;
}

// Needs a buffer of at least 11 bytes, for "col2_mute1" and its terminator. Column and band must
// each be a single digit.
int bandMuteSoloParamId (int column, bool mute, int band, char* out) noexcept
{
    char* write = out;

    if (column == 3)
    {
        std::strcpy (write, mute ? "bandMute" : "bandSolo");
        write += std::strlen (write);
    }
    else
    {
        std::strcpy (write, "col");
        write += 3;
        *write++ = (char) ('0' + column);
        std::strcpy (write, mute ? "_mute" : "_solo");
        // "_mute" and "_solo" both have five characters; a suffix of another length would need a
        // different step here.
        write += 5;
    }

    *write++ = (char) ('0' + band);
    *write = '\0';
    // The length without the terminator: 9 for "bandMute2", 10 for "col2_mute1".
    return (int) (write - out);
}

juce::String crossoverParamIdString (int column, int which)
{
    char text[16] = {};
    crossoverParamId (column, which, text);
    return juce::String (text);
}

juce::String bandMuteSoloParamIdString (int column, bool mute, int band)
{
    char text[16] = {};
    bandMuteSoloParamId (column, mute, band, text);
    return juce::String (text);
}

const juce::String& stagePrefixString (int stageId)
{
    // As in stageDisplayName, the extra last entry stays empty for ids out of range.
    static const std::array<juce::String, numStages + 1> prefixes = []
    {
        std::array<juce::String, numStages + 1> table;
        for (int stage = 0; stage < numStages; ++stage)
            table[(size_t) stage] = juce::String (stagePrefix (stage));
        return table;
    }();

    const auto index = static_cast<unsigned> (stageId);
    return prefixes[index < (unsigned) numStages ? index : (unsigned) numStages];
}

const juce::String& stageLabel (int stageId)
{
    return stageDisplayName (stageId);
}

// Gives 24 identifiers, two filters by four nodes by three fields, in the spelling that
// eqnode::fieldParamId produces for the detail filters.
juce::StringArray detailEqParamIds()
{
    juce::StringArray ids;
    for (const char* filter : { "inDpEqN", "outDpEqN" })
        for (int node = 1; node <= 4; ++node)
            for (const char* field : { "Gain", "Freq", "Q" })
                ids.add (juce::String (filter) + juce::String (node) + field);
    return ids;
}

// Returns null when the tree has no parameter with this identifier.
juce::RangedAudioParameter* findParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return tree.getParameter (id);
}

juce::StringArray allStageParamIds()
{
    // The order here is irregular: "c3r1_asym" stands in this list while the "asym" of c3r2 and
    // c3r3 follows after the bands. Folding them into a loop would move entries to other
    // positions.
    juce::StringArray ids{ "bands",         "xover1",         "xover2",       "c4r1_framePos", "c4r1_framePosY",
                           "c2r1_framePos", "c2r1_framePosY", "c2r1_mix",     "c4r1_mix",      "c2r1_drive",
                           "c2r1_outGain",  "c4r1_drive",     "c4r1_outGain", "c2r1_invLink",  "c4r1_invLink",
                           "c2r1_time",     "c2r1_asym",      "c3r1_asym",    "c4r1_time",     "c4r1_asym" };

    for (int band = 0; band < numRows; ++band)
        for (const char* name : { "framePos", "framePosY", "drive", "mix", "outGain", "invLink" })
            ids.add (bandStageId (band, name));

    ids.addArray ({ "c3r1_time", "c3r2_time", "c3r3_time", "c3r2_asym", "c3r3_asym" });

    for (const char* name : { "chanAng", "chanInd", "symWarp", "qcCollapse", "atk", "scSrc", "chanSep" })
        for (int stage = c2r1; stage <= c4r1; ++stage)
            ids.add (juce::String (stagePrefix (stage)) + name);

    // Across the whole list the sends appear in sendIndex order, but other identifiers stand
    // between the groups, so a position here is not a slot number.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            for (int target = 0; target < 3; ++target)
                ids.add (routingParamIdString (column, row, target));

    for (int row = 0; row < 3; ++row)
        ids.add (outSendParamId (row));

    for (int stage = c1r1; stage < numStages; ++stage)
        for (const char* name : { "drive", "mix", "outGain", "framePos", "framePosY", "time", "asym", "chanAng",
                                  "chanInd", "symWarp", "qcCollapse", "atk", "scSrc", "invLink", "chanSep" })
            ids.add (juce::String (stagePrefix (stage)) + name);

    for (int column : { 1, 2, 4 })
        for (const char* name : { "_bands", "_xover1", "_xover2" })
            ids.add ("col" + juce::String (column) + name);

    for (int target = 0; target < 3; ++target)
        ids.add (routingParamIdString (inputKind, 0, target));

    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            ids.add (routingParamIdString (column, row, busTarget));

    ids.add ("in_bus");

    // Added last, so switching this lane off leaves the positions of the identifiers before it
    // unchanged.
    if (!env::hideOverSlopeLane())
        for (int stage = 0; stage < numStages; ++stage)
            ids.add (juce::String (stagePrefix (stage)) + "overSlope");

    return ids;
}

bool isCurveBoundName (const juce::String& id)
{
    // Removes a valid stage prefix first, so "c2r1_framePos" and a bare "framePos" both match,
    // while "c2r1_drive" does not.
    const juce::String name = stageFromParamId (id.toRawUTF8()) >= 0 ? id.substring (stagePrefixLength) : id;
    return name == "framePos" || name == "framePosY" || name == "symWarp" || name == "qcCollapse";
}

} // namespace shaper
