/*
 * Checks that the editor's controls and the processor's parameters drive each other, that
 * attachments are counted and replaced correctly, that tooltips come from the text table, and that
 * image caches go only to suitable controls. The link between the two sides is the "paramId"
 * property on each bound control: tests read it to find the parameter, write one side and read the
 * other. Changes are sent synchronously, because the result is read on the very next line.
 * Parameter values are normalised to 0..1, while sliders hold real units, so comparisons go
 * through convertTo0to1.
 */
#include "editor/EditorFixture.h"

#include "params/ParamIds.h"
#include "ui/help/TooltipTable.h"

#include <map>

namespace shaper::test
{
namespace
{
    using EditorBindings = EditorFixture;

    // The id must name an existing parameter, because the result is dereferenced. A fatal ASSERT
    // needs a function returning void, so here EXPECT only records the id and execution goes on.
    juce::RangedAudioParameter& parameter (ShaperAudioProcessor& processor, const juce::String& id)
    {
        auto* found = processor.parameters().getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    TEST_F (EditorBindings, BoundSlidersFollowTheirParametersBothWays)
    {
        auto& shown = open();
        for (const char* key : { "inGain", "outGain", "kneeKnob", "outCeilKneeSlider", "mixKnob", "smoothKnob",
                                 "dpCutoff", "dpAmount", "dpMixKnob", "outDpCutoff", "outDpAmount", "outDpCharacter" })
        {
            auto* slider = dynamic_cast<juce::Slider*> (&keyed (key));
            ASSERT_NE (slider, nullptr) << key;
            // The key of a control and the id of its parameter can differ, for example "dpCutoff"
            // and "inDpCutoff", so the id is taken from the control itself.
            const juce::String id = slider->getProperties()["paramId"].toString();
            ASSERT_TRUE (id.isNotEmpty()) << key;
            auto& p = parameter (*processor, id);
            p.setValueNotifyingHost (0.25f);
            // The slider may snap the value to its step, so it can land slightly beside 0.25; a
            // tolerance of 0.01 allows for that.
            EXPECT_NEAR (p.convertTo0to1 ((float) slider->getValue()), 0.25f, 0.01f) << key; // steps snap
            // Three quarters of the slider's travel, turned into its own units, so the same line
            // works for any range or skew. The synchronous notification makes the attachment write
            // the parameter before the next line reads it.
            slider->setValue (slider->proportionOfLengthToValue (0.75), juce::sendNotificationSync);
            EXPECT_NEAR (p.getValue(), p.convertTo0to1 ((float) slider->getValue()), 1.0e-4f) << key;
            // Rules out the case where neither side moved, in which slider and parameter would
            // still agree at 0.25.
            EXPECT_NE (p.getValue(), 0.25f) << key;
        }
        (void) shown;
    }

    TEST_F (EditorBindings, BandGainsAndButtonsFollowTheirParameters)
    {
        open();
        for (int band = 0; band < 3; ++band)
        {
            // The band index starts at 0 and the prefix number at 1, so band 0 addresses
            // "c3r1_outGain" and band 2 addresses "c3r3_outGain".
            auto& p = parameter (*processor, stagePrefixString (band + 1) + "outGain");
            p.setValueNotifyingHost (0.3f);
        }
        EXPECT_EQ (stagePrefixString (1) + "outGain", "c3r1_outGain");
        EXPECT_EQ (stagePrefixString (3) + "outGain", "c3r3_outGain");

        auto* delta = dynamic_cast<juce::Button*> (&keyed ("deltaButton"));
        ASSERT_NE (delta, nullptr);
        EXPECT_EQ (delta->getProperties()["paramId"].toString(), "deltaOn");
        auto& deltaOn = parameter (*processor, "deltaOn");
        // First from parameter to button, then back: the toggle below must bring the parameter to
        // exactly 0, as an on/off value has no steps in between.
        deltaOn.setValueNotifyingHost (1.0f);
        EXPECT_TRUE (delta->getToggleState());
        delta->setToggleState (false, juce::sendNotificationSync);
        EXPECT_EQ (deltaOn.getValue(), 0.0f);
    }

    TEST_F (EditorBindings, TheLevelControlsEachBindTheirOwnParameter)
    {
        auto& controls = open().globalStrip().controls();
        struct Case
        {
            juce::Component* control;
            const char* id;
        };
        // Eighteen controls share sixteen parameters, because "inGain" and "outGain" each have a
        // knob and a readout. The attachment count below therefore follows the controls, not the
        // parameters.
        const Case cases[]{ { &controls.deltaButton(), "deltaOn" },
                            { &controls.dcBlockBtn(), "dcBlockOn" },
                            { &controls.outDpBtn(), "outDpOn" },
                            { &controls.inGain(), "inGain" },
                            { &controls.outGain(), "outGain" },
                            { &controls.inGainReadout(), "inGain" },
                            { &controls.outGainReadout(), "outGain" },
                            { &controls.outClipLevelKnob(), "outClipDb" },
                            { &controls.autoGain(), "autoGain" },
                            { &controls.dpOn(), "inDpOn" },
                            { &controls.dpCutoff(), "inDpCutoff" },
                            { &controls.dpAmount(), "inDpAmount" },
                            { &controls.dpMixKnob(), "inDpCharacter" },
                            { &controls.outDpCutoff(), "outDpCutoff" },
                            { &controls.outDpAmount(), "outDpAmount" },
                            { &controls.outDpCharacter(), "outDpCharacter" },
                            { &controls.outCeilKneeSlider(), "outClipKnee" },
                            { &controls.mixKnob(), "mix" } };
        for (const auto& c : cases)
        {
            EXPECT_EQ (c.control->getProperties()["paramId"].toString(), juce::String (c.id));
            EXPECT_NE (processor->parameters().getParameter (c.id), nullptr) << c.id;
        }
        EXPECT_EQ (controls.attachmentCount(), (int) std::size (cases)) << "one binding each";
        // Attaches everything a second time. The count has to stay at 18: a second set kept beside
        // the first would make it 36.
        controls.attachParameters();
        EXPECT_EQ (controls.attachmentCount(), (int) std::size (cases)) << "binding again replaces";
    }

    TEST_F (EditorBindings, BindingTwiceKeepsOneAttachmentAndAnUnknownIdStaysUnbound)
    {
        auto& shown = open();
        const int before = shown.attachmentCount();
        // 22 + 3 x 3 = 31. A control that gains or loses its attachment in the editor changes this
        // number.
        EXPECT_EQ (before, 31) << "22 single and three arrays of three";

        // Declared before the holder, so that the attachment is destroyed first, while the slider
        // it listens to still exists. The combo box and its holder below keep the same order.
        ui::VelocitySlider spare;
        std::unique_ptr<ShaperAudioProcessorEditor::SliderAttachment> holder;
        shown.attachParam (holder, "mix", spare);
        shown.attachParam (holder, "mix", spare);
        EXPECT_NE (holder, nullptr);
        auto& mix = parameter (*processor, "mix");
        // After two bindings in a row the slider must still follow the parameter, so replacing the
        // first attachment has not cut the second one off.
        mix.setValueNotifyingHost (0.6f);
        EXPECT_NEAR (mix.convertTo0to1 ((float) spare.getValue()), 0.6f, 1.0e-3f);

        // An unknown id empties the holder, which was still holding the "mix" attachment, yet the
        // property on the slider is updated to the new id. A "paramId" alone therefore does not
        // prove that a control is bound.
        shown.attachParam (holder, "noSuchParameter", spare);
        EXPECT_EQ (holder, nullptr);
        EXPECT_EQ (spare.getProperties()["paramId"].toString(), "noSuchParameter");
        juce::ComboBox box;
        std::unique_ptr<ShaperAudioProcessorEditor::ComboBoxAttachment> comboHolder;
        shown.attachCombo (comboHolder, "noSuchParameter", box);
        EXPECT_EQ (comboHolder, nullptr);
    }

    TEST_F (EditorBindings, TooltipsAreTheirKeysTexts)
    {
        open();
        struct Case
        {
            const char* component;
            const char* key;
        };
        // Component and text keys mostly match, but "inGainReadout" takes its text from the
        // general "gainReadout.tooltip".
        for (const auto& c :
             { Case{ "inGain", "inGain.tooltip" }, Case{ "osBox", "osBox.tooltip" },
               Case{ "undoBtn", "undoBtn.tooltip" }, Case{ "peakLabel", "peakLabel.tooltip" },
               Case{ "inGainReadout", "gainReadout.tooltip" }, Case{ "tR", "tR.tooltip" },
               Case{ "settingsBtn", "settingsBtn.tooltip" }, Case{ "bipolarButton", "bipolarButton.tooltip" } })
        {
            auto* client = dynamic_cast<juce::TooltipClient*> (&keyed (c.component));
            ASSERT_NE (client, nullptr) << c.component;
            const auto tip = client->getTooltip();
            // Equality alone is not enough: if the key had no text, both sides could hold the same
            // placeholder. The two checks after it rule out the missing-text marker and an empty
            // tip.
            EXPECT_EQ (tip, ui::tooltipText (c.key)) << c.component;
            EXPECT_FALSE (tip.contains (ui::missingTextMarker())) << c.component;
            EXPECT_TRUE (tip.isNotEmpty()) << c.component;
        }
        // These keys are looked up directly in the text table, without a control, so a text that
        // has gone missing is noticed even where no component is tested above.
        for (const char* key : { "inGain.tooltip",
                                 "normalizeButton.tooltip",
                                 "peakLabel.tooltip",
                                 "resetPeakButton.tooltip",
                                 "outGain.tooltip",
                                 "outPeakLabel.tooltip",
                                 "autoGain.tooltip",
                                 "mixKnob.tooltip",
                                 "ceiling.tooltip",
                                 "ceilBtn.tooltip",
                                 "dcBlockBtn.tooltip",
                                 "drawModeBtn.tooltip",
                                 "resetCurveButton.tooltip",
                                 "editAButton.tooltip",
                                 "editBButton.tooltip",
                                 "bipolarButton.tooltip",
                                 "tR.tooltip",
                                 "curveMixSlider.tooltip",
                                 "bandInStrip.tooltip",
                                 "bandOutStrip.tooltip",
                                 "invLinkBtn.tooltip",
                                 "overSlopeSlider.tooltip",
                                 "driveNormBtn.tooltip",
                                 "bandsBox.tooltip",
                                 "xo1.tooltip",
                                 "xo2.tooltip",
                                 "dpOn.tooltip",
                                 "dpCutoff.tooltip",
                                 "dpAmount.tooltip",
                                 "dpMixKnob.tooltip",
                                 "outDpCutoff.tooltip",
                                 "outDpAmount.tooltip",
                                 "outDpCharacter.tooltip",
                                 "outCeilKneeSlider.tooltip",
                                 "dpEqBtn.tooltip",
                                 "outDpBtn.tooltip",
                                 "outDpEqBtn.tooltip",
                                 "curveTimeKnob.tooltip",
                                 "curveTimeAtkKnob.tooltip",
                                 "curveTimeLookKnob.tooltip",
                                 "curveTimeAsymBtn.tooltip",
                                 "curveTimeScSrcBtn.tooltip",
                                 "osBox.tooltip",
                                 "kneeKnob.tooltip",
                                 "deltaButton.tooltip",
                                 "waterfallBtn.tooltip",
                                 "slideReadBtn.tooltip",
                                 "presetMenuBtn.tooltip",
                                 "presetPrevBtn.tooltip",
                                 "presetNextBtn.tooltip",
                                 "presetSaveBtn.tooltip",
                                 "settingsBtn.tooltip",
                                 "saveFrameBtn.tooltip",
                                 "gridRevealSlider.tooltip",
                                 "morphRevealSlider.tooltip",
                                 "undoBtn.tooltip",
                                 "redoBtn.tooltip",
                                 "bGain.tooltip",
                                 "bSolo.tooltip",
                                 "bMute.tooltip",
                                 "gainReadout.tooltip" })
            EXPECT_FALSE (ui::tooltipText (key).contains (ui::missingTextMarker())) << key;
    }

    TEST_F (EditorBindings, ImageCachesGoOnlyOnSmallPlainControls)
    {
        auto& shown = open();
        auto& content = shown.getContent();
        juce::Label large, exact;
        // 90 x 90 = 8100 pixels is refused and 100 x 80 = 8000 is accepted, so the two labels
        // enclose the size limit from both sides.
        large.setBounds (0, 0, 90, 90);
        exact.setBounds (0, 0, 100, 80);
        ui::VelocitySlider knob;
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // At 1600 pixels the knob is well below the size limit, so only its rotary style can be
        // the reason for leaving it out.
        knob.setBounds (0, 0, 40, 40);
        content.addChildComponent (large);
        // The call returns how many caches it has just installed, not how many exist. A result of
        // 0 here also shows that no other control of the opened editor was still waiting for one.
        EXPECT_EQ (shown.installImageCaches(), 0) << "8100 pixels";
        content.addChildComponent (exact);
        EXPECT_EQ (shown.installImageCaches(), 1) << "8000 pixels";
        EXPECT_NE (exact.getCachedComponentImage(), nullptr);
        content.addChildComponent (knob);
        EXPECT_EQ (shown.installImageCaches(), 0) << "rotary";
        EXPECT_EQ (shown.installImageCaches(), 0) << "already cached";
        // The three components are locals of this test, while the content belongs to the editor,
        // so they are taken out again before they go out of scope.
        content.removeChildComponent (&large);
        content.removeChildComponent (&exact);
        content.removeChildComponent (&knob);
    }

} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    // Every control of the content that carries a "paramId", by that identifier.
    std::multimap<juce::String, juce::Component*> boundControls (juce::Component& content)
    {
        std::multimap<juce::String, juce::Component*> found;
        for (auto* child : content.getChildren())
            if (const auto id = child->getProperties()["paramId"].toString(); id.isNotEmpty())
                found.emplace (id, child);
        return found;
    }

    TEST_F (EditorBindings, EveryListedParameterMovesItsControlAndBack)
    {
        auto& shown = open();
        const auto bound = boundControls (shown.getContent());
        const juce::StringArray ids{ "deltaOn",       "dcBlockOn",    "outDpOn",      "inGain",         "outGain",
                                     "outClipDb",     "autoGain",     "inDpOn",       "inDpCutoff",     "inDpAmount",
                                     "inDpCharacter", "outDpCutoff",  "outDpAmount",  "outDpCharacter", "outClipKnee",
                                     "mix",           "smoothMs",     "bands",        "xover1",         "xover2",
                                     "c3r1_outGain",  "c3r2_outGain", "c3r3_outGain", "bandSolo0",      "bandSolo1",
                                     "bandSolo2",     "bandMute0",    "bandMute1",    "bandMute2" };
        for (const auto& id : ids)
        {
            // All controls bound to this id. An empty range means that none carries it, which ends
            // the test with the id in the message.
            const auto [first, last] = bound.equal_range (id);
            ASSERT_NE (first, last) << id;
            auto& p = parameter (*processor, id);
            for (auto it = first; it != last; ++it)
            {
                auto* control = it->second;
                if (auto* slider = dynamic_cast<juce::Slider*> (control))
                {
                    // Set anew for every control, so a second control on the same parameter also
                    // starts from 0.25 and not from where the first one left it.
                    p.setValueNotifyingHost (0.25f);
                    EXPECT_NEAR (p.convertTo0to1 ((float) slider->getValue()), 0.25f, 0.02f) << id;
                    slider->setValue (slider->proportionOfLengthToValue (0.8), juce::sendNotificationSync);
                    EXPECT_NEAR (p.getValue(), p.convertTo0to1 ((float) slider->getValue()), 1.0e-4f) << id;
                    // The move to 0.8 of the travel has to lift the parameter from 0.25 to above
                    // one half, which shows that the slider really wrote it.
                    EXPECT_GT (p.getValue(), 0.5f) << id;
                }
                else if (auto* button = dynamic_cast<juce::Button*> (control))
                {
                    p.setValueNotifyingHost (1.0f);
                    EXPECT_TRUE (button->getToggleState()) << id;
                    button->setToggleState (false, juce::sendNotificationSync);
                    EXPECT_EQ (p.getValue(), 0.0f) << id;
                }
                else if (auto* box = dynamic_cast<juce::ComboBox*> (control))
                {
                    p.setValueNotifyingHost (1.0f);
                    // Normalised 1 stands for the last choice and 0 for the first: in a box with
                    // three items, 1.0 selects index 2, and selecting index 0 brings the parameter
                    // back to 0.
                    EXPECT_EQ (box->getSelectedItemIndex(), box->getNumItems() - 1) << id;
                    box->setSelectedItemIndex (0, juce::sendNotificationSync);
                    EXPECT_EQ (p.getValue(), 0.0f) << id;
                }
                else
                    ADD_FAILURE() << id << " is bound to a control of no known kind";
            }
        }
    }
} // namespace
} // namespace shaper::test
