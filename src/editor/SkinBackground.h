#pragma once

#include "ui/ZemraLookAndFeel.h"
#include "ui/skin/PlateDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace shaper::ui
{

// The editor's baked background: the skin's ground, vignette, panel frames and bodies, pad wells,
// region plates, flow markers and wordmark drawn once into an image at the display's scale, and the
// scroll scope's veil composited over that image. Owned by the editor, which paints the image under
// its content and hands over the layout after each layout pass; message thread only.
class SkinBackground
{
public:
    /** The parts of the editor the bake draws around, read at each bake. */
    struct Wiring
    {
        const ZemraLookAndFeel& lookAndFeel;
        juce::Component& title;
        juce::Component& subtitle;
        juce::Component& undo;
        juce::Component& spectrum;
        juce::Component& curveEditor;
        juce::Component& curveMix;
        /** Where the oscilloscope panel's plate goes: the full-size scope or the scroll scope. */
        std::function<juce::Rectangle<int>()> oscArea;
    };

    /** What a layout pass placed: the panels and pad wells (in their id order) and the header's
        flow markers. */
    struct Panels
    {
        std::vector<juce::Rectangle<int>> panels;
        std::vector<juce::Rectangle<int>> pads;
        std::vector<float> dividerXs;
        float dividerTop = 0.0f;
    };

    explicit SkinBackground (Wiring wiring);

    /** Takes a layout pass's panels and the geometry plates and the wordmark read. */
    void setPanels (Panels placed);
    /** Draws the bake, baking first when there is none or the display scale changed. */
    void paint (juce::Graphics& g);
    /** Bakes again now, as a layout pass does. */
    void rebake();
    /** Bakes again when a tune entry changed since the last bake (a hidden panel leaves it);
        true when it did. Without a bake the next paint makes one anyway. */
    bool followTuneChanges();
    /** Composites the veil at its new bounds and opacity; the area to repaint, empty when
        nothing changed. */
    juce::Rectangle<int> syncVeil (juce::Rectangle<int> bounds, float alpha);
    /** Drops the bake (a new skin); the next paint bakes. */
    void clear();

    const juce::Image& getBakedBackground() const noexcept { return bakedBackground; }
    const juce::Image& getPlainBake() const noexcept { return plainBake; }
    float getBakeScale() const noexcept { return bakeScale; }
    const skin::EditorGeometry& getSkinGeometry() const noexcept { return skinGeometry; }
    void setBakedBackgroundForTesting (juce::Image image) { bakedBackground = std::move (image); }

private:
    void bakePanels();
    void paintGround (juce::Graphics& g, const skin::Skin& skin) const;
    void paintFramesUnder (juce::Graphics& g, const skin::Skin& skin) const;
    void paintBodies (juce::Graphics& g, const skin::Skin& skin) const;
    void paintFramesOver (juce::Graphics& g, const skin::Skin& skin, float scaleX, float scaleY) const;
    void paintPads (juce::Graphics& g, const skin::Skin& skin) const;
    void paintRegionPlates (juce::Graphics& g) const;
    void paintFlowMarkers (juce::Graphics& g) const;
    void paintWordmark (juce::Graphics& g, const skin::Skin& skin) const;
    void compositeVeil();
    const skin::Palette& chrome() const noexcept { return wiring.lookAndFeel.palette(); }

    Wiring wiring;
    Panels placed;
    skin::EditorGeometry skinGeometry;
    juce::Image bakedBackground;
    juce::Image plainBake;
    juce::Rectangle<int> veilBounds;
    float veilAlpha = 0.0f;
    float bakeScale = 0.0f; // 0 before the first bake
    unsigned bakedTuneGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE (SkinBackground)
};

} // namespace shaper::ui
