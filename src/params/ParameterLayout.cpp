/*
 * Builds the plug-in's whole parameter list. createParameterLayout() runs six section functions in
 * a fixed order, and each appends its rows to one shared layout. The sections call row helpers for
 * stages, sends, band splits and listen switches, which work out the identifier, name, range and
 * default and hand them to makeFloat(), makeBool() or makeChoice(). Pool slots and pad lanes are
 * filled in by their own modules. Since position in the list is fixed by the order of the calls,
 * moving a call moves parameters, and adding the same stage and suffix twice would repeat an
 * identifier.
 */
#include "params/ParameterLayout.h"

#include "engine/GridQueries.h"
#include "engine/StageId.h"
#include "params/EnvSwitches.h"
#include "params/EqFields.h"
#include "params/PadLaneParam.h"
#include "params/ParamIds.h"
#include "params/PoolKind.h"
#include "params/SlotPool.h"
#include "params/ValueTexts.h"

#include <cstring>

namespace shaper
{

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
    using FloatPtr = std::unique_ptr<juce::RangedAudioParameter>;

    constexpr float stageLevelLimitDb = 48.0f;
    // Also the step of the "look" row, which is in milliseconds, so a change here alters both
    // kinds of row.
    constexpr float levelStepDb = 0.01f;
    // Serves as the top of the percent ranges and as the factor that turns a send's default
    // fraction into percent.
    constexpr float percentMax = 100.0f;
    constexpr float percentStep = 0.1f;
    constexpr float frameMax = 3.0f;
    constexpr float fineStep = 0.0001f;
    constexpr float slewStep = 0.001f;
    constexpr float releaseMaxMs = 2000.0f;
    // JUCE raises the normalised position to 1/skew, so a small skew gives short times most of the
    // travel: halfway is 0.5^(1/0.15), about 0.0098, which is roughly 20 ms of the 2000.
    constexpr float releaseSkew = 0.15f;
    constexpr float attackMaxMs = 500.0f;
    // Gentler than the release skew: halfway is 0.5^4 = 0.0625, or 31.25 ms of the 500.
    constexpr float attackSkew = 0.25f;
    // Taken from the engine's constant, so the parameter's range follows it when it changes.
    constexpr float lookaheadMaxMs = GridQueries::longestLookMs;
    constexpr float channelAngleMax = 8.0f;
    constexpr float spreadDefault = 0.5f;
    constexpr int minNodes = 2;
    constexpr int maxNodes = 32;
    constexpr int defaultNodes = 3;
    constexpr float sendStep = 0.01f;
    // A target number: smaller targets are rows of the next column, and this one is that column's
    // bus. It shares its value with outputKind, but the two go into different arguments of
    // sendParam().
    constexpr int busTarget = 3;
    // A kind from 0 to 2 is the zero-based column of the sending cell; this one and inputKind
    // follow on from those.
    constexpr int outputKind = 3;
    constexpr int inputKind = 4;
    constexpr float firstSplitCentreHz = 250.0f;
    constexpr float secondSplitCentreHz = 2500.0f;
    // Counts from zero into the "quality" choices, where 4 is "Great". Adding or removing a choice
    // before that one means changing this number too.
    constexpr int defaultQualityIndex = 4;

    struct NamedDefault
    {
        const char* name;
        float value;
    };

    // The one source of these defaults: stageParam() reads them through stageParamDefault(), which
    // other code can call as well, so the parameter and its callers agree. The defaults of other
    // stage rows, such as "mix", are written in stageParam() itself.
    constexpr NamedDefault stageDefaults[]{
        { "symWarp", 100.0f }, { "qcCollapse", 0.0f }, { "time", 0.0f },    { "atk", 0.0f },
        { "asym", 0.0f },      { "look", 0.0f },       { "chanAng", 0.0f }, { "chanInd", 0.0f },
    };

    // Compares the text, because two equal string literals need not share an address.
    bool is (const char* a, const char* b) noexcept
    {
        return std::strcmp (a, b) == 0;
    }

    // Linear only while skew is left at 1; the release and attack rows pass their own. A step of 0
    // means the value does not snap.
    juce::NormalisableRange<float> linear (float start, float end, float step, float skew = 1.0f)
    {
        return { start, end, step, skew };
    }

    juce::NormalisableRange<float> skewedForCentre (float start, float end, float step, float centre)
    {
        juce::NormalisableRange<float> range (start, end, step);
        // The range is first built without a skew, which is then set from the wanted centre;
        // start, end and step are unaffected.
        range.skew = skewForCentre (start, end, centre);
        return range;
    }

    // What a float row may add to its identifier, name, range and default. A function left empty
    // keeps JUCE's own conversion between value and text.
    struct FloatOptions
    {
        juce::String label;
        std::function<juce::String (float, int)> text;
        std::function<float (const juce::String&)> parse;
        bool automatable = true;
    };

    FloatPtr makeFloat (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                        float defaultValue, FloatOptions options = {})
    {
        // The attribute calls return changed copies rather than altering the object, which is why
        // the results below are assigned back.
        auto attributes =
            juce::AudioParameterFloatAttributes().withLabel (options.label).withAutomatable (options.automatable);
        if (options.text)
            attributes = attributes.withStringFromValueFunction (options.text);
        if (options.parse)
            attributes = attributes.withValueFromStringFunction (options.parse);
        // The 1 is JUCE's version hint for the parameter. The bool, choice and node count
        // parameters made in this file carry the same hint.
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ id, 1 }, name, range, defaultValue,
                                                            attributes);
    }

    FloatPtr makeBool (const juce::String& id, const juce::String& name, bool defaultValue, bool automatable = true)
    {
        return std::make_unique<juce::AudioParameterBool> (
            juce::ParameterID{ id, 1 }, name, defaultValue,
            juce::AudioParameterBoolAttributes().withAutomatable (automatable));
    }

    // The two trailing flags are easy to swap. With meta set, the host is told that changing this
    // parameter may change others; addBandSplit() sets it outside column 3.
    FloatPtr makeChoice (const juce::String& id, const juce::String& name, const juce::StringArray& choices,
                         int defaultIndex, bool automatable = true, bool meta = false)
    {
        return std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID{ id, 1 }, name, choices, defaultIndex,
            juce::AudioParameterChoiceAttributes().withAutomatable (automatable).withMeta (meta));
    }

    // Supplies both directions of the conversion, so text shown for a level can be typed back in.
    // The global input and output gains use it, while the stage level rows take only the "dB"
    // label.
    FloatOptions levelOptions()
    {
        FloatOptions options;
        options.label = "dB";
        options.text = [] (float value, int length) { return levelDbText (value, length); };
        options.parse = [] (const juce::String& text) { return levelDbFromText (text); };
        return options;
    }

    FloatOptions labelled (const char* label, bool automatable = true)
    {
        FloatOptions options;
        options.label = label;
        options.automatable = automatable;
        return options;
    }

    //==============================================================================
    // Per-stage rows.

    juce::String stageName (int stage)
    {
        return stageDisplayName (stage);
    }

    /** The displayed name of a stage parameter, including the older wordings of stages 1 to 4. */
    juce::String stageParamName (int stage, const char* suffix)
    {
        // Relies on column 3's stages being numbered consecutively, as does the c3r1 + band sum in
        // addMainSection().
        const bool column3 = stage >= c3r1 && stage <= c3r3;
        const juce::String row (stageRowDigit (stage));

        if (column3)
        {
            // These wordings must be tested before the general table, which has entries for the
            // same suffixes: a column 3 "slew" becomes "Env Slew" here but would be "Slew" there.
            // Suffixes not caught here, such as "mix", carry on to the code below.
            if (is (suffix, "outGain"))
                return stageName (stage) + " Gain";
            if (is (suffix, "framePos"))
                return "Frame Position " + row;
            if (is (suffix, "framePosY"))
                return "Frame Position Y " + row;
            if (is (suffix, "slew"))
                return stageName (stage) + " Env Slew";
        }

        // Same scheme for this stage: three suffixes have their own names, and the others fall
        // through to the general wordings.
        if (stage == c4r1)
        {
            if (is (suffix, "drive"))
                return "Main Drive";
            if (is (suffix, "framePos"))
                return "Master Frame Position";
            if (is (suffix, "framePosY"))
                return "Master Frame Position Y";
        }

        // These four names use the stage's number instead of its display name, so stage 2 gives
        // "Stage 2 Symmetry". The number is the raw stage index, counted from zero.
        const juce::String stageNumber = "Stage " + juce::String (stage);
        if (is (suffix, "chanAng"))
            return stageNumber + " Channel Angle";
        if (is (suffix, "chanInd"))
            return stageNumber + " Curve Split";
        if (is (suffix, "symWarp"))
            return stageNumber + " Symmetry";
        if (is (suffix, "qcCollapse"))
            return stageNumber + " Collapse";

        struct Wording
        {
            const char* suffix;
            const char* words;
        };

        // Matching is on the whole suffix, so "framePos" cannot catch "framePosY" and the order of
        // entries does not matter. Each wording begins with a space because it is joined straight
        // onto the stage name.
        static constexpr Wording wordings[]{
            { "nodeCount", " Node Count A" },
            { "nodeCountB", " Node Count B" },
            { "drive", " Drive" },
            { "mix", " Mix" },
            { "outGain", " Output Gain" },
            { "framePos", " Frame Position" },
            { "framePosY", " Frame Position Y" },
            { "slew", " Slew" },
            { "time", " Release" },
            { "asym", " A-Sym" },
            { "look", " Lookahead" },
            { "atk", " Attack" },
            { "scSrc", " Detector Source" },
            { "invLink", " Invert Link" },
            { "chanSep", " Spread" },
            { "overSlope", " Above 0 dB Slope" },
        };

        for (const auto& wording : wordings)
            if (is (suffix, wording.suffix))
                return stageName (stage) + wording.words;

        // Reached when a suffix has no wording. Debug builds stop here; a release build still gets
        // a usable name made from the raw suffix.
        jassertfalse;
        return stageName (stage) + " " + suffix;
    }

    /** The level row ("drive", "outGain"): -48..48 dB in steps of 0.01. */
    FloatPtr levelRow (int stage, const char* suffix)
    {
        // The default of 0 dB sits exactly in the middle of the range, at normalised 0.5.
        return makeFloat (juce::String (stagePrefix (stage)) + suffix, stageParamName (stage, suffix),
                          linear (-stageLevelLimitDb, stageLevelLimitDb, levelStepDb), 0.0f, labelled ("dB"));
    }

    /** The general float row. */
    FloatPtr floatRow (int stage, const char* suffix, juce::NormalisableRange<float> range, float defaultValue,
                       FloatOptions options = {})
    {
        return makeFloat (juce::String (stagePrefix (stage)) + suffix, stageParamName (stage, suffix), range,
                          defaultValue, std::move (options));
    }

    /** One per-stage parameter of any kind but the node counts. */
    FloatPtr stageParam (int stage, const char* suffix)
    {
        // Used by the choice and bool rows only; the float rows join the same prefix and suffix
        // themselves in floatRow() and levelRow().
        const juce::String id = juce::String (stagePrefix (stage)) + suffix;

        if (is (suffix, "drive") || is (suffix, "outGain"))
            return levelRow (stage, suffix);
        if (is (suffix, "mix"))
            return floatRow (stage, suffix, linear (0.0f, percentMax, percentStep), percentMax, labelled ("%"));
        if (is (suffix, "framePos"))
            return floatRow (stage, suffix, linear (0.0f, frameMax, fineStep), 0.0f);
        // Starts at the top of the range while "framePos" starts at 0. The global "morphY" and
        // "morphPos" have the same pair of defaults, 3 and 0.
        if (is (suffix, "framePosY"))
            return floatRow (stage, suffix, linear (0.0f, frameMax, fineStep), frameMax);
        if (is (suffix, "slew"))
            return floatRow (stage, suffix, linear (0.0f, 1.0f, slewStep), 0.0f);
        // The step of 0 leaves the time continuous, so the very short values that the skew spreads
        // out are not rounded to a grid.
        if (is (suffix, "time"))
            return floatRow (stage, suffix, linear (0.0f, releaseMaxMs, 0.0f, releaseSkew), stageParamDefault ("time"),
                             labelled ("ms"));
        if (is (suffix, "asym"))
            return floatRow (stage, suffix, linear (0.0f, percentMax, percentStep), stageParamDefault ("asym"),
                             labelled ("%"));
        // The false switches automation off. This is the only row made by stageParam() that the
        // host cannot automate.
        if (is (suffix, "look"))
            return floatRow (stage, suffix, linear (0.0f, lookaheadMaxMs, levelStepDb), stageParamDefault ("look"),
                             labelled ("ms", false));
        if (is (suffix, "chanAng"))
        {
            FloatOptions options;
            // Only the displayed text is replaced. The parameter itself still holds a plain number
            // from 0 to 8.
            options.text = [] (float value, int length) { return channelAngleText (value, length); };
            return floatRow (stage, suffix, linear (0.0f, channelAngleMax, fineStep), stageParamDefault ("chanAng"),
                             options);
        }
        if (is (suffix, "chanInd"))
            return floatRow (stage, suffix, linear (0.0f, 1.0f, fineStep), stageParamDefault ("chanInd"));
        if (is (suffix, "symWarp"))
            return floatRow (stage, suffix, linear (0.0f, percentMax, percentStep), stageParamDefault ("symWarp"),
                             labelled ("%"));
        if (is (suffix, "qcCollapse"))
            return floatRow (stage, suffix, linear (0.0f, percentMax, percentStep), stageParamDefault ("qcCollapse"),
                             labelled ("%"));
        if (is (suffix, "atk"))
            return floatRow (stage, suffix, linear (0.0f, attackMaxMs, 0.0f, attackSkew), stageParamDefault ("atk"),
                             labelled ("ms"));
        if (is (suffix, "scSrc"))
            return makeChoice (id, stageParamName (stage, suffix), { "Internal", "Sidechain" }, 0);
        if (is (suffix, "invLink"))
            return makeBool (id, stageParamName (stage, suffix), false);
        // The value is held as 0 to 1 with its default in the middle at 0.5; the text function
        // alone decides how it is shown.
        if (is (suffix, "chanSep"))
        {
            FloatOptions options;
            options.text = [] (float value, int length) { return spreadDegreesText (value, length); };
            return floatRow (stage, suffix, linear (0.0f, 1.0f, fineStep), spreadDefault, options);
        }
        if (is (suffix, "overSlope"))
            return floatRow (stage, suffix, linear (0.0f, 1.0f, slewStep), 0.0f);

        // A new suffix needs a branch above and a wording in stageParamName(). Without the branch,
        // debug builds stop here and the caller receives a null pointer instead of a parameter.
        jassertfalse;
        return nullptr;
    }

    /** The stage's group with its two node counts, one per subgroup. */
    std::unique_ptr<juce::AudioProcessorParameterGroup> nodeCountGroup (int stage)
    {
        const juce::String prefix (stagePrefix (stage));
        const auto name = stageName (stage);

        // Captures by reference, which is fine because it is called only inside this function,
        // while prefix and name are alive.
        auto nodeCount = [&] (const char* suffix)
        {
            // An integer parameter from 2 to 32, starting at 3. The host cannot automate it.
            return std::make_unique<juce::AudioParameterInt> (
                juce::ParameterID{ prefix + suffix, 1 }, stageParamName (stage, suffix), minNodes, maxNodes,
                defaultNodes, juce::AudioParameterIntAttributes().withAutomatable (false));
        };

        // The subgroup adds a suffix to the full prefix, while the outer group uses the prefix
        // without its last character, so the three group identifiers differ.
        auto layerA = std::make_unique<juce::AudioProcessorParameterGroup> (prefix + "nodes", name + " Nodes A", "|");
        layerA->addChild (nodeCount ("nodeCount"));
        auto layerB = std::make_unique<juce::AudioProcessorParameterGroup> (prefix + "nodesB", name + " Nodes B", "|");
        layerB->addChild (nodeCount ("nodeCountB"));

        auto group = std::make_unique<juce::AudioProcessorParameterGroup> (prefix.dropLastCharacters (1), name, "|");
        // Subgroup A goes in before B, so in the flat list the stage's "nodeCount" comes directly
        // before "nodeCountB".
        group->addChild (std::move (layerA));
        group->addChild (std::move (layerB));
        return group;
    }

    //==============================================================================
    // Routing and band rows.

    juce::String cellName (int column, int row)
    {
        return "c" + juce::String (column) + "r" + juce::String (row);
    }

    // Arguments count from zero and names from one: kind 0, row 1, target 2 reads "Send c1r2 ->
    // c2r3", and kind 1, row 0 with the bus target reads "Send c2r1 -> c3 Bus". Callers pass -1
    // where an argument has no meaning: the target of an output send and the row of an input send.
    FloatPtr sendParam (int kind, int row, int target)
    {
        const juce::String id = routingParamIdString (kind, row, target);
        juce::String name;

        // Output and input are tested before the bus. An input send can also target the bus, and
        // the later branches would build its name from a column and row it does not have.
        if (kind == outputKind)
            name = "Send " + cellName (4, row + 1) + " -> Out";
        else if (kind == inputKind)
            name = target == busTarget ? juce::String ("Send In -> c1 Bus") : "Send In -> " + cellName (1, target + 1);
        else if (target == busTarget)
            name = "Send " + cellName (kind + 1, row + 1) + " -> c" + juce::String (kind + 2) + " Bus";
        else
            name = "Send " + cellName (kind + 1, row + 1) + " -> " + cellName (kind + 2, target + 1);

        // The default arrives as a fraction and the parameter is in percent, so 1.0 becomes 100.
        const float defaultPercent = routingSendDefault (kind, row, target) * percentMax;
        return makeFloat (id, name, linear (0.0f, percentMax, sendStep), defaultPercent, labelled ("%"));
    }

    void addBandSplit (Layout& layout, int column)
    {
        // Column 3's split has no column in its names, so it reads "Split 1" where column 2 reads
        // "Column 2 Split 1".
        const bool column3 = column == 3;
        const juce::String namePrefix = column3 ? juce::String() : "Column " + juce::String (column) + " ";
        // The band count starts at "Off" and cannot be automated. The last argument marks it as a
        // meta parameter for the columns other than 3.
        layout.add (makeChoice (crossoverParamIdString (column, 0), namePrefix + "Bands", { "Off", "2", "3" }, 0, false,
                                !column3));
        // The same constant is passed as the range's centre and as the default, so moving one
        // moves the other.
        layout.add (makeFloat (crossoverParamIdString (column, 1), namePrefix + "Split 1",
                               splitFreqRange (firstSplitCentreHz), firstSplitCentreHz, labelled ("Hz")));
        layout.add (makeFloat (crossoverParamIdString (column, 2), namePrefix + "Split 2",
                               splitFreqRange (secondSplitCentreHz), secondSplitCentreHz, labelled ("Hz")));
    }

    FloatPtr bandListenParam (int column, bool mute, int band)
    {
        // Mind the argument order, mute flag before band: (2, false, 0) gives "Column 2 Band 1
        // Solo". In column 3 the band is named after the stage in that row.
        const juce::String word = mute ? " Mute" : " Solo";
        const juce::String name = column == 3
                                      ? stageName (stageAt (3, band + 1)) + word
                                      : "Column " + juce::String (column) + " Band " + juce::String (band + 1) + word;
        return makeBool (bandMuteSoloParamIdString (column, mute, band), name, false);
    }

    //==============================================================================
    // Global rows.

    void addDetailEqNodes (Layout& layout, const char* idPrefix, const char* namePrefix)
    {
        struct NodeShape
        {
            float freqCentreHz;
            float freqDefaultHz;
            bool wideQ;
            // Decides only the order in which the node's gain and frequency join the layout, not
            // their values.
            bool freqFirst;
        };

        // Nodes 2 and 3 are created Freq before Gain; 4's frequency is skewed around 1500 Hz
        // although it defaults to 6000 Hz.
        constexpr NodeShape nodes[]{
            { 250.0f, 250.0f, false, false },
            { 4000.0f, 4000.0f, true, true },
            { 1500.0f, 1500.0f, true, true },
            { 1500.0f, 6000.0f, false, false },
        };

        constexpr float narrowQDefault = 0.707f;
        constexpr float wideQDefault = 0.7f;

        // Adds twelve parameters, three for each of four nodes. Numbers in identifiers and names
        // start at one: with the prefix "inDpEqN", n = 1 gives "inDpEqN2Freq", shown as "IN Detail
        // EQ 2 Freq".
        for (int n = 0; n < 4; ++n)
        {
            const auto& shape = nodes[n];
            const juce::String id = idPrefix + juce::String (n + 1);
            const juce::String name = juce::String (namePrefix) + " EQ " + juce::String (n + 1);

            auto gain = makeFloat (id + "Gain", name + " Gain", eqfields::gainRange(), 0.0f, labelled ("dB"));
            auto freq = makeFloat (id + "Freq", name + " Freq", detailFreqRange (shape.freqCentreHz),
                                   shape.freqDefaultHz, labelled ("Hz"));
            // wideQ selects the Q range and its default together: variant 1 starts at 0.7 and
            // variant 0 at 0.707.
            auto q = makeFloat (id + "Q", name + " Q", eqfields::fallbackQRange (shape.wideQ ? 1 : 0),
                                shape.wideQ ? wideQDefault : narrowQDefault);

            // All three parameters exist by now, so their place in the flat list depends only on
            // the order of these add calls. Q comes last in both cases.
            if (shape.freqFirst)
            {
                layout.add (std::move (freq));
                layout.add (std::move (gain));
            }
            else
            {
                layout.add (std::move (gain));
                layout.add (std::move (freq));
            }
            layout.add (std::move (q));
        }
    }

    void addPoolGroup (Layout& layout, const pool::PoolKind& kind, const std::vector<pool::LaneDesc>& lanes)
    {
        auto group =
            std::make_unique<juce::AudioProcessorParameterGroup> (kind.id + "Slots", kind.displayName + " Slots", "|");
        // The group has to be filled before the next line moves it into the layout, since the
        // pointer is null after that.
        pool::SlotPool::addParameters (kind, lanes, *group);
        layout.add (std::move (group));
    }

    void addStage (Layout& layout, int stage, const char* suffix)
    {
        layout.add (stageParam (stage, suffix));
    }

    // Adds one suffix across several stages, in the order the list gives them. That order becomes
    // the parameters' order, so the lists passed in should not be sorted or merged casually.
    void addStages (Layout& layout, std::initializer_list<int> stages, const char* suffix)
    {
        for (int stage : stages)
            addStage (layout, stage, suffix);
    }

    // At namespace scope the array behind an initializer_list lives as long as the list itself, so
    // keeping it in a constant is valid. The order here sets the order of every row added with it.
    const std::initializer_list<int> firstFive{ c2r1, c3r1, c3r2, c3r3, c4r1 };
} // namespace

// A linear search by text. A name missing from the table gives 0, which need not be that row's
// default: "mix" gives 0 here while its parameter starts at 100.
float stageParamDefault (const char* name) noexcept
{
    for (const auto& entry : stageDefaults)
        if (is (entry.name, name))
            return entry.value;
    return 0.0f;
}

namespace
{
    /** The input and output section (gains, clips, detail filters, mix, glide), column 3's band
        split, band gains and listen switches, and oversampling. */
    void addMainSection (Layout& layout)
    {
        // Step 1
        layout.add (makeFloat ("inGain", "Input Gain", levelDbRange(), 0.0f, levelOptions()));
        layout.add (makeFloat ("inClipKnee", "Clip Knee", linear (0.0f, 100.0f, 0.1f), 0.0f, labelled ("%")));
        layout.add (makeBool ("deltaOn", "Delta Listen", false));
        layout.add (makeBool ("outClipOn", "Output Clipper", true));
        layout.add (makeFloat ("outClipDb", "Ceiling", linear (-24.0f, 0.0f, 0.01f), 0.0f, labelled ("dBTP")));
        layout.add (makeFloat ("outGain", "Output Gain", levelDbRange(), 0.0f, levelOptions()));
        layout.add (makeBool ("autoGain", "Auto Gain", false));
        layout.add (makeBool ("inDpOn", "Detail Preserve", false));
        layout.add (makeFloat ("inDpCutoff", "Detail Filter", skewedForCentre (100.0f, 10000.0f, 1.0f, 1000.0f),
                               1000.0f, labelled ("Hz")));
        layout.add (makeFloat ("inDpAmount", "Detail Amount", linear (-60.0f, 0.0f, 0.1f), -6.0f, labelled ("dB")));
        layout.add (makeFloat ("mix", "Mix", linear (0.0f, 100.0f, 0.1f), 100.0f, labelled ("%")));
        // The main stage's mix stands directly after the global one, which is why step 5 adds
        // "mix" for column 3 only.
        addStage (layout, c4r1, "mix");
        layout.add (makeFloat ("inDpCharacter", "Detail Mix", linear (0.0f, 100.0f, 0.1f), 0.0f, labelled ("%")));
        {
            auto options = labelled ("ms");
            // Changes the shown text only; the value itself still moves in steps of 0.1 ms.
            options.text = [] (float value, int length) { return wholeNumberText (value, length); };
            layout.add (makeFloat ("smoothMs", "Glide", skewedForCentre (1.0f, 5000.0f, 0.1f, 50.0f), 50.0f, options));
        }
        // Only column 3's split is added here. The other columns follow in step 20.
        addBandSplit (layout, 3);

        // Step 2: column 3's band gains and listen switches.
        for (int band = 0; band < numRows; ++band)
        {
            // Each band's gain is followed by its own solo and mute, so the three bands are
            // interleaved. Step 9 leaves these stages out because their "outGain" is already
            // added.
            addStage (layout, c3r1 + band, "outGain");
            layout.add (bandListenParam (3, false, band));
            layout.add (bandListenParam (3, true, band));
        }

        // Step 3
        layout.add (
            makeChoice ("osFactor", "Oversampling", { "Off", "2x", "4x", "8x", "16x", "32x", "64x" }, 0, false));
    }

    /** The first five stages' node counts, drive and mix, then the fades, ceilings and output
        detail, then the first stages' frame positions and slew. */
    void addFirstStagesAndFades (Layout& layout)
    {
        // Step 4
        for (int stage : firstFive)
            layout.add (nodeCountGroup (stage));

        // Step 5
        addStages (layout, { c3r1, c3r2, c3r3, c4r1 }, "drive");
        // Leaves out c4r1, whose mix was added in step 1; listing it again would repeat the
        // identifier.
        addStages (layout, { c3r1, c3r2, c3r3 }, "mix");

        // Step 6
        layout.add (makeBool ("dcBlockOn", "DC Blocker", true));
        // Unlike the detail filters and the glide, the default differs from the skew's centre: the
        // curve is centred on 30 ms and the value starts at 10.
        layout.add (makeFloat ("fadeMs", "Fade", skewedForCentre (1.0f, 250.0f, 0.1f, 30.0f), 10.0f, labelled ("ms")));
        layout.add (makeChoice ("fadeSync", "Fade Sync", syncNoteNames(), 0));
        layout.add (makeChoice ("smoothSync", "Glide Sync", syncNoteNames(), 0));
        layout.add (makeBool ("inClipOn", "Input Ceiling On", true));
        layout.add (makeFloat ("inClipDb", "Input Ceiling", linear (-24.0f, 0.0f, 0.01f), 0.0f, labelled ("dB")));
        // The first false is the starting state, the second switches automation off.
        layout.add (makeBool ("inClipTP", "Input Clip True-Peak", false, false));
        layout.add (makeBool ("outDpOn", "Output Detail", false));
        layout.add (
            makeFloat ("outClipKnee", "Output Ceiling Knee", linear (0.0f, 100.0f, 0.1f), 0.0f, labelled ("%")));
        layout.add (makeFloat ("outDpCutoff", "Output Detail Filter", skewedForCentre (100.0f, 10000.0f, 1.0f, 1000.0f),
                               1000.0f, labelled ("Hz")));
        layout.add (
            makeFloat ("outDpAmount", "Output Detail Amount", linear (-60.0f, 0.0f, 0.1f), -6.0f, labelled ("dB")));
        layout.add (
            makeFloat ("outDpCharacter", "Output Detail Character", linear (0.0f, 100.0f, 0.1f), 0.0f, labelled ("%")));

        // Step 7
        addStages (layout, { c3r1, c3r2, c3r3, c4r1 }, "framePos");
        // This stage is missing from the lists in step 5 and gets its drive and mix here, so in
        // the flat list they come after the other first stages' rows.
        addStage (layout, c2r1, "drive");
        addStage (layout, c2r1, "mix");
        addStage (layout, c2r1, "slew");
        addStage (layout, c4r1, "slew");
        addStages (layout, { c3r1, c3r2, c3r3 }, "slew");
        addStage (layout, c2r1, "framePos");
    }

    /** The render and quality options, then the first five stages' output gain, timing and
        channel controls. */
    void addRenderOptionsAndDynamics (Layout& layout)
    {
        // Step 8
        layout.add (makeBool ("clipAdaa", "ADAA", false, false));
        layout.add (makeBool ("osHQ", "OS HQ", false, false));
        // A choice parameter stands for an index into this list, which is not sorted by factor:
        // "OS16 LIN" is 9 and "OS2" is 10. Inserting an entry in the middle would give the later
        // indices a different meaning.
        layout.add (makeChoice ("clampMode", "CLAMP MODE",
                                { "OFF", "ADAA", "OS4", "OS4+AA", "OS8", "OS8+AA", "OS16", "OS16+AA", "OS8 LIN",
                                  "OS16 LIN", "OS2", "OS2+AA" },
                                0, false));
        layout.add (
            makeChoice ("clampLim", "CLAMP LIM", { "Hard", "Bypass", "Lim", "Lim+LA16", "Lim+LA32" }, 0, false));
        layout.add (makeChoice ("hqFilter", "HQ FILTER", { "Cheap", "Steep", "Deeper", "Rate A", "Rate B", "Rate D" },
                                0, false));
        // The only parameter in this step that the host can automate.
        layout.add (makeBool ("idleSuspend", "Idle Suspend", true));
        layout.add (
            makeChoice ("quality", "Quality",
                        { "Bad", "Cheap", "Economy", "Good", "Great", "High", "Excellent", "Immaculate", "Custom" },
                        defaultQualityIndex, false));
        layout.add (makeChoice ("ceilLevel", "CEIL (safety)", { "Off", "Soft", "Hard" }, 0, false));

        // Step 9
        addStages (layout, { c2r1, c4r1 }, "outGain");

        // Step 10
        addStages (layout, { c3r1, c2r1, c4r1 }, "time");
        // Starts with c2r1 whereas the "time" row above starts with c3r1, so the calls cannot be
        // folded into one loop over suffixes without reordering parameters.
        addStages (layout, { c2r1, c3r1, c4r1 }, "asym");
        addStages (layout, { c2r1, c3r1, c4r1 }, "look");
        // The remaining two column 3 stages come as a second batch, after all three timing rows of
        // the other stages.
        addStages (layout, { c3r2, c3r3 }, "time");
        addStages (layout, { c3r2, c3r3 }, "asym");
        addStages (layout, { c3r2, c3r3 }, "look");

        // Step 11
        for (const char* suffix : { "chanAng", "chanInd", "symWarp", "qcCollapse", "atk" })
            addStages (layout, firstFive, suffix);
    }

    /** Curve interpolation, the first stages' frame Y and side-chain source, the morph position,
        the detail EQ nodes and the first stages' link and separation switches. */
    void addCurveMorphAndDetailControls (Layout& layout)
    {
        // Step 12
        layout.add (makeChoice ("lutInterp", "CURVE INTERP", { "Linear", "Cubic", "Lanczos-3", "Monotone" }, 0, false));

        // Step 13
        addStages (layout, { c3r1, c3r2, c3r3, c4r1, c2r1 }, "framePosY");

        // Step 14
        addStages (layout, firstFive, "scSrc");

        // Step 15
        layout.add (makeFloat ("morphPos", "Morph X", linear (0.0f, 3.0f, 0.0001f), 0.0f));
        // Starts at 3, the top of the range, just as "framePosY" does on the stages.
        layout.add (makeFloat ("morphY", "Morph Y", linear (0.0f, 3.0f, 0.0001f), 3.0f));

        // Step 16
        addDetailEqNodes (layout, "inDpEqN", "IN Detail");
        addDetailEqNodes (layout, "outDpEqN", "OUT Detail");

        // Step 17
        addStages (layout, firstFive, "invLink");
        addStages (layout, firstFive, "chanSep");
    }

    /** The cell and output sends, the other seven stages, the other columns' band splits, the
        input's sends and the other columns' listen switches. */
    void addSendsAndOtherStages (Layout& layout)
    {
        // Step 18: the cell sends, then the output sends.
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < numRows; ++row)
                for (int target = 0; target < numRows; ++target)
                    layout.add (sendParam (column, row, target));
        // An output send has no target, hence the -1.
        for (int row = 0; row < numRows; ++row)
            layout.add (sendParam (outputKind, row, -1));

        // Step 19: the other seven stages, one after the other.
        for (int stage = c1r1; stage < numStages; ++stage)
        {
            // Here the stage is the outer loop, so one stage's parameters stay together: two node
            // counts, then the seventeen suffixes below. For the first five stages the same
            // suffixes are spread over the earlier steps. The loop counts on c1r1 and the numbers
            // after it leaving those five out, or identifiers would repeat.
            layout.add (nodeCountGroup (stage));
            for (const char* suffix :
                 { "drive", "mix", "outGain", "framePos", "framePosY", "slew", "time", "asym", "look", "chanAng",
                   "chanInd", "symWarp", "qcCollapse", "atk", "scSrc", "invLink", "chanSep" })
                addStage (layout, stage, suffix);
        }

        // Step 20
        for (int column : { 1, 2, 4 })
            addBandSplit (layout, column);

        // Step 21
        for (int target = 0; target < numRows; ++target)
            layout.add (sendParam (inputKind, -1, target));

        // Step 22
        for (int column : { 1, 2, 4 })
            for (int band = 0; band < numRows; ++band)
            {
                // Solo before mute for each band, the same order as column 3 has in step 2.
                layout.add (bandListenParam (column, false, band));
                layout.add (bandListenParam (column, true, band));
            }
    }

    /** The slot pools, the pad lanes, the bus sends and the stages' over-slope lanes. */
    void addPoolsLanesAndBusSends (Layout& layout)
    {
        // Step 23
        addPoolGroup (layout, pool::eqKind(), eqfields::makeFieldSpecs());
        addPoolGroup (layout, pool::nodeKind(), pool::nodeLaneDescs());
        addPoolGroup (layout, pool::segKind(), pool::segmentLaneDescs());

        // Step 24
        {
            auto group = std::make_unique<juce::AudioProcessorParameterGroup> ("padLanes", "Pad Lanes", "|");
            // Must run before the move below, while the group still belongs to this block.
            padlane::addLaneParameters (*group);
            layout.add (std::move (group));
        }

        // Step 25: the bus sends, then the input's.
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < numRows; ++row)
                layout.add (sendParam (column, row, busTarget));
        // The input's bus send closes the step; its sends to single rows were added in step 21. An
        // input has no sending row, hence the -1.
        layout.add (sendParam (inputKind, -1, busTarget));

        // Step 26
        if (!env::hideOverSlopeLane())
            for (int stage = 0; stage < numStages; ++stage)
                addStage (layout, stage, "overSlope");
    }
} // namespace

// A parameter's position in this list matters beyond the host's display: the defaults table and
// the identifier facts address parameters by flat index. Appending at the end leaves existing
// positions alone, while an insertion shifts everything after it.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;

    // The parameters' order is their order in the host: each step appends to the ones before.
    addMainSection (layout);
    addFirstStagesAndFades (layout);
    addRenderOptionsAndDynamics (layout);
    addCurveMorphAndDetailControls (layout);
    addSendsAndOtherStages (layout);
    // Must stay last. Its final step, the over-slope rows, depends on an environment switch, and
    // with nothing after it the other parameters keep their positions whether those rows are
    // present or not.
    addPoolsLanesAndBusSends (layout);

    return layout;
}

} // namespace shaper
