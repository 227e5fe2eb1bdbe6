#pragma once

#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "state/TuneKeys.h"
#include "support/MessagePump.h"
#include "ui/DisplayArea.h"

#include <gtest/gtest.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{

// A processor and its editor on an injected display area (the CI display differs from the ones the
// window rules are written for), with the settings file emptied before and after each test.
class EditorFixture : public ::testing::Test
{
protected:
    static juce::Rectangle<int> defaultArea() { return { 0, 0, 1920, 1080 }; }

    void SetUp() override
    {
        settings::settingsFile().deleteFile();
        setDisplayArea (defaultArea());
        processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    }

    void TearDown() override
    {
        closeEditor();
        processor.reset();
        ui::setDisplayAreaForTesting ({});
        settings::settingsFile().deleteFile();
    }

    static void setDisplayArea (juce::Rectangle<int> area)
    {
        ui::setDisplayAreaForTesting ([area] { return area; });
    }

    /** Deletes the editor as a host does: the processor is told first, so that an editor made by
        createEditorIfNeeded is no longer its active one. */
    void closeEditor()
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    ShaperAudioProcessorEditor& open()
    {
        editor = std::make_unique<ShaperAudioProcessorEditor> (*processor);
        return *editor;
    }

    /** Lets the one-shot fit re-checks an editor scheduled fire (they do nothing once it is gone), so
        none is left pending when the program ends; the later one is due 900 ms after it was
        scheduled (were it later, the sanitizer's leak check would find it pending at the end). */
    static void letFitRechecksRun() { ASSERT_TRUE (deliverPastTimersDueWithin (latestFitRecheckMs)); }
    static constexpr int latestFitRecheckMs = 1000;

    juce::Component& keyed (const char* key)
    {
        auto* component = ui::tuneComponentForKey (key);
        EXPECT_NE (component, nullptr) << key;
        return component != nullptr ? *component : editor->getContent();
    }

    std::unique_ptr<ShaperAudioProcessor> processor;
    std::unique_ptr<ShaperAudioProcessorEditor> editor;
};

} // namespace shaper::test
