#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace shaper
{

/*  The baked transfer curve: 2049 points over -1..1, 2053 points of step 2^-17 around zero and the
    records of any vertical jumps; a plain record without pointers, copied as raw memory. Owned by
    curve players, frame banks and bakes; filled by one thread while nobody reads it, then read on
    any thread (the audio thread per sample): every lookup is read-only, lock- and allocation-free. */
class CurveTable
{
public:
    /*  One jump of the curve inside one section; indices are point indices of that section. */
    struct Edge
    {
        std::int32_t first;   // last point of the branch left of the jump
        std::int32_t last;    // first point of the branch right of the jump (first + 1 or + 2)
        float x;              // input at which the right branch begins
        float left1, left2;   // left branch continued to points first + 1 and first + 2
        float right1, right2; // right branch continued to points last - 1 and last - 2
    };

    static constexpr int coarsePointCount = 2049;
    static constexpr int coarseLastPoint = coarsePointCount - 1;
    static constexpr int coarseCentrePoint = 1024; // x = 0
    static constexpr float coarsePointsPerUnit = 1024.0f;

    static constexpr int finePointCount = 2053;
    static constexpr int fineLastPoint = finePointCount - 1;
    static constexpr int fineCentrePoint = 1026;          // x = 0
    static constexpr float finePointsPerUnit = 131072.0f; // 2^17

    /** Inputs smaller than this in magnitude (2^-7) are read from the fine section. */
    static constexpr float fineRangeLimit = 0.0078125f;

    /** The coarse points at x = -2^-7 and +2^-7, shared with fine points 2 and 2050. */
    static constexpr int coarsePointAtFineStart = 1016;
    static constexpr int coarsePointAtFineEnd = 1032;
    static constexpr int finePointAtFineStart = 2;
    static constexpr int finePointAtFineEnd = 2050;

    /** Both sections as one run of points: coarse 0..2048, then fine 0..2052. */
    static constexpr int totalPointCount = coarsePointCount + finePointCount;

    static constexpr int maxCoarseEdges = 48;
    static constexpr int maxFineEdges = 8;
    static constexpr int cellsPerMaskBit = 8;
    static constexpr int coarseMaskWords = 8;
    static constexpr int fineMaskWords = 9;

    /** Flag-word values written by whoever fills a table. */
    static constexpr std::uint32_t flagNothingValid = 0;
    static constexpr std::uint32_t flagFineValid = 1;

    /** Interpolation modes; any other value reads as linear. */
    enum Mode : int
    {
        linear = 0,
        cubic = 1,
        lanczos3 = 2,
        monotone = 3
    };

    float coarse[coarsePointCount];
    float fine[finePointCount];
    // These three share one 32-bit flag word: flag in the lowest byte, fine count in the next,
    // coarse count in the upper half. Read and write it as a whole through flagWord().
    std::uint8_t fineValid;
    std::uint8_t fineEdgeCount;
    std::uint16_t coarseEdgeCount;
    std::uint32_t coarseEdgeMask[coarseMaskWords];
    std::uint32_t fineEdgeMask[fineMaskWords];
    Edge coarseEdges[maxCoarseEdges];
    Edge fineEdges[maxFineEdges];
    bool identity;

    /** Below 2: no edge records anywhere; 2 or more: some section carries edge records. */
    std::uint32_t flagWord() const noexcept
    {
        return std::uint32_t (fineValid) | (std::uint32_t (fineEdgeCount) << 8) |
               (std::uint32_t (coarseEdgeCount) << 16);
    }

    void setFlagWord (std::uint32_t word) noexcept
    {
        fineValid = std::uint8_t (word & 0xffu);
        fineEdgeCount = std::uint8_t ((word >> 8) & 0xffu);
        coarseEdgeCount = std::uint16_t (word >> 16);
    }

    /** Point i of the combined run (0..4101): coarse for i <= 2048, fine above. */
    float& point (int i) noexcept { return i < coarsePointCount ? coarse[i] : fine[i - coarsePointCount]; }
    float point (int i) const noexcept { return i < coarsePointCount ? coarse[i] : fine[i - coarsePointCount]; }

    /** [any thread] The input at which point i of the combined run is sampled. Inline: the bakes
        ask for it at every point. */
    static float pointInput (int i) noexcept
    {
        constexpr float coarseStep = 2.0f / 2048.0f; // 2 x 2^-11
        constexpr float fineStep = 1.0f / finePointsPerUnit;
        // Fine point j sits at combined index 2049 + j, so its offset from zero is i - 2049 - 1026.
        constexpr int fineZeroInRun = coarsePointCount + fineCentrePoint;

        if (i < coarsePointCount)
            return float (i) * coarseStep - 1.0f;

        return float (i - fineZeroInRun) * fineStep;
    }

    /** [any thread] Zero-fills the table and sets `identity`: every reader returns x until it is filled. */
    static void makeBlank (CurveTable& table) noexcept;

    /** [any thread] Fills both sections with the identity, flag word 1, `identity` set; edge data untouched. */
    static void makeIdentity (CurveTable& table) noexcept;

    /** [any thread] What makeBlank then makeIdentity leave, copied from identityTable(). */
    static void makeBlankIdentity (CurveTable& table) noexcept;

    /** [any thread] Rebuilds the fine section from the coarse one; drops every edge record. */
    static void refillFine (CurveTable& table) noexcept;

    /** [any thread] The one process-wide identity table, built at start-up; never changes. */
    static const CurveTable& identityTable() noexcept;

    /** [any thread] Plain lookup, for tables whose flag word is below 2. A NaN input is returned
        unchanged; inputs beyond -1..1 read the end points. */
    static float lookup (const CurveTable& table, float x, int mode) noexcept;

    /** [any thread] Whether lookupEdgeAware may read cell `cell` of the fine or the coarse section
        across a recorded jump: its cell's mask bit is set. Every other cell it reads as lookup. */
    bool edgeMaskCovers (bool fineSection, int cell) const noexcept
    {
        constexpr int bitsPerWord = 32;
        const int bit = cell / cellsPerMaskBit;
        const int word = bit / bitsPerWord;
        if (bit < 0 || word >= (fineSection ? fineMaskWords : coarseMaskWords))
            return false;
        return (((fineSection ? fineEdgeMask : coarseEdgeMask)[word] >> (bit % bitsPerWord)) & 1u) != 0;
    }

    /** [any thread] The jump record that lookupEdgeAware reads cell `cell` of the fine or the
        coarse section across in the linear and cubic modes, or null where it reads the cell as
        lookup does: for a reader that has found the cell already. */
    const Edge* coveringEdge (bool fineSection, int cell) const noexcept
    {
        return edgeMaskCovers (fineSection, cell) ? recordCovering (fineSection, cell) : nullptr;
    }

    /** [any thread] coveringEdge's search of the records, for a cell whose mask bit is set. */
    const Edge* recordCovering (bool fineSection, int cell) const noexcept;

    /** [any thread] Reads each side of a recorded jump from its own branch (flag word 2 or more). */
    static float lookupEdgeAware (const CurveTable& table, float x, int mode) noexcept;

    /** [any thread] Coarse-section lookup without clamping and without the fine section. */
    static float lookupCoarse (const CurveTable& table, float x, int mode) noexcept;

    /** [any thread] The kernels on one cell of one section (fraction 0..1). */
    static float interpolateCoarse (const CurveTable& table, int cell, float fraction, int mode) noexcept;
    static float interpolateFine (const float* fineSection, int cell, float fraction, int mode) noexcept;

    /** [any thread] The kernel for a cell covered by an edge record, on a section whose last point
        index is lastPoint; only modes 0 and 1 reach it. A record outside the section is ignored. */
    static float interpolateAcrossEdge (const float* section, int lastPoint, const Edge& edge, float x, int cell,
                                        float fraction, int mode) noexcept;

    /** The exact curve a table was sampled from, as the edge analysis re-evaluates it near a jump:
        a plain function and its context, so that no call allocates. */
    struct EdgeEvaluator
    {
        float (*function) (const void* context, float x) = nullptr;
        const void* context = nullptr;
        // The same function over several inputs at once, bit for bit; null when the curve has none.
        void (*many) (const void* context, const float* xs, float* values, int count) = nullptr;

        float operator() (float x) const noexcept { return function (context, x); }

        /** values[k] = (*this) (xs[k]) for k below count. */
        void evaluateMany (const float* xs, float* values, int count) const noexcept
        {
            if (many != nullptr)
                many (context, xs, values, count);
            else
                for (int k = 0; k < count; ++k)
                    values[k] = function (context, xs[k]);
        }

        /** Wraps a callable that outlives the evaluator. */
        template <typename Callable>
        static EdgeEvaluator of (const Callable& callable) noexcept
        {
            return { [] (const void* c, float x) { return (*static_cast<const Callable*> (c)) (x); }, &callable };
        }

        /** Wraps a callable that outlives the evaluator and also answers many (xs, values, count)
            with its own values, bit for bit. */
        template <typename Callable>
        static EdgeEvaluator ofMany (const Callable& callable) noexcept
        {
            auto evaluator = of (callable);
            evaluator.many = [] (const void* c, const float* xs, float* values, int count)
            { static_cast<const Callable*> (c)->many (xs, values, count); };
            return evaluator;
        }
    };

    /** [the thread that filled the table] Finds the jumps of a freshly filled table, locates them on
        the exact curve and records those that reading across them improves. inner and outer are the
        soft edge's centre and end ramp lengths in coarse points (0 without a soft edge). Rewrites the
        edge counts and masks (keeping the fine-valid bit) and the records, nothing else; returns the
        number of coarse jumps that passed validation. Allocates nothing. */
    static int findEdges (CurveTable& table, const EdgeEvaluator& evaluator, int inner, int outer) noexcept;

    /** [any thread] The two section passes; each returns its accepted jumps and stores its records. */
    static int findCoarseEdges (CurveTable& table, const EdgeEvaluator& evaluator, int zoneFirst, int zoneLast,
                                int endMargin) noexcept;
    static int findFineEdges (CurveTable& table, const EdgeEvaluator& evaluator, int zoneFirst, int zoneLast) noexcept;

    /** [any thread] How far cell c's step of section y[0..lastPoint] stands out from its neighbours'
        steps; needs 1 <= c <= lastPoint - 2. */
    static float jumpScore (const float* section, int lastPoint, int cell) noexcept;

    /** [any thread] Some cell of firstCell..lastCell (both included) scores above the jump threshold. */
    static bool hasJumpCandidate (const float* section, int lastPoint, int firstCell, int lastCell) noexcept;

    /** [any thread] "ZEMRA_EDGES_OFF" was present in the environment at start-up (any value). */
    static bool edgesSwitchedOff() noexcept;

    /** [any thread] The value of a table as every holder reads it: x for the identity, else the
        plain or the edge-aware lookup chosen by the flag word. */
    static float read (const CurveTable& table, float x, int mode) noexcept
    {
        if (table.identity)
            return x;

        return table.flagWord() < 2 ? lookup (table, x, mode) : lookupEdgeAware (table, x, mode);
    }
};

static_assert (std::is_trivially_copyable<CurveTable>::value, "tables are copied as raw memory");
static_assert (std::is_standard_layout<CurveTable>::value, "tables are shared as plain records");
static_assert (sizeof (CurveTable::Edge) == 7 * 4, "an edge record is seven 32-bit fields");
static_assert (offsetof (CurveTable, fineEdgeCount) == offsetof (CurveTable, fineValid) + 1 &&
                   offsetof (CurveTable, coarseEdgeCount) == offsetof (CurveTable, fineValid) + 2 &&
                   offsetof (CurveTable, fineValid) % 4 == 0,
               "the flag and both edge counts form one aligned 32-bit word");

/** Phases of the Lanczos-3 kernel (one row per 1/128 of a cell, row 128 is fraction 1) by six taps. */
constexpr int lanczosPhaseCount = 129;
constexpr int lanczosTapCount = 6;
using LanczosWeightTable = std::array<std::array<float, lanczosTapCount>, lanczosPhaseCount>;

/** [any thread] The process-wide normalised Lanczos-3 weights, built once on first use. */
const LanczosWeightTable& lanczos3Weights() noexcept;

/** [any thread] out = a + (b - a) x r point by point. The fine section is blended only when both inputs have a
    valid one, and out's flag word becomes 1; otherwise it becomes 0. out loses its edge records and its identity
    flag. out may be the same table as a or b. */
void blendTables (CurveTable& out, const CurveTable& a, const CurveTable& b, float r) noexcept;

} // namespace shaper
