/*
 * Checks the pop-up's tabs, which pick the side and face shown: captions, selection, the hint on
 * an empty face and the highlight. With two faces on side A, a tab's number is its face plus 2 for
 * side B; with one face there are two tabs, and tab 1 is CTRL. selectTab() changes the forced side
 * and the face at once, while the highlight's slide moves on as the pop-up paints. FourTabs
 * supplies the clock for that slide, so tests set the time by hand.
 */
#include "PopupFixture.h"
#include "WindowPanel.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::PopupFixture;
using shaper::test::WindowLog;
using Popup = zemra::DualXYControl::Popup;

zemra::DualXYFace padFace()
{
    return zemra::DualXYFace{};
}

// A full-size pop-up of a control with two pad faces on each side, side B's ALT face given when asked.
struct FourTabs
{
    PopupFixture f;
    WindowLog log;
    // The pop-up's time in milliseconds. It stands still until a test adds to it, which makes the
    // slides repeatable.
    double now = 5000.0;

    explicit FourTabs (bool ctrlAlt = true)
    {
        const auto pad = padFace();
        f.control.setFaces (pad, pad);
        // A null pointer means that side B lacks the face; its tab is shown all the same.
        f.control.setCtrlFaces (&pad, ctrlAlt ? &pad : nullptr);
        // Set before the pop-up opens, so that no real time gets into its state. The lambda holds
        // this, so the rig must stay in place.
        f.control.options().timeSource = [this] { return now; };
        shaper::test::giveWindowPanel (f.control, log);
        f.openLarge ({ 0, 0, 900, 700 }, true);
        zemra::PopupTestAccess::state (f.popup()).animating = false;
    }

    zemra::DualXYControl::Popup& popup() { return f.popup(); }
    juce::Image paint() { return f.paintPopup(); }
};

TEST (DualXYPopupTabs, CaptionsFollowTheFacesOfBothSides)
{
    PopupFixture single;
    const auto pad = padFace();
    single.control.setFace (pad);
    single.openLarge ({ 0, 0, 900, 700 }, true);
    EXPECT_EQ (single.popup().tabCaption (0), "MAIN");
    EXPECT_EQ (single.popup().tabCaption (1), "CTRL +") << "a single-face side A gives two tabs";

    // The plus marks a missing face: side B has its MAIN here but no ALT, so tab 3 carries it and
    // tab 2 does not.
    FourTabs four (false);
    const char* expected[] = { "MAIN", "ALT", "CTRL", "CTRL+ALT +" };
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_EQ (four.popup().tabCaption (tab), juce::String (expected[tab])) << tab;
}

TEST (DualXYPopupTabs, SelectingATabForcesItsSideAndShowsItsFace)
{
    PopupFixture f;
    WindowLog log;
    f.control.setFace (padFace());
    shaper::test::giveWindowPanel (f.control, log);
    f.openLarge ({ 0, 0, 900, 700 }, true);
    auto& popup = f.popup();

    popup.selectTab (1);
    EXPECT_EQ (f.control.view().forcedSide, 1) << "CTRL forces side B";
    EXPECT_EQ (popup.state().surfaceDrag.face, 0) << "and keeps MAIN";
    EXPECT_EQ (popup.currentTab(), 1);
    // back() needs an entry, so the test stops here if the panel was not told of the selection.
    ASSERT_FALSE (log.altInView.empty());
    EXPECT_FALSE (log.altInView.back());

    // Choosing side A clears the force, -1, and does not force side 0; otherwise the command key
    // could no longer switch sides.
    popup.selectTab (0);
    EXPECT_EQ (f.control.view().forcedSide, -1) << "side A lets the keys choose again";
    EXPECT_EQ (popup.currentTab(), 0);

    FourTabs four;
    // Tab 3 is face 1 plus 2 for side B. Going on to tab 2 keeps the side and changes the face
    // alone.
    four.popup().selectTab (3);
    EXPECT_EQ (four.f.control.view().forcedSide, 1);
    EXPECT_EQ (four.popup().state().surfaceDrag.face, 1);
    EXPECT_EQ (four.popup().currentTab(), 3);
    EXPECT_TRUE (four.log.altInView.back());
    four.popup().selectTab (2);
    EXPECT_EQ (four.popup().state().surfaceDrag.face, 0);
    EXPECT_FALSE (four.log.altInView.back());

    four.f.control.closePopup();
    EXPECT_EQ (four.f.control.view().forcedSide, -1) << "closing frees the side";
}

TEST (DualXYPopupTabs, AnEmptySideBFaceNamesTheFaceADropMakes)
{
    FourTabs four (false);
    auto& popup = four.popup();
    EXPECT_TRUE (popup.emptyFaceHint().isEmpty()) << "side A shown";
    // The hint needs both conditions: side B is chosen and lacks the face.
    popup.selectTab (2);
    EXPECT_TRUE (popup.emptyFaceHint().isEmpty()) << "side B's MAIN face is there";
    popup.selectTab (3);
    EXPECT_EQ (popup.emptyFaceHint(), "Drop a parameter here\nto make the CTRL+ALT face");

    PopupFixture single;
    single.control.setFace (padFace());
    single.openLarge ({ 0, 0, 900, 700 }, true);
    single.popup().selectTab (1);
    EXPECT_EQ (single.popup().emptyFaceHint(), "Drop a parameter here\nto make the CTRL face");
}

TEST (DualXYPopupTabs, TheCommandKeyLightsTheTabItWouldShow)
{
    // Side B has only its ALT face, so holding the command key alone leaves side A shown.
    PopupFixture f;
    const auto pad = padFace();
    f.control.setFaces (pad, pad);
    f.control.setCtrlFaces (nullptr, &pad);
    f.openLarge ({ 0, 0, 900, 700 }, true);
    auto& popup = f.popup();
    popup.selectTab (1);

    // Holding the key adds 2 to the lit tab, 1 + 2 = 3, whether or not the surface follows.
    // currentTab() goes by what is shown.
    f.control.options().ctrlKey = true;
    EXPECT_EQ (popup.litTab(), 3) << "CTRL+ALT lit";
    EXPECT_EQ (popup.currentTab(), 1) << "the surface shown stays";
    EXPECT_EQ (f.control.shownSide(), 0);

    f.control.options().ctrlKey = false;
    EXPECT_EQ (popup.litTab(), 1) << "released: ALT";

    // Once a side is forced the key no longer counts, even when that side is A.
    f.control.options().ctrlKey = true;
    f.control.setForcedSide (0);
    EXPECT_EQ (popup.litTab(), popup.currentTab()) << "a forced side keeps the current tab lit";
}

TEST (DualXYPopupTabs, TheHighlightSlidesOnAfterAQuickChangeAndJumpsAfterAPause)
{
    FourTabs four;
    auto& popup = four.popup();
    // Painting is what updates tabFrom and tabTo, so each check comes after a paint. The first has
    // nothing to slide from, and both ends are 0.
    four.paint();
    EXPECT_EQ (popup.state().tabFrom, 0) << "the first paint places the highlight";
    EXPECT_EQ (popup.state().tabTo, 0);

    popup.selectTab (1);
    four.now += 100.0;
    four.paint();
    EXPECT_EQ (popup.state().tabFrom, 0);
    EXPECT_EQ (popup.state().tabTo, 1);

    popup.selectTab (2);
    // The pause counts from the last paint: 100 ms is short enough to slide on, the 300 ms below
    // is not.
    four.now += 100.0;
    four.paint();
    EXPECT_EQ (popup.state().tabFrom, 1) << "100 ms later the slide starts from the first slide's target";
    EXPECT_EQ (popup.state().tabTo, 2);

    popup.selectTab (3);
    four.now += 300.0;
    four.paint();
    EXPECT_EQ (popup.state().tabFrom, 3) << "300 ms without a paint: it jumps";
    EXPECT_EQ (popup.state().tabTo, 3);
}

TEST (DualXYPopupTabs, AfterTheSlideTheHighlightSitsOnItsTarget)
{
    FourTabs four;
    auto& popup = four.popup();
    const auto& scheme = four.f.control.view().scheme;
    // Without this paint the next would be the first, and would put the highlight straight on
    // CTRL.
    four.paint();
    popup.selectTab (2);
    four.paint(); // the slide from MAIN to CTRL starts

    const auto row = popup.layout().faceTabsRect();
    // Four equal tabs with three gaps of 6; probes sit 5 pixels into a tab, at its fill.
    const float w = (row.getWidth() - 3.0f * 6.0f) / 4.0f;
    const auto probe = [&] (int tab)
    {
        return juce::Point<int> (juce::roundToInt (row.getX() + tab * (w + 6.0f) + 5.0f),
                                 juce::roundToInt (row.getCentreY()));
    };
    auto reference = shaper::test::blankImage (1, 1);
    {
        juce::Graphics g (reference);
        g.fillAll (scheme.popupShade);
        g.fillAll (scheme.accent.withAlpha (static_cast<juce::uint8> (71)));
    }
    const auto lit = shaper::test::pixelAt (reference, 0, 0);
    const auto plain = scheme.popupShade.getARGB();

    // At 20 ms the highlight has not settled on CTRL; at 20 + 100 = 120 ms the slide is over.
    four.now += 20.0;
    const auto midway = four.paint();
    EXPECT_NE (shaper::test::pixelAt (midway, probe (2).x, probe (2).y), lit) << "still under way";

    four.now += 100.0;
    const auto done = four.paint();
    EXPECT_EQ (shaper::test::pixelAt (done, probe (2).x, probe (2).y), lit) << "accent at alpha 71 on CTRL";
    EXPECT_EQ (shaper::test::pixelAt (done, probe (0).x, probe (0).y), plain) << "MAIN is left";
    EXPECT_EQ (shaper::test::pixelAt (done, probe (1).x, probe (1).y), plain);
}

TEST (DualXYPopupTabs, AnExpandedPopupShowsTabsOnceItsControlIsInPopupMode)
{
    PopupFixture f;
    const auto pad = padFace();
    f.control.setFaces (pad, pad);
    // With this area an ordinary opening gives the expanded form, large but not full-size. The two
    // ASSERTs confirm it before anything is measured.
    f.control.popupSetup().areaProvider = [] { return juce::Rectangle<int> (0, 0, 600, 500); };
    f.control.openPopupAt ({ 0, 0 }, false);
    auto& popup = f.popup();
    zemra::PopupTestAccess::state (popup).animating = false;
    ASSERT_TRUE (popup.state().large);
    ASSERT_FALSE (popup.state().fullSize);

    const auto& scheme = f.control.view().scheme;
    // The row has its place even while no tabs are shown, so the same probes serve with popup mode
    // off and on. Gaps are 4 pixels here, against 6 at full size.
    const auto row = popup.layout().faceTabsRect();
    const float w = (row.getWidth() - 3.0f * 4.0f) / 4.0f;
    const auto probe = [&] (const juce::Image& image, int tab)
    {
        return shaper::test::pixelAt (image, juce::roundToInt (row.getX() + tab * (w + 4.0f) + 5.0f),
                                      juce::roundToInt (row.getCentreY()));
    };
    const auto currentFill = Popup::brightened (scheme.background, 0.07f).getARGB();

    EXPECT_EQ (popup.layout().faceTabAt (row.getCentre()), -1) << "no tabs without popup mode";
    EXPECT_NE (probe (f.paintPopup(), 0), currentFill);

    f.control.popupSetup().popupMode = true;
    const auto image = f.paintPopup();
    EXPECT_EQ (probe (image, 0), currentFill) << "the current tab, brightened";
    EXPECT_EQ (probe (image, 1), scheme.background.getARGB());
    popup.selectTab (1);
    EXPECT_EQ (probe (f.paintPopup(), 1), currentFill) << "no slide outside the full-size pop-up";
}

} // namespace
