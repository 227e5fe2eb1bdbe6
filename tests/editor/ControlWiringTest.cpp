/*
 * Drives the editor's controls and checks both ends of each wire: what a control shows, and what
 * its use leaves in the processor's parameters, curve model, meters and undo history. A typical
 * test opens the editor, finds a control by its key, clicks or drags it and reads the result back
 * in plain units. Button clicks are posted messages, so they go through a helper that pumps the
 * message loop until the handler has run. Direct changes to the curve model are made under the
 * processor's edit lock. The last test starts this executable again as a child, because one switch
 * is read once per process.
 */
#include "editor/EditorFixture.h"
#include "editor/SpectrumOverlay.h"
#include "editor/SpectrumOverlayTestAccess.h"
#include "support/MessagePump.h"

#include "curve/CurveModel.h"
#include "editor/CursorLock.h"
#include "editor/MenuItemTexts.h"
#include "params/ParamIds.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotTree.h"
#include "support/ChildProcess.h"
#include "ui/SliderTestSupport.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/Palette.h"
#include "ui/skin/SkinLibrary.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace shaper::test
{
namespace
{
    // Runs every test in this group with a cursor-lock sink of its own installed. The sink is
    // installed after the base set-up and removed before the base tear-down, so the two steps undo
    // each other in reverse order.
    class ControlWiring : public EditorFixture
    {
    protected:
        // The global hook holds the address of this member, so the sink has to stay alive for as
        // long as it is installed. As part of the fixture it lives until after TearDown.
        ui::CursorLockSink sink;
        void SetUp() override
        {
            EditorFixture::SetUp();
            ui::installCursorLockSink (&sink);
        }
        void TearDown() override
        {
            // Clears the pointer while the sink still exists. Left in place, it would point into a
            // destroyed fixture when the next test begins.
            ui::installCursorLockSink (nullptr);
            EditorFixture::TearDown();
        }

        // Names the step that the next undo would take back. Tests commit a named transaction
        // before they act, so the name read afterwards can be told from earlier changes.
        juce::String lastStep() const { return processor->history().undoManager().getUndoDescription(); }
    };

    /** Delivers messages until a posted button click has run (the hang guard ends the wait). */
    template <typename Done>
    void clickAndDeliver (juce::Button& button, Done done)
    {
        // triggerClick posts a message and returns before the button has reacted. State read
        // straight after it would still be the old one, so the condition passed in has to be
        // something that the click itself brings about.
        button.triggerClick();
        deliverUntil (done);
    }

    /** Clicks and delivers until the click has reached the button's own callback. */
    void click (juce::Button& button)
    {
        // The flag lives on this stack frame and is captured by reference, so the temporary
        // callback must not outlast the function. The original callback is kept by value, both to
        // be called from the wrapper and to be put back at the end.
        bool clicked = false;
        const auto previous = button.onClick;
        button.onClick = [&clicked, previous]
        {
            if (previous)
                previous();
            // Set after the button's own handler has returned, so the wait cannot end while that
            // handler is still half way through its work.
            clicked = true;
        };
        clickAndDeliver (button, [&clicked] { return clicked; });
        button.onClick = previous;
        // The wait can also end through the hang guard. In that case the flag is still false, and
        // the failure is reported here instead of as a puzzling value later in the test.
        EXPECT_TRUE (clicked);
    }

    // Reads a parameter in its own units (dB, an index, a percentage) and not in the host's 0 to 1
    // range. An unknown id fails the test but returns 0, so the caller goes on without touching a
    // null pointer.
    float plain (ShaperAudioProcessor& processor, const juce::String& id)
    {
        auto* raw = processor.parameters().getRawParameterValue (id);
        EXPECT_NE (raw, nullptr) << id;
        return raw != nullptr ? raw->load() : 0.0f;
    }

    // Takes the value in the parameter's own units, converts it to 0 to 1 and notifies as a host
    // change would. For an unknown id the ASSERT leaves just this helper; the calling test is
    // marked failed but carries on.
    void setPlain (ShaperAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.parameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** The items of a menu's sub-menu by its name, in order: (id, text, ticked). */
    struct Item
    {
        // The number the menu returns when this row is picked, which is what
        // handleQualityMenuResult takes. It need not match the row's position.
        int id;
        juce::String text;
        bool ticked;
    };

    // Lists one level of a menu. Separators, headings and rows that open a sub-menu are left out,
    // so an index into the result counts just the rows that can be picked at that level.
    std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (!item.isSeparator && !item.isSectionHeader && item.subMenu == nullptr)
                items.push_back ({ item.itemID, item.text, item.isTicked });
        }
        return items;
    }

    // Searches nested levels too and returns the first sub-menu whose row has this text. The
    // result is a copy, so it stays valid when the menu passed in was a temporary, as in the
    // nested calls below that build the quality menu in place.
    std::optional<juce::PopupMenu> subMenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().text == name)
                return *it.getItem().subMenu;
        return std::nullopt;
    }

    //==============================================================================
    TEST_F (ControlWiring, SectionCaptionsWithoutALabelColourTakeTheAccentMuted)
    {
        // The expected colour below is the fallback. A skin that named a label colour would make
        // every comparison meaningless, so the test stops here in that case.
        ASSERT_FALSE (ui::skin::currentShared()->main.label.has_value()) << "the built-in skin names no label colour";
        auto& shown = open();
        // An alpha of 204 out of 255 is 80 % of the accent's full opacity.
        const auto expected = ui::colours::accent.withAlpha ((juce::uint8) 204);
        // "IN", "CURVE" (both named after the stage once shown), "OUT", "KEEP DETAILS", "XFORM",
        // "WARP", "MIX-SLEW" and the output's "KEEP DETAILS".
        std::vector<juce::Label*> section;
        // These are positions in the editor's caption list. The two text checks below pin the
        // list: section[2] is caption 4 and section[6] is caption 19, so a renumbering shows up as
        // a wrong text and not as a stray colour failure.
        for (const size_t index : { 2, 3, 4, 8, 17, 18, 19 })
            section.push_back (&shown.getCaption (index));
        section.push_back (&shown.globalStrip().controls().outDetailLabel());
        EXPECT_EQ (section[2]->getText(), "OUT");
        EXPECT_EQ (section[6]->getText(), "MIX-SLEW");
        for (auto* caption : section)
            EXPECT_EQ (caption->findColour (juce::Label::textColourId), expected) << caption->getText();
        // These two labels are the counter-check: they keep the plain and the dim text colours, so
        // the accent must not spread to all labels.
        EXPECT_EQ (dynamic_cast<juce::Label&> (keyed ("peakLabel")).findColour (juce::Label::textColourId),
                   ui::colours::text);
        EXPECT_EQ (dynamic_cast<juce::Label&> (keyed ("osLabel")).findColour (juce::Label::textColourId),
                   ui::colours::textDim);
    }

    TEST_F (ControlWiring, TheDeltaButtonShowsTheGreekCapitalAndToggles)
    {
        open();
        auto& delta = dynamic_cast<juce::Button&> (keyed ("deltaButton"));
        EXPECT_EQ (delta.getButtonText(), juce::String::charToString ((juce::juce_wchar) 0x0394));
        // length() counts characters, not bytes. The letter takes two bytes in UTF-8, so text
        // decoded one byte at a time would give 2 here.
        EXPECT_EQ (delta.getButtonText().length(), 1);
        EXPECT_TRUE (delta.getClickingTogglesState());
        for (const char* key : { "autoGain", "dpOn", "dcBlockBtn", "outDpBtn", "curveTimeAsymBtn", "waterfallBtn" })
            EXPECT_TRUE (dynamic_cast<juce::Button&> (keyed (key)).getClickingTogglesState()) << key;
        // A property that was not set reads as a void var, which converts to false, so this fails
        // for a missing property as well as for one that is off.
        EXPECT_TRUE ((bool) keyed ("autoGain").getProperties()["smallText"]);
    }

    TEST_F (ControlWiring, TheCompressorCaptionsAndSwitchesTakeTheirLooksAndTheInvertedLinkFadesTheOutStrip)
    {
        open();
        const std::pair<const char*, const char*> captions[]{ { "curveTimeLabel", "RELEASE" },
                                                              { "curveTimeGrLabel", "GR --" },
                                                              { "curveTimeLookLabel", "LOOK" },
                                                              { "curveTimeAtkLabel", "ATTACK" } };
        for (const auto& [key, text] : captions)
        {
            auto& label = dynamic_cast<juce::Label&> (keyed (key));
            EXPECT_EQ (label.getText(), text) << key;
            EXPECT_EQ (label.findColour (juce::Label::textColourId), ui::colours::textDim) << key;
        }
        for (const char* key : { "curveTimeAsymBtn", "curveTimeScSrcBtn" })
        {
            auto& button = dynamic_cast<juce::Button&> (keyed (key));
            EXPECT_TRUE (button.getClickingTogglesState()) << key;
            EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), ui::colours::accent.withAlpha (0.85f))
                << key;
        }

        auto& link = dynamic_cast<juce::Button&> (keyed ("invLinkBtn"));
        EXPECT_TRUE (link.getClickingTogglesState());
        EXPECT_TRUE ((bool) link.getProperties()["smallText"]);
        auto& outStrip = keyed ("bandOutStrip");
        ASSERT_FALSE (link.getToggleState());
        EXPECT_EQ (outStrip.getAlpha(), 1.0f);
        // Synchronous notification runs the button's listeners before the call returns, so the
        // strip's opacity can be read on the next line without pumping messages.
        link.setToggleState (true, juce::sendNotificationSync);
        // JUCE keeps a component's opacity in 8 bits, so 0.45 does not come back exactly: 0.45 *
        // 255 = 114.75 is stored as 115, which reads as about 0.451. Comparing the rounded steps,
        // 115 on both sides, avoids a false mismatch.
        EXPECT_EQ (juce::roundToInt (outStrip.getAlpha() * 255.0f), juce::roundToInt (0.45f * 255.0f));
        link.setToggleState (false, juce::sendNotificationSync);
        EXPECT_EQ (outStrip.getAlpha(), 1.0f);
    }

    TEST_F (ControlWiring, TheSlideReadButtonShowsAndSetsTheProcessorsSwitch)
    {
        // Set before the editor exists, so the button can show SLIDE at first only by having read
        // the processor's state as it was built. The two clicks then check the other direction,
        // off and on again.
        processor->curveBridge().setSlideRead (true);
        open();
        auto& button = dynamic_cast<juce::Button&> (keyed ("slideReadBtn"));
        EXPECT_EQ (button.getButtonText(), "SLIDE");
        EXPECT_TRUE (button.getToggleState());

        click (button);
        EXPECT_FALSE (processor->curveBridge().slideReadEnabled());
        EXPECT_EQ (button.getButtonText(), "FADE");
        click (button);
        EXPECT_TRUE (processor->curveBridge().slideReadEnabled());
        EXPECT_EQ (button.getButtonText(), "SLIDE");
    }

    // The value rests on the range's lower end, -1, and an interval of 0 leaves the slider
    // continuous, so values between the ends are not snapped to steps.
    TEST_F (ControlWiring, TheRevealSlidersStartHiddenAtMinusOne)
    {
        open();
        for (const char* key : { "gridRevealSlider", "morphRevealSlider" })
        {
            auto& reveal = dynamic_cast<juce::Slider&> (keyed (key));
            EXPECT_FALSE (reveal.isVisible()) << key;
            EXPECT_EQ (reveal.getMinimum(), -1.0) << key;
            EXPECT_EQ (reveal.getMaximum(), 1.0) << key;
            EXPECT_EQ (reveal.getInterval(), 0.0) << key;
            EXPECT_EQ (reveal.getValue(), -1.0) << key;
            EXPECT_EQ (reveal.getTextBoxPosition(), juce::Slider::NoTextBox) << key;
        }
    }

    TEST_F (ControlWiring, KnobsAndStripsTakeTheirStylesSuffixesAndDefaults)
    {
        open();
        struct Case
        {
            const char* key;
            juce::Slider::SliderStyle style;
            const char* suffix;
            // True where the value box shows the number but takes no typing; the check below
            // compares its inverse with JUCE's isTextBoxEditable.
            bool boxReadOnly;
        };
        const Case cases[] = {
            { "dpCutoff", juce::Slider::RotaryHorizontalVerticalDrag, " Hz", false },
            { "kneeKnob", juce::Slider::RotaryHorizontalVerticalDrag, " %", false },
            { "dpMixKnob", juce::Slider::RotaryHorizontalVerticalDrag, " %", false },
            { "bandInStrip", juce::Slider::LinearBar, "", true },
        };
        for (const auto& c : cases)
        {
            auto& slider = dynamic_cast<juce::Slider&> (keyed (c.key));
            EXPECT_EQ (slider.getSliderStyle(), c.style) << c.key;
            EXPECT_EQ (slider.getTextValueSuffix(), c.suffix) << c.key;
            EXPECT_EQ (slider.isTextBoxEditable(), !c.boxReadOnly) << c.key;
        }

        auto& in = dynamic_cast<juce::Slider&> (keyed ("inGain"));
        auto* parameter = processor->parameters().getParameter ("inGain");
        ASSERT_NE (parameter, nullptr);
        EXPECT_TRUE (in.isDoubleClickReturnEnabled());
        // The parameter stores its default in the 0 to 1 range while the slider works in plain
        // units, so the default is converted before the two are compared.
        EXPECT_FLOAT_EQ ((float) in.getDoubleClickReturnValue(),
                         parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }

    TEST_F (ControlWiring, BipolarStartsOnForACurveBelowFullSymmetry)
    {
        for (const float amount : { 0.5f, 1.0f })
        {
            {
                // Every stage gets the same symmetry, so the result does not depend on which one
                // the editor opens with. The inner block releases the edit lock before the editor
                // is built.
                ShaperAudioProcessor::EditLock lock (*processor);
                for (int stage = 0; stage < numStages; ++stage)
                    processor->model().setSymWarp (stage, amount, 0);
            }
            open();
            EXPECT_EQ (dynamic_cast<juce::Button&> (keyed ("bipolarButton")).getToggleState(), amount < 1.0f) << amount;
            // Destroys this pass's editor so that the next amount is seen by a newly built one;
            // the button's starting state is what is being checked.
            editor.reset();
        }
    }

    //==============================================================================
    TEST_F (ControlWiring, TheQualityBoxOpensTheQualityMenu)
    {
        auto& shown = open();
        std::vector<juce::StringArray> captured;
        // The capture receives the item texts of the menu that the click opens. They are compared
        // with a menu built directly, so the click must lead to that same menu, exactly once.
        shown.menus().setMenuCapture ([&captured] (const juce::StringArray& texts) { captured.push_back (texts); });
        click (dynamic_cast<juce::Button&> (keyed ("osBox")));
        ASSERT_EQ (captured.size(), 1u);
        EXPECT_EQ (captured[0], menuItemTexts (shown.globalStrip().buildQualityMenu()));
        EXPECT_EQ (captured[0][0], "Bad");
        EXPECT_TRUE (captured[0].contains ("Rate B (<=16x)"));
    }

    // Row order and id order differ on purpose of this check: ids 210 and 211 stand in rows three
    // and four, and row five goes back to 202. Code that derived the id from the row would pick
    // the wrong mode.
    TEST_F (ControlWiring, TheClampModesListTheTwoTimesModesThirdAndFourth)
    {
        auto& shown = open();
        const auto custom = subMenu (shown.globalStrip().buildQualityMenu(), "Custom");
        ASSERT_TRUE (custom.has_value());
        const auto clamp = subMenu (*custom, "Clamp mode");
        ASSERT_TRUE (clamp.has_value());
        const auto items = itemsOf (*clamp);
        ASSERT_EQ (items.size(), 12u);
        EXPECT_EQ (items[2].text, "OS2");
        EXPECT_EQ (items[2].id, 210);
        EXPECT_EQ (items[3].text, "OS2+AA");
        EXPECT_EQ (items[3].id, 211);
        EXPECT_EQ (items[4].id, 202);
        EXPECT_EQ (items.back().text, "OS16 LIN");

        // The parameter gets the id less 200, so 211 gives 11, although the item stands in the
        // fourth row. The tick is then looked up by row, at index 3, in a menu built after the
        // change.
        shown.globalStrip().handleQualityMenuResult (211);
        EXPECT_EQ (plain (*processor, "clampMode"), 11.0f);
        const auto ticked =
            itemsOf (*subMenu (*subMenu (shown.globalStrip().buildQualityMenu(), "Custom"), "Clamp mode"));
        EXPECT_TRUE (ticked[3].ticked);
        EXPECT_FALSE (ticked[0].ticked);
    }

    // Item 406 does two things: it turns the filter on and stores index 5, which is the id less
    // 401. Item 400 turns it off and leaves that index alone, so the earlier choice is still there
    // afterwards. The last row, 406, then loses its tick even though its index is still stored.
    TEST_F (ControlWiring, TheHighQualityFilterItemsSetOrKeepTheFilter)
    {
        auto& shown = open();
        shown.globalStrip().handleQualityMenuResult (406); // "Rate D"
        EXPECT_EQ (plain (*processor, "osHQ"), 1.0f);
        EXPECT_EQ (plain (*processor, "hqFilter"), 5.0f);

        shown.globalStrip().handleQualityMenuResult (400); // "Off" keeps the chosen filter
        EXPECT_EQ (plain (*processor, "osHQ"), 0.0f);
        EXPECT_EQ (plain (*processor, "hqFilter"), 5.0f);
        const auto hq = itemsOf (*subMenu (*subMenu (shown.globalStrip().buildQualityMenu(), "Custom"), "HQ filter"));
        ASSERT_EQ (hq.size(), 7u);
        EXPECT_TRUE (hq[0].ticked);
        EXPECT_FALSE (hq[6].ticked) << "a filter is ticked only while the filter is on";
    }

    TEST_F (ControlWiring, AdaaChosenTwiceReturnsToItsFirstState)
    {
        auto& shown = open();
        // The starting value is read and not assumed, so the test holds whichever way the
        // parameter defaults: one pick must leave that value and a second must return to it.
        const float first = plain (*processor, "clipAdaa");
        shown.globalStrip().handleQualityMenuResult (500);
        EXPECT_NE (plain (*processor, "clipAdaa"), first);
        shown.globalStrip().handleQualityMenuResult (500);
        EXPECT_EQ (plain (*processor, "clipAdaa"), first);
    }

    // Root ids count from 1 and quality values from 0, so id 4 stores 3 and shows GOOD. After each
    // pick exactly one of the eight rows may be ticked, the one whose id was chosen.
    TEST_F (ControlWiring, TheRootItemsSetTheQualityAndTheBoxNamesIt)
    {
        auto& shown = open();
        auto& box = dynamic_cast<juce::Button&> (keyed ("osBox"));
        struct Case
        {
            int id;
            const char* caption;
        };
        for (const auto& c : { Case{ 1, "BAD" }, Case{ 4, "GOOD" }, Case{ 8, "IMMACULATE" } })
        {
            shown.globalStrip().handleQualityMenuResult (c.id);
            EXPECT_EQ (plain (*processor, "quality"), (float) (c.id - 1));
            EXPECT_EQ (box.getButtonText(), c.caption);
            const auto root = itemsOf (shown.globalStrip().buildQualityMenu());
            ASSERT_EQ (root.size(), 8u);
            for (const auto& item : root)
                EXPECT_EQ (item.ticked, item.id == c.id) << item.text;
        }

        // The eight root rows cover the values 0 to 7. At 8 none of them matches, so the box falls
        // back to its own caption and no row is ticked.
        setPlain (*processor, "quality", 8.0f); // "Custom"
        shown.globalStrip().refreshQualityBox();
        EXPECT_EQ (box.getButtonText(), "CUSTOM");
        for (const auto& item : itemsOf (shown.globalStrip().buildQualityMenu()))
            EXPECT_FALSE (item.ticked) << item.text;

        const float before = plain (*processor, "quality");
        // JUCE menus return 0 when they are dismissed without a choice, and 999 belongs to no
        // item. Neither may change the quality.
        shown.globalStrip().handleQualityMenuResult (0);
        shown.globalStrip().handleQualityMenuResult (999);
        EXPECT_EQ (plain (*processor, "quality"), before);
    }

    TEST_F (ControlWiring, TheCeilingButtonCyclesTheLevelsItsQualityOffers)
    {
        auto& shown = open();
        auto& ceiling = dynamic_cast<juce::Button&> (keyed ("ceilBtn"));
        EXPECT_EQ (ceiling.getComponentID(), "ceilBtn");

        for (const float quality : { 0.0f, 1.0f }) // "Bad", "Cheap"
        {
            // Level 2 is stored first so that a change would be visible. At these two qualities
            // the button is disabled, and even a direct call to the cycle method must leave the
            // stored level as it is.
            setPlain (*processor, "quality", quality);
            setPlain (*processor, "ceilLevel", 2.0f);
            shown.globalStrip().refreshCeilingButton();
            EXPECT_FALSE (ceiling.isEnabled());
            EXPECT_EQ (ceiling.findColour (juce::TextButton::buttonColourId), ui::skin::Palette().buttonOff);
            shown.globalStrip().cycleCeilingLevel();
            EXPECT_EQ (plain (*processor, "ceilLevel"), 2.0f);
        }

        setPlain (*processor, "quality", 6.0f); // "Excellent": "Off" and "Soft"
        // Starts from a level that this quality does not offer. The first click goes from 2 to 1,
        // and the next ones alternate between 0 and 1. The third click leaves level 1, which the
        // button shows in amber.
        setPlain (*processor, "ceilLevel", 2.0f);
        shown.globalStrip().refreshCeilingButton();
        ASSERT_TRUE (ceiling.isEnabled());
        std::vector<float> levels;
        for (int i = 0; i < 3; ++i)
        {
            click (ceiling);
            levels.push_back (plain (*processor, "ceilLevel"));
        }
        EXPECT_EQ (levels, (std::vector<float>{ 1.0f, 0.0f, 1.0f }));
        EXPECT_EQ (ceiling.findColour (juce::TextButton::buttonColourId), ui::skin::Palette().amber);

        // The cycle goes on from the level 1 left by the clicks above. Three levels are in turn
        // here, so the steps are 2, then back to 0, then 1.
        setPlain (*processor, "quality", 3.0f);
        for (const float expected : { 2.0f, 0.0f, 1.0f })
        {
            shown.globalStrip().cycleCeilingLevel();
            EXPECT_EQ (plain (*processor, "ceilLevel"), expected);
        }
    }

    //==============================================================================
    TEST_F (ControlWiring, InputNormTurnsTheHeldPeakIntoMinusItsLevel)
    {
        // The new gain is -20 * log10 (peak) and replaces the old one. A peak of 2.0 gives -6.02
        // dB; 0.001 would ask for +60 dB and is held at 24. Zero, which has no logarithm, and 1e-7
        // count as no signal, so the gain stays at 1.5.
        open();
        auto& norm = dynamic_cast<juce::Button&> (keyed ("normalizeButton"));
        auto& hold = processor->audioEngine().inputPeakHold();
        struct Case
        {
            float peak;
            float inGain; // after the click, from 1.5 dB
        };
        for (const auto& c :
             { Case{ 2.0f, -6.0206f }, Case{ 0.001f, 24.0f }, Case{ 0.0f, 1.5f }, Case{ 1.0e-7f, 1.5f } })
        {
            // Put back before each case, so that a case which writes nothing can be told from one
            // that computes a gain.
            setPlain (*processor, "inGain", 1.5f);
            hold.store (c.peak);
            click (norm);
            EXPECT_NEAR (plain (*processor, "inGain"), c.inGain, 0.01f) << c.peak;
            EXPECT_EQ (hold.load(), 0.0f) << "every click takes the measurement, " << c.peak;
        }
    }

    TEST_F (ControlWiring, DriveNormCompensatesTheEditedStageAndTakesItsLevel)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        // The meter is chosen by the edited stage's index, just as the drive parameter's id is
        // built from that stage's prefix. Both have to name the same stage, or the click would be
        // judged against another stage's level.
        auto& hold = processor->audioEngine().frameState().meters.stages[(size_t) stage].stagePeakHold;
        const auto drive = stagePrefixString (stage) + "drive";
        hold.store (0.5f);
        click (dynamic_cast<juce::Button&> (keyed ("driveNormBtn")));
        EXPECT_NEAR (plain (*processor, drive), 6.0206f, 0.01f);
        EXPECT_EQ (hold.load(), 0.0f);

        setPlain (*processor, drive, 2.0f);
        // Too quiet to normalise: the drive keeps its 2.0, yet the held level is still cleared, as
        // with the input's button.
        hold.store (1.0e-7f);
        click (dynamic_cast<juce::Button&> (keyed ("driveNormBtn")));
        EXPECT_EQ (plain (*processor, drive), 2.0f);
        EXPECT_EQ (hold.load(), 0.0f);
    }

    TEST_F (ControlWiring, ThePeakResetTakesTheInputMeasurement)
    {
        auto& shown = open();
        processor->audioEngine().inputPeakHold().store (0.7f);
        int clicked = 0;
        // Finds the button by its caption among the content's direct children. The curve's reset
        // button is passed over by address, so it cannot be clicked by mistake, and the count
        // below makes sure that exactly one button matched.
        for (auto* child : shown.getContent().getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getButtonText() == "RESET" && button != &keyed ("resetCurveButton"))
                {
                    click (*button);
                    ++clicked;
                }
        EXPECT_EQ (clicked, 1);
        EXPECT_EQ (processor->audioEngine().inputPeakHold().load(), 0.0f);
    }

    TEST_F (ControlWiring, TheCurveResetButtonResetsTheEditedCurveInOneStep)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        float homeY = 0.0f;
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            auto& curve = processor->model().curveForEdit (stage, 0);
            ASSERT_GE (curve.nodes.size(), 3u);
            homeY = curve.nodes[1].y;
            // Moves the node to a height that surely differs from its start: 0.1 for anything
            // above 0.5, otherwise 0.9, so it travels at least 0.4 for a start between 0 and 1.
            // The lock ends with this block and is not held while the click is handled.
            curve.nodes[1].y = homeY > 0.5f ? 0.1f : 0.9f;
        }
        // Closes the edit as a step of its own, so the reset cannot merge with it and the name
        // read below belongs to the click.
        processor->history().commitUndoTransaction ("Set up");
        click (shown.curvePanel().area().resetCurveButton());
        EXPECT_EQ (lastStep(), "Reset curve");
        ShaperAudioProcessor::EditLock lock (*processor);
        EXPECT_FLOAT_EQ (processor->model().curveForEdit (stage, 0).nodes[1].y, homeY);
    }

    //==============================================================================
    TEST_F (ControlWiring, BandStripDragsEndInTheirNamedStep)
    {
        open();
        processor->history().commitUndoTransaction ("Baseline");
        struct Case
        {
            const char* key;
            const char* step;
        };
        for (const auto& c :
             { Case{ "bandInStrip", "Adjust band drive" }, Case{ "bandOutStrip", "Adjust band output" } })
        {
            auto& slider = dynamic_cast<juce::Slider&> (keyed (c.key));
            // A strip carries the id of the parameter it drives as a property. Reading it from
            // there lets the test follow the strip's own binding without naming a band or a stage.
            const auto id = slider.getProperties()["paramId"].toString();
            ASSERT_TRUE (id.isNotEmpty()) << c.key;
            const float before = plain (*processor, id);
            dragUp (slider, 40.0f);
            EXPECT_NE (plain (*processor, id), before) << c.key;
            EXPECT_EQ (lastStep(), c.step) << c.key;
        }
    }

    TEST_F (ControlWiring, WheelNotchesOnAStripMergeIntoOneStep)
    {
        open();
        std::uint32_t nowMs = 5000;
        // The history takes its time from this counter, so the two notches are exactly 100 ms
        // apart, at 5000 and 5100, however slowly the test runs.
        processor->history().setUndoClock ([&nowMs] { return nowMs; });
        processor->history().commitUndoTransaction ("Baseline");
        auto& strip = dynamic_cast<juce::Slider&> (keyed ("bandInStrip"));
        const auto id = strip.getProperties()["paramId"].toString();
        const float before = plain (*processor, id);

        juce::MouseWheelDetails wheel{};
        wheel.deltaY = 0.25f;
        const MouseScript mouse{ strip, strip.getLocalBounds().getCentre().toFloat(), {} };
        for (int notch = 0; notch < 2; ++notch)
        {
            strip.mouseWheelMove (mouse.event (mouse.pressAt, {}, false), wheel);
            nowMs += 100;
        }
        ASSERT_NE (plain (*processor, id), before);
        EXPECT_EQ (lastStep(), "Adjust band drive");
        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (plain (*processor, id), before) << "both notches undo as one step";
    }

    TEST_F (ControlWiring, DetailKnobsPointTheOverlayAtTheirEq)
    {
        auto& shown = open();
        for (const auto& [key, target] : std::vector<std::pair<const char*, int>>{
                 { "dpCutoff", 12 }, { "outDpAmount", 13 }, { "dpMixKnob", 12 }, { "outDpCharacter", 13 } })
        {
            // Each pass first points the overlay at an ordinary stage. Without that, the target
            // left by the pass before could satisfy the check with no help from the knob.
            shown.selectStage (c2r2);
            ASSERT_EQ (shown.eqPanel().getOverlayTarget().stage, c2r2);
            dragUp (keyed (key), 10.0f);
            EXPECT_EQ (shown.eqPanel().getOverlayTarget().stage, target) << key;
            EXPECT_FALSE (shown.eqPanel().getOverlayTarget().pre);
        }
        shown.selectStage (c2r2);
        click (dynamic_cast<juce::Button&> (keyed ("outDpBtn")));
        EXPECT_EQ (shown.eqPanel().getOverlayTarget().stage, 13);
    }

    TEST_F (ControlWiring, TheRadialKnobDrivesTheTransformOfTheEditedCurve)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        auto routing = defaultPadRoute (0);
        // Starts from the default route and swaps its main slot for the radial transform, which
        // gives the knob something to drive. The assertion after the routing is written confirms
        // that the edited curve took it up; a negative slot would mean it did not.
        routing.main = slot::makeSingleSide ("xform.radial", 5);
        juce::Array<slot::Slot> list;
        list.add (routing);
        processor->pads().setStageRoutingTree (stage, slot::writeSlotList (list), 0);
        ASSERT_GE (processor->model().curveForEdit (stage, 0).opSlotOfAlgo ("xform.radial"), 0);
        const float before = processor->pads().algoControlValue (stage, 0, "xform.radial", 0);

        auto& knob = dynamic_cast<juce::Slider&> (keyed ("tR"));
        EXPECT_EQ (knob.getMinimum(), -1.0);
        EXPECT_EQ (knob.getMaximum(), 1.0);
        dragUp (knob, 40.0f);
        EXPECT_GT (processor->pads().algoControlValue (stage, 0, "xform.radial", 0), before);
        EXPECT_FALSE (shown.curvePanel().isTransformDrag()) << "the drag's end lets curve commits through again";
    }

    TEST_F (ControlWiring, TheFireButtonSwitchesTheWaterfall)
    {
        auto& shown = open();
        auto& fire = dynamic_cast<juce::Button&> (keyed ("waterfallBtn"));
        const bool before = fire.getToggleState();
        click (fire);
        EXPECT_NE (fire.getToggleState(), before);
        EXPECT_EQ (shown.getEditorState().waterfall(), fire.getToggleState());
        click (fire);
        EXPECT_EQ (shown.getEditorState().waterfall(), before);

        // The overlay's fire view follows the button, and switching it off clears its rows.
        auto& overlay = dynamic_cast<ui::SpectrumOverlay&> (shown.eqPanel().getSpectrumOverlay());
        // A click toggles, so the button is first brought to off whatever state the test began in.
        // The next click is then sure to be the one that switches the view on.
        if (fire.getToggleState())
            click (fire);
        click (fire);
        ASSERT_TRUE (overlay.isHistoryOn());
        // Off the desktop the overlay never shows, so its rows are filled as a shown one fills them.
        const std::vector<float> levels (300, -10.0f);
        for (int i = 0; i < 12; ++i)
            ui::SpectrumOverlayTestAccess::history (overlay).capture (100.0, levels.data(), (int) levels.size(), 12.0f,
                                                                      ui::skin::Palette());
        const int rows = overlay.history().rowCount();
        // With no rows captured, the zero expected after switching off would prove nothing.
        ASSERT_GT (rows, 0);
        click (fire);
        EXPECT_FALSE (overlay.isHistoryOn());
        EXPECT_EQ (overlay.history().rowCount(), 0) << rows << " rows before";
    }

    TEST_F (ControlWiring, AReopenedEditorsFireButtonShowsTheWaterfallItWasLeftWith)
    {
        for (const bool on : { true, false })
        {
            closeEditor();
            auto& left = open();
            auto& fire = left.scopePanel().chrome().getWaterfallButton();
            // Clicks just when the state differs, since a click on a button that is already right
            // would turn it the wrong way. The second pass starts from the on state left by the
            // first, so both directions are covered.
            if (fire.getToggleState() != on)
                click (fire);
            ASSERT_EQ (left.getEditorState().waterfall(), on);
            // Destroys the editor that left and fire refer to, so neither may be used after this.
            // What the next editor shows has to come from state that outlives the window.
            closeEditor();

            auto& reopened = open();
            EXPECT_EQ (reopened.getEditorState().waterfall(), on);
            EXPECT_EQ (reopened.scopePanel().chrome().getWaterfallButton().getToggleState(), on) << on;
        }
    }

    TEST_F (ControlWiring, MoreCompressorControlsOpensTheDockedPopUpWhileTheEditorLives)
    {
        auto& shown = open();
        // Asking for the action opens nothing yet; the pop-up appears when the returned function
        // is called. That is why the function can outlive the editor, the case tried in the second
        // half.
        auto action = shown.dock().moreCompressorControlsAt ({ 300, 200 }, true);
        ASSERT_FALSE (shown.dock().getDockedControl().isPopupOpen());
        action();
        EXPECT_TRUE (shown.dock().getDockedControl().isPopupOpen());

        auto late = shown.dock().moreCompressorControlsAt ({ 300, 200 }, false);
        editor.reset();
        late(); // the editor is gone: nothing to open, nothing touched
    }

    //==============================================================================
    TEST_F (ControlWiring, ARestoreWithHalfSymmetryTurnsBipolarOn)
    {
        // In JUCE this call records the new component as the processor's active editor and leaves
        // ownership to the caller, here the fixture's pointer.
        editor.reset (dynamic_cast<ShaperAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        auto& shown = *editor;
        const int stage = shown.getEditorState().editedStage();
        const auto symWarp = stagePrefixString (stage) + "symWarp";
        // The parameter is in percent and the model in fractions, so 50 here and 0.5 below
        // describe the same symmetry. Both are set, so the saved state agrees with itself.
        setPlain (*processor, symWarp, 50.0f);
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            processor->model().setSymWarp (stage, 0.5f, 0);
        }
        processor->curveBridge().setSlideRead (true);
        juce::MemoryBlock bytes;
        processor->getStateInformation (bytes);

        // Moves everything to the opposite of what was saved, so each value checked at the end has
        // to come from the restore and cannot be a leftover.
        setPlain (*processor, symWarp, 100.0f);
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            processor->model().setSymWarp (stage, 1.0f, 0);
        }
        processor->curveBridge().setSlideRead (false);
        auto& bipolar = dynamic_cast<juce::Button&> (keyed ("bipolarButton"));
        // Changes how the button looks without running its handler, which keeps the curve and the
        // parameters as they were set above.
        bipolar.setToggleState (false, juce::dontSendNotification);
        auto& slide = dynamic_cast<juce::Button&> (keyed ("slideReadBtn"));
        shown.globalStrip().controls().showSlideReadState();
        ASSERT_EQ (slide.getButtonText(), "FADE");

        // The count is taken before the restore, because the notice arrives through the message
        // loop. Waiting for any change and then asserting exactly one more also catches a restore
        // that is announced twice.
        const int notices = shown.getStateRestoredNotices();
        processor->setStateInformation (bytes.getData(), (int) bytes.getSize());
        ASSERT_TRUE (deliverUntil ([&] { return shown.getStateRestoredNotices() != notices; }));
        ASSERT_EQ (shown.getStateRestoredNotices(), notices + 1);
        ASSERT_LT (processor->model().curveForEdit (stage, 0).symmetryWeight(), 1.0f);
        EXPECT_TRUE (bipolar.getToggleState());
        EXPECT_EQ (slide.getButtonText(), "SLIDE");
        EXPECT_TRUE (slide.getToggleState());
    }

    /** Counts the moves of a component and runs an action on the first resize of another. */
    struct MoveCounter final : juce::ComponentListener
    {
        int moves = 0;
        void componentMovedOrResized (juce::Component&, bool, bool) override { ++moves; }
    };

    struct NestedResize final : juce::ComponentListener
    {
        std::function<void()> action;
        void componentMovedOrResized (juce::Component&, bool, bool) override
        {
            // Empties the member before running it. The action resizes another component, which
            // can bring this callback round again; by then the action is null, so it runs once and
            // does not recurse.
            if (auto run = std::exchange (action, nullptr))
                run();
        }
    };

    TEST_F (ControlWiring, ANestedCurveEditorResizeRelaysOnce)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        // Relative to the start, outer is shifted by (7, 5) and inner by (27, 16). The two differ
        // from each other and from the start, so the final bounds tell which request won.
        const auto outer = curveEditor.getBounds().translated (7, 5);
        const auto inner = outer.translated (20, 11);

        MoveCounter badgeMoves;
        shown.curvePanel().area().getLinkBadge().addComponentListener (&badgeMoves);
        NestedResize nested;
        nested.action = [&curveEditor, inner] { curveEditor.setBounds (inner); };
        shown.padPanel().getGridPad().addComponentListener (&nested);

        // This resize is relayed to the grid pad, whose listener then asks for the inner bounds in
        // the middle of the relay. The nested request must not start a second relay: the badge
        // moves once, and both the layout and the pad end on the outer bounds.
        curveEditor.setBounds (outer);

        // Both listeners are locals, so they are taken off before they go out of scope; the
        // components outlive them and would otherwise call into dead objects.
        shown.padPanel().getGridPad().removeComponentListener (&nested);
        shown.curvePanel().area().getLinkBadge().removeComponentListener (&badgeMoves);
        EXPECT_EQ (badgeMoves.moves, 1);
        EXPECT_EQ (shown.layout().curveArea, outer);
        EXPECT_EQ (shown.padPanel().getGridPad().getBounds(), outer);
    }

    //==============================================================================
    // The over-slope lane switch is read once per process, so the editor without it runs in a child
    // process: this executable again, filtered to the reporting test below.
    constexpr const char* childMarker = "SHAPER_NO_OVER_SLOPE_EDITOR_CHILD";

    TEST_F (ControlWiring, ChildReportsAnEditorWithoutOverSlope)
    {
        // In an ordinary run the marker is absent and the test skips itself. The parent test below
        // sets it in the child's environment.
        if (std::getenv (childMarker) == nullptr)
            GTEST_SKIP() << "runs only as a child of ControlWiring.WithoutOverSlopeTheSliderStaysUnboundAndUnwritten";

        editor.reset (dynamic_cast<ShaperAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        int present = 0;
        // Adds one for each stage that has the parameter, so 0 means that no stage has it.
        for (int stage = 0; stage < numStages; ++stage)
            present += processor->parameters().getParameter (stagePrefixString (stage) + "overSlope") != nullptr;
        auto& slider = dynamic_cast<juce::Slider&> (keyed ("overSlopeSlider"));
        const double shownBefore = slider.getValue();

        // Restores the processor's own state, then selects a stage and runs one 30 Hz tick of
        // about 33.3 ms. These are occasions on which the editor could write to the slider, so an
        // unchanged value afterwards shows that it stayed out of them.
        juce::MemoryBlock bytes;
        processor->getStateInformation (bytes);
        processor->setStateInformation (bytes.getData(), (int) bytes.getSize());
        ASSERT_TRUE (deliverUntil ([&] { return editor->getStateRestoredNotices() != 0; }));
        editor->selectStage (c1r1);
        editor->renderClockTick (1000.0 / 30.0);

        // One line with a fixed prefix, which the parent uses to pick the report out of the test
        // runner's other output.
        std::printf ("NOOVER present=%d enabled=%d bound=%d moved=%d notices=%d\n", present, (int) slider.isEnabled(),
                     (int) slider.getProperties().contains ("paramId"), (int) (slider.getValue() != shownBefore),
                     editor->getStateRestoredNotices());
        closeEditor();
    }

    TEST (ControlWiringSwitch, WithoutOverSlopeTheSliderStaysUnboundAndUnwritten)
    {
        // env sets both variables for the child alone, so this process keeps its own setting. The
        // single quotes keep a path with spaces in one piece, and 2>&1 puts error output into the
        // same stream.
        juce::String command = "env ZEMRA_HIDE_OVER_SLOPE_LANE=1 ";
        command << childMarker << "=1 '" << thisExecutable()
                << "' --gtest_filter=ControlWiring.ChildReportsAnEditorWithoutOverSlope 2>&1";
        // Besides the missing parameter and the disabled, unbound slider, notices=1 confirms that
        // the restore really reached the child's editor, so moved=0 was measured after it.
        EXPECT_EQ (runChildReport (command, "NOOVER "), "present=0 enabled=0 bound=0 moved=0 notices=1");
    }
} // namespace
} // namespace shaper::test
