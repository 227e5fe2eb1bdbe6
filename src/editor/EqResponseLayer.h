#pragma once

#include "editor/EqResponseMaths.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace scope::kit
{
class SpectrumView;
}

namespace shaper::ui
{

// The response layer of the spectrum overlay: the edited EQ's curve, the same stage's other EQ as
// a ghost, faint curves of the other stages' EQs of that side, the second channel dashed when the
// channels differ, the 0 dB line, both dB scales and the detail caption. Curves are rebuilt only
// when a key of everything they depend on changes (node values, engine revisions, plot, range,
// target, colours); the layer is drawn into an image at the display's pixel scale that every other
// paint reuses. Message thread.
class EqResponseLayer
{
public:
    /** Targets 0-11 the stages (their main or pre EQ), 12 the input and 13 the output detail filter. */
    static constexpr int targets = 14;
    static constexpr int stages = 12;
    static constexpr int maxNodes = 12;
    static constexpr int ghostSteps = 128;
    static constexpr int curveSteps = 200;

    // What the layer reads of the EQs it draws.
    class Source
    {
    public:
        virtual ~Source() = default;
        /** The target's node figures (12 for a stage side, 4 for a detail filter); the count. */
        virtual int nodeFigures (int target, bool pre, eqresponse::NodeFigures* out) = 0;
        /** The display engine of a stage side with its current values, or null (detail filters,
            no engine yet): the responses then come from plain filters. */
        virtual const eqkit::Engine* engineOf (int target, bool pre) = 0;
    };

    // Everything one paint of the layer depends on besides the source.
    struct Frame
    {
        const scope::kit::SpectrumView* view = nullptr;
        juce::Rectangle<float> plot;
        int target = 1;
        bool pre = false;
        float dbRange = 12.0f;
        double sampleRate = 48000.0;
        juce::Colour accent, accent2, preEq, textDim;
        /** The overlay's own dB scale: plot middle at 0 dB, +-dbRange at the edges, clamped. */
        std::function<float (float)> dbToY;
    };

    static bool isStage (int target) noexcept { return target >= 0 && target < stages; }

    /** The colours of the edited curve, its sister and a listed target's ghost. */
    static juce::Colour editedColour (const Frame& frame) noexcept;
    static juce::Colour sisterColour (const Frame& frame) noexcept;
    static juce::Colour ghostColour (const Frame& frame) noexcept;

    /** The right scale's values (dB, top to bottom) and the left scale's analyser levels. */
    static std::vector<int> rightScaleValues (float dbRange);
    static std::vector<int> leftScaleLevels (float dbRange);

    /** Rebuilds the curves when the key changed; whether it did. */
    bool rebuildIfNeeded (const Frame& frame, Source& source);

    /** The rebuild, then the cached image drawn at the plot (redrawn after a rebuild or when the
        plot or the pixel scale changed). */
    void paint (juce::Graphics& g, const Frame& frame, Source& source);

    /** The layer itself, as the image holds it. */
    void paintLayer (juce::Graphics& g, const Frame& frame) const;

    /** A path through the target's summed response across the area; empty without a view. */
    juce::Path responsePath (const Frame& frame, Source& source, int target, bool pre, int steps);

    int rebuildCount() const noexcept { return rebuilds; }
    int imageDrawCount() const noexcept { return imageDraws; }
    bool ghostShown (int target) const noexcept { return target >= 0 && target < targets && shown[(size_t) target]; }
    int curveCount() const noexcept { return (int) curves.size(); }
    const juce::Path& curve (int index) const { return curves[(size_t) index]; }
    const juce::Path& dashedPath() const noexcept { return dashed; }
    /** The frequencies of the last edited curve. */
    const std::vector<float>& lastFrequencies() const noexcept { return frequencies; }

private:
    void buildKey (const Frame& frame, Source& source, std::vector<float>& out);
    void addNodes (std::vector<float>& out, int target, bool pre, Source& source);
    void addRevision (std::vector<float>& out, int target, bool pre, Source& source);
    const eqkit::Engine* engineFor (int target, bool pre, Source& source);

    std::vector<float> key, nextKey;
    std::array<juce::Path, targets> ghosts;
    std::array<bool, targets> shown{};
    std::vector<juce::Path> curves;
    juce::Path dashed;
    std::vector<float> frequencies, values, scratch;
    juce::Image image;
    juce::Rectangle<int> imageArea;
    bool imageValid = false;
    int rebuilds = 0;
    int imageDraws = 0;
};

} // namespace shaper::ui
