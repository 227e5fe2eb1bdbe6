#include "support/MessagePump.h"

#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "state/TuneKeys.h"
#include "ui/DisplayArea.h"
#include "ui/TourOverlay.h"
#include "zemra/DualXYPopup.h"

#include <gtest/gtest.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{
namespace
{
    // The editor as the stand-alone program shows it on a first run: in a titled window of its own
    // on a 2560 x 1400 display with a fresh settings file, every gesture sent through that
    // window's peer as the windowing system sends it, the message loop running in between.
    class EditorClickPath : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            settings::settingsFile().deleteFile();
            ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 2560, 1400); });
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            editor = std::make_unique<ShaperAudioProcessorEditor> (*processor);
            window = std::make_unique<juce::DocumentWindow> ("QUORVANEL", juce::Colours::black,
                                                             juce::DocumentWindow::minimiseButton, false);
            window->setUsingNativeTitleBar (false);
            window->setContentNonOwned (editor.get(), true);
            window->setTopLeftPosition (20, 20);
            window->addToDesktop();
            window->setVisible (true);
        }

        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            if (window != nullptr && window->getPeer() != nullptr)
                send ({ 1.0f, 1.0f }, {});
            window.reset();
            editor.reset();
            deliverPosted();
            processor.reset();
            ui::setDisplayAreaForTesting ({});
            settings::settingsFile().deleteFile();
        }

        /** A point of a component at the fractions of its size, in the window's coordinates. */
        juce::Point<float> at (juce::Component& component, float fx, float fy) const
        {
            const auto area = component.getLocalBounds().toFloat();
            return window->getLocalPoint (&component, juce::Point<float> (area.getWidth() * fx, area.getHeight() * fy));
        }

        juce::Point<float> at (juce::Component& component, juce::Point<int> local) const
        {
            return window->getLocalPoint (&component, local.toFloat());
        }

        void send (juce::Point<float> point, juce::ModifierKeys mods)
        {
            timeMs += 16;
            juce::Desktop::setMousePosition (window->localPointToGlobal (point).roundToInt());
            window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, mods,
                                                 juce::MouseInputSource::defaultPressure,
                                                 juce::MouseInputSource::defaultOrientation, timeMs);
        }

        /** Press, move in steps, release; then deliver what they posted. */
        void gesture (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys button, int steps = 8)
        {
            timeMs += 1500;
            juce::ModifierKeys::currentModifiers = button;
            send (from, button);
            for (int i = 1; i <= steps; ++i)
                send (from + (to - from) * ((float) i / (float) steps), button);
            send (to, {});
            juce::ModifierKeys::currentModifiers = {};
            pump();
        }

        void click (juce::Point<float> point) { gesture (point, point, left(), 0); }
        void drag (juce::Point<float> from, juce::Point<float> to) { gesture (from, to, left()); }
        void rightClick (juce::Point<float> point)
        {
            gesture (point, point, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 0);
        }

        static juce::ModifierKeys left() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
        /** Delivers the messages the gesture posted. */
        static void pump() { deliverPosted(); }

        float raw (const char* id) const { return processor->parameterSet().rawParameterValue (id)->load(); }

        int topLevelWindows() const { return juce::Desktop::getInstance().getNumComponents(); }

        juce::Image curvePixels()
        {
            auto& view = editor->curvePanel().area().getCurveEditor();
            return view.createComponentSnapshot (view.getLocalBounds(), false);
        }

        std::unique_ptr<ShaperAudioProcessor> processor;
        std::unique_ptr<ShaperAudioProcessorEditor> editor;
        std::unique_ptr<juce::DocumentWindow> window;
        juce::int64 timeMs = 100000;
    };

    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < std::min (a.getHeight(), b.getHeight()); ++y)
            for (int x = 0; x < std::min (a.getWidth(), b.getWidth()); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    }

    TEST_F (EditorClickPath, AFirstRunFromTheNoticeToTame)
    {
        ASSERT_NE (window->getPeer(), nullptr);
        EXPECT_EQ (editor->getHeight(), 1120) << "80% of the display's height";

        // The early-access notice, closed with its button.
        ASSERT_TRUE (deliverUntil ([this] { return editor->overlays().getNoticePopup().isOpen(); }));
        juce::Component* ok = nullptr;
        for (auto* child : editor->overlays().getNoticePopup().getChildren())
            if (dynamic_cast<juce::TextButton*> (child) != nullptr)
                ok = child;
        ASSERT_NE (ok, nullptr);
        click (at (*ok, 0.5f, 0.5f));
        EXPECT_FALSE (editor->overlays().getNoticePopup().isOpen());

        // The tour follows; its close cross puts it away.
        auto& tour = editor->overlays().getTourOverlay();
        ASSERT_TRUE (deliverUntil ([&tour] { return tour.isOpen(); }));
        click (at (tour, tour.getCloseBounds().getCentre()));
        EXPECT_FALSE (tour.isOpen());
        EXPECT_FALSE (editor->overlays().anyPopupOpen());

        // A drag in pad 1 moves its handle and opens nothing.
        auto& pad1 = editor->padPanel().getWarpPads()[0];
        const auto rest = pad1.view().lastMainPos;
        drag (at (pad1, 0.5f, 0.5f), at (pad1, 0.8f, 0.3f));
        EXPECT_NE (pad1.view().lastMainPos, rest);
        EXPECT_FALSE (pad1.isPopupOpen()) << "a drag is no click";

        // A click on pad 1 opens its pop-up full size; its close cross shuts it.
        click (at (pad1, 0.3f, 0.7f));
        ASSERT_TRUE (pad1.isPopupOpen());
        EXPECT_TRUE (pad1.isPopupFullSize());
        click (at (*pad1.view().popup, pad1.view().popup->layout().closeButtonRect().getCentre().roundToInt()));
        EXPECT_FALSE (pad1.isPopupOpen());

        // SAVE asks for the preset's name.
        auto& save = *ui::tuneComponentForKey ("presetSaveBtn");
        click (at (save, 0.5f, 0.5f));
        auto* dialog = dynamic_cast<juce::AlertWindow*> (editor->dialogs().getOpenDialog());
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "Save preset");
        juce::Component* cancel = nullptr;
        for (auto* child : dialog->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child);
                button != nullptr && button->getButtonText() == "CANCEL")
                cancel = button;
        ASSERT_NE (cancel, nullptr);
        ASSERT_NE (dialog->getPeer(), nullptr) << "the dialog is a window of its own";
        const auto onDialog = dialog->getLocalPoint (cancel, cancel->getLocalBounds().getCentre().toFloat());
        for (const auto mods : { left(), juce::ModifierKeys() })
        {
            timeMs += 16;
            dialog->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onDialog, mods,
                                                 juce::MouseInputSource::defaultPressure,
                                                 juce::MouseInputSource::defaultOrientation, timeMs);
        }
        ASSERT_TRUE (deliverUntil ([this] { return editor->dialogs().getOpenDialog() == nullptr; }));

        // A vertical drag on the input gain moves it.
        auto& gain = *ui::tuneComponentForKey ("inGain");
        const float before = raw ("inGain");
        drag (at (gain, 0.5f, 0.6f), at (gain, 0.5f, 0.45f));
        EXPECT_GT (raw ("inGain"), before + 0.5f);

        // A right-click on pad 2 opens a menu window, the pad's.
        auto& pad2 = editor->padPanel().getWarpPads()[1];
        const int windows = topLevelWindows();
        rightClick (at (pad2, 0.5f, 0.5f));
        ASSERT_TRUE (deliverUntil ([this, windows] { return topLevelWindows() > windows; })) << "a menu opened";
        EXPECT_EQ (editor->getEditorState().selectedPad(), 1);
        EXPECT_FALSE (pad2.isPopupOpen());
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        pump();

        // A corner in the curve, then a TAME drag: the curve's pixels change on their own.
        auto& view = editor->curvePanel().area().getCurveEditor();
        drag (at (view, 0.5f, 0.5f), at (view, 0.5f, 0.2f));
        pump();
        const auto bent = curvePixels();
        auto& glyph = editor->stagePanel().glyphs().getTameGlyph();
        drag (at (glyph, 0.5f, 0.5f), at (glyph, 0.5f, 0.5f) + juce::Point<float> (40.0f, -60.0f));
        // The curve glides to TAME's value on the processor's ticks: wait for the change to show,
        // however slowly the ticks come. How far TAME moves follows the drag's speed, which a slow
        // machine lowers; a curve that does not repaint changes no pixel at all.
        EXPECT_TRUE (deliverUntil ([&] { return differingPixels (bent, curvePixels()) > 10; }))
            << "TAME shows on the curve";
    }

} // namespace
} // namespace shaper::test
