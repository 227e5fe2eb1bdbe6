/*
 * Tests the mark that makes a parameter jump to a new value where it would otherwise glide. The
 * mark lives in the processor's model under the parameter's id, and menu items, chips and the
 * painted corner mark all read it from there. Switching goes through the undo history, one step at
 * a time. While a stage's gain is linked, its output gain has no say of its own and shows the mark
 * of that stage's drive.
 */
#include "editor/EditorFixture.h"
#include "editor/PixelProbe.h"

#include "editor/NoGlide.h"
#include "editor/ParameterBinding.h"
#include "ui/skin/GlobalColours.h"

#include <vector>

namespace shaper::test
{
namespace
{
    using NoGlide = EditorFixture;
    using ParamList = ui::noglide::ParamList;

    struct Item
    {
        juce::String text;
        bool enabled;
        bool ticked;
    };

    // Copies the menu's own items in order and leaves separators out. The iterator does not enter
    // submenus.
    std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (!it.getItem().isSeparator)
                items.push_back ({ it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
        return items;
    }

    /** Runs the action of the menu's item with this text. */
    void choose (const juce::PopupMenu& menu, const juce::String& text)
    {
        // Only an item that carries an action counts as a match. The first one is run; if there is
        // none the test fails here and does not pass silently.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text && it.getItem().action)
            {
                it.getItem().action();
                return;
            }
        ADD_FAILURE() << "no item " << text;
    }

    // Takes the value in the parameter's own unit and converts it to the 0 to 1 range that the
    // setter expects. A failed assertion leaves only this helper, and the calling test goes on.
    void setPlain (ShaperAudioProcessor& processor, const juce::String& id, float plain)
    {
        auto* parameter = processor.parameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Counts the steps that can be undone; tests compare it before and after an action.
    int undoSteps (ShaperAudioProcessor& processor)
    {
        return processor.history().undoManager().getUndoDescriptions().size();
    }

    TEST_F (NoGlide, MenuItemsNameTheirParameterOnlyWhenThereAreSeveral)
    {
        auto& shown = open();
        struct Case
        {
            ParamList list;
            std::vector<juce::String> texts;
        };
        // Whether a name is added depends on the items that are offered, not on the length of the
        // list: drive and mix together yield one unnamed item, because mix cannot be marked. The
        // last case holds ids that match no markable parameter, such as one without a cell prefix,
        // one with nothing after it and an empty one; they are skipped without an error.
        const Case cases[] = {
            { { { "c2r1_drive", "drive" } }, { "No glide (jump)" } },
            { { { "c2r1_drive", "drive" }, { "c2r1_mix", "mix" } }, { "No glide (jump)" } },
            { { { "c2r1_symWarp", "bipolar" }, { "c2r1_qcCollapse", "collapse" } },
              { "No glide (jump): bipolar", "No glide (jump): collapse" } },
            { { { "c2r1_mix", "mix" } }, {} },
            { { { "drive", "x" }, { "c9r9_drive", "y" }, { "c2r1_", "z" }, { "", "w" }, { "c2r1_drives", "v" } }, {} },
        };
        for (const auto& c : cases)
        {
            // Starts at a value that no menu can yield, so a count that was never written shows
            // up.
            int count = -1;
            const auto menu = shown.stagePanel().buildNoGlideMenu (c.list, count);
            const auto items = itemsOf (menu);
            EXPECT_EQ (count, (int) c.texts.size());
            ASSERT_EQ (items.size(), c.texts.size());
            for (size_t i = 0; i < items.size(); ++i)
            {
                EXPECT_EQ (items[i].text, c.texts[i]);
                EXPECT_TRUE (items[i].enabled);
                EXPECT_FALSE (items[i].ticked);
            }
        }
        // The answer says whether a menu was shown. With nothing to offer it is false.
        EXPECT_FALSE (shown.stagePanel().showNoGlideMenu ({ { "c2r1_mix", {} } }, nullptr)) << "no item, no menu";
        EXPECT_EQ (ui::noglide::addItems (*std::make_unique<juce::PopupMenu>(), *processor, { { "c2r1_mix", {} } }, {}),
                   0);
    }

    // While the link is on, the gain's item is greyed out and its tick copies the drive's mark, so
    // both states of the drive are tried. The query isSet follows the same rule, so callers need
    // not know about the link.
    TEST_F (NoGlide, ALinkedOutputGainFollowsTheDrivesMark)
    {
        auto& shown = open();
        setPlain (*processor, "c2r1_invLink", 1.0f);
        const ParamList list{ { "c2r1_drive", "drive" }, { "c2r1_outGain", "gain" } };
        for (const bool driveMarked : { false, true })
        {
            processor->model().setNoGlide ("c2r1_drive", driveMarked);
            int count = 0;
            const auto items = itemsOf (shown.stagePanel().buildNoGlideMenu (list, count));
            ASSERT_EQ (items.size(), 2u);
            EXPECT_EQ (items[1].text, "No glide (jump): gain (follows drive while linked)");
            EXPECT_FALSE (items[1].enabled);
            EXPECT_EQ (items[1].ticked, driveMarked);
            EXPECT_EQ (ui::noglide::isSet (*processor, "c2r1_outGain"), driveMarked);

            // A single item loses its name but keeps the remark about the link, since that
            // explains why it is disabled.
            const auto alone = itemsOf (shown.stagePanel().buildNoGlideMenu ({ { "c2r1_outGain", "gain" } }, count));
            ASSERT_EQ (alone.size(), 1u);
            EXPECT_EQ (alone[0].text, "No glide (jump) (follows drive while linked)");
        }

        // Unlinked, the output gain has its own mark again.
        setPlain (*processor, "c2r1_invLink", 0.0f);
        // The loop leaves the drive marked, so a false answer can only come from the gain's own
        // mark.
        EXPECT_FALSE (ui::noglide::isSet (*processor, "c2r1_outGain"));
        EXPECT_FALSE (ui::noglide::followsDrive (*processor, "c2r1_outGain"));
    }

    TEST_F (NoGlide, EachSwitchIsOneUndoStepAndAnUnknownIdChangesNothing)
    {
        auto& shown = open();
        int count = 0;
        const auto menu = shown.stagePanel().buildNoGlideMenu ({ { "c3r2_chanSep", {} } }, count);
        // Taken after the menu is built, so only the switch itself is counted.
        const int before = undoSteps (*processor);
        choose (menu, "No glide (jump)");
        EXPECT_TRUE (ui::noglide::isSet (*processor, "c3r2_chanSep"));
        EXPECT_EQ (undoSteps (*processor), before + 1);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "No glide");

        // Toggling directly must leave the same trace as the menu action: one more step with the
        // same description.
        ui::noglide::toggle (*processor, "c3r2_chanSep");
        EXPECT_FALSE (ui::noglide::isSet (*processor, "c3r2_chanSep"));
        EXPECT_EQ (undoSteps (*processor), before + 2);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "No glide");

        // No cell prefix, a parameter that cannot be marked, a missing underscore and an empty id.
        // None of them may set a mark or add an empty undo step.
        for (const char* id : { "chanSep", "c3r2_mix", "c3r2chanSep", "" })
        {
            ui::noglide::toggle (*processor, id);
            EXPECT_FALSE (ui::noglide::isSet (*processor, id)) << id;
        }
        EXPECT_EQ (undoSteps (*processor), before + 2);
        EXPECT_FALSE (processor->model().isAnyNoGlide());
    }

    // A chip carries its state and its switch as callbacks, and a missing callback has a meaning:
    // without setOn the chip cannot be switched, without isDimmed it is never dimmed. As in the
    // menu, the name is added to the label only when there are several chips.
    TEST_F (NoGlide, ChipsCaptionSwitchAndLockTheirParameters)
    {
        auto& shown = open();
        auto one = shown.stagePanel().noGlideChips ({ { "c1r1_chanAng", "angle" } });
        ASSERT_EQ (one.size(), 1u);
        EXPECT_EQ (one[0].label, "NO GLIDE");
        ASSERT_TRUE (one[0].isOn && one[0].setOn);
        EXPECT_FALSE (one[0].isOn());
        const int before = undoSteps (*processor);
        one[0].setOn (true);
        EXPECT_TRUE (one[0].isOn());
        EXPECT_EQ (undoSteps (*processor), before + 1);
        // One marked parameter in the list is enough, and an entry that cannot be marked does no
        // harm. An empty list answers false.
        EXPECT_TRUE (shown.stagePanel().anyNoGlide ({ { "c1r1_mix", {} }, { "c1r1_chanAng", {} } }));
        EXPECT_FALSE (shown.stagePanel().anyNoGlide ({}));

        const auto two = shown.stagePanel().noGlideChips (shown.stagePanel().bipolarGlideParams());
        ASSERT_EQ (two.size(), 2u);
        EXPECT_EQ (two[0].label, "NO GLIDE: BIPOLAR");
        EXPECT_EQ (two[1].label, "NO GLIDE: COLLAPSE");

        setPlain (*processor, "c1r1_invLink", 1.0f);
        const auto linked = shown.stagePanel().noGlideChips ({ { "c1r1_drive", "drive" }, { "c1r1_outGain", "gain" } });
        ASSERT_EQ (linked.size(), 2u);
        ASSERT_TRUE (linked[1].isOn && linked[1].isDimmed);
        EXPECT_TRUE (linked[1].isDimmed()) << "locked to the drive";
        EXPECT_FALSE (linked[1].setOn) << "switched from the drive";
        EXPECT_FALSE (linked[0].isDimmed);
        // It shows the drive's mark while linked.
        EXPECT_FALSE (linked[1].isOn());
        ASSERT_TRUE (linked[0].setOn);
        // The chips look the mark up when asked: switching the drive's chip changes the answer of
        // the gain's chip without building the list again.
        linked[0].setOn (true);
        EXPECT_TRUE (linked[1].isOn());
        EXPECT_TRUE (shown.stagePanel().noGlideChips ({ { "c1r1_mix", "mix" } }).empty());
    }

    TEST_F (NoGlide, TheShownStagesListsAndTheGlideTime)
    {
        auto& shown = open();
        // The lists are made for the stage the editor shows, which is c2r2 after opening, as the
        // ids tell.
        const auto bipolar = shown.stagePanel().bipolarGlideParams();
        ASSERT_EQ (bipolar.size(), 2u);
        EXPECT_EQ (bipolar[0], (std::pair<juce::String, juce::String> ("c2r2_symWarp", "bipolar")));
        EXPECT_EQ (bipolar[1], (std::pair<juce::String, juce::String> ("c2r2_qcCollapse", "collapse")));
        const auto stereo = shown.stagePanel().stereoGlideParams();
        ASSERT_EQ (stereo.size(), 2u);
        EXPECT_EQ (stereo[0].first, "c2r2_chanAng");
        EXPECT_EQ (stereo[1], (std::pair<juce::String, juce::String> ("c2r2_chanSep", "spread")));

        // The parameter is in milliseconds and the result in seconds, so 1 becomes 0.001.
        setPlain (*processor, "smoothMs", 1.0f);
        EXPECT_FLOAT_EQ (shown.dock().glide().glideSeconds(), 0.001f);
        setPlain (*processor, "smoothMs", 250.0f);
        EXPECT_NEAR (shown.dock().glide().glideSeconds(), 0.25f, 1.0e-3f);
        // Synced: a quarter note at the default 120 BPM is half a second.
        processor->setChoiceParameter ("smoothSync", 5);
        // smoothMs still stands at 250 here, so the synced choice has to take over from it.
        EXPECT_GT (shown.dock().glide().glideSeconds(), 0.001f);
        EXPECT_NE (shown.dock().glide().glideSeconds(), 0.25f);
    }

    TEST_F (NoGlide, AttachedSlidersOfferTheMenuAndDrawTheMark)
    {
        auto& shown = open();
        ui::VelocitySlider slider;
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setBounds (0, 0, 40, 20);
        // Declared after the slider so that it is destroyed first: the attachment refers to the
        // slider and detaches itself on destruction.
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> holder;
        ui::bindSlider (processor->parameters(), holder, "c3r1_drive", slider);
        shown.stagePanel().installNoGlideHooks (slider);
        ASSERT_TRUE (slider.onParamRightClick != nullptr);
        ASSERT_TRUE (slider.paintOverlay != nullptr);

        // Draws the overlay into a fresh image on each call and reads the pixel 7 in from the
        // right and 7 down, which lies inside the mark.
        const auto markPixel = [&slider]
        {
            auto image = blankImage (40, 20);
            juce::Graphics g (image);
            slider.paintOverlay (g, slider);
            return image.getPixelAt (40 - 7, 7);
        };
        EXPECT_EQ (markPixel().getAlpha(), 0) << "no mark while the drive glides";
        // Set in the model without touching the slider, so the overlay has to look the mark up
        // while painting.
        processor->model().setNoGlide ("c3r1_drive", true);
        const auto marked = markPixel();
        EXPECT_GT (marked.getAlpha(), 100);
        // A partly covered pixel: its colour comes back from premultiplied storage within a few steps.
        EXPECT_NEAR (marked.getRed(), ui::colours::accent.getRed(), 4);
        EXPECT_NEAR (marked.getGreen(), ui::colours::accent.getGreen(), 4);
        EXPECT_NEAR (marked.getBlue(), ui::colours::accent.getBlue(), 4);
        // The mark's step: nothing below its low run or left of it.
        auto image = blankImage (40, 20);
        {
            juce::Graphics g (image);
            ui::noglide::paintMark (g, { 0.0f, 0.0f, 40.0f, 20.0f }, juce::Colours::white);
        }
        // The mark sits in the top right corner: the first two pixels lie on it, the next lies
        // below it and the last to its left.
        EXPECT_GT (alphaAt (image, 33, 7), 0);
        EXPECT_GT (alphaAt (image, 37, 2), 0);
        EXPECT_EQ (alphaAt (image, 30, 12), 0);
        EXPECT_EQ (alphaAt (image, 20, 7), 0);

        // A parent's identifier counts for a control without its own.
        juce::Component parent;
        // Gets neither an identifier nor hooks of its own, so the painter has to find the id on
        // the parent. The drive of c3r1 is still marked from above.
        juce::Component child;
        parent.addAndMakeVisible (child);
        child.setBounds (0, 0, 40, 20);
        parent.getProperties().set (ui::paramIdProperty, "c3r1_drive");
        auto viaParent = blankImage (40, 20);
        {
            juce::Graphics g (viaParent);
            shown.stagePanel().paintNoGlideMark (g, child);
        }
        EXPECT_GT (alphaAt (viaParent, 33, 7), 0);
    }
} // namespace
} // namespace shaper::test
