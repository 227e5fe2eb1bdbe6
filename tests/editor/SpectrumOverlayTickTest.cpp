#include "editor/EditorFixture.h"
#include "editor/SpectrumOverlayTestAccess.h"
#include "processor/StageEq.h"
#include "ui/RepaintCounter.h"

namespace shaper::test
{
namespace
{
    constexpr double frameMs = 1000.0 / 30.0;

    // An open editor whose overlay is wired to its processor and spectrum view, ticked by hand.
    class SpectrumOverlayTick : public EditorFixture
    {
    protected:
        ui::SpectrumOverlay& openWired()
        {
            auto& shown = open();
            auto& overlay = static_cast<ui::SpectrumOverlay&> (shown.eqPanel().getSpectrumOverlay());
            overlay.setProcessor (processor.get());
            overlay.setView (&shown.scopePanel().getSpectrumView());
            overlay.primeValueCache();
            overlay.clock = [this] { return nowMs; };
            return overlay;
        }

        void tick()
        {
            nowMs += frameMs;
            editor->tickFrame (frameMs, nowMs);
        }

        double nowMs = 1000.0;
    };

    // Unchanged, the overlay repaints once every 15 frames; a node move repaints it at the next.
    TEST_F (SpectrumOverlayTick, TheOverlayRepaintsOnItsSignatureOrEveryFifteenFrames)
    {
        auto& overlay = openWired();
        for (int i = 0; i < 20; ++i)
            tick();
        auto& repaints = countRepaints (overlay);
        int firstRepaint = -1;
        for (int i = 1; i <= 15 && firstRepaint < 0; ++i)
        {
            tick();
            if (!repaints.areas.empty())
                firstRepaint = i;
        }
        ASSERT_GT (firstRepaint, 0);
        repaints.areas.clear();
        for (int i = 1; i < 15; ++i)
            tick();
        EXPECT_TRUE (repaints.areas.empty());
        tick();
        EXPECT_EQ (repaints.areas.size(), 1u);

        repaints.areas.clear();
        processor->eqNodes().setEqNodeField (ui::eqtarget::sideOf (overlay.getTarget()), 3, StageEq::gain, 5.0f, 0);
        tick();
        EXPECT_EQ (repaints.areas.size(), 1u);
        repaints.areas.clear();
        tick();
        EXPECT_TRUE (repaints.areas.empty());

        // While the history runs every frame is drawn.
        overlay.setHistoryOn (true);
        for (int i = 0; i < 3; ++i)
            tick();
        EXPECT_EQ (repaints.areas.size(), 3u);
    }

    // The frame tick advances a press-and-hold band selection to its end at 300 ms.
    TEST_F (SpectrumOverlayTick, TheFrameTickAdvancesAHeldBandSelection)
    {
        auto& overlay = openWired();
        int chosen = -1;
        overlay.onBandSelected = [&chosen] (int band) { chosen = band; };
        ui::SpectrumOverlayTestAccess::holdBand (overlay, 0, nowMs);
        tick();
        EXPECT_TRUE (ui::SpectrumOverlayTestAccess::holdArmed (overlay));
        EXPECT_NEAR (ui::SpectrumOverlayTestAccess::holdProgress (overlay), frameMs / 300.0, 1.0e-4);
        for (int i = 0; i < 9; ++i)
            tick();
        EXPECT_FALSE (ui::SpectrumOverlayTestAccess::holdArmed (overlay));
        EXPECT_EQ (chosen, 0);
    }

} // namespace
} // namespace shaper::test
