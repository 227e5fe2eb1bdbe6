#pragma once

#include "parts/PartKinds.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace shaper
{

class ShaperAudioProcessor;

namespace model
{
    class CurveModel;
}
namespace algo
{
    struct AlgoDesc;
}
namespace slot
{
    struct Slot;
    struct AlgoInstance;
} // namespace slot

// Rolls new values for a curve layer, a warp pad, a whole stage or every created stage, keeps a
// short history per target to step back and forward through, and the holds that keep single
// curves or pads out of every roll. One per processor, made with it. Message thread only; a roll
// or step holds the processor's edit lock throughout, the randomiser itself has no lock.
class Randomizer
{
public:
    struct Holds
    {
        std::uint32_t curves = 0; // bit stage * 2 + layer
        std::uint64_t pads = 0;   // bit stage * 5 + pad slot (pads 0-3, TAME 6 as slot 4)
    };

    /** What a caller asks to roll. kind 0 curve, 1 pad, 2 stage, 3 all stages; layer 0 = A, 1 = B;
        pad 0-3 (6, the TAME pad, gives nothing to roll); mode 0 roll shape, 1 roll shape and
        nodes, 2 nudge; newAlgorithms 1 also rolls the rolled pads' algorithm arrangement. */
    struct Target
    {
        int kind = 0;
        int stage = 0;
        int layer = 0;
        int pad = 0;
        int mode = 0;
        int newAlgorithms = 0;

        /** The history key ("c/2/0", "p/2/0/1", "s/2/0", "a/0"); empty for an unknown kind. */
        juce::String key() const;
    };

    struct Result
    {
        bool ok = false;
        std::uint64_t seed = 0;
        int attempts = 0;
        juce::String message;
    };

    /** One thing a roll may change: a curve layer (part kind curve) or a warp pad (warpPad). */
    struct Candidate
    {
        int kind = parts::curve;
        parts::Address address;
    };

    /** One history entry: a part tree and a stage per candidate; seed 0 for a state before a roll. */
    struct Snapshot
    {
        std::vector<juce::ValueTree> parts;
        std::vector<int> stages;
        std::uint64_t seed = 0;

        /** Same stages and part trees that serialise to the same bytes (the seed is not compared). */
        bool sameContent (const Snapshot& other) const;
    };

    struct History
    {
        std::vector<Snapshot> snapshots; // oldest first
        int index = -1;                  // the snapshot the current state is taken to be
    };

    struct HistoryInfo
    {
        int count = 0;
        int index = -1;
    };

    /** A range that control values of one algorithm control are drawn from most of the time. */
    struct SweetSpot
    {
        const char* algorithm;
        int control;
        const char* caption;
        float low;
        float high;
        float toggleProbability;
    };

    /** The gain in dB of sines of peak 0.1 and 0.5 through a curve, and whether both are finite. */
    struct Loudness
    {
        std::array<float, 2> levels{};
        bool finite = false;
    };

    static constexpr int maxSnapshots = 21;
    static constexpr int maxAttempts = 12;

    explicit Randomizer (ShaperAudioProcessor& owner);

    Randomizer (const Randomizer&) = delete;
    Randomizer& operator= (const Randomizer&) = delete;

    //==============================================================================
    // Rolls and steps

    /** Rolls the target's unheld candidates from the seed, as one undo step. */
    Result roll (const Target& target, std::uint64_t seed);
    /** Rolls with a seed drawn from the randomiser's own generator. */
    Result rollNew (const Target& target);
    /** Applies the snapshot delta (-1 back, +1 forward) away in the target's history. */
    Result step (const Target& target, int delta);
    /** The number of snapshots of the target's history and its index; {0, -1} without one. */
    HistoryInfo historyInfo (const Target& target) const;

    static juce::String undoName (const Target& target);

    //==============================================================================
    // Holds

    bool isCurveHeld (int stage, int layer) const noexcept;
    void setCurveHeld (int stage, int layer, bool on) noexcept;
    bool isPadHeld (int stage, int pad) const noexcept;
    void setPadHeld (int stage, int pad, bool on) noexcept;

    /** Exchanges every hold of two stages (0-11) and forgets the histories touching either; other
        values do nothing. */
    void swapStages (int a, int b) noexcept;
    /** Releases every hold of a stage (0-11) and forgets the histories touching it. */
    void clearStage (int stage) noexcept;

    /** The "RANDHOLD" tree, or an invalid tree when nothing is held. */
    juce::ValueTree writeHolds() const;
    /** Both masks from a state root's "RANDHOLD" child; 0 where it or a property is absent. */
    void readHolds (const juce::ValueTree& root);

    const Holds& holds() const noexcept { return held; }
    /** The generator new roll seeds are drawn from (tests seed it). */
    juce::Random& rollGenerator() noexcept { return generator; }

    //==============================================================================
    // The rules that turn a roll generator into new values (RandomizerRules.cpp)

    /** Draws new values for one stage's candidates until the loudness guard accepts them (at most
        12 attempts) and writes them into the model; {changed, attempts}. Inside the edit lock and an
        open whole-state step. */
    std::pair<bool, int> rollGroup (const std::vector<Candidate>& group, const Target& target, juce::Random& rng);

    /** The 97 rows of control ranges, and the first row for an algorithm control (null when none). */
    static const std::vector<SweetSpot>& sweetSpots();
    static const SweetSpot* findSweetSpot (const juce::String& algorithm, int control);
    /** The algorithms that work at audio rate; a roll leaves their controls neutral. */
    static const std::array<const char*, 4> audioRateAlgorithms;
    static bool isAudioRate (const juce::String& algorithm);

    /** The seed a roll's generator starts from: the SplitMix64 output function. */
    static std::uint64_t splitMix64 (std::uint64_t seed) noexcept;

    /** A new value of one control (three draws whatever the control). */
    static float rollControlValue (const algo::AlgoDesc& algorithm, int control, juce::Random& rng);
    /** Appends a "V" child per control of the instance's algorithm to values; nothing for an
        unknown algorithm, a segment recipe or one without controls. */
    static void rollInstanceValues (const slot::AlgoInstance& instance, juce::Random& rng, juce::ValueTree& values);
    /** The payload of a pad part (its "PAYLOAD" child's first child) with new values, and with
        newAlgorithms a new arrangement; rolledSlot takes the routing as pad `pad`. An invalid tree,
        with nothing drawn, for a part without a payload or a payload without a "SLOT". */
    static juce::ValueTree rollPad (const juce::ValueTree& startPart, int pad, const Target& target, juce::Random& rng,
                                    slot::Slot& rolledSlot);
    /** The slot with one or two new main algorithms and at most one alt one, all different. */
    static slot::Slot rollArrangement (const slot::Slot& slot, juce::Random& rng);

    static Loudness measureLoudness (model::CurveModel& curve);
    static bool loudnessAcceptable (const Loudness& loudness) noexcept;

private:
    std::vector<Candidate> collectCandidates (const Target& target) const;
    bool isHeld (const Candidate& candidate) const;
    Snapshot takeSnapshot (const std::vector<Candidate>& candidates, std::uint64_t seed);
    static void syncHistory (History& history, const Snapshot& current);
    void applySnapshotPart (const Candidate& candidate, const juce::ValueTree& part);
    void forgetHistoriesTouching (int stageA, int stageB);

    ShaperAudioProcessor& owner;
    Holds held;
    std::map<juce::String, History> histories;
    juce::Random generator;
};

} // namespace shaper
