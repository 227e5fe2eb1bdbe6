/*
 * Checks, through an open editor, which parameter each stage control is attached to and what
 * adding a band or deleting a stage does to the processor. The tests write parameters in plain
 * units, act on the stage panel's binding and then read the parameters, grid, EQ nodes and curves
 * back from the processor. Column 3 uses band and crossover ids without a prefix, while the other
 * columns put theirs in front. Where a test changes the peeked stage, it calls bindClipControls
 * before reading the ids again.
 */
#include "editor/EditorFixture.h"

#include "params/ParamIds.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    using Control = ui::StageBinding::StageControl;

    // Lets the tests use plain values such as -3 or 40, although the parameters themselves take
    // and store their defaults on a 0 to 1 scale.
    class StageBinding : public EditorFixture
    {
    protected:
        // The host-notifying setter expects a normalised value, hence the conversion. A failed
        // assertion leaves only this helper, so the calling test carries on with the parameter
        // unchanged.
        void setPlain (const juce::String& id, float value)
        {
            auto* parameter = processor->parameters().getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        // Reads the plain value from the parameter's atomic, with no conversion. The id must
        // exist, since the pointer is dereferenced at once.
        float plain (const juce::String& id) const { return processor->parameters().getRawParameterValue (id)->load(); }

        // The default is kept normalised, so it is converted back before it can be compared with
        // plain().
        float defaultOf (const juce::String& id) const
        {
            auto* parameter = processor->parameters().getParameter (id);
            return parameter->convertFrom0to1 (parameter->getDefaultValue());
        }
    };

    // One row of the slope table. The name becomes part of the generated test's name, so it must
    // be unique and hold only characters a test name allows.
    struct SlopeCase
    {
        const char* name;
        double value;
        const char* text;
    };

    class OverSlopeText : public ::testing::TestWithParam<SlopeCase>
    {
    };

    TEST_P (OverSlopeText, ShowsTheRatioOrClip)
    {
        EXPECT_EQ (ui::StagePanel::overSlopeText (GetParam().value), GetParam().text);
    }

    // The ratio is the reciprocal of the slope: 1 / 0.25 = 4.0 and 1 / 0.8 = 1.25. The rows expect
    // two decimals at 1.25 but one at 2.0 and 4.0. At 0.0005 the reciprocal would be 2000, and the
    // word CLIP is expected in its place.
    INSTANTIATE_TEST_SUITE_P (Cases, OverSlopeText,
                              ::testing::Values (SlopeCase{ "Clip", 0.0005, "OVER CLIP" },
                                                 SlopeCase{ "Quarter", 0.25, "OVER 4.0:1" },
                                                 SlopeCase{ "Steep", 0.8, "OVER 1.25:1" },
                                                 SlopeCase{ "Half", 0.5, "OVER 2.0:1" }),
                              [] (const auto& row) { return std::string (row.param.name); });

    TEST_F (StageBinding, TheStageControlsFollowTheEditedStage)
    {
        auto& shown = open();
        // The prefix comes from the stage the editor reports, so the test does not depend on which
        // stage is edited when the editor opens. The knee is the one row whose id has no stage
        // prefix.
        const juce::String& prefix = stagePrefixString (shown.getEditorState().editedStage());
        const std::pair<Control, juce::String> expected[]{
            { Control::knee, "inClipKnee" },
            { Control::bandIn, prefix + "drive" },
            { Control::bandOut, prefix + "outGain" },
            { Control::invLink, prefix + "invLink" },
            { Control::overSlope, prefix + "overSlope" },
            { Control::curveMix, prefix + "mix" },
            { Control::time, prefix + "time" },
            { Control::look, prefix + "look" },
            { Control::asym, prefix + "asym" },
            { Control::scSrc, prefix + "scSrc" },
            { Control::atk, prefix + "atk" },
        };
        // The id and the attachment are checked separately: a control could name the right
        // parameter and still not be connected to it.
        for (const auto& [control, id] : expected)
        {
            EXPECT_EQ (shown.stagePanel().stageBinding().stageControlParamId (control), id);
            EXPECT_TRUE (shown.stagePanel().stageBinding().isStageControlAttached (control)) << id;
        }
    }

    TEST_F (StageBinding, UnbindingLetsEveryAttachmentGoUntilTheNextBinding)
    {
        auto& shown = open();
        auto& binding = shown.stagePanel().stageBinding();
        const Control all[]{ Control::knee,      Control::bandIn,   Control::bandOut, Control::invLink,
                             Control::overSlope, Control::curveMix, Control::time,    Control::look,
                             Control::asym,      Control::scSrc,    Control::atk };
        // Nothing rebinds by itself in between, so every control must read as detached here, and
        // one bindClipControls call must bring all of them back.
        binding.unbindClipControls();
        for (const auto control : all)
            EXPECT_FALSE (binding.isStageControlAttached (control)) << (int) control;
        binding.bindClipControls();
        for (const auto control : all)
            EXPECT_TRUE (binding.isStageControlAttached (control)) << (int) control;
    }

    // A peek takes precedence over the selected stage when the controls are bound. Peeking at -1
    // ends it, and the next binding falls back to c2r1, which stayed selected throughout.
    TEST_F (StageBinding, APeekBindsThePeekedStage)
    {
        auto& shown = open();
        shown.selectStage (c2r1);
        shown.peekStage (c4r3);
        ASSERT_EQ (shown.getEditorState().peekedStage(), (int) c4r3);
        shown.stagePanel().stageBinding().bindClipControls();
        EXPECT_EQ (shown.stagePanel().stageBinding().stageControlParamId (Control::bandIn), "c4r3_drive");
        EXPECT_EQ (shown.stagePanel().stageBinding().stageControlParamId (Control::atk), "c4r3_atk");
        shown.peekStage (-1);
        shown.stagePanel().stageBinding().bindClipControls();
        EXPECT_EQ (shown.stagePanel().stageBinding().stageControlParamId (Control::bandIn), "c2r1_drive");
    }

    // The parameter holds the count less one, so 1.0 means two bands and 2.0 means three. Column 1
    // is not set before its first reading and has to give one band from its default.
    TEST_F (StageBinding, ColumnBandCountsReadEachColumnsBandParameter)
    {
        auto& shown = open();
        setPlain ("bands", 1.0f);
        setPlain ("col2_bands", 2.0f);
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (3), 2);
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (2), 3);
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (1), 1);
        setPlain ("col1_bands", 1.0f);
        setPlain ("col4_bands", 2.0f);
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (0), 2) << "digits below 1 read column 1";
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (7), 3) << "digits above 4 read column 4";
    }

    // Bands count upwards from the bottom row: row 3 is band 0, row 2 is band 1 and row 1 is band
    // 2. A row has a band only if that number is below the column's count, so with two bands row 1
    // gives -1. An unsplit column and stage -1 give -1 too.
    TEST_F (StageBinding, OnlyTheBandRowsOfASplitColumnHaveABand)
    {
        auto& shown = open();
        EXPECT_EQ (shown.stagePanel().stageBinding().bandOfStage (c3r2), -1) << "one band";
        setPlain ("bands", 1.0f);
        EXPECT_EQ (shown.stagePanel().stageBinding().bandOfStage (c3r1), -1);
        EXPECT_EQ (shown.stagePanel().stageBinding().bandOfStage (c3r2), 1);
        EXPECT_EQ (shown.stagePanel().stageBinding().bandOfStage (c3r3), 0);
        setPlain ("bands", 2.0f);
        EXPECT_EQ (shown.stagePanel().stageBinding().bandOfStage (c3r1), 2);
        EXPECT_EQ (shown.stagePanel().stageBinding().bandFocusOf (c3r1), 2);
        EXPECT_EQ (shown.stagePanel().stageBinding().bandOfStage (-1), -1);
    }

    // The stage is given edits of each kind (parameters, an EQ node, a curve node) so that a kind
    // left out of the delete or of its undo step shows up.
    TEST_F (StageBinding, DeletingAStageIsOneStepThatUndoesWhole)
    {
        auto& shown = open();
        const juce::String prefix = stagePrefixString (c1r2);
        ASSERT_TRUE (processor->grid().createCell (c1r2));
        ASSERT_TRUE (processor->grid().cellExists (c1r2));
        const std::pair<const char*, float> edits[]{ { "drive", 6.0f }, { "outGain", -3.0f },  { "mix", 40.0f },
                                                     { "look", 2.0f },  { "overSlope", 0.5f }, { "symWarp", 30.0f } };
        for (const auto& [name, value] : edits)
            setPlain (prefix + name, value);
        // The values are read back after setting, because the trip through the 0 to 1 scale may
        // round them. The undo check below compares exactly, so it needs what was really stored.
        std::vector<float> edited;
        for (const auto& [name, value] : edits)
            edited.push_back (plain (prefix + name));
        processor->eqNodes().eqNodeBank (c1r2).store (2, 0, 6.0f);
        auto& curve = processor->stageArea().stage (c1r2).layers[0];
        // A copy, taken before the node moves, serves as the reference for the reset. The curve
        // itself is held by reference, so the later checks see what the delete and the undo do to
        // it.
        const model::CurveModel untouched (curve);
        {
            // The lock is scoped to the curve edit alone and is released before the undo history
            // is used.
            const ShaperAudioProcessor::EditLock lock (*processor);
            curve.setNodePosition (0, -1.0f, -0.5f);
        }
        ASSERT_FALSE (curve.equals (untouched));
        auto moved = [&curve] { return !curve.nodes.empty() && curve.nodes[0].y == -0.5f; };
        ASSERT_TRUE (moved());
        // Closes the edits as a transaction of their own. Otherwise the delete could join them,
        // and a single undo would also take back the edits that must survive it.
        processor->history().commitUndoTransaction ("edits");
        const auto before = processor->history().undoManager().getUndoDescription();

        shown.stagePanel().stageBinding().deleteStage (c1r2);
        auto& undo = processor->history().undoManager();
        EXPECT_EQ (undo.getUndoDescription(), "Delete C1R2");
        EXPECT_FALSE (processor->grid().cellExists (c1r2));
        for (const auto& [name, value] : edits)
            EXPECT_EQ (plain (prefix + name), defaultOf (prefix + name)) << name;
        EXPECT_NE (processor->eqNodes().eqNodeBank (c1r2).load (2, 0), 6.0f);
        EXPECT_FALSE (moved()) << "the curve is reset";
        EXPECT_TRUE (curve.equals (untouched));

        ASSERT_TRUE (undo.undo());
        EXPECT_TRUE (processor->grid().cellExists (c1r2));
        for (size_t i = 0; i < std::size (edits); ++i)
            EXPECT_EQ (plain (prefix + edits[i].first), edited[i]) << edits[i].first;
        EXPECT_EQ (processor->eqNodes().eqNodeBank (c1r2).load (2, 0), 6.0f);
        EXPECT_TRUE (moved());
        // If the delete had been split over several transactions, one undo would leave another
        // part of it on top, and the description would differ from the one noted before.
        EXPECT_EQ (undo.getUndoDescription(), before) << "one step, not several";
    }

    TEST_F (StageBinding, AddedBandsSplitAtSpreadCrossovers)
    {
        auto& shown = open();
        shown.stagePanel().stageBinding().addBandAndSelect (c3r2);
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (3), 2);
        EXPECT_NEAR (plain ("xover1"), 1000.0f, 0.5f);

        // Each round goes back to two bands with a known crossover and adds the third. The new
        // crossover goes into the wider side: 200 gets one above it, with 1897.4 = sqrt (200 x
        // 18000), and 1000 gets one below it, with 173.2 = sqrt (30 x 1000).
        for (auto [first, third] : { std::pair{ 200.0f, 1897.4f }, std::pair{ 1000.0f, 173.2f } })
        {
            setPlain ("bands", 1.0f);
            setPlain ("xover1", first);
            ASSERT_NEAR (plain ("xover1"), first, 0.5f);
            shown.stagePanel().stageBinding().addBandAndSelect (c3r2);
            EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (3), 3) << first;
            // Sorting the two crossovers keeps the check independent of which parameter receives
            // the new one.
            const float low = std::min (plain ("xover1"), plain ("xover2"));
            const float high = std::max (plain ("xover1"), plain ("xover2"));
            EXPECT_NEAR (first < 700.0f ? high : low, third, 0.5f) << first;
        }
        EXPECT_EQ (shown.getEditorState().editedStage(), (int) c3r1) << "a third band selects the top row";
        shown.stagePanel().stageBinding().addBandAndSelect (c3r2);
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (3), 3) << "three bands at most";
    }

} // namespace
} // namespace shaper::test
