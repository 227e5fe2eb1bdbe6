/*
 * Walks the editor at several window scales and collects every text that does not fit its box. A
 * single checker, built on the editor's content, gathers findings at rest and with each pop-up
 * open, while dialogs get a checker of their own whose findings are kept beside them. Each check
 * first lets the editor settle for a few frames. Findings do not stop the walk; they are reported
 * together at the end, so one run shows them all.
 */
#include "DesktopEditor.h"
#include "LayoutFit.h"
#include "support/MessagePump.h"

#include "editor/SpectrumOverlay.h"
#include "state/Settings.h"
#include "state/TuneKeys.h"
#include "ui/FullAreaPopup.h"
#include "ui/HelpPopup.h"
#include "ui/InfoPopup.h"
#include "ui/TourOverlay.h"

namespace shaper::test
{
namespace
{
    // The editor at one window scale (0: the size a new editor takes), with the default skin, walked
    // at rest and with each of its pop-ups open: every text fits its box.
    class EditorLayoutFit : public DesktopEditor, public ::testing::WithParamInterface<int>
    {
    protected:
        void beforeOpen() override
        {
            // The first-run notice, tour and notes open only when the test asks for them.
            settings::setBool ("earlyAccessNoticeShown", true);
            settings::setBool ("tourShown", true);
            settings::setString ("lastSeenVersion", "0.9.0");
        }

        void SetUp() override
        {
            DesktopEditor::SetUp();
            // A parameter of 0 leaves the window at the size it opened with; other values are
            // percentages. The scale is set and settled before the checker is built on the
            // content.
            if (GetParam() != 0)
                editor->windowSizer().setUiScalePercent (GetParam());
            settle();
            fit = std::make_unique<LayoutFitCheck> (editor->getContent());
        }

        /** The gain faders and the history buttons, whose value boxes and icons have a test of their own. */
        std::vector<juce::Component*> gainsAndHistory() const
        {
            std::vector<juce::Component*> found;
            // A key with no component is skipped without a word, so a caller that needs all four
            // has to check the count.
            for (const char* key : { "inGain", "outGain", "undoBtn", "redoBtn" })
                if (auto* component = ui::tuneComponentForKey (key))
                    found.push_back (component);
            return found;
        }

        // Runs three frames and delivers the posted messages after each, so that layout work put
        // off to a later message is done before measuring. The clock carries on between calls: the
        // first takes it from 1000 to 1099 ms.
        void settle()
        {
            for (int frame = 0; frame < 3; ++frame)
            {
                frameMs += 33.0;
                editor->tickFrame (33.0, frameMs);
                deliverPosted();
            }
        }

        void checkAll (const juce::String& context)
        {
            settle();
            fit->check (editor->getContent(), context);
        }

        // The dialog is measured from its own root, not from the editor's content. A missing
        // dialog fails the test but, as an ASSERT in a helper only leaves the helper, the walk
        // goes on.
        void checkDialog (const juce::String& context)
        {
            settle();
            auto* dialog = editor->dialogs().getOpenDialog();
            ASSERT_NE (dialog, nullptr) << context;
            LayoutFitCheck own (*dialog);
            own.check (*dialog, context);
            // The local checker ends with this call, so its findings are copied out for the final
            // report.
            for (const auto& finding : own.findings())
                extra.push_back (finding);
        }

        // Joins the findings of both sources into one failure message, a line for each with its
        // context in brackets, such as [help pop-up], then the place, the text and the problem.
        void expectNoFindings()
        {
            auto all = fit->findings();
            all.insert (all.end(), extra.begin(), extra.end());
            juce::StringArray lines;
            for (const auto& finding : all)
                lines.add ("[" + finding.context + "] " + finding.where + ": \"" + finding.text +
                           "\": " + finding.problem);
            EXPECT_TRUE (all.empty()) << all.size() << " texts do not fit at scale " << GetParam() << ":\n"
                                      << lines.joinIntoString ("\n");
        }

        double frameMs = 1000.0;
        std::unique_ptr<LayoutFitCheck> fit;
        std::vector<LayoutFitCheck::Finding> extra;
    };

    TEST_P (EditorLayoutFit, TheGainFadersAndHistoryButtonsShowTheirValuesAndIcons)
    {
        const auto checked = gainsAndHistory();
        // Without this count a renamed key would drop its component from the test unnoticed.
        ASSERT_EQ (checked.size(), 4u);
        for (auto* component : checked)
            fit->check (*component, "at rest");
        expectNoFindings();
    }

    TEST_P (EditorLayoutFit, EveryTextFitsItsBoxAtRestAndInEveryPopup)
    {
        // These four are measured in the test above, so the walk over the whole content leaves
        // them out.
        for (auto* component : gainsAndHistory())
            fit->exclude (*component);
        checkAll ("at rest");

        // Each pop-up is closed before the next one opens, so a finding belongs to the context it
        // is reported under.
        auto& pad = editor->padPanel().getWarpPads()[0];
        pad.openPopupAt (pad.getScreenBounds().getCentre(), false);
        checkAll ("pad pop-up");
        pad.closePopup();

        auto& docked = editor->dock().getDockedControl();
        docked.openPopupAt (docked.getScreenBounds().getCentre(), false);
        checkAll ("docked control pop-up");
        docked.closePopup();

        editor->overlays().getFullAreaPopup()->open (editor->padPanel().algoPages().makeAlgoPage (0), 0);
        checkAll ("algorithm page");
        editor->overlays().getFullAreaPopup()->dismiss();

        auto& overlay = dynamic_cast<ui::SpectrumOverlay&> (editor->eqPanel().getSpectrumOverlay());
        // The pop-out needs a node to show, so one is added at the middle of the overlay; a
        // negative index means that none was made.
        const int node = overlay.addNodeAt (overlay.getLocalBounds().getCentre().toFloat());
        ASSERT_GE (node, 0);
        overlay.showEqNodePopout (node);
        checkAll ("EQ node pop-out");
        overlay.closeEqPopout();

        // The fixture marked the notice as shown to keep it away at opening; clearing the mark
        // lets the startup call bring it up.
        settings::setBool ("earlyAccessNoticeShown", false);
        editor->overlays().showStartupNotices();
        ASSERT_TRUE (editor->overlays().getNoticePopup().isOpen());
        checkAll ("early-access notice");
        editor->overlays().getNoticePopup().close();

        editor->overlays().showWhatsNew (false);
        checkAll ("release notes");
        editor->overlays().getWhatsNewPopup().close();

        editor->overlays().openHelp();
        checkAll ("help pop-up");
        editor->overlays().getHelpPopup().close();

        editor->overlays().startTour();
        auto& tour = editor->overlays().getTourOverlay();
        // The tour closes itself when next() goes past its last card, which ends the loop. The
        // limit of 199 cards keeps a tour that does not close from running forever.
        for (int card = 1; tour.isOpen() && card < 200; ++card)
        {
            checkAll ("tour card " + juce::String (card));
            tour.next();
        }

        // The prompts are not closed in between: each check takes the dialog that is reported as
        // open after the call before it.
        editor->presetBar().promptSavePreset();
        checkDialog ("save prompt");
        editor->presetBar().promptPresetAuthor();
        checkDialog ("author prompt");
        editor->presetBar().promptSendPreset();
        checkDialog ("send prompt");
        editor->dialogs().showNotice ("Send preset", "A preset is still being sent. Try again in a moment.");
        checkDialog ("notice");

        expectNoFindings();
    }

    // Each test runs once for each scale. The function makes the name's ending, DefaultSize,
    // Scale75 or Scale150, since GoogleTest accepts only letters, digits and underscores there.
    INSTANTIATE_TEST_SUITE_P (Scales, EditorLayoutFit, ::testing::Values (0, 75, 150),
                              [] (const ::testing::TestParamInfo<int>& scale) {
                                  return scale.param == 0 ? std::string ("DefaultSize")
                                                          : "Scale" + std::to_string (scale.param);
                              });
} // namespace
} // namespace shaper::test
