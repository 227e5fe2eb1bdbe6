#pragma once

#include "curve/CurveModel.h"
#include "state/PresetInfo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace shaper
{

class ShaperAudioProcessor;

// What the state codec asks of the processor beyond its public model: the figures and switches
// that are the processor's own, and the per-stage lists that still live on it. The processor
// implements it.
class StateCodecServices
{
public:
    virtual ~StateCodecServices() = default;

    /** [any thread] The count of audio blocks rendered, the clock a pad lane's recency is read on. */
    virtual std::uint32_t audioBlockCount() const noexcept = 0;
    /** [message thread] The frame-read mode the interface properties carry ("slideRead"). */
    virtual void setSlideRead (bool on) noexcept = 0;
    /** [message thread] A load replaced the model: the audio side's copies must follow it. */
    virtual void requestAudioSync() noexcept = 0;
    /** [message thread] The stages' no-glide marks and the hand-set over-slope stages, as the
        state tree's "NOGLIDE" and "OVERHAND" children (invalid when empty), and back. */
    virtual juce::ValueTree writeNoGlide() const = 0;
    virtual void readNoGlide (const juce::ValueTree& tree) = 0;
    virtual juce::ValueTree writeOverhand() const = 0;
    virtual void readOverhand (const juce::ValueTree& tree) = 0;
};

// The state tree of an instance and its bytes: the tree a save builds (the interface properties
// on its root, the parameters, the stage curves settled from their lanes, then the parts each
// subsystem writes of its own), the packed parameter block, the bounded read of outside bytes,
// the preset file save and the bytes whole-state steps keep. Owned by ShaperAudioProcessor (one
// per instance, made with it) and reached as `stateCodec()`; the processor's getStateInformation
// and setStateInformation call it.
// Thread: the message thread, under the edit lock for everything that reads or writes the model
// (`applyStateTree` takes it itself). A host may also save and restore from a thread of its own:
// the processor's getStateInformation and setStateInformation then take the edit lock too, which
// waits for a rendering block to finish; the restore's notice reaches the editor on the message
// thread (`notifyStateRestored` posts it), and the only per-thread state here is the
// reset-comparison scratch of `isCurveAtReset`, which each thread keeps for itself.
// `readStateBlob` reads no model and runs on any thread. No function here asks which thread it
// is on.
// The codec reaches the model through the processor's public members and subsystems, and the
// processor's private figures and lists through `StateCodecServices`.
class StateCodec
{
public:
    StateCodec (StateCodecServices& services, ShaperAudioProcessor& processor) noexcept;

    StateCodec (const StateCodec&) = delete;
    StateCodec& operator= (const StateCodec&) = delete;

    /** The whole state as one tree, its parameter child still the plain "PARAMS" copy; the flags
        choose the optional children. */
    juce::ValueTree buildStateTree (bool withMorphAndPrefs, bool withPoolsAndSources, bool sourcesByReference);

    /** Builds the tree, packs its parameters and writes its bytes over out's previous content. */
    void writeStateBlob (juce::MemoryBlock& out, bool withMorphAndPrefs, bool withPoolsAndSources,
                         bool sourcesByReference);

    /** Saves the current state in its preset form (no morph cells or editor preferences; pools
        and sources copied) as a preset file, creating its folder first. False when the folder
        cannot be created or the file cannot be written; an old file then stays as it was. */
    bool savePresetFile (const juce::File& target, const std::optional<presets::PresetInfo>& info);
    /** Saves the current state in its grid-bank form (all sixteen morph cells and the editor
        preferences; no pools or sources) with its "META" record, creating its folder first; false
        as for savePresetFile. */
    bool saveGridBankFile (const juce::File& target, const std::optional<presets::PresetInfo>& info);

    /** The state that whole-state steps keep: sources referred to rather than copied. */
    void captureWholeState (juce::MemoryBlock& out);

    /** A layer's curve as the state tree carries it: with uids, "stage" and "second". */
    static juce::ValueTree writeStageCurveTree (const model::CurveModel& curve, int stage, int layer);
    /** The curve equals a fully reset one; never for a chain naming an algorithm unknown here. */
    static bool isCurveAtReset (const model::CurveModel& curve);
    /** The curve's tree without uids equals that of a copy of it after reset (false): the full
        comparison, made through the copy, that isCurveAtReset answers without it where it can. */
    static bool writesAsItsResetCopy (const model::CurveModel& curve);
    /** A node- or segment-pool slot is claimed by a node or segment of this stage layer. */
    bool hasPoolClaim (int stage, int layer) const noexcept;
    /** A slot or pad lane is moving this layer's curve just now, so its saved form is settled. */
    bool isLayerLive (int stage, int layer) const noexcept;
    /** Writes the values the claimed pool slots hold for the layer into a copy of its curve. */
    void settleLaneValues (int stage, int layer, model::CurveModel& copy) const;

    /** One stage's parameters of a state tree as a "PARAMS" list of "P" {"f", "v"}, by name. */
    static juce::ValueTree stageParamsTree (const juce::ValueTree& state, int stage);
    /** The stage's layer-A (0) or layer-B (1) curve; null for any other layer or stage. */
    const model::CurveModel* stageCurve (int stage, int layer) const noexcept;

    /** Writes the editor's size, scope look, stage colours, grid cells, split origins and frame-read
        mode onto a state root (the optional ones only when they differ from their defaults). */
    void writeUiProperties (juce::ValueTree& root) const;
    /** Reads them back from a state root: absent ones take their defaults, the rest is clamped. */
    void readUiProperties (const juce::ValueTree& root);
    /** Keeps the scope look within what the scopes can draw. */
    void clampScopeLook() noexcept;

    /** Replaces the "PARAMS" child of a state tree by its packed "PARAMSX" form, in place. */
    void addPackedParameters (juce::ValueTree& state) const;

    /** [any thread] Reads outside bytes as a state tree with its parameters unpacked and the
        algorithm instances that can name no chain op dropped; an invalid tree when the bytes are
        no whole, sane value tree (every text valid UTF-8) or their parameter block is refused. */
    juce::ValueTree readStateBlob (const void* bytes, std::size_t size) const;

    //==============================================================================
    // Loading a state (inside the edit lock).

    /** Loads state bytes into the model. mode 0 takes everything; 1 keeps the running morph cells;
        2 keeps the running routings (as does morphRecall). False, with nothing changed, when the
        bytes hold no readable state; loadedTree then receives nothing. */
    bool applyStateTree (const void* bytes, std::size_t size, int mode, bool morphRecall, juce::ValueTree* loadedTree);
    /** Resets every stage layer, then loads the "CURVE" children of tree into their layers. */
    void applyCurveSnapshotCurves (const juce::ValueTree& tree);
    /** Sets on a loaded root the running values of the interface properties that do not travel
        with presets (those the running state writes). */
    void keepInstanceUiProperties (juce::ValueTree& root) const;
    /** Sets or adds, in a loaded "PARAMS" tree, every instance parameter at its running value;
        with keepOverridden also every parameter the user changed by hand while morphing. */
    void keepInstanceParameters (juce::ValueTree& state, bool keepOverridden) const;
    /** A host's restore: loads everything (mode 0), then the editor's preferences and the
        randomizer's holds; false, with nothing changed, for bytes that hold no readable state. */
    bool restoreHostState (const void* bytes, std::size_t size);

private:
    /** The two file saves: the state bytes with the optional children chosen, written under the
        edit lock, then the file written without it. */
    bool saveStateFile (const juce::File& target, const std::optional<presets::PresetInfo>& info,
                        bool withMorphAndPrefs, bool withPoolsAndSources);

    StateCodecServices& services;
    ShaperAudioProcessor& processor;
};

} // namespace shaper
