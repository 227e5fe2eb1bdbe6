#pragma once

#include "editor/KeyState.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "ui/DisplayArea.h"

#include <gtest/gtest.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{

// A processor and its editor in a real window on a 1280 x 800 display, over an emptied settings
// file, with mouse events sent through the window's peer as the windowing system would send them.
// Tests that need more before the editor opens override beforeOpen().
class DesktopEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings::settingsFile().deleteFile();
        ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 1280, 800); });
        beforeOpen();
        processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        editor = std::make_unique<ShaperAudioProcessorEditor> (*processor);
        editor->setTopLeftPosition (10, 10);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void TearDown() override
    {
        // A test that stopped mid-press lets the button go, so the next one starts with it up.
        if (editor != nullptr && editor->getPeer() != nullptr)
            send ({ 0.0f, 0.0f }, {});
        ui::setKeyStateSource ({});
        ui::clearEscapeLatch();
        editor.reset();
        afterEditorGone();
        processor.reset();
        ui::setDisplayAreaForTesting ({});
        settings::settingsFile().deleteFile();
    }

    virtual void beforeOpen() {}
    virtual void afterEditorGone() {}

    /** Marks the first-run notices as shown, so none opens over the editor while a test waits. */
    static void skipFirstRunNotices()
    {
        settings::setBool ("earlyAccessNoticeShown", true);
        settings::setBool ("tourShown", true);
        settings::setString ("lastSeenVersion", "0.9.0");
    }

    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        timeMs += 20;
        // JUCE reads the real pointer for a mouse source's screen position, so it goes there too.
        juce::Desktop::setMousePosition (editor->localPointToGlobal (at).roundToInt());
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation, timeMs);
    }

    std::unique_ptr<ShaperAudioProcessor> processor;
    std::unique_ptr<ShaperAudioProcessorEditor> editor;
    juce::int64 timeMs = 10000;
};

} // namespace shaper::test
