/*
 * Checks what the overlay knows about its nodes apart from drawing and the mouse: the parameter
 * ids, the values and ranges read back through fields(), and the selection. A target, a node index
 * and a field kind are turned into an id, the rig writes that parameter, and the overlay's cached
 * reads must then agree. The id and name tests call free functions, the fixture tests run on the
 * rig's overlay and processor, and one test uses a bare overlay to pin the fallbacks.
 */
#include "editor/SpectrumOverlayRig.h"

#include "ui/skin/Palette.h"

namespace shaper::test
{
namespace
{
    using Overlay = ui::SpectrumOverlay;

    // One row of the id table. The target is given as stage and pre flag, and an empty id means
    // that no such parameter exists.
    struct IdCase
    {
        eqnode::EqTarget target;
        int node;
        int kind;
        const char* id;
    };

    // Stages and nodes count from 0, while the numbers in the ids count from 1. A node out of
    // range is clamped to the nearest one: 14 becomes node 12 of a stage, -3 becomes node 1, and 5
    // becomes N4 of a detail filter. A stage or kind out of range is not clamped but gives an
    // empty id. For stage 12 the pre flag makes no difference to the form of the id.
    const IdCase idCases[]{
        { { 0, true }, 0, eqnode::freqKind, "c2r1_pre_eqNode1Freq" },
        { { 0, true }, 11, eqnode::freqKind, "c2r1_pre_eqNode12Freq" },
        { { 0, false }, 14, eqnode::weightKind, "c2r1_eqNode12Weight" },
        { { 0, false }, -3, eqnode::structureKind, "c2r1_eqNode1Structure" },
        { { 13, false }, 5, eqnode::gainKind, "outDpEqN4Gain" },
        { { 12, true }, 0, eqnode::qKind, "inDpEqN1Q" },
        { { 12, false }, 2, eqnode::freqKind, "inDpEqN3Freq" },
        { { 14, false }, 0, eqnode::gainKind, "" },
        { { -1, false }, 0, eqnode::gainKind, "" },
        { { 0, false }, 0, 19, "" },
        { { 0, false }, 0, -1, "" },
    };
} // namespace

TEST (SpectrumOverlayIds, FieldIdsAreBuiltFromTheTargetNodeAndKindSuffix)
{
    for (const auto& c : idCases)
        EXPECT_EQ (eqnode::fieldParamId (c.target, c.node, c.kind), c.id)
            << c.target.stage << (c.target.pre ? " pre " : " ") << c.node << " " << c.kind;
}

TEST (SpectrumOverlayIds, DetailFiltersOnlyHaveGainFreqAndQ)
{
    const Overlay::Target detail{ 12, false };
    for (int kind = 0; kind < eqnode::numNodeFieldKinds; ++kind)
    {
        const bool exists = kind == eqnode::gainKind || kind == eqnode::freqKind || kind == eqnode::qKind;
        EXPECT_EQ (ui::eqtarget::stageKindId (detail, 1, kind).isNotEmpty(), exists) << kind;
    }
    // A detail filter has no type or enabled parameter, so callers get an empty id and must cope
    // with it.
    EXPECT_EQ (ui::eqtarget::typeId (detail, 0), "");
    EXPECT_EQ (ui::eqtarget::enabledId ({ 13, false }, 3), "");
    // Aux numbers are not zero-based like nodes: 0 and 6 give no id, and 4 gives the one ending in
    // Aux4.
    EXPECT_EQ (ui::eqtarget::auxId ({ 2, false }, 0, 0), "");
    EXPECT_EQ (ui::eqtarget::auxId ({ 2, false }, 0, 6), "");
    EXPECT_EQ (ui::eqtarget::auxId ({ 0, false }, 0, 4), "c2r1_eqNode1Aux4");
}

// Adds nothing to the rig and just gives these tests a suite name of their own.
class SpectrumOverlayModel : public SpectrumOverlayRig
{
};

// The table above proves only the spelling of ids. Looking them up in a real processor catches a
// parameter that was renamed on one side alone, which would leave a field silently without effect.
TEST_F (SpectrumOverlayModel, EveryStageKindNamesAProcessorParameterWithThatSuffix)
{
    for (const bool pre : { false, true })
        for (int kind = 0; kind < eqnode::numNodeFieldKinds; ++kind)
        {
            const auto id = ui::eqtarget::stageKindId ({ 5, pre }, 7, kind);
            EXPECT_TRUE (id.endsWith (eqnode::fieldKindSuffix (kind))) << id;
            EXPECT_NE (processor->findParameter (id), nullptr) << id;
        }
    for (const auto id : { "inDpEqN1Gain", "outDpEqN4Q" })
        EXPECT_NE (processor->findParameter (id), nullptr) << id;
}

TEST_F (SpectrumOverlayModel, DetailNodesHaveTheirDefaultTypesAndAreAlwaysOn)
{
    overlay.setTarget ({ 12, false });
    // By the type name table these are Low Shelf, Bell, Bell and High Shelf. They can't come from
    // parameters, since typeId is empty for a detail filter.
    const int expected[]{ 1, 0, 0, 2 };
    for (int node = 0; node < 4; ++node)
    {
        EXPECT_EQ (overlay.fields().nodeType (overlay.getTarget(), node), expected[node]) << node;
        EXPECT_TRUE (overlay.fields().nodeEnabled (overlay.getTarget(), node));
    }
    EXPECT_EQ (ui::eqtarget::eqTypeName (overlay.fields().nodeType (overlay.getTarget(), 0)), "Low Shelf");
    EXPECT_EQ (overlay.fields().nodeSlope (overlay.getTarget(), 0), 12.0f);
}

TEST_F (SpectrumOverlayModel, CachedValuesFollowTheParametersOfEverySlot)
{
    overlay.setTarget ({ 4, true });
    set (ui::eqtarget::gainId (overlay.getTarget(), 9), 7.5f);
    set (ui::eqtarget::freqId (overlay.getTarget(), 9), 2500.0f);
    overlay.setTarget ({ 13, false });
    set (ui::eqtarget::qId (overlay.getTarget(), 3), 2.0f);

    // The current target is now stage 13, so these reads also show that values are cached for
    // targets that are not being edited.
    EXPECT_FLOAT_EQ (overlay.fields().cachedGain ({ 4, true }, 9), 7.5f);
    EXPECT_FLOAT_EQ (overlay.fields().cachedFreq ({ 4, true }, 9), 2500.0f);
    EXPECT_FLOAT_EQ (overlay.fields().cachedGain ({ 4, false }, 9), 0.0f) << "the main EQ is another slot";
    EXPECT_NEAR (overlay.fields().cachedQ ({ 13, false }, 3), 2.0f, 1.0e-4f);
}

TEST_F (SpectrumOverlayModel, QAndSlopeRangesFollowTheType)
{
    overlay.setTarget ({ 3, false });
    const auto t = overlay.getTarget();
    // The second argument is the type number from the name table: 8 is Tilt Shelf, 0 Bell, 6 Band
    // Pass, 5 Notch and 1 Low Shelf.
    setNode (0, 8, 1000.0f, 0.0f);
    EXPECT_FALSE (overlay.fields().qRange (t, 0).usable) << "Tilt Shelf has a fixed Q";
    EXPECT_EQ (overlay.fields().nodeSlopeRange (t, 0), juce::Range<float> (0.0f, 0.0f));

    setNode (1, 0, 1000.0f, 0.0f);
    const auto bell = overlay.fields().qRange (t, 1);
    EXPECT_TRUE (bell.usable);
    EXPECT_LT (bell.min, bell.max);

    setNode (2, 6, 1000.0f, 0.0f);
    // The blend has to be set before the range is read, as the lower limit depends on it as well
    // as on the node's own type.
    set (ui::eqtarget::blendTypeId (t, 2), 1.0f);
    set (ui::eqtarget::blendId (t, 2), 0.3f);
    EXPECT_EQ (overlay.fields().nodeSlopeRange (t, 2), juce::Range<float> (0.0f, 96.0f))
        << "Band Pass blended to Low Shelf";

    setNode (3, 5, 1000.0f, 0.0f);
    EXPECT_EQ (overlay.fields().nodeSlopeRange (t, 3), juce::Range<float> (12.0f, 96.0f)) << "Notch";
    setNode (4, 1, 1000.0f, 0.0f);
    EXPECT_EQ (overlay.fields().nodeSlopeRange (t, 4), juce::Range<float> (1.5f, 96.0f)) << "Low Shelf";
}

TEST_F (SpectrumOverlayModel, EveryTargetKeepsItsOwnSelection)
{
    overlay.setTarget ({ 2, false });
    overlay.setSelectedNode (4);
    overlay.setTarget ({ 2, true });
    // -1 stands for no selection. The pre and main EQ of one stage are separate targets, so node 4
    // of the main EQ must not show up here.
    EXPECT_EQ (overlay.selectedNode(), -1) << "the pre EQ starts without a selection";
    overlay.setSelectedNode (7);
    overlay.setTarget ({ 12, false });
    EXPECT_EQ (overlay.selectedNode(), -1);
    overlay.setTarget ({ 2, false });
    EXPECT_EQ (overlay.selectedNode(), 4);
    overlay.setTarget ({ 2, true });
    EXPECT_EQ (overlay.selectedNode(), 7);
}

TEST (SpectrumOverlayModelAlone, WithoutAProcessorReadsGiveTheirFallbacks)
{
    Overlay overlay;
    const Overlay::Target t{ 0, false };
    EXPECT_TRUE (overlay.fields().nodeEnabled (t, 2));
    // With no parameter to read, the type depends on the node index: node 3 falls back to 2, a
    // High Shelf, as it does in a detail filter.
    EXPECT_EQ (overlay.fields().nodeType (t, 3), 2);
    EXPECT_EQ (overlay.fields().nodeSlope (t, 1), 12.0f);
    const auto q = overlay.fields().qRange (t, 1);
    EXPECT_TRUE (q.usable);
    EXPECT_EQ (q.min, 0.2f);
    EXPECT_EQ (q.max, 8.0f);
    EXPECT_EQ (overlay.bands().bandCount(), 1);
    // Adding a node needs a processor to write to, so the call reports failure with -1 and must
    // not crash.
    EXPECT_EQ (overlay.addNodeAt ({ 10.0f, 10.0f }), -1);
    EXPECT_EQ (overlay.palette().name, "Ember");
}

TEST (SpectrumOverlayModelAlone, TypeNamesCoverTheTableAndNothingElse)
{
    // The type numbers have a gap between 8 and 12. Numbers in the gap, past 15 or below 0 must
    // give an empty name and not a neighbour's.
    const std::pair<int, const char*> names[]{
        { 0, "Bell" },  { 1, "Low Shelf" }, { 2, "High Shelf" },  { 3, "Low Pass" },    { 4, "High Pass" },
        { 5, "Notch" }, { 6, "Band Pass" }, { 7, "All Pass" },    { 8, "Tilt Shelf" },  { 9, "" },
        { 11, "" },     { 12, "Diode" },    { 13, "Sallen-Key" }, { 14, "Transistor" }, { 15, "Vowel Bell" },
        { 16, "" },     { -1, "" }
    };
    for (const auto& [type, name] : names)
        EXPECT_EQ (ui::eqtarget::eqTypeName (type), name) << type;
    // An unknown type still gets a usable slope range, the same 12 to 96 as a Notch.
    EXPECT_EQ (ui::eqtarget::slopeRangeOfType (40), juce::Range<float> (12.0f, 96.0f));
}

} // namespace shaper::test
