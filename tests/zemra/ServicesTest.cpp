/*
 * Checks that the control reaches pointer locks, text lookups and key interning through whichever
 * zemra::Services is installed, and that a fallback answers when none is. A test installs its
 * services through ScopedServices, which restores the former ones on leaving, so one test does not
 * affect the next. Declaration order matters: the recorder comes first, then the scope, then the
 * control or rig, so that the control is destroyed while its services are still installed and the
 * recorder still exists.
 */
#include "zemra/Services.h"
#include "zemra/DualXYControl.h"

#include "XYControlRig.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using shaper::test::XYControlRig;

// Services that record what the control asked of them and change nothing else.
struct RecordingServices final : zemra::Services
{
    // Counts into its owner, so the totals outlast the lock; the owner must outlive the lock.
    struct Lock final : zemra::PointerLock
    {
        explicit Lock (RecordingServices& owner)
            : services (owner)
        {
        }
        void engage (const juce::MouseEvent&) override { ++services.engaged; }
        void release() noexcept override { ++services.released; }
        RecordingServices& services;
    };

    juce::String tunedText (juce::Graphics& g, const char* key, juce::Rectangle<float>, const juce::String& defaultText,
                            float defaultHeight, int styleFlags, zemra::TextFit) override
    {
        // A std::string cannot be built from a null pointer, so a null key is recorded as an empty
        // one.
        textKeys.insert (key != nullptr ? key : "");
        paintedInside += painting != nullptr ? 1 : 0;
        g.setFont (juce::Font (defaultHeight, styleFlags));
        return defaultText;
    }
    juce::Font tunedFont (const char*, float defaultHeight, int styleFlags) override
    {
        return juce::Font (defaultHeight, styleFlags);
    }
    juce::Rectangle<float> tunedBounds (const char*, juce::Rectangle<float> area, const juce::Component*) override
    {
        return area;
    }
    juce::Rectangle<int> boundsInRoot (const juce::Component*, juce::Rectangle<float> area) override
    {
        return area.toNearestInt();
    }
    void paintAs (const juce::Component& component, const std::function<void()>& body) override
    {
        // Set only while body runs, which lets tunedText tell a lookup made during a paint from
        // one made outside it.
        painting = &component;
        body();
        painting = nullptr;
    }
    juce::String keySlug (const juce::String& text) override { return text.toLowerCase(); }
    // A std::set never moves its elements, and inserting a duplicate yields the one already there,
    // so equal keys give one pointer that stays valid as long as this object lives.
    const char* internKey (const juce::String& key) override { return keys.insert (key.toStdString()).first->c_str(); }
    juce::String commandKeyName() override { return "Cmd"; }
    bool escapePressed() override { return false; }
    void breakClickChain() override {}
    juce::Colour liftedToRead (juce::Colour colour, juce::Colour) override { return colour; }
    std::unique_ptr<zemra::PointerLock> makePointerLock() override
    {
        ++locksMade;
        return std::make_unique<Lock> (*this);
    }

    std::set<std::string> textKeys, keys;
    const juce::Component* painting = nullptr;
    int paintedInside = 0;
    int locksMade = 0, engaged = 0, released = 0;
};

// Installs the services for one test and puts back what was installed before.
struct ScopedServices
{
    // The former services are read before the body replaces them. Null is accepted and leaves the
    // fallback in use.
    explicit ScopedServices (zemra::Services* replacement)
        : previous (zemra::services())
    {
        zemra::installServices (replacement);
    }
    ~ScopedServices() { zemra::installServices (&previous); }

    zemra::Services& previous;
};

juce::Image paintOf (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

TEST (XYControlServices, ARingDragLocksThePointerThroughTheInstalledServices)
{
    RecordingServices recording;
    const ScopedServices installed (&recording);
    XYControlRig rig (200, 200);
    rig.control.setFace (shaper::test::ringFace());
    const juce::Point<float> centre (100.0f, 100.0f);

    rig.press (centre);
    EXPECT_EQ (recording.locksMade, 0) << "a press alone hides nothing";
    // 30 pixels in steps of 5 make 6 drag events, each 1000 * 5 / 300, or about 16.7 ms, after the
    // last.
    rig.dragBy (centre, { 0.0f, -30.0f }, 5.0f, 300.0f);
    EXPECT_EQ (recording.locksMade, 1);
    EXPECT_GE (recording.engaged, 1);
    rig.release (centre + juce::Point<float> (0.0f, -30.0f));
    EXPECT_GE (recording.released, 1);
    EXPECT_EQ (rig.sink.engageCount, 0) << "the application's own lock was not used";
}

TEST (XYControlServices, APaintLooksUpItsTextsWithTheControlAsThePaintedOne)
{
    RecordingServices recording;
    const ScopedServices installed (&recording);
    XYControlRig rig (200, 200);
    auto ring = shaper::test::ringFace();
    ring.items = { "LOW", "MID", "HIGH" }; // names, not shapes: drawn as texts
    rig.control.setFace (ring);
    paintOf (rig.control);

    EXPECT_EQ (recording.textKeys.count ("ring.itemName"), 1u);
    EXPECT_GT (recording.paintedInside, 0);
    EXPECT_EQ (recording.painting, nullptr);
}

TEST (XYControlServices, AFaceInternsItsAxisLabelKeysThroughTheServices)
{
    RecordingServices recording;
    const ScopedServices installed (&recording);
    zemra::DualXYFace face;
    face.name = "Drive Amount";
    face.xCaption = "X";
    face.yCaption = "Y";
    zemra::DualXYControl control;
    control.setFace (face);
    // The recording keySlug only lowercases, so the space in the name survives. The fallback puts
    // an underscore there, so this key also shows whose slug was used.
    EXPECT_EQ (recording.keys.count ("pad.axisLabel.drive amount.x"), 1u);
    EXPECT_EQ (recording.keys.count ("pad.axisLabel.drive amount.y"), 1u);
}

TEST (XYControlServices, WithoutServicesTheFallbackKeepsEveryDefault)
{
    const ScopedServices none (nullptr);
    auto& fallback = zemra::services();
    // The two spaces become one underscore, and the hyphen becomes another.
    EXPECT_EQ (fallback.keySlug ("Drive  Amount-2"), "drive_amount_2");
    const auto* key = fallback.internKey ("pad.title");
    EXPECT_STREQ (key, "pad.title");
    // The key is assembled at run time, and EXPECT_EQ on char pointers compares addresses, so
    // equal text alone would not pass.
    EXPECT_EQ (fallback.internKey (juce::String ("pad.") + "title"), key) << "one copy per key";
    EXPECT_EQ (fallback.tunedBounds ("any", { 1.5f, 2.0f, 3.0f, 4.0f }, nullptr),
               juce::Rectangle<float> (1.5f, 2.0f, 3.0f, 4.0f));
    // Even a colour set against itself, with no contrast at all, comes back unchanged.
    EXPECT_EQ (fallback.liftedToRead (juce::Colours::red, juce::Colours::red), juce::Colours::red);

    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    EXPECT_EQ (fallback.tunedText (g, "any", {}, "TEXT", 13.0f, juce::Font::bold), "TEXT");
    // tunedText also leaves its font selected in the Graphics it was given.
    EXPECT_EQ (g.getCurrentFont().getHeight(), 13.0f);
    EXPECT_TRUE (g.getCurrentFont().isBold());

    XYControlRig rig (120, 120);
    rig.control.setFace (shaper::test::ringFace());
    EXPECT_TRUE (paintOf (rig.control).isValid());
}
} // namespace
