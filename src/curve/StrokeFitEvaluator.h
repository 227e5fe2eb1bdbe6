#pragma once

#include "curve/CurveNode.h"
#include "curve/StrokeFitSweep.h"

#include <array>
#include <memory>
#include <vector>

namespace shaper::model
{

class CurveModel;
class StrokeFit;
struct StrokeSamples;

// The working copy on which a stroke fit's local search measures changes: a private curve model
// loaded with one sweep's track, its curve and absolute error at every sample of the stroke and
// the kink excess at every node. A change re-evaluates only the samples and kinks it can reach; a
// tentative change opened with begin() is either kept or undone exactly. Built by the search for
// one sweep and dropped when the search call returns. [message thread]
class StrokeFitEvaluator
{
public:
    /** A smooth the polish may try at a node, with the mean kink and cost it gave. */
    struct PolishNote
    {
        double kink = 0.0;
        double cost = 0.0;
        float smooth = 0.0f;
    };

    /** Smooths the polish tries, in this order. */
    static constexpr std::array<float, 6> polishSmooths{ 0.0f, 0.1f, 0.2f, 0.35f, 0.5f, 0.75f };

    /** Loads the sweep's track; the samples and the fit must outlive the evaluator. */
    StrokeFitEvaluator (StrokeFit& fit, const StrokeSamples& samples, const StrokeFitSweep& sweep);
    ~StrokeFitEvaluator();

    bool builtFor (const StrokeFitSweep& sweep) const noexcept { return &sweep == forSweep; }
    const StrokeFitTrack& track() const noexcept { return current; }
    /** False when the track could not be loaded (then every step leaves the sweep as it is). */
    bool valid() const noexcept { return loaded; }

    double rms() const noexcept;
    double maxErr() const noexcept;
    double cost() const noexcept;
    double meanKink() const noexcept;
    float curveAt (int sample) const noexcept { return curve[(size_t) sample]; }
    float absErrAt (int sample) const noexcept { return absErr[(size_t) sample]; }
    float kinkAt (int node) const noexcept { return kink[(size_t) node]; }

    /** Opens a tentative change: undo() returns everything to this point. */
    void begin();
    /** Returns the model, the track, the curve, the errors and the kinks to the last begin(). */
    void undo();

    /** Moves interior node i to a sample and gives its two segments the tensions. */
    void applyMove (int i, int sample, float leftTension, float rightTension);
    /** Sets interior node i's smooth. */
    void applySmooth (int i, float smooth);
    /** Writes segment j's tension (clamped to [-1, 1], 0 below the dead zone). */
    void applyTension (int j, float tension);
    /** Sets interior node i's smooth and the tensions of its two segments. */
    void applyShaping (int i, float smooth, float leftTension, float rightTension);

    /** Golden-section search of segment j's tension in 6 steps; writes and returns the tension of
        the lowest cost seen, the current one unless a trial was strictly lower. */
    float searchTension (int j);

    /** The nudge step of a refinement sweep at its cursor; moves the cursor on. */
    void nudgeStep (StrokeFitSweep& sweep);
    /** The polish step at the sweep's cursor within the given error limits; moves the cursor on. */
    void polishStep (StrokeFitSweep& sweep, float rmsLimit, float maxLimit);
    /** The smooths other than node i's own that keep rms and max within 1.25 times the limits, by
        mean kink and then cost (ties in trial order); changes nothing. */
    std::vector<PolishNote> polishNotes (int i, float rmsLimit, float maxLimit);

    /** How much more sharply the curve turns at sample n than the stroke does, over 8 samples on
        each side (clipped to lo..hi); 0 at the stroke's ends or where the curve turns less. */
    static float kinkExcess (const float* curveValues, const float* strokeValues, int n, int lo, int hi) noexcept;

private:
    /** Re-evaluates what changes at nodes first..last can reach: the samples from node first - 2 to
        node last + 2 and the kinks of nodes first - 3 to last + 3. */
    void refreshNodes (int first, int last);
    /** The same for a change of segment j's tension: samples of nodes j - 1 to j + 2, kinks of
        nodes j - 2 to j + 3. */
    void refreshSegment (int j);
    void refresh (int firstNode, int lastNode, int firstKink, int lastKink);
    void writeTension (int j, float tension);

    StrokeFit& fit;
    const StrokeSamples& samples;
    const StrokeFitSweep* forSweep;
    StrokeFitTrack current;
    std::unique_ptr<CurveModel> model;
    int offset = 0;
    bool loaded = false;
    double span = 1.0;
    std::array<float, 2049> curve{};
    std::array<float, 2049> absErr{};
    std::vector<float> kink;

    struct Saved
    {
        StrokeFitTrack track;
        std::vector<CurveNode> nodes;
        std::array<float, 2049> curve{};
        std::array<float, 2049> absErr{};
        std::vector<float> kink;
    };
    std::unique_ptr<Saved> saved;
};

} // namespace shaper::model
