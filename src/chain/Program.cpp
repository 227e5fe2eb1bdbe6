/*
 * Turns a list of ops into a flat sequence of steps and supplies the arithmetic that evaluates
 * them. compile resolves ops to bindings, stages the pad steps, then emits pads and the two
 * precedence lists in a fixed order, skipping list entries that a pad already carries; ops between
 * two nodes become segment steps. Steps refer to ops by index, so control values are read later.
 * prepareParams then turns controls into parameters, expandCorners splits fractional integers into
 * weighted sets, and the evalBlended functions mix the kernel results over those sets.
 */
#include "chain/Program.h"

#include "chain/Chain.h"
#include "chain/algo/AlgoCatalogue.h"

#include <cmath>
#include <cstring>

namespace shaper::chain
{

namespace
{
    constexpr float activeThreshold = 0.0001f;
    constexpr float syncActiveAbove = 1.0001f;
    constexpr float rotateActiveAbove = 0.000001f;
    constexpr int maxQuantizeExponent = 31;
    constexpr int quantizeBase = 33;
    constexpr int tamePad = 4;
    // Two dimensions give 2 x 2 = 4 corners, which fills CornerSet exactly; raising this needs a
    // larger CornerSet::maxCorners.
    constexpr int maxIntegerDimensions = 2;
    constexpr std::uint8_t placementClassFlag = 3;

    // The whole part of a control as an integer, defined for every input (NaN reads as 0).
    long long wholePart (float value) noexcept
    {
        constexpr float limit = 1.0e15f;
        // The negated test also catches NaN. Casting a float beyond the range of long long is
        // undefined, so large values are cut to 1e15 in magnitude first.
        if (!(std::abs (value) < limit))
            return std::isnan (value) ? 0 : (value > 0 ? (long long) limit : -(long long) limit);
        // Rounds down, not towards zero: -0.5 gives -1, which pairs with the 0.5 that fraction
        // returns.
        return (long long) std::floor (value);
    }

    // Infinities and NaN fail the comparison and give 0, where a plain subtraction would give NaN.
    float fraction (float value) noexcept
    {
        const float whole = std::floor (value);
        return value > whole ? value - whole : 0.0f;
    }

    // Counts down as the exponent rises: 1 gives 32, 30 gives 3, and 31 or more stays at 2. Below
    // 1 the result is 0.
    int quantizeLevel (long long exponent) noexcept
    {
        if (exponent < 1)
            return 0;
        if (exponent >= maxQuantizeExponent)
            return 2;
        return quantizeBase - (int) exponent;
    }

    // Stricter than firstUnboundWithId: an op on a pad is refused as well, so emitList never picks
    // a pad op as its valueOp.
    bool isFreeOp (const Op& op) noexcept
    {
        return op.padSlot == Op::noPad && op.leftNodeUid == 0 && op.leftNodeIndex < 0;
    }
    bool sameId (const Op& op, const char* id) noexcept
    {
        return op.hasAlgoId (id);
    }

    // Returns the lowest matching index, or -1. The pad slot is not tested here, so pad ops can
    // match too; n must not exceed ops.size().
    int firstUnboundWithId (const std::vector<Op>& ops, int n, const char* id) noexcept
    {
        for (int i = 0; i < n; ++i)
            if (!ops[(size_t) i].isNodeBound() && sameId (ops[(size_t) i], id))
                return i;
        return -1;
    }

    // Ids that do not bind leave no gap in the list. The pointer is stored, not the text, so the
    // id must live as long as the list.
    void addEntry (PrecedenceList& list, const char* id)
    {
        algo::OpBinding binding;
        if (list.count >= PrecedenceList::maxEntries || !algo::resolveOpBinding (id, binding, nullptr))
            return;
        list.steps[list.count] = Step::fromBinding (binding);
        list.ids[list.count] = id;
        ++list.count;
    }
} // namespace

//==============================================================================
Step Step::fromBinding (const algo::OpBinding& binding) noexcept
{
    Step step;
    step.kind = binding.kind;
    step.axisBits = binding.axisBits;
    step.neutralMask = binding.neutralMask;
    step.kernel = binding.kernel;
    // The size comes from the destination, so the binding's array must hold at least
    // Op::controlCount floats.
    std::memcpy (step.neutralValues, binding.neutralValues.data(), sizeof (step.neutralValues));
    step.prepare = binding.prepare;
    step.integerMask = binding.integerMask;
    step.reseedMask = binding.reseedMask;
    step.reseedCount = binding.reseedCount;
    return step;
}

// Compares what is computed, not which ops feed it. axisBits must take part because steps of kind
// transform can differ in their axes alone.
bool Step::sameBinding (const Step& other) const noexcept
{
    return kind == other.kind && axisBits == other.axisBits && kernel.position == other.kernel.position &&
           kernel.value == other.kernel.value && kernel.table == other.kernel.table;
}

bool Step::prepareParams (const float* c, float* p) const noexcept
{
    if (kind == transform)
    {
        // The axes write separate slots: stretch 0, 1, 5, radial 2, 6, skew 3, 4, 7. Calls for
        // different axes can therefore fill one shared array without overwriting each other. The
        // last control of each axis is copied but does not make the step active.
        bool active = false;
        if ((axisBits & stretchAxis) != 0)
        {
            p[0] = c[0];
            p[1] = c[1];
            p[5] = c[2];
            active = active || c[0] != 0.0f || c[1] != 0.0f;
        }
        if ((axisBits & radialAxis) != 0)
        {
            p[2] = c[0];
            p[6] = c[1];
            active = active || c[0] != 0.0f;
        }
        if ((axisBits & skewAxis) != 0)
        {
            p[3] = c[0];
            p[4] = c[1];
            p[7] = c[2];
            active = active || c[0] != 0.0f || c[1] != 0.0f;
        }
        return active;
    }

    // Later cases overwrite single slots of this copy. The two arrays must not overlap.
    std::memcpy (p, c, sizeof (float) * Op::controlCount);

    switch (kind)
    {
    case sync:
        return c[0] > syncActiveAbove;
    case crossCrush:
    {
        // Both neighbouring whole values and the blend between them: 1.5 gives 1, 2 and 0.5 and is
        // active, because the upper neighbour reaches 2. Exactly 1 is inactive.
        const long long whole = wholePart (c[0]);
        p[0] = (float) whole;
        p[1] = (float) (whole + 1);
        p[2] = fraction (c[0]);
        return whole >= 2 || (p[2] > 0.0f && whole + 1 >= 2);
    }
    case gamma:
        return std::abs (c[0]) > activeThreshold;
    case wiggle:
    case ripple:
    case comb:
        return c[1] > activeThreshold;
    case harmonic:
        return std::abs (c[0]) > activeThreshold || std::abs (c[1]) > activeThreshold;
    case bounce:
    case lowPass:
    case coil:
        return c[0] > activeThreshold;
    case quantize:
    {
        // A control of 4.5 gives the levels 29 and 28 with blend 0.5. At 0.25 the levels are 0 and
        // 32, and the fraction alone makes the step active.
        const long long exponent = wholePart (c[0]);
        p[0] = (float) quantizeLevel (exponent);
        p[1] = (float) quantizeLevel (exponent + 1);
        p[2] = fraction (c[0]);
        return p[0] >= 2.0f || p[2] > 0.0f;
    }
    case rotate:
        return std::abs (c[0]) > rotateActiveAbove;
    case valueKernel:
    case positionKernel:
    case tableKernel:
    case soften:
    {
        bool active = false;
        // Controls outside neutralMask never activate the step. Writing the test as a negated
        // equality makes NaN count as a departure from neutral.
        for (int i = 0; i < Op::controlCount; ++i)
            if ((neutralMask & (1u << i)) != 0 && !(c[i] == neutralValues[i]))
                active = true;
        // The hook is skipped for an inactive step, so after a false return the parameters are
        // still the raw controls.
        if (active && prepare != nullptr)
            prepare (p);
        return active;
    }
    default:
        return false;
    }
}

bool Step::expandCorners (const float* controls, const float* params, CornerSet& corners) const noexcept
{
    if (integerMask == 0 && reseedMask == 0)
        return false;

    struct Dimension
    {
        int control = -1;
        float low = 0.0f;
        float high = 0.0f;
        float weight = 0.0f;
        bool reseed = false;
    };

    Dimension dimensions[maxIntegerDimensions];
    int count = 0;

    // Lower control indices win. Once two dimensions are taken, further fractional integers keep
    // the value they have in params, and a seed crossfade is left out.
    for (int j = 0; j < Op::controlCount && count < maxIntegerDimensions; ++j)
    {
        if ((integerMask & (1u << j)) == 0)
            continue;
        // For example, 3.25 becomes low 3, high 4 and weight 0.25 for the high side. A whole value
        // needs no dimension.
        const float v = controls[j];
        const float whole = std::floor (v);
        if (!(v == whole))
            dimensions[count++] = { j, whole, whole + 1.0f, v - whole, false };
    }

    float crossfade = 0.0f;
    // reseedCount is the index of the control that holds the crossfade amount. Capping it at 6
    // leaves at least one slot behind it for a previous seed.
    if (reseedMask != 0 && reseedCount >= 0 && reseedCount <= 6 && controls[reseedCount] > 0.0f &&
        count < maxIntegerDimensions)
    {
        crossfade = controls[reseedCount];
        dimensions[count++] = { -1, 0.0f, 0.0f, 1.0f - crossfade, true };
    }

    if (count == 0)
        return false;

    // Bit l of the corner number selects the high side of dimension l. With high weights 0.25 and
    // 0.5 the four corners weigh 0.375, 0.125, 0.375 and 0.125, which sum to 1.
    corners.count = 1 << count;

    for (int corner = 0; corner < corners.count; ++corner)
    {
        float* p = corners.params[corner];
        std::memcpy (p, params, sizeof (float) * Op::controlCount);
        float weight = 1.0f;

        for (int l = 0; l < count; ++l)
        {
            const bool set = (corner & (1 << l)) != 0;
            const auto& dimension = dimensions[l];

            if (!dimension.reseed)
            {
                p[dimension.control] = set ? dimension.high : dimension.low;
                weight *= set ? dimension.weight : 1.0f - dimension.weight;
                continue;
            }

            // The previous seeds sit behind the crossfade amount, one per re-seed control.
            int m = 0;
            for (int i = 0; i < Op::controlCount; ++i)
            {
                if ((reseedMask & (1u << i)) == 0)
                    continue;
                // With reseedCount 4 and seeds in controls 0 and 1, the previous seeds are read
                // from 5 and 6. A position past the last control falls back to the current seed.
                const int previous = reseedCount + 1 + m;
                p[i] = set || previous > Op::controlCount - 1 ? controls[i] : controls[previous];
                ++m;
            }
            // The set side carries the current seeds, so an amount of 1 hears just the previous
            // ones and the current ones take over as it falls to 0.
            weight *= set ? 1.0f - crossfade : crossfade;
        }

        // Runs after the overrides, since values the hook derives from a replaced control would
        // otherwise be stale.
        if (prepare != nullptr)
            prepare (p);
        corners.weights[corner] = weight;
    }

    return true;
}

void Step::roundIntegers (float* params) const noexcept
{
    for (int i = 0; i < Op::controlCount; ++i)
        if ((integerMask & (1u << i)) != 0)
            params[i] = std::round (params[i]);

    // Must follow the rounding, so that the hook works from whole numbers.
    if (prepare != nullptr)
        prepare (params);
}

float Step::evalBlended (const CornerSet* cornerSets, int cornerIndex, algo::PositionKernel kernel, const float* params,
                         float x) noexcept
{
    if (kernel == nullptr)
        return x;
    // The upper bound of cornerIndex is not checked; it must lie inside the array.
    if (cornerIndex < 0 || cornerSets == nullptr)
        return kernel (x, params);

    const auto& set = cornerSets[cornerIndex];
    // Relies on the two weights summing to 1, as expandCorners leaves them. When both kernel
    // results agree, the blend returns that value exactly.
    if (set.count == 2)
    {
        const float y0 = kernel (x, set.params[0]);
        const float y1 = kernel (x, set.params[1]);
        return y0 + (y1 - y0) * set.weights[1];
    }

    float sum = 0.0f;
    // The cap keeps reads inside the arrays. A default CornerSet has count 1 but weight 0 and
    // would sum to 0, so an unexpanded step has to use index -1.
    for (int corner = 0; corner < std::min (set.count, CornerSet::maxCorners); ++corner)
        sum += set.weights[corner] * kernel (x, set.params[corner]);
    return sum;
}

// Differs from evalBlended in what passes through: without a kernel the current value y is
// returned, not the position x.
float Step::evalBlendedValue (const CornerSet* cornerSets, int cornerIndex, algo::ValueKernel kernel,
                              const float* params, float x, float y) noexcept
{
    if (kernel == nullptr)
        return y;
    if (cornerIndex < 0 || cornerSets == nullptr)
        return kernel (x, y, params);

    const auto& set = cornerSets[cornerIndex];
    if (set.count == 2)
    {
        const float y0 = kernel (x, y, set.params[0]);
        const float y1 = kernel (x, y, set.params[1]);
        return y0 + (y1 - y0) * set.weights[1];
    }

    float sum = 0.0f;
    for (int corner = 0; corner < std::min (set.count, CornerSet::maxCorners); ++corner)
        sum += set.weights[corner] * kernel (x, y, set.params[corner]);
    return sum;
}

//==============================================================================
const PrecedenceList& warpPrecedence()
{
    // A function-local static is initialised once even when several threads arrive together. The
    // order of the addEntry calls is the evaluation order.
    static const PrecedenceList list = []
    {
        PrecedenceList built;
        for (const char* id :
             { "warp.sync", "warp.xcrush", "xform.radial", "xform.stretch", "xform.skew", "warp.gamma", "warp.wiggle",
               "warp.ripple", "warp.harmonic", "warp.bounce", "warp.comb", "warp.quantize" })
            addEntry (built, id);

        const auto constants = algo::constantDescriptorsView();
        // A descriptor with both kernels is left to the next loop, so it cannot be entered twice.
        for (const auto& desc : constants)
            if (desc.valueKernel != nullptr && desc.nodePositionKernel == nullptr)
                addEntry (built, desc.id);
        // Position algorithms are added in reverse catalogue order, so the last descriptor is
        // evaluated first among them.
        for (int i = constants.count; --i >= 0;)
            if (constants[i].nodePositionKernel != nullptr)
                addEntry (built, constants[i].id);

        for (const char* id : { "curve.lp", "warp.coil", "curve.rotate" })
            addEntry (built, id);
        return built;
    }();
    return list;
}

const PrecedenceList& tamePrecedence()
{
    static const PrecedenceList list = []
    {
        PrecedenceList built;
        // Soften is admitted by its id, so its place in the list does not depend on having a table
        // kernel.
        for (const auto& desc : algo::groupDescriptors())
            if (desc.tableKernel != nullptr || std::strcmp (desc.id, "tame.soften") == 0)
                addEntry (built, desc.id);
        return built;
    }();
    return list;
}

ProgramPtr compile (const std::vector<Op>& ops)
{
    auto program = std::make_shared<Program>();
    // The cap also protects the narrow index fields: the highest op index is 111, which fits
    // std::int8_t, and anything above 127 would not.
    const int n = (int) std::min<size_t> (ops.size(), (size_t) maxCompiledOps);

    // One op per transform serves the whole program: withTransforms stamps the same three indices,
    // or -1, into pad and list steps alike.
    const auto stretchOp = (std::int8_t) firstUnboundWithId (ops, n, "xform.stretch");
    const auto radialOp = (std::int8_t) firstUnboundWithId (ops, n, "xform.radial");
    const auto skewOp = (std::int8_t) firstUnboundWithId (ops, n, "xform.skew");

    auto withTransforms = [=] (Step step, int valueOp)
    {
        step.valueOp = (std::int8_t) valueOp;
        step.stretchOp = stretchOp;
        step.radialOp = radialOp;
        step.skewOp = skewOp;
        return step;
    };

    struct StagedStep
    {
        Step step;
        std::uint8_t pad = 0;
    };
    // Staging comes first because ops may arrive in any pad order, and emitList has to know about
    // the TAME pad's steps before those are emitted.
    StagedStep staged[Program::maxStagedPadSteps];
    int stagedCount = 0;

    for (int i = 0; i < n; ++i)
    {
        const auto& op = ops[(size_t) i];
        if (op.padSlot == Op::noPad)
            continue;

        algo::OpBinding binding;
        algo::NodeStateKernel nodeState = nullptr;
        if (algo::resolveOpBinding (op.algoId, binding, &nodeState))
        {
            if (stagedCount < Program::maxStagedPadSteps)
                staged[stagedCount++] = { withTransforms (Step::fromBinding (binding), i), op.padSlot };
            continue;
        }

        // The curve model's own node kernel list covers the first op of each node-state
        // algorithm; the program lists the others.
        if (nodeState == nullptr || firstUnboundWithId (ops, n, op.algoId) == i ||
            program->nodeStateCount >= Program::maxNodeStates)
            continue;

        // Example: if pad ops 3 and 7 share a node-state algorithm and no earlier unbound op has
        // it, op 3 is skipped as the first and op 7 gets this entry.
        auto& entry = program->nodeStates[program->nodeStateCount++];
        entry.kernel = nodeState;
        entry.opIndex = (std::uint8_t) i;
        // For an id that is not a built-in the neutral mask stays 0.
        if (const auto* desc = algo::findBuiltin (op.algoId))
            desc->neutralSet (entry.neutralMask, entry.neutralValues);
    }

    auto emit = [&program] (const Step& step)
    {
        if (program->stepCount < Program::maxSteps)
            program->steps[program->stepCount++] = step;
    };

    auto emitPad = [&] (int pad)
    {
        for (int s = 0; s < stagedCount; ++s)
            if (staged[s].pad == pad)
                emit (staged[s].step);
    };

    auto emitList = [&] (const PrecedenceList& list)
    {
        for (int e = 0; e < list.count; ++e)
        {
            // An algorithm staged on a pad runs at the pad's position instead of here; otherwise
            // it would be applied twice.
            bool taken = false;
            for (int s = 0; s < stagedCount && !taken; ++s)
                taken = staged[s].step.sameBinding (list.steps[e]);
            if (taken)
                continue;

            // Stays -1 when no free op carries the algorithm; the step is emitted all the same.
            int valueOp = -1;
            for (int i = 0; i < n && valueOp < 0; ++i)
                if (isFreeOp (ops[(size_t) i]) && sameId (ops[(size_t) i], list.ids[e]))
                    valueOp = i;
            emit (withTransforms (list.steps[e], valueOp));
        }
    };

    // Steps are stored in emission order, so reordering these calls changes the order of
    // evaluation.
    for (int pad = 0; pad < tamePad; ++pad)
        emitPad (pad);
    emitList (warpPrecedence());
    emitPad (tamePad);
    emitList (tamePrecedence());

    for (int i = 0; i < n && program->segmentCount < Program::maxSegments; ++i)
    {
        const auto& op = ops[(size_t) i];
        algo::OpBinding binding;
        if (op.leftNodeUid == 0 || op.rightNodeUid == 0 || !algo::resolveOpBinding (op.algoId, binding, nullptr))
            continue;

        // Built-in warps are looked up before descriptors. Class 0, which includes ids found in
        // neither, gets no segment.
        int opClass = 0;
        if (const auto* warp = algo::findBuiltinWarp (op.algoId))
            opClass = warp->opClass;
        else if (const auto* desc = algo::findBuiltin (op.algoId))
            opClass = desc->opClass;
        if (opClass == 0)
            continue;

        const auto* desc = algo::find (op.algoId);
        // The slot is claimed after the last test, so skipped ops leave no holes; the loop
        // condition guarantees there is room.
        auto& segment = program->segments[program->segmentCount++];
        // Only valueOp is attached; the three transform indices stay at -1.
        segment.step = Step::fromBinding (binding);
        segment.step.valueOp = (std::int8_t) i;
        segment.leftNodeUid = op.leftNodeUid;
        segment.rightNodeUid = op.rightNodeUid;
        segment.edge = op.edge;
        segment.opClass = (std::uint8_t) opClass;
        segment.classFlag = opClass == 2 && desc != nullptr && desc->placement == placementClassFlag;
    }

    return program;
}

const ProgramPtr& catalogueProgram()
{
    // The first caller compiles on its own thread while others wait. The static pointer keeps the
    // program alive, so the returned reference stays valid.
    static const ProgramPtr program = compile (catalogueChain()->ops);
    return program;
}

} // namespace shaper::chain
