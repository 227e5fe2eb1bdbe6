#include "editor/EditorFixture.h"
#include "ui/StageColourPopupContent.h"
#include "ui/skin/GlobalColours.h"

#include <cstdint>

namespace shaper::test
{
namespace
{
    using ScopeColourPicker = EditorFixture;
    using Content = ui::StageColourPopupContent;

    juce::CallOutBox* openBox (juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                return box;
        return nullptr;
    }

    Content* contentOf (juce::CallOutBox* box)
    {
        if (box == nullptr)
            return nullptr;
        for (auto* child : box->getChildren())
            if (auto* content = dynamic_cast<Content*> (child))
                return content;
        return nullptr;
    }

    // The box hands its content back to the message loop when it closes; one pass of the loop
    // deletes it (the test then checks that it is gone).
    void runMessageLoop()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    std::uint32_t& storedWord (ShaperAudioProcessor& processor, int trace)
    {
        auto& ui = processor.editorSide().uiProperties();
        return trace == 0 ? ui.scopeCol1 : ui.scopeCol2;
    }

    TEST_F (ScopeColourPicker, OpensOnTheTracesColourWithTheStageSwatchRow)
    {
        struct Row
        {
            int trace;
            std::uint32_t custom;
        };
        const Row rows[]{ { 0, 0 }, { 1, 0 }, { 1, 0xff123456 }, { 0, 0x80ff0000 }, { 3, 0 } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << row.trace << " " << std::hex << row.custom);
            auto& shown = open();
            processor->editorSide().uiProperties().stageColours[2] = 0xffe0574f;
            storedWord (*processor, row.trace & 1) = row.custom;
            shown.openScopeColourPicker (row.trace);

            auto* content = contentOf (openBox (shown));
            ASSERT_NE (content, nullptr);
            const auto fallback = ((row.trace & 1) == 0 ? ui::colours::input : ui::colours::output).getARGB();
            EXPECT_EQ (content->getColour(), row.custom);
            EXPECT_EQ (content->getPane().defaultColour, fallback);
            EXPECT_EQ (content->getPane().getColour(), row.custom != 0 ? row.custom : fallback);
            EXPECT_EQ (content->getSwatches(), shown.stagePaletteRow());
            EXPECT_EQ (content->getSwatches()[0], 0xffe0574fu);
            openBox (shown)->dismiss();
            runMessageLoop();
            EXPECT_EQ (openBox (shown), nullptr);
            editor.reset();
        }
    }

    TEST_F (ScopeColourPicker, PicksReachTheTraceWithTheirAlphaAndTheLastIsRemembered)
    {
        auto& shown = open();
        auto& prefs = processor->editorSide().uiPreferencesTree();
        processor->editorSide().uiProperties().stageColours[0] = 0xffe0574f;
        processor->editorSide().uiProperties().stageColours[1] = 0x80ff9f43;
        shown.openScopeColourPicker (1);
        juce::Component::SafePointer<Content> content (contentOf (openBox (shown)));
        ASSERT_NE (content, nullptr);

        content->selectSwatch (0);
        EXPECT_EQ (storedWord (*processor, 1), 0xffe0574fu) << "every pick shows at once";
        content->selectSwatch (1);
        EXPECT_EQ (storedWord (*processor, 1), 0x80ff9f43u) << "picker colours keep their alpha";
        EXPECT_EQ (storedWord (*processor, 0), 0u);
        EXPECT_FALSE (prefs.isValid() && prefs.hasProperty ("recentColours")) << "nothing remembered while open";

        openBox (shown)->dismiss();
        runMessageLoop();
        EXPECT_EQ (content, nullptr);
        ASSERT_TRUE (prefs.isValid());
        EXPECT_EQ (prefs["recentColours"].toString(), "80ff9f43,0,0,0,0,0,0,0");
    }

    TEST_F (ScopeColourPicker, ClosingWithoutAPickRemembersNothing)
    {
        auto& shown = open();
        auto& prefs = processor->editorSide().uiPreferencesTree();
        shown.openScopeColourPicker (0);
        juce::Component::SafePointer<Content> content (contentOf (openBox (shown)));
        ASSERT_NE (content, nullptr);
        openBox (shown)->dismiss();
        runMessageLoop();
        EXPECT_EQ (content, nullptr);
        EXPECT_FALSE (prefs.isValid() && prefs.hasProperty ("recentColours"));
        EXPECT_EQ (storedWord (*processor, 0), 0u);
    }

    TEST_F (ScopeColourPicker, AnEditorDeletedUnderAnOpenPickerIsNotCalledBack)
    {
        auto& shown = open();
        auto& prefs = processor->editorSide().uiPreferencesTree();
        shown.openScopeColourPicker (0);
        juce::Component::SafePointer<Content> content (contentOf (openBox (shown)));
        ASSERT_NE (content, nullptr);
        content->getPane().setColour (0xff00ff00);
        content->selectSwatch (0); // empty row: nothing
        // A change through the pane, as the user makes it.
        ASSERT_TRUE (content->getPane().onColourChanged);
        content->getPane().onColourChanged (0xff00ff00);
        EXPECT_EQ (storedWord (*processor, 0), 0xff00ff00u);
        const auto prefsBefore = prefs.createCopy();

        editor.reset();
        // The box's content outlives the editor until the loop runs; its last report must not
        // reach the editor that is gone.
        ASSERT_NE (content, nullptr);
        runMessageLoop();
        EXPECT_EQ (content, nullptr);
        EXPECT_TRUE (prefs.isEquivalentTo (prefsBefore)) << "the gone editor remembered nothing";
    }
} // namespace
} // namespace shaper::test
