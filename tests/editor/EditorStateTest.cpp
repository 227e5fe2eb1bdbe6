/*
 * Pins how EditorState stores view values and tells its listeners about them, without opening an
 * editor. A table of setters runs through one parameterised test: a new value is told once under
 * its aspect, and the same value again is not told. The remaining tests cover the starting values,
 * the peeked stage, a setter for two values at once, and listeners that are added twice or
 * removed, even in the middle of a notification.
 */
#include "editor/EditorState.h"
#include "engine/StageId.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace shaper::test
{
namespace
{
    using ui::EditorState;
    using Aspect = EditorState::Aspect;

    // Keeps the aspects in the order they were told and is never cleared, so a test checks the
    // running total.
    struct Recorder : EditorState::Listener
    {
        void editorStateChanged (Aspect aspect) override { told.push_back (aspect); }
        std::vector<Aspect> told;
    };

    /** One setter handed a value other than the starting one, and how to read it back. */
    struct ChangeCase
    {
        // Doubles as the test's name suffix, so it must be unique in the table and hold only
        // letters, digits and underscores, as GoogleTest requires.
        const char* name;
        // Runs twice on the same state, so it must set a fixed value and not one that depends on
        // the current value.
        std::function<void (EditorState&)> change;
        // Must be false for a fresh state on c2r2 and true after the change. The first half guards
        // against a row that sets what is already there.
        std::function<bool (const EditorState&)> holdsChange;
        Aspect aspect;
    };

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // ChangeCase. Without it a failing row would be printed as raw bytes.
    void PrintTo (const ChangeCase& row, std::ostream* os)
    {
        *os << row.name;
    }

    class EditorStateChange : public ::testing::TestWithParam<ChangeCase>
    {
    };

    TEST_P (EditorStateChange, TellsItsAspectOnceAndNothingWhenTheSameValueComesAgain)
    {
        EditorState state (c2r2);
        Recorder recorder;
        state.addListener (&recorder);

        ASSERT_FALSE (GetParam().holdsChange (state)) << "the case must start from another value";
        GetParam().change (state);
        EXPECT_TRUE (GetParam().holdsChange (state));
        // Asserted, not just expected, because front() on an empty vector is undefined.
        ASSERT_EQ (recorder.told.size(), 1u);
        EXPECT_EQ (recorder.told.front(), GetParam().aspect);

        GetParam().change (state);
        EXPECT_EQ (recorder.told.size(), 1u) << "the same value again is no change";
        // The recorder is declared after the state and is destroyed before it, so it is taken off
        // the list first and the state is not left with a dangling pointer.
        state.removeListener (&recorder);
    }

    // Each row needs a value that a fresh state on c2r2 does not hold. The pad row sets 9 and
    // reads back 3, and since the second 9 must tell nothing, the setter has to limit the value
    // before it compares. Shown stage and layer change in one call and count as one notification.
    // The float rows can compare with == because 24, 0.5, -0.25, 2.5 and 400 have exact binary
    // forms.
    INSTANTIATE_TEST_SUITE_P (
        Setters, EditorStateChange,
        ::testing::Values (
            ChangeCase{ "EditedStage", [] (auto& s) { s.setEditedStage (c4r3); },
                        [] (const auto& s) { return s.editedStage() == c4r3; }, Aspect::stage },
            ChangeCase{ "PeekedStage", [] (auto& s) { s.setPeekedStage (c1r1); },
                        [] (const auto& s) { return s.peekedStage() == c1r1; }, Aspect::stage },
            ChangeCase{ "Peeking", [] (auto& s) { s.setPeeking (true); }, [] (const auto& s) { return s.peeking(); },
                        Aspect::stage },
            ChangeCase{ "ShownStageAndLayerTogether", [] (auto& s) { s.setShownStageLayer (c3r1, true); },
                        [] (const auto& s) { return s.shownStage() == c3r1 && s.shownLayerB(); }, Aspect::stage },
            ChangeCase{ "EditLayerB", [] (auto& s) { s.setEditLayerB (true); },
                        [] (const auto& s) { return s.editLayerB(); }, Aspect::layer },
            ChangeCase{ "LayersSplit", [] (auto& s) { s.setLayersSplit (true); },
                        [] (const auto& s) { return s.layersSplit(); }, Aspect::layer },
            ChangeCase{ "PreSideShown", [] (auto& s) { s.setPreSideShown (true); },
                        [] (const auto& s) { return s.preSideShown(); }, Aspect::eqView },
            ChangeCase{ "OverlayBand", [] (auto& s) { s.setOverlayBand (2); },
                        [] (const auto& s) { return s.overlayBand() == 2; }, Aspect::eqView },
            ChangeCase{ "PeekKeptTarget", [] (auto& s) { s.setPeekKeptTarget (13); },
                        [] (const auto& s) { return s.peekKeptTarget() == 13; }, Aspect::eqView },
            ChangeCase{ "PeekKeptPre", [] (auto& s) { s.setPeekKeptPre (true); },
                        [] (const auto& s) { return s.peekKeptPre(); }, Aspect::eqView },
            ChangeCase{ "EqDisplayRange", [] (auto& s) { s.setEqDisplayRange (24.0f); },
                        [] (const auto& s) { return s.eqDisplayRange() == 24.0f; }, Aspect::eqView },
            ChangeCase{ "SelectedPad", [] (auto& s) { s.setSelectedPad (2); },
                        [] (const auto& s) { return s.selectedPad() == 2; }, Aspect::pad },
            ChangeCase{ "SelectedPadAboveTheLastIsTheLast", [] (auto& s) { s.setSelectedPad (9); },
                        [] (const auto& s) { return s.selectedPad() == 3; }, Aspect::pad },
            ChangeCase{ "ScopeMode", [] (auto& s) { s.setScopeMode (2); },
                        [] (const auto& s) { return s.scopeMode() == 2; }, Aspect::scopeMode },
            ChangeCase{ "SpectrumFront", [] (auto& s) { s.setSpectrumFront (true); },
                        [] (const auto& s) { return s.spectrumFront(); }, Aspect::scopeMode },
            ChangeCase{ "FullScope", [] (auto& s) { s.setFullScope (true); },
                        [] (const auto& s) { return s.fullScope(); }, Aspect::scopeMode },
            ChangeCase{ "ScopeOnly", [] (auto& s) { s.setScopeOnly (true); },
                        [] (const auto& s) { return s.scopeOnly(); }, Aspect::scopeMode },
            ChangeCase{ "Waterfall", [] (auto& s) { s.setWaterfall (true); },
                        [] (const auto& s) { return s.waterfall(); }, Aspect::scopeMode },
            ChangeCase{ "SavedScopeMode", [] (auto& s) { s.setSavedScopeMode (1); },
                        [] (const auto& s) { return s.savedScopeMode() == 1; }, Aspect::scopeMode },
            ChangeCase{ "SavedSpectrumFront", [] (auto& s) { s.setSavedSpectrumFront (true); },
                        [] (const auto& s) { return s.savedSpectrumFront(); }, Aspect::scopeMode },
            ChangeCase{ "TypeMix", [] (auto& s) { s.setTypeMix (0.5f); },
                        [] (const auto& s) { return s.typeMix() == 0.5f; }, Aspect::scopeLook },
            ChangeCase{ "ScrollTraceCrossfade", [] (auto& s) { s.setScrollTraceCrossfade (-0.25f); },
                        [] (const auto& s) { return s.scrollTraceCrossfade() == -0.25f; }, Aspect::scopeLook },
            ChangeCase{ "ScrollLineWidth", [] (auto& s) { s.setScrollLineWidth (2.5f); },
                        [] (const auto& s) { return s.scrollLineWidth() == 2.5f; }, Aspect::scopeLook },
            ChangeCase{ "ScrollWindowMs", [] (auto& s) { s.setScrollWindowMs (400.0f); },
                        [] (const auto& s) { return s.scrollWindowMs() == 400.0f; }, Aspect::scopeLook },
            ChangeCase{ "FreeWindow", [] (auto& s) { s.setFreeWindow (true); },
                        [] (const auto& s) { return s.freeWindow(); }, Aspect::scopeLook },
            ChangeCase{ "OverviewHovered", [] (auto& s) { s.setOverviewHovered (true); },
                        [] (const auto& s) { return s.overviewHovered(); }, Aspect::overview },
            ChangeCase{ "OverviewShown", [] (auto& s) { s.setOverviewShown (true); },
                        [] (const auto& s) { return s.overviewShown(); }, Aspect::overview }),
        [] (const auto& row) { return std::string (row.param.name); });

    TEST (EditorState, StartsOnTheGivenStageWithNoPeekAndTheScrollScopesResetLook)
    {
        const EditorState state (c3r2);
        EXPECT_EQ (state.editedStage(), c3r2);
        // The shown stage starts on the given one as well. It is a value of its own, set through
        // setShownStageLayer.
        EXPECT_EQ (state.shownStage(), c3r2);
        EXPECT_FALSE (state.shownLayerB());
        // For the peeked stage, the overlay band and the kept target, -1 stands for none, because
        // 0 is an ordinary index.
        EXPECT_EQ (state.peekedStage(), -1);
        EXPECT_FALSE (state.peeking());
        EXPECT_EQ (state.overlayBand(), -1);
        EXPECT_EQ (state.peekKeptTarget(), -1);
        EXPECT_EQ (state.selectedPad(), 0);
        EXPECT_EQ (state.scopeMode(), 0);
        EXPECT_FALSE (state.fullScope());
        // 0.35 has no exact binary form, so the starting look is compared with a tolerance.
        EXPECT_FLOAT_EQ (state.scrollTraceCrossfade(), 0.35f);
        EXPECT_FLOAT_EQ (state.scrollLineWidth(), 1.0f);
        EXPECT_FLOAT_EQ (state.scrollWindowMs(), 150.0f);
        EXPECT_FALSE (state.freeWindow());
    }

    TEST (EditorState, APeekedStageStandsForTheEditedOneUntilThePeekEnds)
    {
        EditorState state (c2r2);
        EXPECT_EQ (state.peekedOrEditedStage(), c2r2);
        // The peeked stage alone decides the result. The separate peeking flag is not touched in
        // this test, and setting the stage back to -1 is what ends the substitution.
        state.setPeekedStage (c1r1);
        EXPECT_EQ (state.peekedOrEditedStage(), c1r1);
        state.setPeekedStage (-1);
        EXPECT_EQ (state.peekedOrEditedStage(), c2r2);
    }

    TEST (EditorState, ChangingOneOfTwoShownValuesStillTellsOnce)
    {
        EditorState state (c2r2);
        Recorder recorder;
        state.addListener (&recorder);
        // From c2r2 with layer B off, this call changes only the layer, the next only the stage,
        // and the third nothing. That makes two notifications, both under the stage aspect, even
        // where only the layer moved.
        state.setShownStageLayer (c2r2, true);
        state.setShownStageLayer (c1r3, true);
        state.setShownStageLayer (c1r3, true);
        EXPECT_EQ (recorder.told, (std::vector<Aspect>{ Aspect::stage, Aspect::stage }));
        state.removeListener (&recorder);
    }

    TEST (EditorState, AListenerAddedTwiceIsToldOnceAndARemovedOneNotAtAll)
    {
        EditorState state (c2r2);
        Recorder twice, removed;
        state.addListener (&twice);
        // Adding a listener again must not create a second entry. Otherwise every change would
        // reach it twice, and the single removal at the end might leave one entry behind.
        state.addListener (&twice);
        state.addListener (&removed);
        // Removed before any change is made, so its record must stay empty.
        state.removeListener (&removed);
        state.setScopeMode (1);
        EXPECT_EQ (twice.told.size(), 1u);
        EXPECT_TRUE (removed.told.empty());
        state.removeListener (&twice);
    }

    TEST (EditorState, AListenerRemovedWhileAnotherIsToldIsNotToldThatChange)
    {
        EditorState state (c2r2);
        Recorder later;
        struct Remover : EditorState::Listener
        {
            // A local struct cannot refer to the test's local variables, so the state and the
            // listener to remove are handed over as pointers before the change.
            EditorState* state = nullptr;
            EditorState::Listener* other = nullptr;
            int calls = 0;
            void editorStateChanged (Aspect) override
            {
                ++calls;
                // The listener list is changed here while the state is walking through it. The
                // walk has to survive that and must not go on to the entry just removed.
                state->removeListener (other);
            }
        } remover;
        remover.state = &state;
        remover.other = &later;
        // The order matters: the remover has to be told first, because a listener that was already
        // told could no longer be kept from hearing of the change.
        state.addListener (&remover);
        state.addListener (&later);

        state.setEditedStage (c1r1);
        EXPECT_EQ (remover.calls, 1);
        EXPECT_TRUE (later.told.empty());
        state.removeListener (&remover);
    }
} // namespace
} // namespace shaper::test
