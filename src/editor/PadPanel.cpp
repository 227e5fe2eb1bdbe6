#include "editor/PadPanel.h"

#include "engine/StageId.h"

#include "processor/ShaperAudioProcessor.h"

namespace shaper::ui
{
namespace
{
    constexpr int firstRollCommand = 700000;
    constexpr int rollCommandCount = 64;
    constexpr int rollScopeSize = 16;

    constexpr int curveScope = 0;
    constexpr int padScope = 1;
    constexpr int allStagesScope = 3;

    constexpr int rollWithAlgorithmsAction = 1;
    constexpr int backAction = 2;
    constexpr int forwardAction = 3;
    constexpr int holdAction = 4;

    constexpr int tamePad = 6;
    // The randomiser's target stage for a roll of every stage.
    constexpr int allStagesTargetStage = 8;

    juce::String scopeWord (int scope)
    {
        switch (scope)
        {
        case padScope:
            return "this pad";
        case 2:
            return "stage";
        case allStagesScope:
            return "all stages";
        default:
            return {};
        }
    }

    /** The pad whose hold bit a pad command flips: the TAME pad keeps its id, a negative pad is
        the first warp pad, others are clamped to the warp pads. */
    int heldPadOf (int pad) noexcept
    {
        if (pad == tamePad)
            return tamePad;
        return pad < 0 ? 0 : juce::jmin (pad, 3);
    }
} // namespace

PadPanel::PadPanel (Wiring wiring)
    : processor (wiring.processor)
    , editorState (wiring.state)
    , afterPadEdit (std::move (wiring.afterPadEdit))
{
}

PadPanel::~PadPanel() = default;

Randomizer::Target PadPanel::rollTarget (int scope, int action, int stage, int pad) const noexcept
{
    Randomizer::Target target;
    target.kind = scope;
    target.stage = scope == allStagesScope ? allStagesTargetStage : stage;
    target.layer = editorState.editLayerB() ? 1 : 0;
    target.pad = scope == padScope ? juce::jlimit (0, 3, pad) : 0;
    target.newAlgorithms = scope != curveScope && action == rollWithAlgorithmsAction ? 1 : 0;
    return target;
}

bool PadPanel::runRollCommand (int id, int stage, int pad)
{
    const int offset = id - firstRollCommand;
    if (offset < 0 || offset >= rollCommandCount)
        return false;
    const int scope = offset / rollScopeSize;
    const int action = offset % rollScopeSize;
    auto& randomizer = processor.editorSide().randomizer();

    if (action == holdAction)
    {
        // A hold only marks the target for later rolls: no undo step and nothing to refresh.
        const int layer = editorState.editLayerB() ? 1 : 0;
        if (!isStageId (stage))
            return true;
        if (scope == curveScope)
            randomizer.setCurveHeld (stage, layer, !randomizer.isCurveHeld (stage, layer));
        else if (scope == padScope)
            randomizer.setPadHeld (stage, heldPadOf (pad), !randomizer.isPadHeld (stage, heldPadOf (pad)));
        return true;
    }

    const auto target = rollTarget (scope, action, stage, pad);
    Randomizer::Result result;
    if (action == backAction || action == forwardAction)
        result = randomizer.step (target, action == backAction ? -1 : 1);
    else
        result = randomizer.roll (target, drawRollSeed());

    // A refusal (nothing to roll, held, no history, either end of it) changes nothing.
    if (result.ok && afterPadEdit != nullptr)
        afterPadEdit();
    return true;
}

std::uint64_t PadPanel::drawRollSeed()
{
    // Two steps of the randomiser's 48-bit generator, bits 16-47 of each, the first one high.
    auto& generator = processor.editorSide().randomizer().rollGenerator();
    const auto high = (std::uint32_t) generator.nextInt();
    const auto low = (std::uint32_t) generator.nextInt();
    return (std::uint64_t) high << 32 | low;
}

void PadPanel::addRollItems (juce::PopupMenu& menu, int scope, int stage, int pad)
{
    if (scope < curveScope || scope > allStagesScope)
        return;
    const int base = firstRollCommand + rollScopeSize * scope;
    // A preview of another stage would roll what is not shown, so only the holds stay offered.
    const bool free = editorState.peekedStage() < 0;
    const auto& randomizer = processor.editorSide().randomizer();
    const auto history = randomizer.historyInfo (rollTarget (scope, 0, stage, pad));
    const bool all = scope == allStagesScope;

    if (scope != curveScope)
    {
        const auto name = "Randomize " + scopeWord (scope);
        menu.addItem (base, name, free);
        menu.addItem (base + rollWithAlgorithmsAction, name + " + new algorithms", free);
    }
    menu.addItem (base + backAction, all ? "Back (all stages)" : "Back", free && history.count >= 1);
    menu.addItem (base + forwardAction, all ? "Forward (all stages)" : "Forward",
                  free && history.index >= 0 && history.index < history.count - 1);

    const bool stageKnown = isStageId (stage);
    if (scope == padScope)
        menu.addItem (base + holdAction, "Hold " + scopeWord (scope) + " (rolls skip it)", true,
                      stageKnown && randomizer.isPadHeld (stage, heldPadOf (pad)));
    else if (scope == curveScope)
        menu.addItem (base + holdAction, "Hold this curve (rolls skip it)", true,
                      stageKnown && randomizer.isCurveHeld (stage, editorState.editLayerB() ? 1 : 0));
}

} // namespace shaper::ui
