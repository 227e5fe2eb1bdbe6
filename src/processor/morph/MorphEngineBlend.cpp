// The morph blend: the blend rows prepared from the stored cells, the
// weights at the morph position, the blend itself (on whichever thread claims it first) and the
// flush of blended values into the host parameters.

#include "processor/morph/MorphEngine.h"

#include "processor/ShaperAudioProcessor.h"

#include "params/ChangeOrigin.h"
#include "params/FloatCompare.h"
#include "params/ParameterWrites.h"
#include "params/ProgrammaticChange.h"
#include "state/MorphPresence.h"
#include "state/MorphWeights.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    using namespace statekeys;

    // A row of this class takes the value of the first cell in the weight list whole, while a row
    // of interpolatedClass is averaged by weight; configureMorph makes no row for another class.
    constexpr int steppedClass = 2;
    constexpr int interpolatedClass = 1;
    constexpr float gridMax = 3.0f;
    constexpr int rowsReserved = 512;
    // The loop in stageSends includes this index, so a stage outside the last column has four
    // outgoing sends, targets 0 to 3.
    constexpr int busTarget = 3;
    constexpr int outputKind = 3;
    constexpr int inputKind = 4;

    float plainOf (const juce::RangedAudioParameter& parameter, float normalised) noexcept
    {
        // The value is clamped before the conversion and snapped after it, so a blend that lands
        // between two steps still comes out as a value the parameter can take.
        const auto& range = parameter.getNormalisableRange();
        return range.snapToLegalValue (range.convertFrom0to1 (std::clamp (normalised, 0.0f, 1.0f)));
    }

    float readPlain (const std::atomic<float>* address, float absent) noexcept
    {
        return address != nullptr ? address->load() : absent;
    }

    /** The outgoing (true) or incoming sends of a stage, as routing identifiers. */
    juce::StringArray stageSends (int stage, bool outgoing)
    {
        const int column = stageColumnDigit (stage);
        // Stage digits count from 1 and routing identifiers from 0, hence the subtraction here and
        // the column offsets below.
        const int row = stageRowDigit (stage) - 1;
        juce::StringArray ids;
        char id[16] = {};
        if (outgoing)
        {
            // The last column has no next column to feed: its stages have a single output send,
            // addressed by row.
            if (column == numColumns)
            {
                routingParamId (outputKind, row, 0, id);
                ids.add (id);
                return ids;
            }
            for (int target = 0; target <= busTarget; ++target)
            {
                routingParamId (column - 1, row, target, id);
                ids.add (id);
            }
            return ids;
        }
        // The first column is fed from the input, one send per row, instead of from the stages of
        // a previous column.
        if (column == 1)
        {
            routingParamId (inputKind, 0, row, id);
            ids.add (id);
            return ids;
        }
        for (int source = 0; source < numRows; ++source)
        {
            // The incoming sends of a column are the outgoing sends of the one before it: for
            // column 2 the first argument is 0, the same value that column 1 passes as column - 1
            // for its outgoing sends.
            routingParamId (column - 2, source, row, id);
            ids.add (id);
        }
        return ids;
    }
} // namespace

//==============================================================================
// Set-up

void MorphEngine::configureMorph()
{
    const auto& flat = processor.getParameters();
    const auto& facts = processor.parameterSet().idFacts();
    // Both lists are indexed by position in the processor's flat parameter list. An entry that is
    // not ranged keeps null and -1, which the listener and the blend test before they use an
    // index.
    morphParameters.assign ((size_t) flat.size(), nullptr);
    morphRowOfParameter.assign ((size_t) flat.size(), -1);
    morphRowTemplate.clear();
    morphRowTemplate.reserve (rowsReserved);
    morphRowById.clear();
    routingSendParameters.fill (nullptr);

    for (int index = 0; index < flat.size(); ++index)
    {
        const auto& fact = facts.at (index);
        if (!fact.ranged)
            continue;
        auto* ranged = static_cast<juce::RangedAudioParameter*> (flat[index]);
        morphParameters[(size_t) index] = ranged;

        // Sends are recorded before the class filter below, so showMorphStages can compare a send
        // even if it has no blend row.
        if (fact.routingSend)
            routingSendParameters[(size_t) sendIndex (fact.sendAddress)] = ranged;

        const int morphClass = fact.morphClass;
        if (fact.slotLane || (morphClass != interpolatedClass && morphClass != steppedClass))
            continue;
        const auto id = ranged->getParameterID();

        MorphParamItem row;
        row.parameterIndex = index;
        row.morphClass = (std::uint8_t) morphClass;
        int column = 0, which = -1;
        // Only a column's band-count parameter (which == 0) carries its zero-based column here, so
        // column 2 gives 1; other rows hold -1. blendMorphRows uses it to ask for the band
        // crossfade.
        row.extra = parseCrossoverParamId (id.toRawUTF8(), column, which) && which == 0 ? column - 1 : -1;
        // The default goes into every cell's slot, so a cell whose stored state lacks this
        // parameter blends with the default rather than with zero.
        row.cellValues.fill (std::clamp (ranged->getDefaultValue(), 0.0f, 1.0f));
        // The row number is the template's size before the push, so it must be taken before
        // push_back. The same number indexes the prepared rows, the blend state and the hand-over.
        morphRowOfParameter[(size_t) index] = (int) morphRowTemplate.size();
        morphRowById[id] = (int) morphRowTemplate.size();
        morphRowTemplate.push_back (row);
        ranged->addListener (&morphOverrideListener);
    }

    morphOverrideListener.owner = this;
    morphOverrideMarks = std::make_unique<std::atomic<std::uint8_t>[]> ((size_t) std::max (0, flat.size()));
    for (int index = 0; index < flat.size(); ++index)
        morphOverrideMarks[(size_t) index].store (0);
    morphBlend.resize ((int) morphRowTemplate.size(), flat.size());
    // NaN equals no plain value, so it cannot be mistaken for a value the blend already holds.
    morphBlend.lastPlain.assign ((size_t) flat.size(), std::numeric_limits<float>::quiet_NaN());
    cellSet.presence.fill (morph::defaultPresence);
    for (auto& counts : cellSet.bandCounts)
        counts.fill (1);
    // The tables the curve-table blend writes (morphCurveTables) are made with the first cell's
    // tables (ensureCurveBlendTables): a processor whose morph cells stay empty never holds them.
    // The blended tables that morphTables hands out are held from the start.
    makeStageCurveTables (blendedTables);
}

void MorphEngine::releaseMorph()
{
    // The listener is a member of this engine, so the parameters must let go of it before the
    // engine is destroyed. Parameters without a row never had it attached, and removing it from
    // them does nothing.
    for (auto* parameter : morphParameters)
        if (parameter != nullptr)
            parameter->removeListener (&morphOverrideListener);
}

// Records a hand-made change so that the blend leaves that parameter alone. It may run on any
// thread and touches only atomics and a list whose size is fixed by configureMorph.
void MorphEngine::OverrideListener::parameterValueChanged (int parameterIndex, float)
{
    // The system's own writes are no user change; neither are the blend's.
    if (owner == nullptr || ProgrammaticChange::isActive() || ChangeOrigin::isActiveOnThisThread())
        return;
    // A parameter without a morph row is not driven by the blend, so changing it by hand is no
    // override.
    if (parameterIndex < 0 || (std::size_t) parameterIndex >= owner->morphRowOfParameter.size() ||
        owner->morphRowOfParameter[(size_t) parameterIndex] < 0)
        return;
    // The mark is stored before the summary flag, so a blend that sees the flag raised also finds
    // the mark.
    owner->morphOverrideMarks[(size_t) parameterIndex].store (1);
    owner->morphOverridesPresent.store (true);
}

void MorphEngine::clearMorphOverrideMarks() noexcept
{
    // The loop runs over the row list, which has the same length as the marks; before
    // configureMorph it is empty and the unallocated marks are not touched.
    for (std::size_t i = 0; i < morphRowOfParameter.size(); ++i)
        morphOverrideMarks[i].store (0);
    morphOverridesPresent.store (false);
}

//==============================================================================
// Tables

bool MorphEngine::morphCellsMarkedChanged() const noexcept
{
    return book.cellsChanged || morphCellsChangedByLoad;
}

bool MorphEngine::stageActiveInCell (int cell, int stage) const noexcept
{
    if (cell < 0 || cell >= morphCellCount)
        return false;
    return morph::stageActiveInCell (cellSet.presence[(size_t) cell], cellSet.bandCounts[(size_t) cell], stage);
}

void MorphEngine::prepareMorphCells()
{
    auto& cells = cellSet;
    // The blend compares this revision with the one it used last; a new number makes it evaluate
    // the rows and EQ nodes again even if the position has not moved.
    ++cells.cellsRevision;
    book.cellsChanged = false;
    morphCellsChangedByLoad = false;

    auto& rows = cells.preparedItems;
    // Starting from the template puts the defaults back into every cell, so values of a cell that
    // was cleared or replaced do not survive in its column of the rows.
    rows = morphRowTemplate;
    cells.presence.fill (morph::defaultPresence);
    for (auto& counts : cells.bandCounts)
        counts.fill (1);

    for (int cell = 0; cell < morphCellCount; ++cell)
    {
        const bool filled = morphCellBlobs.filled[(size_t) cell] && !morphCellBlobs.bytes[(size_t) cell].isEmpty();
        // The cell counts as filled before its bytes are parsed. One that fails to parse still
        // takes part in the weights, with default presence and default parameter values.
        cells.hasState[(size_t) cell] = filled ? 1 : 0;
        juce::ValueTree state, params;
        if (!filled || !readMorphCell (cell, state, params) || !params.isValid())
            continue;

        cells.presence[(size_t) cell] =
            (std::uint32_t) (int) state.getProperty (cellExistsKey, (int) morph::defaultPresence);
        for (const auto& child : params)
        {
            const auto found = morphRowById.find (child[parameterIdKey].toString());
            // Identifiers without a blend row and entries without a value are passed over; in the
            // second case the row keeps its default for this cell.
            if (found == morphRowById.end() || !child.hasProperty (parameterValueKey))
                continue;
            auto& row = rows[(size_t) found->second];
            const auto* parameter = morphParameters[(size_t) row.parameterIndex];
            row.cellValues[(size_t) cell] = normalisedFromPlain (*parameter, (float) (double) child[parameterValueKey]);
        }
    }

    // Band counts from each column's band-count row.
    for (int column = 1; column <= numColumns; ++column)
    {
        // The counts come from the prepared rows rather than the cell trees, so a cell that does
        // not store its band count gets the one the parameter's default stands for.
        const auto found = morphRowById.find (crossoverParamIdString (column, 0));
        if (found == morphRowById.end())
            continue;
        const auto& row = rows[(size_t) found->second];
        const auto* parameter = morphParameters[(size_t) row.parameterIndex];
        for (int cell = 0; cell < morphCellCount; ++cell)
            cells.bandCounts[(size_t) cell][(size_t) (column - 1)] =
                morph::bandCountFromPlain (plainOf (*parameter, row.cellValues[(size_t) cell]));
    }

    // Only filled cells contribute; the default presence that empty cells were given above must
    // not make a stage appear.
    cells.presenceUnion = 0;
    for (int cell = 0; cell < morphCellCount; ++cell)
        if (cells.hasState[(size_t) cell] != 0)
            cells.presenceUnion |= cells.presence[(size_t) cell];

    // This step needs the band counts and the presence union, so it comes after both. It changes
    // the prepared rows only and leaves the stored cell bytes as they are.
    prepareMissingStageRouting();
    prepareMorphCellEqNodes();
}

void MorphEngine::prepareMissingStageRouting()
{
    auto& cells = cellSet;
    auto& rows = cells.preparedItems;
    auto rowOf = [this] (const juce::String& id)
    {
        const auto found = morphRowById.find (id);
        return found == morphRowById.end() ? -1 : found->second;
    };

    // A stage that some cells have and others lack takes, in those others, the sends of the first
    // cell that has it, so that morphing towards it fades its routing in rather than jumping.
    for (int stage = 0; stage < numStages; ++stage)
    {
        if ((cells.presenceUnion & (1u << stage)) == 0)
            continue;
        int source = -1;
        for (int cell = 0; cell < morphCellCount && source < 0; ++cell)
            if (cells.hasState[(size_t) cell] != 0 && (cells.presence[(size_t) cell] & (1u << stage)) != 0)
                source = cell;
        if (source < 0)
            continue;

        const int column = stageColumnDigit (stage);
        const auto outgoing = stageSends (stage, true);
        const auto incoming = stageSends (stage, false);
        for (int cell = 0; cell < morphCellCount; ++cell)
        {
            // A stage that exists in the cell only as a band row of its column counts as active
            // and keeps the cell's own routing.
            if (cells.hasState[(size_t) cell] == 0 || stageActiveInCell (cell, stage))
                continue;
            bool columnEmpty = true;
            for (int row = 1; row <= numRows; ++row)
                if (stageActiveInCell (cell, stageAt (column, row)))
                    columnEmpty = false;

            // Row 2 of a column that is empty in this cell is the exception: its outgoing sends
            // stay as the cell stored them.
            if (!(columnEmpty && stageRowDigit (stage) == 2))
                for (const auto& id : outgoing)
                    if (const int row = rowOf (id); row >= 0)
                        rows[(size_t) row].cellValues[(size_t) cell] = rows[(size_t) row].cellValues[(size_t) source];

            for (const auto& id : incoming)
            {
                const int row = rowOf (id);
                if (row < 0)
                    continue;
                auto& item = rows[(size_t) row];
                // In an empty column the source cell's incoming sends are copied, so the input
                // level does not move during the morph. In an occupied column they start at plain
                // 0 and rise: with an interpolated send at 0.8 in the source cell and 0 here, a
                // weight of 0.25 for the source gives 0.2.
                item.cellValues[(size_t) cell] =
                    columnEmpty ? item.cellValues[(size_t) source]
                                : normalisedFromPlain (*morphParameters[(size_t) item.parameterIndex], 0.0f);
            }
        }
    }
}

void MorphEngine::prepareChangedMorphCells()
{
    if (!morphCellsMarkedChanged())
        return;
    const ShaperAudioProcessor::EditLock lock (processor);
    // The load flag must be read before prepareMorphCells, which clears it. A cell change made
    // without a load skips the full invalidation.
    if (morphCellsChangedByLoad)
        invalidateMorphCells();
    prepareMorphCells();
}

int MorphEngine::cellWeights (float x, float y, std::array<int, 4>& cells, std::array<float, 4>& weights) const noexcept
{
    // These weights use the message side's filled flags, whereas applyMorphBlend takes its flags
    // from the snapshot it was given, so the two can differ until the next publication.
    return morph::cellWeights (morphCellBlobs.filled, x, y, cells, weights);
}

//==============================================================================
// Blend

bool MorphEngine::applyMorphBlend (const MorphCellSnapshot* set, Side side) noexcept
{
    // One caller at a time: the tick on the message thread and the renderer's step may meet here.
    if (!morphBlend.tryClaim())
        return false;
    // Built only after the claim succeeded, so each return below gives the claim back and a
    // refused caller cannot release the other side's.
    struct ClaimRelease
    {
        morph::BlendState& state;
        ~ClaimRelease() { state.release(); }
    } claim{ morphBlend };
    if (morphBlend.insideBlendHook != nullptr)
        morphBlend.insideBlendHook (morphBlend.insideBlendContext);

    auto& blend = morphBlend;
    if (set == nullptr || set->filledCount < 2 || set->morphHeld != 0)
    {
        // The hand-back runs once, on the first call that finds the blend no longer wanted. It
        // releases the holds the blend took and resets its memory, so that a later blend starts
        // from scratch.
        if (blend.active)
        {
            for (std::size_t index = 0; index < blend.morphDriven.size(); ++index)
                if (blend.morphDriven[index] != 0)
                {
                    blend.morphDriven[index] = 0;
                    services.releaseMorphedValue ((int) index);
                }
            blend.primed = false;
            blend.curveCount = -1;
            blend.eqNodeCount = -1;
            processor.eqNodes().getEqNodeMorph().forgetLastBlend();
            blend.active = false;
            blendHeld.store (false, std::memory_order_release);
        }
        // True means the caller had its turn, even if nothing was blended; false is kept for a
        // refused claim.
        return true;
    }

    // One filled cell without tables holds back the whole blend, even if the position is far from
    // that cell. Values held by an earlier blend stay in force meanwhile.
    for (int cell = 0; cell < morphCellCount; ++cell)
        if (set->hasState[(size_t) cell] != 0 && set->cellTables[(size_t) cell] == nullptr)
            return true; // the tick builds the curve sets first

    if (set->cellsRevision != blend.generation)
    {
        blend.generation = set->cellsRevision;
        // The remembered results belong to the old cell contents. Clearing primed keeps
        // blendMorphRows from skipping a row whose result happens to equal the last one.
        blend.primed = false;
        blend.eqNodeCount = -1;
        processor.eqNodes().getEqNodeMorph().invalidate();
    }
    blend.active = true;
    blendHeld.store (true, std::memory_order_release);

    const float x = readPlain (processor.parameterSet().cached().morphPos, 0.0f);
    // The parameter grows upwards while grid rows count from the top: a stored 2.5 becomes row
    // 0.5, and an absent parameter reads as 3 and gives row 0.
    const float y = gridMax - std::clamp (readPlain (processor.parameterSet().cached().morphY, gridMax), 0.0f, gridMax);
    std::array<bool, morphCellCount> filled{};
    // The flags come from the snapshot because its rows and tables are what gets blended; the
    // message thread may be changing the stored cells at this moment.
    for (int cell = 0; cell < morphCellCount; ++cell)
        filled[(size_t) cell] = set->hasState[(size_t) cell] != 0;
    std::array<int, 4> cells{};
    std::array<float, 4> weights{};
    const int n = morph::cellWeights (filled, x, y, cells, weights);
    if (n == 0)
        return true;

    std::uint32_t newStages = 0;
    // Stages are made present only while at least two cells share the position; with one cell this
    // blend turns none on.
    if (n >= 2)
    {
        // An audio-side blend can only request a stage, and cellExists stays false until the next
        // flush. Without the pending bits each engine step until then would treat the stage as new
        // and start its fade again.
        const auto pending = morphPresenceRequests.load();
        for (int stage = 0; stage < numStages; ++stage)
            if ((set->presenceUnion & (1u << stage)) != 0 && !processor.stageArea().stage (stage).cellExists &&
                (pending & (1u << stage)) == 0)
                newStages |= 1u << stage;
        if (newStages != 0)
        {
            blend.primed = false;
            for (int send = 0; send < numSends; ++send)
                blend.routingBefore[(size_t) send] = routingSendParameters[(size_t) send] != nullptr
                                                         ? routingSendParameters[(size_t) send]->getValue()
                                                         : 0.0f;
        }
    }

    // The rows go first because showMorphStages looks at the sends and band counts afterwards.
    // primed is raised only after the EQ blend, which takes its negation as the order to write
    // everything.
    blendMorphRows (*set, n, cells, weights);
    blendEqNodes (*set, cells.data(), weights.data(), n, !blend.primed, side);
    blend.primed = true;

    if (newStages != 0)
        showMorphStages (newStages, side);

    if (side == Side::audioThread && services.renderingOffline())
        blendMorphCurveTables (*set, n, cells, weights);
    return true;
}

void MorphEngine::blendMorphRows (const MorphCellSnapshot& set, int n, const std::array<int, 4>& cells,
                                  const std::array<float, 4>& weights) noexcept
{
    auto& blend = morphBlend;
    const bool overrides = morphOverridesPresent.load();
    // The shorter length wins, so a snapshot whose row list does not match the configured blend
    // state cannot lead to reading past either one.
    const int rowCount = std::min ((int) set.paramItems.size(), (int) blend.lastBlended.size());
    for (int i = 0; i < rowCount; ++i)
    {
        const auto& row = set.paramItems[(size_t) i];
        const int index = row.parameterIndex;
        if (index < 0 || (std::size_t) index >= morphParameters.size() || morphParameters[(size_t) index] == nullptr)
            continue;
        auto& parameter = *morphParameters[(size_t) index];

        float t = 0.0f;
        if (row.morphClass == steppedClass)
            t = row.cellValues[(size_t) cells[0]];
        else if (n == 2)
            t = row.cellValues[(size_t) cells[0]] +
                (row.cellValues[(size_t) cells[1]] - row.cellValues[(size_t) cells[0]]) * weights[1];
        else
            for (int k = 0; k < n; ++k)
                t += row.cellValues[(size_t) cells[(size_t) k]] * weights[(size_t) k];
        // Rounding in the weighted sum can end slightly outside the normalised range.
        t = std::clamp (t, 0.0f, 1.0f);

        if (blend.primed && t == blend.lastBlended[(size_t) i])
            continue;
        // The user's own setting wins until the marks are cleared: no hold, no hand-over and no
        // band fade happen for this row.
        if (overrides && morphOverrideMarks[(size_t) index].load() != 0)
            continue;

        // Once the blend drives a parameter, the host's value lags behind until the message thread
        // flushes, so the last blended value is the one to compare with. Before that, the
        // parameter itself is the starting point.
        const float reference =
            blend.morphDriven[(size_t) index] != 0 ? blend.lastBlended[(size_t) i] : parameter.getValue();
        // A band count the blend moves crossfades even where host writes switch at once.
        if (row.extra >= 0 && row.extra < numColumns && reference != t)
            services.requestBandFade (row.extra);
        if (std::abs (reference - t) > normalisedWriteTolerance)
        {
            blend.morphDriven[(size_t) index] = 1;
            const float plain = plainOf (parameter, t);
            // Different blends can snap to the same plain value: on a range of 0 to 1 in steps of
            // 1, both 0.40 and 0.45 give 0. The hold and the model synchronisation are then left
            // out.
            if (!approximatelyEqualFloat (plain, blend.lastPlain[(size_t) index]))
            {
                blend.lastPlain[(size_t) index] = plain;
                services.holdMorphedValue (index, plain);
                const auto& id = parameter.getParameterID();
                if (id.contains ("_chanInd"))
                    for (auto& flag : processor.model().edits().curveSplitChanged)
                        flag.store (true);
                if (id.contains ("_chanAng"))
                    services.markEqDirty();
                services.requestModelAndAudioSync();
            }
            // Published even when the plain value stayed the same, because the flush writes the
            // normalised value to the host parameter.
            blend.handover.publish (i, t);
        }
        blend.lastBlended[(size_t) i] = t;
    }
}

void MorphEngine::showMorphStages (std::uint32_t newStages, Side side) noexcept
{
    auto& blend = morphBlend;
    // One bit per routing send, so numSends must not exceed 64.
    std::uint64_t changed = 0;
    for (int send = 0; send < numSends; ++send)
    {
        const auto* parameter = routingSendParameters[(size_t) send];
        if (parameter != nullptr && parameter->getValue() != blend.routingBefore[(size_t) send])
            changed |= std::uint64_t (1) << send;
    }
    services.noteMovedSends (changed);

    std::uint32_t fadeIn = 0;
    for (int stage = 0; stage < numStages; ++stage)
    {
        if ((newStages & (1u << stage)) == 0)
            continue;
        const int column = stageColumnDigit (stage);
        const float v = readPlain (processor.parameterSet().cached().columns[(size_t) (column - 1)].bands, 0.0f);
        // The parameter stores the number of bands less one: 0 or an absent address gives 1 band,
        // 1 gives 2, and the result is capped at the number of rows.
        const int bandCount = v > 0.0f ? std::min ((int) std::lround (v) + 1, numRows) : 1;
        // Presence is read before the new stages are switched on below, so two stages that appear
        // together in an empty column both count as opening it.
        bool columnPresent = false;
        for (int row = 1; row <= numRows; ++row)
            if (processor.stageArea().stage (stageAt (column, row)).cellExists)
                columnPresent = true;
        // A stage joining a split or already occupied column is not faded in here; only one that
        // opens an empty, single-band column is.
        if (bandCount < 2 && !columnPresent)
            fadeIn |= 1u << stage;
    }
    if (fadeIn != 0)
        services.fadeInStages (fadeIn);

    // The audio thread leaves the stage records alone and adds its bits to the requests;
    // flushMorphedParameters sets cellExists later. Adding with fetch_or keeps requests that have
    // not been served yet.
    if (side == Side::audioThread)
        morphPresenceRequests.fetch_or (newStages);
    else
        for (int stage = 0; stage < numStages; ++stage)
            if ((newStages & (1u << stage)) != 0)
                processor.stageArea().stage (stage).cellExists = true;
    services.requestModelAndAudioSync();
}

void MorphEngine::blendMorphCurveTables (const MorphCellSnapshot& set, int n, const std::array<int, 4>& cells,
                                         const std::array<float, 4>& weights) noexcept
{
    if (morphCurveTables == nullptr)
        return; // no cell has baked tables yet, so there is nothing to blend
    auto& blend = morphBlend;
    // Equal cells and bit-equal weights give the same tables, so the work is skipped. Ending the
    // blend sets curveCount to -1, which no real count matches, and so forces the next one
    // through.
    bool same = n == blend.curveCount;
    for (int k = 0; k < n && same; ++k)
        same =
            cells[(size_t) k] == blend.curveCells[(size_t) k] && weights[(size_t) k] == blend.curveWeights[(size_t) k];
    if (same)
        return;
    blend.curveCount = n;
    blend.curveCells = cells;
    blend.curveWeights = weights;

    for (int table = 0; table < stageCurveTableCount; ++table)
    {
        const auto& first = set.cellTables[(size_t) cells[0]][table];
        auto& result = morphCurveTables[(size_t) table];
        bool identical = true;
        for (int k = 1; k < n && identical; ++k)
        {
            const auto& other = set.cellTables[(size_t) cells[(size_t) k]][table];
            identical = std::equal (first.coarse, first.coarse + CurveTable::coarsePointCount, other.coarse) &&
                        std::equal (first.fine, first.fine + CurveTable::finePointCount, other.fine);
        }
        // Cells whose points agree in this table are copied from the first instead of summed,
        // which keeps the curve exact and carries over its flags and identity mark.
        if (n == 1 || identical)
            result = first;
        else
        {
            // The blend counts as an identity curve only if the table of every contributing cell
            // does. The mark is set anew here because the result still holds the one from an
            // earlier blend.
            bool identity = true;
            for (int point = 0; point < CurveTable::totalPointCount; ++point)
            {
                float sum = 0.0f;
                for (int k = 0; k < n; ++k)
                    sum += weights[(size_t) k] * set.cellTables[(size_t) cells[(size_t) k]][table].point (point);
                result.point (point) = sum;
            }
            for (int k = 0; k < n; ++k)
                identity = identity && set.cellTables[(size_t) cells[(size_t) k]][table].identity;
            result.identity = identity;
            result.setFlagWord (CurveTable::flagFineValid);
        }
        // Raised only after the table is complete, so whoever takes the mark finds the new points.
        morphCurveChanged[(size_t) table].store (1);
    }
}

void MorphEngine::flushMorphedParameters()
{
    // The override listener checks this origin on the calling thread. Without it the writes below
    // would be marked as user changes and the blend would stop driving those parameters.
    const ChangeOrigin origin (ChangeOrigin::morphUpdate);
    // Stages an audio-thread blend made present are turned on here, on the model's own thread.
    if (const auto shown = morphPresenceRequests.exchange (0); shown != 0)
        for (int stage = 0; stage < numStages; ++stage)
            if ((shown & (1u << stage)) != 0)
                processor.stageArea().stage (stage).cellExists = true;

    flushMorphedEqClaims();

    const auto& rows = morphRowTemplate;
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        float value = 0.0f;
        // Row i here is the row i that blendMorphRows published: the prepared rows are a copy of
        // this template in the same order. Rows that have not moved are left alone, so the host
        // sees no needless writes.
        if (!morphBlend.handover.takeIfMoved (i, value))
            continue;
        setNormalisedProgrammaticallyIfChanged (morphParameters[(size_t) rows[(size_t) i].parameterIndex], value);
    }
}

} // namespace shaper
