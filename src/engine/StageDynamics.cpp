#include "engine/StageDynamics.h"

#include "engine/CpuFeatures.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The span loop's AVX2 form is compiled in beside the SSE2 one where GCC or Clang can target it
// function by function; which runs is chosen at run time.
#if QUORVANEL_AVX2_FORMS
#include <immintrin.h>
#endif

namespace shaper
{

namespace
{
    /** CurveTable::read's lookup for a table that is not the identity: edge-aware for a table with
        edge records, else plain, in the interpolation mode given. */
    template <int mode>
    inline float readAs (const CurveTable& table, float x, bool edgeAware) noexcept
    {
        return edgeAware ? CurveTable::lookupEdgeAware (table, x, mode) : tableKernels::plainLookupAs<mode> (table, x);
    }

    /** A span's read of one input at lane j (frame j / 2), in the interpolation mode. */
    template <int mode, typename Reads>
    inline float spanRead (const Reads& reads, float x, int lane) noexcept
    {
        if (reads.ratios == nullptr)
            return readAs<mode> (*reads.table, x, reads.edgeAware);
        const float to = reads.to.table != nullptr ? readAs<mode> (*reads.to.table, x, reads.to.edgeAware) : x;
        const float from = reads.from.table != nullptr ? readAs<mode> (*reads.from.table, x, reads.from.edgeAware) : x;
        return from + (to - from) * reads.ratios[lane / 2];
    }

    /** The lanes of a linear read whose cell an edge record covers take the read across it that
        lookupEdgeAware gives their input: with edge records, lookupEdgeAware reads every other cell
        as the plain lookup does, so the lanes then hold CurveTable::read's values. Lane j read cell
        cells[j] at fractions[j] of the fine section where bit j of fineLanes is set, else of the
        coarse one; x holds the lanes' inputs clamped to -1..1 (any value in a NaN's lane, which the
        caller puts back), value their plain values. */
    template <int lanes>
    inline void readAcrossEdges (const CurveTable& table, const std::int32_t* cells, int fineLanes, const float* x,
                                 const float* fractions, float* value) noexcept
    {
        for (int j = 0; j < lanes; ++j)
        {
            const bool fine = ((fineLanes >> j) & 1) != 0;
            if (const auto* edge = table.coveringEdge (fine, cells[j]))
                value[j] = fine ? CurveTable::interpolateAcrossEdge (table.fine, CurveTable::fineLastPoint, *edge, x[j],
                                                                     cells[j], fractions[j], CurveTable::linear)
                                : CurveTable::interpolateAcrossEdge (table.coarse, CurveTable::coarseLastPoint, *edge,
                                                                     x[j], cells[j], fractions[j], CurveTable::linear);
        }
    }

    /** CurveTable::recordCovering for the masked lanes of one read, which lie close together: the
        same record. That search takes the first of the two records from the first whose `first`
        is at least cell - 2 (the records are sorted by `first`); `bound` keeps that record (or the
        end) from the lane before in the same section, null before the first, and is searched
        again only where it is not the one for this cell. */
    inline const CurveTable::Edge* recordCoveringNear (const CurveTable& table, bool fine, int cell,
                                                       const CurveTable::Edge*& bound) noexcept
    {
        const CurveTable::Edge* edges = fine ? table.fineEdges : table.coarseEdges;
        const int count = fine ? std::min (int (table.fineEdgeCount), CurveTable::maxFineEdges)
                               : std::min (int (table.coarseEdgeCount), CurveTable::maxCoarseEdges);
        const CurveTable::Edge* end = edges + count;
        const int key = cell - 2;
        if (bound == nullptr || !((bound == edges || bound[-1].first < key) && (bound == end || bound->first >= key)))
            bound = std::lower_bound (edges, end, key,
                                      [] (const CurveTable::Edge& e, int k) noexcept { return e.first < k; });
        const int lastPoint = fine ? CurveTable::fineLastPoint : CurveTable::coarseLastPoint;
        const CurveTable::Edge* found = bound;
        for (int tested = 0; tested < 2 && found != end; ++tested, ++found)
            if (found->first >= 0 && found->last > found->first && found->last <= lastPoint &&
                found->first - 1 <= cell && cell <= found->last)
                return found;
        return nullptr;
    }

    /** recordCoveringNear's bounds of one table, coarse and fine section, kept by a loop over
        groups of lanes of that table: neighbouring groups mostly read near the same record, so the
        bound of one group mostly holds for the next. Null until a search has set it. */
    struct EdgeBounds
    {
        const CurveTable::Edge* bound[2]{ nullptr, nullptr };
    };

    /** readAcrossEdges for the lanes whose bits are set in maskedLanes, lanes whose cells' mask
        bits the caller has found set: the others are left as they are, as readAcrossEdges leaves
        every lane whose cell has no mask bit. `bounds` belongs to this table. */
    inline void readMaskedLanesAcrossEdges (const CurveTable& table, const std::int32_t* cells, int fineLanes,
                                            int maskedLanes, const float* x, const float* fractions, float* value,
                                            EdgeBounds& hints) noexcept
    {
        const CurveTable::Edge** bounds = hints.bound;
        for (; maskedLanes != 0; maskedLanes &= maskedLanes - 1)
        {
            const int j = __builtin_ctz ((unsigned) maskedLanes);
            const bool fine = ((fineLanes >> j) & 1) != 0;
            if (const auto* edge = recordCoveringNear (table, fine, cells[j], bounds[fine ? 1 : 0]))
                value[j] = fine ? CurveTable::interpolateAcrossEdge (table.fine, CurveTable::fineLastPoint, *edge, x[j],
                                                                     cells[j], fractions[j], CurveTable::linear)
                                : CurveTable::interpolateAcrossEdge (table.coarse, CurveTable::coarseLastPoint, *edge,
                                                                     x[j], cells[j], fractions[j], CurveTable::linear);
        }
    }

    /** Whether some lane's cell has its mask bit set (see readAcrossEdges). */
    template <int lanes>
    inline bool anyCellMasked (const CurveTable& table, const std::int32_t* cells, int fineLanes) noexcept
    {
        bool masked = false;
        for (int j = 0; j < lanes; ++j)
            masked = masked || table.edgeMaskCovers (((fineLanes >> j) & 1) != 0, cells[j]);
        return masked;
    }

#if defined(__SSE2__)
    /** tableKernels::plainLookupAs<linear> on four inputs at once, the same value in every lane:
        the cell search in vector arithmetic (a NaN passes, beyond -1..1 the end points, the fine
        section near 0), the points read lane by lane, the interpolation in vector arithmetic. With
        edgeAware, CurveTable::read's values for a table with edge records (see readAcrossEdges). */
    template <bool edgeAware = false>
    inline __m128 linearLookup4 (const CurveTable& table, __m128 x) noexcept
    {
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 signBit = _mm_set1_ps (-0.0f);
        const __m128 isNaN = _mm_cmpunord_ps (x, x);
        // clampUnit for every lane that is a number; the NaN lanes are put back at the end.
        const __m128 xc = _mm_min_ps (_mm_max_ps (x, _mm_set1_ps (-1.0f)), one);
        const __m128 fine = (table.fineValid & 1u) != 0
                                ? _mm_cmplt_ps (_mm_andnot_ps (signBit, xc), _mm_set1_ps (CurveTable::fineRangeLimit))
                                : _mm_setzero_ps();
        // Within -1..1 the coarse clamp at 2^23 changes nothing.
        const __m128 scale = _mm_or_ps (_mm_and_ps (fine, _mm_set1_ps (CurveTable::finePointsPerUnit)),
                                        _mm_andnot_ps (fine, _mm_set1_ps (CurveTable::coarsePointsPerUnit)));
        const __m128 u = _mm_mul_ps (xc, scale);

        // std::floor: truncate, one less where truncation went up; the sign of u (a floor of -0
        // is -0, of a negative value negative, of a positive one positive).
        const __m128i truncated = _mm_cvttps_epi32 (u);
        const __m128 truncatedValue = _mm_cvtepi32_ps (truncated);
        const __m128 roundedUp = _mm_cmpgt_ps (truncatedValue, u);
        const __m128 whole =
            _mm_or_ps (_mm_sub_ps (truncatedValue, _mm_and_ps (roundedUp, one)), _mm_and_ps (u, signBit));
        const __m128i k = _mm_add_epi32 (truncated, _mm_castps_si128 (roundedUp));
        __m128 t = _mm_sub_ps (u, whole);

        // Fine cells k + 1026 (always inside); coarse cells k + 1024, the last one read at 1.
        const __m128i fineCell = _mm_add_epi32 (k, _mm_set1_epi32 (CurveTable::fineCentrePoint));
        __m128i coarseCell = _mm_add_epi32 (k, _mm_set1_epi32 (CurveTable::coarseCentrePoint));
        const __m128i beyond = _mm_andnot_si128 (
            _mm_castps_si128 (fine), _mm_cmpgt_epi32 (coarseCell, _mm_set1_epi32 (CurveTable::coarseLastPoint - 1)));
        coarseCell = _mm_or_si128 (_mm_and_si128 (beyond, _mm_set1_epi32 (CurveTable::coarseLastPoint - 1)),
                                   _mm_andnot_si128 (beyond, coarseCell));
        coarseCell = _mm_and_si128 (coarseCell, _mm_cmpgt_epi32 (coarseCell, _mm_set1_epi32 (-1))); // max (c, 0)
        t = _mm_or_ps (_mm_and_ps (_mm_castsi128_ps (beyond), one), _mm_andnot_ps (_mm_castsi128_ps (beyond), t));
        const __m128i cell = _mm_or_si128 (_mm_and_si128 (_mm_castps_si128 (fine), fineCell),
                                           _mm_andnot_si128 (_mm_castps_si128 (fine), coarseCell));

        // The points lane by lane, gathered in registers (four scalar stores read back as one
        // vector would wait on the store buffer).
        alignas (16) std::int32_t cells[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (cells), cell);
        const int fineMask = _mm_movemask_ps (fine);
        const float* p0 = (fineMask & 1) != 0 ? table.fine : table.coarse;
        const float* p1 = (fineMask & 2) != 0 ? table.fine : table.coarse;
        const float* p2 = (fineMask & 4) != 0 ? table.fine : table.coarse;
        const float* p3 = (fineMask & 8) != 0 ? table.fine : table.coarse;
        p0 += cells[0];
        p1 += cells[1];
        p2 += cells[2];
        p3 += cells[3];
        const __m128 a = _mm_setr_ps (p0[0], p1[0], p2[0], p3[0]);
        const __m128 b = _mm_setr_ps (p0[1], p1[1], p2[1], p3[1]);
        __m128 value = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), t));
        if constexpr (edgeAware)
        {
            // A NaN lane's cell means nothing, but its edge-aware read returns the NaN as well.
            if (anyCellMasked<4> (table, cells, fineMask))
            {
                alignas (16) float inputs[4], fractions[4], values[4];
                _mm_store_ps (inputs, xc);
                _mm_store_ps (fractions, t);
                _mm_store_ps (values, value);
                readAcrossEdges<4> (table, cells, fineMask, inputs, fractions, values);
                value = _mm_load_ps (values);
            }
        }
        return _mm_or_ps (_mm_and_ps (isNaN, x), _mm_andnot_ps (isNaN, value));
    }

    /** spanRead in the linear mode on lanes first .. first + 3 at once. */
    template <typename Reads>
    inline __m128 spanRead4 (const Reads& reads, __m128 x, int first) noexcept
    {
        const auto lookup = [x] (const CurvePlayer::DirectRead& read) noexcept
        {
            if (read.table == nullptr)
                return x;
            return read.edgeAware ? linearLookup4<true> (*read.table, x) : linearLookup4<false> (*read.table, x);
        };
        if (reads.ratios == nullptr)
            return lookup ({ reads.table, reads.edgeAware });
        const __m128 to = lookup (reads.to), from = lookup (reads.from);
        const float* r = reads.ratios + first / 2;
        return _mm_add_ps (from, _mm_mul_ps (_mm_sub_ps (to, from), _mm_setr_ps (r[0], r[0], r[1], r[1])));
    }

    /** The cells of a read of both sections as one run of points (fine cells counted on from the
        coarse points) as readAcrossEdges takes them, section by section. */
    template <int lanes>
    inline void sectionCells (const std::int32_t* runCells, int fineLanes, std::int32_t* cells) noexcept
    {
        for (int j = 0; j < lanes; ++j)
            cells[j] = runCells[j] - (((fineLanes >> j) & 1) != 0 ? CurveTable::coarsePointCount : 0);
    }

    /** linearLookup4 for levels that are numbers of at least envelopeFloor (the floored
        envelopes): no NaN, no sign and no cell below the centre to look after, so the floor is the
        truncation and only the top end clamps; both sections read as the one run of points they
        are in the table, each cell's two points in one load. The same values as linearLookup4
        there, with edgeAware as well. */
    template <bool edgeAware = false>
    inline __m128 linearLookupLevels4 (const CurveTable& table, __m128 x) noexcept
    {
        static_assert (offsetof (CurveTable, fine) ==
                           offsetof (CurveTable, coarse) + sizeof (float) * CurveTable::coarsePointCount,
                       "the fine points follow the coarse ones");
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 xc = _mm_min_ps (x, one);
        const __m128i fine = (table.fineValid & 1u) != 0
                                 ? _mm_castps_si128 (_mm_cmplt_ps (xc, _mm_set1_ps (CurveTable::fineRangeLimit)))
                                 : _mm_setzero_si128();
        const __m128 scale =
            _mm_or_ps (_mm_and_ps (_mm_castsi128_ps (fine), _mm_set1_ps (CurveTable::finePointsPerUnit)),
                       _mm_andnot_ps (_mm_castsi128_ps (fine), _mm_set1_ps (CurveTable::coarsePointsPerUnit)));
        const __m128 u = _mm_mul_ps (xc, scale);
        const __m128i k = _mm_cvttps_epi32 (u);
        __m128 t = _mm_sub_ps (u, _mm_cvtepi32_ps (k));

        // Fine cells k + 1026 after the coarse points (always inside); coarse cells k + 1024, the
        // last one read at 1.
        const __m128i offset = _mm_or_si128 (
            _mm_and_si128 (fine, _mm_set1_epi32 (CurveTable::coarsePointCount + CurveTable::fineCentrePoint)),
            _mm_andnot_si128 (fine, _mm_set1_epi32 (CurveTable::coarseCentrePoint)));
        __m128i cell = _mm_add_epi32 (k, offset);
        const __m128i lastCell = _mm_set1_epi32 (CurveTable::coarseLastPoint - 1);
        const __m128i beyond = _mm_andnot_si128 (fine, _mm_cmpgt_epi32 (cell, lastCell));
        cell = _mm_or_si128 (_mm_and_si128 (beyond, lastCell), _mm_andnot_si128 (beyond, cell));
        t = _mm_or_ps (_mm_and_ps (_mm_castsi128_ps (beyond), one), _mm_andnot_ps (_mm_castsi128_ps (beyond), t));

        alignas (16) std::int32_t cells[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (cells), cell);
        const float* points = table.coarse;
        // A cell's two points in one 8-byte load; the points are only 4-byte aligned, so the load
        // goes through the unaligned 64-bit integer form rather than a double.
        const auto pair = [points] (std::int32_t c) noexcept
        { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (points + c))); };
        const __m128 q01 = _mm_movelh_ps (pair (cells[0]), pair (cells[1]));
        const __m128 q23 = _mm_movelh_ps (pair (cells[2]), pair (cells[3]));
        const __m128 a = _mm_shuffle_ps (q01, q23, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 b = _mm_shuffle_ps (q01, q23, _MM_SHUFFLE (3, 1, 3, 1));
        __m128 value = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), t));
        if constexpr (edgeAware)
        {
            const int fineLanes = _mm_movemask_ps (_mm_castsi128_ps (fine));
            std::int32_t sections[4];
            sectionCells<4> (cells, fineLanes, sections);
            if (anyCellMasked<4> (table, sections, fineLanes))
            {
                alignas (16) float inputs[4], fractions[4], values[4];
                _mm_store_ps (inputs, xc);
                _mm_store_ps (fractions, t);
                _mm_store_ps (values, value);
                readAcrossEdges<4> (table, sections, fineLanes, inputs, fractions, values);
                value = _mm_load_ps (values);
            }
        }
        return value;
    }

    /** std::clamp (v, low, high) in every lane for low <= high, a NaN passing as it does there:
        maxps (low, v) keeps v unless low is larger, minps (high, .) keeps it unless high is
        smaller. */
    inline __m128 clampOrdered4 (__m128 v, __m128 low, __m128 high) noexcept
    {
        return _mm_min_ps (high, _mm_max_ps (low, v));
    }

    /** std::clamp (v, low, high) in every lane, a NaN passing as it does there. */
    inline __m128 clamp4 (__m128 v, __m128 low, __m128 high) noexcept
    {
        const __m128 below = _mm_cmplt_ps (v, low);
        const __m128 above = _mm_cmplt_ps (high, v);
        const __m128 upper = _mm_or_ps (_mm_and_ps (above, high), _mm_andnot_ps (above, v));
        return _mm_or_ps (_mm_and_ps (below, low), _mm_andnot_ps (below, upper));
    }
#endif
} // namespace

bool StageDynamics::wideSpansAvailable() noexcept
{
    return cpuHasAvx2;
}

void StageDynamics::resetMeters() noexcept
{
    levelMeters.fill (0.0f);
    gainMeters.fill (1.0f);
}

void StageDynamics::shapePairSpan (CurvePlayer& player, const float* detector, const float* sample, float* out,
                                   int count, int stage, float overSlope) noexcept
{
    count = std::clamp (count, 0, maxSpan);
    if (count == 0)
        return;

    const int mode = player.getInterpolationMode();
    const auto read = player.directPairRead (overSlope);
    if (read.table != nullptr)
    {
        SpanReads reads;
        reads.table = read.table;
        reads.edgeAware = read.edgeAware;
        shapeSpan (mode, reads, detector, sample, out, count, stage);
        return;
    }

    // A crossfade between two tables takes the span's loops up to its end; the frame after it
    // ends the crossfade, and from there each frame takes shapePair.
    int done = 0;
    const auto fade = player.crossfadePairRead (overSlope);
    if (fade.length > 0)
    {
        done = std::min (count, fade.length - fade.position);
        float ratios[maxSpan];
        for (int k = 0; k < done; ++k)
            ratios[k] = float (fade.position + k) / float (fade.length);
        SpanReads reads;
        reads.to = fade.to;
        reads.from = fade.from;
        reads.ratios = ratios;
        shapeSpan (mode, reads, detector, sample, out, done, stage);
        player.advanceFade (done);
    }
    for (int k = done; k < count; ++k)
    {
        const StereoPair w = shapePair (player, { detector[2 * k], detector[2 * k + 1] },
                                        { sample[2 * k], sample[2 * k + 1] }, stage, overSlope);
        out[2 * k] = w.l;
        out[2 * k + 1] = w.r;
    }
}

void StageDynamics::shapeSpan (int mode, const SpanReads& reads, const float* detector, const float* sample, float* out,
                               int count, int stage) noexcept
{
    const auto& s = settings[(size_t) stage];
    const auto run = [&] (auto modeTag) noexcept
    {
        constexpr int m = decltype (modeTag)::value;
        if (!s.enabled)
        {
            if (metering)
                shapeSpanAs<m, false, false, true> (reads, detector, sample, out, count, stage);
            else
                shapeSpanAs<m, false, false, false> (reads, detector, sample, out, count, stage);
        }
        else if (s.attackOn)
        {
            if (metering)
                shapeSpanAs<m, true, true, true> (reads, detector, sample, out, count, stage);
            else
                shapeSpanAs<m, true, true, false> (reads, detector, sample, out, count, stage);
        }
        else if (metering)
            shapeSpanAs<m, true, false, true> (reads, detector, sample, out, count, stage);
        else
            shapeSpanAs<m, true, false, false> (reads, detector, sample, out, count, stage);
    };

    switch (tableKernels::normaliseMode (mode))
    {
    case CurveTable::cubic:
        run (std::integral_constant<int, CurveTable::cubic>{});
        break;
    case CurveTable::monotone:
        run (std::integral_constant<int, CurveTable::monotone>{});
        break;
    case CurveTable::lanczos3:
        run (std::integral_constant<int, CurveTable::lanczos3>{});
        break;
    default:
        run (std::integral_constant<int, CurveTable::linear>{});
        break;
    }
}

#if defined(__SSE2__)
namespace
{
    /** followPair's step for one envelope's two channels (left, right in the two lanes) with the
        settings' branches taken once: the release from the previous value, held up by the new one;
        with attack on, a rising value is approached by the attack glide instead. */
    template <bool attackOn>
    inline __m128d followEnvelope (__m128d previous, __m128d value, __m128d releaseMul,
                                   [[maybe_unused]] __m128d attackCoef) noexcept
    {
        __m128d next = _mm_max_pd (value, _mm_mul_pd (previous, releaseMul));
        if constexpr (attackOn)
        {
            const __m128d attack = _mm_add_pd (value, _mm_mul_pd (_mm_sub_pd (previous, value), attackCoef));
            const __m128d rising = _mm_cmpgt_pd (value, previous);
            next = _mm_or_pd (_mm_and_pd (rising, attack), _mm_andnot_pd (rising, next));
        }
        return next;
    }

    /** shapeSpanAs for a linear curve with dynamics on and no metering, in one loop (see there). */
    template <bool attackOn, bool edgeAware>
    void shapeLinearSpan (const StageDynamics& dynamics, const CurveTable& table, const float* detector,
                          const float* sample, float* out, int count, int stage) noexcept
    {
        constexpr float envelopeFloor = StageDynamics::envelopeFloor;
        constexpr float ratioLimit = StageDynamics::ratioLimit;
        const __m128d floor = _mm_set1_pd (envelopeFloor);
        const __m128 lowest = _mm_set1_ps (-ratioLimit), highest = _mm_set1_ps (ratioLimit);
        const __m128 zero = _mm_setzero_ps();
        const __m128 signBit = _mm_set1_ps (-0.0f);

        const auto& s = dynamics.settings[(size_t) stage];
        const auto& envelopes = dynamics.envelopes[(size_t) stage];
        __m128d pos = _mm_loadu_pd (envelopes.positive->data());
        __m128d neg = _mm_loadu_pd (envelopes.negative->data());
        const __m128d releaseMul = _mm_set1_pd (s.releaseMul);
        const __m128d attackCoef = _mm_set1_pd (s.attackCoef);

        // One frame's envelopes (followPair with the settings' branches taken once) from the
        // frame's positive and negative detector parts, each (left, right) in the low lanes; its two
        // levels in the low lanes.
        //
        // The level is floorLarger's max (max (cvt (neg), floor), max (cvt (pos), floor)), here
        // cvt (max (max (neg, floor), max (pos, floor))) with the floor raised in double: one
        // conversion instead of two, the same bits. The floor is a float, so as a double it
        // converts back to itself; the conversion rounds monotonically, so for any number e,
        // cvt (max (e, floor)) = max (cvt (e), floor). maxpd (e, floor) gives the floor for a NaN
        // envelope (an infinite detector can make one), as maxps does after the conversion, and
        // for a signed zero or anything below the floor. Both floored values are then numbers of at
        // least the floor, never zeros, so their larger is the same whichever operand comes first,
        // and the conversion of the larger is the larger of the conversions.
        const auto levelOf = [&] (__m128 positive, __m128 negative) noexcept
        {
            const __m128d vp = _mm_cvtps_pd (positive);
            const __m128d vn = _mm_cvtps_pd (negative);
            pos = followEnvelope<attackOn> (pos, vp, releaseMul, attackCoef);
            neg = followEnvelope<attackOn> (neg, vn, releaseMul, attackCoef);
            return _mm_cvtpd_ps (_mm_max_pd (_mm_max_pd (neg, floor), _mm_max_pd (pos, floor)));
        };

        // max (0, d) and max (0, -d) with std::max's rule: maxps (a, 0) keeps 0 unless a is larger,
        // so a NaN and -0 give +0 as there; the negation flips the sign bit as there.
        const auto levelsOfTwo = [&] (int first) noexcept
        {
            const __m128 d = _mm_loadu_ps (detector + 2 * first);
            const __m128 positive = _mm_max_ps (d, zero);
            const __m128 negative = _mm_max_ps (_mm_xor_ps (d, signBit), zero);
            const __m128 a = levelOf (positive, negative);
            const __m128 b = levelOf (_mm_movehl_ps (positive, positive), _mm_movehl_ps (negative, negative));
            return _mm_movelh_ps (a, b);
        };
        const auto shapeTwo = [&] (int first, __m128 m) noexcept
        {
            const __m128 x = _mm_loadu_ps (sample + 2 * first);
            const __m128 gain =
                clampOrdered4 (_mm_div_ps (linearLookupLevels4<edgeAware> (table, m), m), lowest, highest);
            _mm_storeu_ps (out + 2 * first, _mm_mul_ps (gain, x));
        };

        // The envelopes run one pair of frames ahead of the reads: each pair's reads find their
        // levels ready and overlap the next pair's envelope steps.
        int k = 0;
        if (count >= 2)
        {
            __m128 m = levelsOfTwo (0);
            for (; k + 4 <= count; k += 2)
            {
                const __m128 next = levelsOfTwo (k + 2);
                shapeTwo (k, m);
                m = next;
            }
            shapeTwo (k, m);
            k += 2;
        }
        if (k < count)
        {
            const __m128 d = _mm_setr_ps (detector[2 * k], detector[2 * k + 1], 0.0f, 0.0f);
            alignas (16) float m[4];
            _mm_store_ps (m, levelOf (_mm_max_ps (d, zero), _mm_max_ps (_mm_xor_ps (d, signBit), zero)));
            for (int c = 0; c < 2; ++c)
            {
                const float gain =
                    std::clamp (readAs<CurveTable::linear> (table, m[c], edgeAware) / m[c], -ratioLimit, ratioLimit);
                out[2 * k + c] = gain * sample[2 * k + c];
            }
        }
        _mm_storeu_pd (envelopes.positive->data(), pos);
        _mm_storeu_pd (envelopes.negative->data(), neg);
    }

#if QUORVANEL_AVX2_FORMS
// The same span with twice the lanes, taken where the CPU has AVX2 (wideSpansAvailable). Every
// value takes the operations shapeLinearSpan gives it, in the same order and rounding: the wider
// registers only hold more of them. No fused multiply-add is enabled, and the project compiles in
// ISO mode, which never contracts a multiply and an add into one.
#define QUORVANEL_AVX2 __attribute__ ((target ("avx2")))

    /** followEnvelope on both envelopes of a frame at once, (positive left, right, negative left,
        right) in the four lanes. The comparison is cmpgtpd's (ordered, false for a NaN), the blend
        takes whole lanes as the masks do. */
    template <bool attackOn>
    QUORVANEL_AVX2 inline __m256d followEnvelopes (__m256d previous, __m256d value, __m256d releaseMul,
                                                   [[maybe_unused]] __m256d attackCoef) noexcept
    {
        const __m256d next = _mm256_max_pd (value, _mm256_mul_pd (previous, releaseMul));
        if constexpr (attackOn)
        {
            const __m256d attack = _mm256_add_pd (value, _mm256_mul_pd (_mm256_sub_pd (previous, value), attackCoef));
            const __m256d rising = _mm256_cmp_pd (value, previous, _CMP_GT_OS);
            return _mm256_blendv_pd (next, attack, rising);
        }
        return next;
    }

    /** A frame's two levels in the low lanes from its envelopes as followEnvelopes keeps them: the
        floor raised in double, then the larger of each channel's pair converted once (the same
        bits as floorLarger, see shapeLinearSpan). */
    QUORVANEL_AVX2 inline __m128 floorLargerOf (__m256d envelopes, __m256d floor) noexcept
    {
        const __m256d floored = _mm256_max_pd (envelopes, floor);
        return _mm_cvtpd_ps (_mm_max_pd (_mm256_extractf128_pd (floored, 1), _mm256_castpd256_pd128 (floored)));
    }

    /** One frame's positive and negative detector parts, (positive left, right, negative left,
        right), as doubles. */
    QUORVANEL_AVX2 inline __m256d partsOf (__m128 positiveThenNegative) noexcept
    {
        return _mm256_cvtps_pd (positiveThenNegative);
    }

    /** linearLookupLevels4 on eight levels: the same operations lane by lane. */
    template <bool edgeAware>
    QUORVANEL_AVX2 inline __m256 linearLookupLevels8 (const CurveTable& table, __m256 x) noexcept
    {
        const __m256 one = _mm256_set1_ps (1.0f);
        const __m256 xc = _mm256_min_ps (x, one);
        const __m256i fine =
            (table.fineValid & 1u) != 0
                ? _mm256_castps_si256 (_mm256_cmp_ps (xc, _mm256_set1_ps (CurveTable::fineRangeLimit), _CMP_LT_OS))
                : _mm256_setzero_si256();
        const __m256 scale =
            _mm256_blendv_ps (_mm256_set1_ps (CurveTable::coarsePointsPerUnit),
                              _mm256_set1_ps (CurveTable::finePointsPerUnit), _mm256_castsi256_ps (fine));
        const __m256 u = _mm256_mul_ps (xc, scale);
        const __m256i k = _mm256_cvttps_epi32 (u);
        __m256 t = _mm256_sub_ps (u, _mm256_cvtepi32_ps (k));

        const __m256i offset =
            _mm256_blendv_epi8 (_mm256_set1_epi32 (CurveTable::coarseCentrePoint),
                                _mm256_set1_epi32 (CurveTable::coarsePointCount + CurveTable::fineCentrePoint), fine);
        __m256i cell = _mm256_add_epi32 (k, offset);
        const __m256i lastCell = _mm256_set1_epi32 (CurveTable::coarseLastPoint - 1);
        const __m256i beyond = _mm256_andnot_si256 (fine, _mm256_cmpgt_epi32 (cell, lastCell));
        cell = _mm256_blendv_epi8 (cell, lastCell, beyond);
        t = _mm256_blendv_ps (t, one, _mm256_castsi256_ps (beyond));

        alignas (32) std::int32_t cells[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (cells), cell);
        const float* points = table.coarse;
        const auto pairAt = [points] (std::int32_t c) noexcept
        { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (points + c))); };
        const __m256 q0145 =
            _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_movelh_ps (pairAt (cells[0]), pairAt (cells[1]))),
                                  _mm_movelh_ps (pairAt (cells[4]), pairAt (cells[5])), 1);
        const __m256 q2367 =
            _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_movelh_ps (pairAt (cells[2]), pairAt (cells[3]))),
                                  _mm_movelh_ps (pairAt (cells[6]), pairAt (cells[7])), 1);
        const __m256 a = _mm256_shuffle_ps (q0145, q2367, _MM_SHUFFLE (2, 0, 2, 0));
        const __m256 b = _mm256_shuffle_ps (q0145, q2367, _MM_SHUFFLE (3, 1, 3, 1));
        __m256 value = _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), t));
        if constexpr (edgeAware)
        {
            const int fineLanes = _mm256_movemask_ps (_mm256_castsi256_ps (fine));
            std::int32_t sections[8];
            sectionCells<8> (cells, fineLanes, sections);
            if (anyCellMasked<8> (table, sections, fineLanes))
            {
                alignas (32) float inputs[8], fractions[8], values[8];
                _mm256_store_ps (inputs, xc);
                _mm256_store_ps (fractions, t);
                _mm256_store_ps (values, value);
                readAcrossEdges<8> (table, sections, fineLanes, inputs, fractions, values);
                value = _mm256_load_ps (values);
            }
        }
        return value;
    }

    /** floorLargerOf on two frames' envelopes at once: their four levels, the first frame's two
        in the low lanes. The positive halves meet in one register and the negative in another, so
        that one comparison and one conversion take both frames, the same operations lane by lane. */
    QUORVANEL_AVX2 inline __m128 floorLargerOfTwo (__m256d first, __m256d second, __m256d floor) noexcept
    {
        const __m256d a = _mm256_max_pd (first, floor);
        const __m256d b = _mm256_max_pd (second, floor);
        const __m256d positive = _mm256_permute2f128_pd (a, b, 0x20);
        const __m256d negative = _mm256_permute2f128_pd (a, b, 0x31);
        return _mm256_cvtpd_ps (_mm256_max_pd (negative, positive));
    }

    /** Four frames' envelopes from their eight detector values, each following the last; their
        eight levels in frame order. max (0, d) and max (0, -d) as in shapeLinearSpan; each frame's
        positive pair and negative pair meet in one half of an unpack. */
    template <bool attackOn>
    QUORVANEL_AVX2 inline __m256 levelsOfFour (const float* detector, __m256d& envelope, __m256d releaseMul,
                                               __m256d attackCoef) noexcept
    {
        const __m256d floor = _mm256_set1_pd (StageDynamics::envelopeFloor);
        const __m256 zero = _mm256_setzero_ps();
        const __m256 d = _mm256_loadu_ps (detector);
        const __m256d positive = _mm256_castps_pd (_mm256_max_ps (d, zero));
        const __m256d negative = _mm256_castps_pd (_mm256_max_ps (_mm256_xor_ps (d, _mm256_set1_ps (-0.0f)), zero));
        const __m256 even = _mm256_castpd_ps (_mm256_unpacklo_pd (positive, negative)); // frames 0 and 2
        const __m256 odd = _mm256_castpd_ps (_mm256_unpackhi_pd (positive, negative));  // frames 1 and 3
        const __m256d e0 =
            followEnvelopes<attackOn> (envelope, partsOf (_mm256_castps256_ps128 (even)), releaseMul, attackCoef);
        const __m256d e1 =
            followEnvelopes<attackOn> (e0, partsOf (_mm256_castps256_ps128 (odd)), releaseMul, attackCoef);
        const __m256d e2 =
            followEnvelopes<attackOn> (e1, partsOf (_mm256_extractf128_ps (even, 1)), releaseMul, attackCoef);
        envelope = followEnvelopes<attackOn> (e2, partsOf (_mm256_extractf128_ps (odd, 1)), releaseMul, attackCoef);
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (floorLargerOfTwo (e0, e1, floor)),
                                     floorLargerOfTwo (e2, envelope, floor), 1);
    }

    /** Four frames' gains from their eight levels, applied to their eight samples. */
    template <bool edgeAware>
    QUORVANEL_AVX2 inline __m256 shapeEight (const CurveTable& table, __m256 level, __m256 x) noexcept
    {
        const __m256 lowest = _mm256_set1_ps (-StageDynamics::ratioLimit);
        const __m256 highest = _mm256_set1_ps (StageDynamics::ratioLimit);
        const __m256 ratio = _mm256_div_ps (linearLookupLevels8<edgeAware> (table, level), level);
        return _mm256_mul_ps (_mm256_min_ps (highest, _mm256_max_ps (lowest, ratio)), x);
    }

    /** shapeEight on four frames' samples from `sample`, stored to `out`; the table read
        edge-aware where the run says so. */
    QUORVANEL_AVX2 inline void shapeEight (const CurveTable& table, bool edgeAware, __m256 level, const float* sample,
                                           float* out) noexcept
    {
        const __m256 x = _mm256_loadu_ps (sample);
        _mm256_storeu_ps (out, edgeAware ? shapeEight<true> (table, level, x) : shapeEight<false> (table, level, x));
    }

    /** One stage's frames for shapeLinearSpansWide: its table, its interleaved buffers (see
        shapePairSpan) and its stage for the settings and envelopes. */
    struct LinearRun
    {
        // No member initialisers: shapePairSpans fills the runs it passes, and clearing its array
        // of them on every call showed in profiles.
        const CurveTable* table;
        bool edgeAware; // the table is read edge-aware (it has edge records)
        const float* detector;
        const float* sample;
        float* out;
        int stage;
    };

    /** shapeLinearSpan four frames at a time: a frame's four envelopes in one register, four
        frames' reads in one run of eight lanes. The levels of all whole groups come first, every
        run's envelope chain stepped a group at a time beside the others (of stages that share
        nothing, so one run's steps fill the time another's leave idle), then all the reads, which
        wait on nothing of each other: measured faster than reads trailing the chains a group
        behind, whose long latency held up the next steps. Each run's values take the same
        operations as with that run alone. */
    template <int runs, bool attackOn>
    QUORVANEL_AVX2 void shapeLinearSpansWide (const StageDynamics& dynamics, const LinearRun* run, int count) noexcept
    {
        const __m256d floor = _mm256_set1_pd (StageDynamics::envelopeFloor);
        __m256d envelope[runs], releaseMul[runs], attackCoef[runs];
        for (int r = 0; r < runs; ++r)
        {
            const auto& s = dynamics.settings[(size_t) run[r].stage];
            const auto& envelopes = dynamics.envelopes[(size_t) run[r].stage];
            envelope[r] = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (envelopes.positive->data())),
                                                _mm_loadu_pd (envelopes.negative->data()), 1);
            releaseMul[r] = _mm256_set1_pd (s.releaseMul);
            attackCoef[r] = _mm256_set1_pd (s.attackCoef);
        }
        alignas (32) float levels[runs][2 * StageDynamics::maxSpan];
        int k = 0;
        for (; k + 4 <= count; k += 4)
            for (int r = 0; r < runs; ++r)
                _mm256_store_ps (levels[r] + 2 * k, levelsOfFour<attackOn> (run[r].detector + 2 * k, envelope[r],
                                                                            releaseMul[r], attackCoef[r]));
        for (int j = 0; j < k; j += 4)
            for (int r = 0; r < runs; ++r)
                shapeEight (*run[r].table, run[r].edgeAware, _mm256_load_ps (levels[r] + 2 * j), run[r].sample + 2 * j,
                            run[r].out + 2 * j);
        for (int r = 0; k < count && r < runs; ++r)
        {
            // The last one to three frames through the same eight lanes, the unused ones at a level
            // of 1 on a silent sample, from and to a local run so nothing past the span is touched.
            const float* detector = run[r].detector;
            const float* sample = run[r].sample;
            alignas (32) float levelsLeft[8] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
            alignas (32) float samples[8] = {};
            alignas (32) float shaped[8];
            const int lanes = 2 * (count - k);
            for (int j = 0; j < lanes; j += 2)
            {
                const __m128 d = _mm_setr_ps (detector[2 * k + j], detector[2 * k + j + 1], 0.0f, 0.0f);
                const __m128 positive = _mm_max_ps (d, _mm_setzero_ps());
                const __m128 negative = _mm_max_ps (_mm_xor_ps (d, _mm_set1_ps (-0.0f)), _mm_setzero_ps());
                envelope[r] = followEnvelopes<attackOn> (envelope[r], partsOf (_mm_movelh_ps (positive, negative)),
                                                         releaseMul[r], attackCoef[r]);
                _mm_storel_pi (reinterpret_cast<__m64*> (levelsLeft + j), floorLargerOf (envelope[r], floor));
                samples[j] = sample[2 * k + j];
                samples[j + 1] = sample[2 * k + j + 1];
            }
            const __m256 level = _mm256_load_ps (levelsLeft), x = _mm256_load_ps (samples);
            _mm256_store_ps (shaped, run[r].edgeAware ? shapeEight<true> (*run[r].table, level, x)
                                                      : shapeEight<false> (*run[r].table, level, x));
            for (int j = 0; j < lanes; ++j)
                run[r].out[2 * k + j] = shaped[j];
        }
        for (int r = 0; r < runs; ++r)
        {
            const auto& envelopes = dynamics.envelopes[(size_t) run[r].stage];
            _mm_storeu_pd (envelopes.positive->data(), _mm256_castpd256_pd128 (envelope[r]));
            _mm_storeu_pd (envelopes.negative->data(), _mm256_extractf128_pd (envelope[r], 1));
        }
    }
    /** clamp4 on eight lanes: the same comparisons and blends lane by lane. */
    QUORVANEL_AVX2 inline __m256 clamp8 (__m256 v, __m256 low, __m256 high) noexcept
    {
        const __m256 below = _mm256_cmp_ps (v, low, _CMP_LT_OS);
        const __m256 above = _mm256_cmp_ps (high, v, _CMP_LT_OS);
        const __m256 upper = _mm256_or_ps (_mm256_and_ps (above, high), _mm256_andnot_ps (above, v));
        return _mm256_or_ps (_mm256_and_ps (below, low), _mm256_andnot_ps (below, upper));
    }

    /** linearLookup8's read across edge records for the lanes in maskedLanes (see
        readMaskedLanesAcrossEdges): cell, xc, t and value are the lanes' cells, clamped inputs,
        fractions and plain values. Kept out of line, so that the loops that inline the read keep
        their registers for the common groups, which have no masked lane. */
    QUORVANEL_AVX2 __attribute__ ((noinline)) __m256 readMaskedLanes8 (EdgeBounds& bounds, const CurveTable& table,
                                                                       __m256i cell, __m256 xc, __m256 t, __m256 value,
                                                                       int fineMask, int maskedLanes) noexcept
    {
        alignas (32) std::int32_t cells[8];
        alignas (32) float inputs[8], fractions[8], values[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (cells), cell);
        _mm256_store_ps (inputs, xc);
        _mm256_store_ps (fractions, t);
        _mm256_store_ps (values, value);
        readMaskedLanesAcrossEdges (table, cells, fineMask, maskedLanes, inputs, fractions, values, bounds);
        return _mm256_load_ps (values);
    }

    /** linearLookup4 on eight inputs: the same operations lane by lane, each cell's points
        gathered from the run of both sections. With edgeAware, CurveTable::read's values for a
        table with edge records, the lanes' mask bits tested side by side (see readAcrossEdges).
        Inlined into the loops, so that its constants stay in registers from one group to the next. */
    template <bool edgeAware>
    QUORVANEL_AVX2 inline __attribute__ ((always_inline)) __m256
    linearLookup8 (const CurveTable& table, __m256 x, [[maybe_unused]] EdgeBounds& bounds) noexcept
    {
        static_assert (offsetof (CurveTable, fine) ==
                           offsetof (CurveTable, coarse) + sizeof (float) * CurveTable::coarsePointCount,
                       "the fine points follow the coarse ones");
        static_assert (offsetof (CurveTable, fineEdgeMask) ==
                           offsetof (CurveTable, coarseEdgeMask) + sizeof (std::uint32_t) * CurveTable::coarseMaskWords,
                       "the fine section's mask words follow the coarse ones");
        const __m256 one = _mm256_set1_ps (1.0f);
        const __m256 signBit = _mm256_set1_ps (-0.0f);
        const __m256 isNaN = _mm256_cmp_ps (x, x, _CMP_UNORD_Q);
        const __m256 xc = _mm256_min_ps (_mm256_max_ps (x, _mm256_set1_ps (-1.0f)), one);
        const __m256 fine = (table.fineValid & 1u) != 0
                                ? _mm256_cmp_ps (_mm256_andnot_ps (signBit, xc),
                                                 _mm256_set1_ps (CurveTable::fineRangeLimit), _CMP_LT_OS)
                                : _mm256_setzero_ps();
        const __m256 scale = _mm256_blendv_ps (_mm256_set1_ps (CurveTable::coarsePointsPerUnit),
                                               _mm256_set1_ps (CurveTable::finePointsPerUnit), fine);
        const __m256 u = _mm256_mul_ps (xc, scale);

        const __m256i truncated = _mm256_cvttps_epi32 (u);
        const __m256 truncatedValue = _mm256_cvtepi32_ps (truncated);
        const __m256 roundedUp = _mm256_cmp_ps (truncatedValue, u, _CMP_GT_OS);
        const __m256 whole =
            _mm256_or_ps (_mm256_sub_ps (truncatedValue, _mm256_and_ps (roundedUp, one)), _mm256_and_ps (u, signBit));
        const __m256i k = _mm256_add_epi32 (truncated, _mm256_castps_si256 (roundedUp));
        __m256 t = _mm256_sub_ps (u, whole);

        const __m256i fineLanes = _mm256_castps_si256 (fine);
        const __m256i fineCell = _mm256_add_epi32 (k, _mm256_set1_epi32 (CurveTable::fineCentrePoint));
        __m256i coarseCell = _mm256_add_epi32 (k, _mm256_set1_epi32 (CurveTable::coarseCentrePoint));
        const __m256i lastCell = _mm256_set1_epi32 (CurveTable::coarseLastPoint - 1);
        const __m256i beyond = _mm256_andnot_si256 (fineLanes, _mm256_cmpgt_epi32 (coarseCell, lastCell));
        coarseCell = _mm256_blendv_epi8 (coarseCell, lastCell, beyond);
        coarseCell = _mm256_and_si256 (coarseCell, _mm256_cmpgt_epi32 (coarseCell, _mm256_set1_epi32 (-1)));
        t = _mm256_blendv_ps (t, one, _mm256_castsi256_ps (beyond));
        const __m256i cell = _mm256_blendv_epi8 (coarseCell, fineCell, fineLanes);

        const __m256i runCell =
            _mm256_add_epi32 (cell, _mm256_and_si256 (fineLanes, _mm256_set1_epi32 (CurveTable::coarsePointCount)));
        // Each cell's two points in one 8-byte load, as in linearLookupLevels8: on the CPUs this
        // runs on, eight such loads cost less than the two gathers of the same points.
        alignas (32) std::int32_t runCells[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (runCells), runCell);
        const float* points = table.coarse;
        const auto pairAt = [points] (std::int32_t c) noexcept
        { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (points + c))); };
        const __m256 q0145 =
            _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_movelh_ps (pairAt (runCells[0]), pairAt (runCells[1]))),
                                  _mm_movelh_ps (pairAt (runCells[4]), pairAt (runCells[5])), 1);
        const __m256 q2367 =
            _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_movelh_ps (pairAt (runCells[2]), pairAt (runCells[3]))),
                                  _mm_movelh_ps (pairAt (runCells[6]), pairAt (runCells[7])), 1);
        const __m256 a = _mm256_shuffle_ps (q0145, q2367, _MM_SHUFFLE (2, 0, 2, 0));
        const __m256 b = _mm256_shuffle_ps (q0145, q2367, _MM_SHUFFLE (3, 1, 3, 1));
        __m256 value = _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), t));
        if constexpr (edgeAware)
        {
            // Mask word (bit >> 5) of the lane's section, the fine words after the coarse ones.
            // The eight coarse words fit one register: without a fine lane a permutation picks each
            // lane's word, the gather is left to spans that touch the fine section.
            static_assert (CurveTable::cellsPerMaskBit == 8, "a mask bit covers eight cells");
            static_assert (CurveTable::coarseMaskWords == 8, "the coarse mask words fill one register");
            const int fineMask = _mm256_movemask_ps (fine);
            const __m256i bit = _mm256_srli_epi32 (cell, 3);
            __m256i words;
            if (fineMask == 0)
                words = _mm256_permutevar8x32_epi32 (
                    _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (table.coarseEdgeMask)),
                    _mm256_srli_epi32 (bit, 5));
            else
            {
                const __m256i word =
                    _mm256_add_epi32 (_mm256_srli_epi32 (bit, 5),
                                      _mm256_and_si256 (fineLanes, _mm256_set1_epi32 (CurveTable::coarseMaskWords)));
                words = _mm256_i32gather_epi32 (reinterpret_cast<const int*> (table.coarseEdgeMask), word, 4);
            }
            // Each lane's mask bit moved to its sign, so that one movemask names the lanes to read
            // across a record; the others need no second test.
            const int maskedLanes = _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_sllv_epi32 (
                words, _mm256_sub_epi32 (_mm256_set1_epi32 (31), _mm256_and_si256 (bit, _mm256_set1_epi32 (31))))));
            if (maskedLanes != 0)
                value = readMaskedLanes8 (bounds, table, cell, xc, t, value, fineMask, maskedLanes);
        }
        return _mm256_blendv_ps (value, x, isNaN);
    }

    /** One table's read of eight lanes (a read without a table is the identity's). Inlined into
        the loops that call it, so that the read's constants stay in registers from one group of
        lanes to the next. Without `edges` (no table of the loop has edge records) the read is the
        plain one, with no test of the table's kind in the loop. */
    template <bool edges>
    QUORVANEL_AVX2 inline __attribute__ ((always_inline)) __m256 lookup8 (const CurvePlayer::DirectRead& read, __m256 x,
                                                                          EdgeBounds& bounds) noexcept
    {
        if (read.table == nullptr)
            return x;
        if constexpr (!edges)
            return linearLookup8<false> (*read.table, x, bounds);
        return read.edgeAware ? linearLookup8<true> (*read.table, x, bounds)
                              : linearLookup8<false> (*read.table, x, bounds);
    }

    /** The edge bounds of a loop over the reads of one span: one for each table it reads. */
    struct SpanBounds
    {
        EdgeBounds table, to, from;
    };

    /** spanRead4 on lanes first .. first + 7. */
    template <bool edges, typename Reads>
    QUORVANEL_AVX2 inline __m256 spanRead8 (const Reads& reads, __m256 x, int first, SpanBounds& bounds) noexcept
    {
        if (reads.ratios == nullptr)
            return lookup8<edges> ({ reads.table, reads.edgeAware }, x, bounds.table);
        const __m256 to = lookup8<edges> (reads.to, x, bounds.to), from = lookup8<edges> (reads.from, x, bounds.from);
        const float* r = reads.ratios + first / 2;
        const __m256 ratio = _mm256_setr_ps (r[0], r[0], r[1], r[1], r[2], r[2], r[3], r[3]);
        return _mm256_add_ps (from, _mm256_mul_ps (_mm256_sub_ps (to, from), ratio));
    }

    /** The read loop of shapeSpanAs in the linear mode without metering, eight lanes at a time (see
        there): the lanes it did, a multiple of eight. */
    template <bool enabled, bool edges, typename Reads>
    QUORVANEL_AVX2 int readLanesWideAs (const Reads& reads, const float* levels, const float* sample, float* out,
                                        int lanes) noexcept
    {
        const __m256 lowest = _mm256_set1_ps (-StageDynamics::ratioLimit);
        const __m256 highest = _mm256_set1_ps (StageDynamics::ratioLimit);
        SpanBounds bounds;
        int first = 0;
        for (; first + 8 <= lanes; first += 8)
        {
            const __m256 x = _mm256_loadu_ps (sample + first);
            if constexpr (enabled)
            {
                const __m256 m = _mm256_loadu_ps (levels + first);
                const __m256 gain =
                    clamp8 (_mm256_div_ps (spanRead8<edges> (reads, m, first, bounds), m), lowest, highest);
                _mm256_storeu_ps (out + first, _mm256_mul_ps (gain, x));
            }
            else
                _mm256_storeu_ps (out + first, spanRead8<edges> (reads, x, first, bounds));
        }
        return first;
    }

    /** Whether a table of the reads has edge records: `to` and `from` where the reads fade, else
        the table itself. */
    inline bool readsEdges (const CurvePlayer::DirectRead& table, const CurvePlayer::DirectRead& to,
                            const CurvePlayer::DirectRead& from, bool fading) noexcept
    {
        const auto edges = [] (const CurvePlayer::DirectRead& read) noexcept
        { return read.table != nullptr && read.edgeAware; };
        return fading ? edges (to) || edges (from) : edges (table);
    }

    /** readLanesWideAs, reading plain where no table of the span has edge records. */
    template <bool enabled, typename Reads>
    QUORVANEL_AVX2 int readLanesWide (const Reads& reads, const float* levels, const float* sample, float* out,
                                      int lanes) noexcept
    {
        return readsEdges ({ reads.table, reads.edgeAware }, reads.to, reads.from, reads.ratios != nullptr)
                   ? readLanesWideAs<enabled, true> (reads, levels, sample, out, lanes)
                   : readLanesWideAs<enabled, false> (reads, levels, sample, out, lanes);
    }

    /** One channel of shapeChannelsWithoutDynamics eight samples at a time from `first`: the
        samples it did (a multiple of eight from `first`). A fade reads frame i at the ratio
        (fadePosition + i) / fadeLength. */
    template <bool edges, typename Reads>
    QUORVANEL_AVX2 int drivenChannelWideAs (const Reads& reads, bool fading, int fadePosition, int fadeLength,
                                            const StageDynamics::RunValues& values, float* samples, int count) noexcept
    {
        const __m256i laneOffsets = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
        const __m256 length = _mm256_set1_ps ((float) fadeLength);
        SpanBounds bounds;
        int i = 0;
        for (; i + 8 <= count; i += 8)
        {
            const __m256 drive =
                values.drive != nullptr ? _mm256_loadu_ps (values.drive + i) : _mm256_set1_ps (values.driveConstant);
            const __m256 mix =
                values.mix != nullptr ? _mm256_loadu_ps (values.mix + i) : _mm256_set1_ps (values.mixConstant);
            const __m256 out = values.outputGain != nullptr ? _mm256_loadu_ps (values.outputGain + i)
                                                            : _mm256_set1_ps (values.outputConstant);
            const __m256 signal = _mm256_mul_ps (_mm256_loadu_ps (samples + i), drive);
            __m256 shaped;
            if (fading)
            {
                const __m256 ratio = _mm256_div_ps (
                    _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_set1_epi32 (fadePosition + i), laneOffsets)), length);
                const __m256 to = lookup8<edges> (reads.to, signal, bounds.to);
                const __m256 from = lookup8<edges> (reads.from, signal, bounds.from);
                shaped = _mm256_add_ps (from, _mm256_mul_ps (_mm256_sub_ps (to, from), ratio));
            }
            else
                shaped = lookup8<edges> ({ reads.table, reads.edgeAware }, signal, bounds.table);
            const __m256 mixed = _mm256_add_ps (signal, _mm256_mul_ps (_mm256_sub_ps (shaped, signal), mix));
            _mm256_storeu_ps (samples + i, _mm256_mul_ps (mixed, out));
        }
        return i;
    }

    /** drivenChannelWideAs, reading plain where no table of the channel has edge records. */
    template <typename Reads>
    QUORVANEL_AVX2 int drivenChannelWide (const Reads& reads, bool fading, int fadePosition, int fadeLength,
                                          const StageDynamics::RunValues& values, float* samples, int count) noexcept
    {
        return readsEdges ({ reads.table, reads.edgeAware }, reads.to, reads.from, fading)
                   ? drivenChannelWideAs<true> (reads, fading, fadePosition, fadeLength, values, samples, count)
                   : drivenChannelWideAs<false> (reads, fading, fadePosition, fadeLength, values, samples, count);
    }
#undef QUORVANEL_AVX2
#endif
} // namespace
#endif

template <int mode, bool enabled, bool attackOn, bool meter>
void StageDynamics::shapeSpanAs (const SpanReads& reads, const float* detector, const float* sample, float* out,
                                 int count, int stage) noexcept
{
    auto& posEnvelope = *envelopes[(size_t) stage].positive;
    auto& negEnvelope = *envelopes[(size_t) stage].negative;
    const size_t meterIndex = 2 * (size_t) stage;

    // The meters are kept in locals over the span and stored once at the end: the same maxima
    // and minima in the same order, without a store per frame.
    [[maybe_unused]] float level0 = levelMeters[meterIndex], level1 = levelMeters[meterIndex + 1];
    [[maybe_unused]] float gainMeter[2]{ gainMeters[meterIndex], gainMeters[meterIndex + 1] };
    const auto noteLevels = [&] (double p0, double p1, double n0, double n1) noexcept
    {
        level0 = std::max (level0, (float) std::max (p0, n0));
        level1 = std::max (level1, (float) std::max (p1, n1));
    };

    // The envelopes frame by frame, each following the last: the only chain from frame to frame.
    // With dynamics on, each channel's level at which the curve is read; the reads below then
    // take all frames' channels as one independent run.
    [[maybe_unused]] alignas (16) float levels[2 * maxSpan];
#if defined(__SSE2__)
    if constexpr (mode == CurveTable::linear && enabled && !meter)
        if (reads.ratios == nullptr)
        {
            // The common case in one loop: two frames' envelopes, then their four reads. The reads
            // wait on nothing the next frames' envelopes need, so they fill the time the envelope
            // chain leaves idle. The same operations on each value as the two loops below.
            const CurveTable& table = *reads.table;
#if QUORVANEL_AVX2_FORMS
            if (wideSpans)
            {
                const LinearRun run{ &table, reads.edgeAware, detector, sample, out, stage };
                shapeLinearSpansWide<1, attackOn> (*this, &run, count);
                return;
            }
#endif
            if (reads.edgeAware)
                shapeLinearSpan<attackOn, true> (*this, table, detector, sample, out, count, stage);
            else
                shapeLinearSpan<attackOn, false> (*this, table, detector, sample, out, count, stage);
            return;
        }
    const auto& s = settings[(size_t) stage];
    __m128d pos = _mm_loadu_pd (posEnvelope.data());
    __m128d neg = _mm_loadu_pd (negEnvelope.data());
    [[maybe_unused]] const __m128d releaseMul = _mm_set1_pd (s.releaseMul);
    [[maybe_unused]] const __m128d attackCoef = _mm_set1_pd (s.attackCoef);
    [[maybe_unused]] const __m128 floor = _mm_set1_ps (envelopeFloor);
    [[maybe_unused]] const auto follow = [&] (__m128d previous, __m128d value) noexcept
    { return followEnvelope<attackOn> (previous, value, releaseMul, attackCoef); };
    // Without dynamics and meters nothing reads the envelopes in between: each takes its frame's
    // value, so the last frame's is all that stays.
    for (int k = (!enabled && !meter) ? count - 1 : 0; k < count; ++k)
    {
        const float dl = detector[2 * k], dr = detector[2 * k + 1];
        const __m128d vp = _mm_set_pd ((double) std::max (0.0f, dr), (double) std::max (0.0f, dl));
        const __m128d vn = _mm_set_pd ((double) std::max (0.0f, -dr), (double) std::max (0.0f, -dl));
        if constexpr (enabled)
        {
            pos = follow (pos, vp);
            neg = follow (neg, vn);
            const __m128 p = _mm_max_ps (_mm_cvtpd_ps (pos), floor);
            const __m128 n = _mm_max_ps (_mm_cvtpd_ps (neg), floor);
            _mm_storel_pi (reinterpret_cast<__m64*> (levels + 2 * k), _mm_max_ps (n, p));
        }
        else
        {
            pos = vp;
            neg = vn;
        }
        if constexpr (meter)
        {
            alignas (16) double p[2], n[2];
            _mm_store_pd (p, pos);
            _mm_store_pd (n, neg);
            noteLevels (p[0], p[1], n[0], n[1]);
        }
    }
    _mm_storeu_pd (posEnvelope.data(), pos);
    _mm_storeu_pd (negEnvelope.data(), neg);
#else
    const auto& s = settings[(size_t) stage];
    for (int k = 0; k < count; ++k)
    {
        const float dl = detector[2 * k], dr = detector[2 * k + 1];
        followPair (posEnvelope, std::max (0.0f, dl), std::max (0.0f, dr), s);
        followPair (negEnvelope, std::max (0.0f, -dl), std::max (0.0f, -dr), s);
        if constexpr (meter)
            noteLevels (posEnvelope[0], posEnvelope[1], negEnvelope[0], negEnvelope[1]);
        if constexpr (enabled)
        {
            const StereoPair m = floorLarger (posEnvelope, negEnvelope);
            levels[2 * k] = m.l;
            levels[2 * k + 1] = m.r;
        }
    }
#endif

    const int lanes = 2 * count;
    int first = 0;
#if defined(__SSE2__)
    if constexpr (mode == CurveTable::linear && !meter)
    {
#if QUORVANEL_AVX2_FORMS
        if (wideSpans)
            first = readLanesWide<enabled> (reads, levels, sample, out, lanes);
#endif
        const __m128 lowest = _mm_set1_ps (-ratioLimit), highest = _mm_set1_ps (ratioLimit);
        for (; first + 4 <= lanes; first += 4)
        {
            const __m128 x = _mm_loadu_ps (sample + first);
            if constexpr (enabled)
            {
                const __m128 m = _mm_load_ps (levels + first);
                const __m128 value = spanRead4 (reads, m, first);
                const __m128 gain = clamp4 (_mm_div_ps (value, m), lowest, highest);
                _mm_storeu_ps (out + first, _mm_mul_ps (gain, x));
            }
            else
                _mm_storeu_ps (out + first, spanRead4 (reads, x, first));
        }
    }
#endif
    for (int j = first; j < lanes; ++j)
    {
        if constexpr (enabled)
        {
            const float m = levels[j];
            const float gain = std::clamp (spanRead<mode> (reads, m, j) / m, -ratioLimit, ratioLimit);
            if constexpr (meter)
            {
                auto& meterOfLane = gainMeter[j & 1];
                meterOfLane = std::min (meterOfLane, std::abs (gain));
            }
            out[j] = gain * sample[j];
        }
        else
            out[j] = spanRead<mode> (reads, sample[j], j);
    }
    if constexpr (meter)
    {
        levelMeters[meterIndex] = level0;
        levelMeters[meterIndex + 1] = level1;
        gainMeters[meterIndex] = gainMeter[0];
        gainMeters[meterIndex + 1] = gainMeter[1];
    }
}

void StageDynamics::shapePairSpans (const PairRun* runs, int runCount, int count) noexcept
{
    runCount = std::clamp (runCount, 0, maxRuns);
    count = std::clamp (count, 0, maxSpan);
#if QUORVANEL_AVX2_FORMS
    // Side by side only where each run would take the wide linear span alone (see shapeSpanAs).
    LinearRun linear[maxRuns];
    bool together = wideSpans && runCount >= 2 && !metering && count > 0;
    const bool attackOn = runCount > 0 && settings[(size_t) runs[0].stage].attackOn;
    for (int j = 0; together && j < runCount; ++j)
    {
        const auto& run = runs[j];
        const auto read = run.player->directPairRead (run.overSlope);
        const auto& s = settings[(size_t) run.stage];
        together = read.table != nullptr && s.enabled && s.attackOn == attackOn &&
                   tableKernels::normaliseMode (run.player->getInterpolationMode()) == CurveTable::linear;
        linear[j] = { read.table, read.edgeAware, run.detector, run.sample, run.out, run.stage };
    }
    if (together)
    {
        const auto withAttack = [&] (auto attackTag) noexcept
        {
            constexpr bool attack = decltype (attackTag)::value;
            if (runCount == 3)
                shapeLinearSpansWide<3, attack> (*this, linear, count);
            else
                shapeLinearSpansWide<2, attack> (*this, linear, count);
        };
        if (attackOn)
            withAttack (std::true_type{});
        else
            withAttack (std::false_type{});
        return;
    }
#endif
    for (int j = 0; j < runCount; ++j)
        shapePairSpan (*runs[j].player, runs[j].detector, runs[j].sample, runs[j].out, count, runs[j].stage,
                       runs[j].overSlope);
}

int StageDynamics::shapeChannelsWithoutDynamics (CurvePlayer& player, float* left, float* right, int count, int stage,
                                                 const RunValues& values) noexcept
{
#if QUORVANEL_AVX2_FORMS
    if (count <= 0 || !wideSpans || settings[(size_t) stage].enabled ||
        tableKernels::normaliseMode (player.getInterpolationMode()) != CurveTable::linear)
        return 0;

    SpanReads reads;
    int done = count;
    int fadePosition = 0, fadeLength = 0;
    const auto direct = player.directPairRead (0.0f);
    if (direct.table != nullptr)
    {
        reads.table = direct.table;
        reads.edgeAware = direct.edgeAware;
    }
    else
    {
        const auto fade = player.crossfadePairRead (0.0f);
        if (fade.length <= 0)
            return 0;
        done = std::min (count, fade.length - fade.position);
        reads.to = fade.to;
        reads.from = fade.from;
        fadePosition = fade.position;
        fadeLength = fade.length;
    }
    const bool fading = fadeLength > 0;

    const auto readOf = [] (const CurvePlayer::DirectRead& read, float x) noexcept
    { return read.table != nullptr ? readAs<CurveTable::linear> (*read.table, x, read.edgeAware) : x; };
    // The driven last frame is what the envelopes keep; the channels are written in place.
    const float lastInput[2]{ left[done - 1], right[done - 1] };
    for (float* samples : { left, right })
    {
        int i = drivenChannelWide (reads, fading, fadePosition, fadeLength, values, samples, done);
        for (; i < done; ++i)
        {
            const float drive = values.drive != nullptr ? values.drive[i] : values.driveConstant;
            const float mix = values.mix != nullptr ? values.mix[i] : values.mixConstant;
            const float out = values.outputGain != nullptr ? values.outputGain[i] : values.outputConstant;
            const float signal = samples[i] * drive;
            float shaped;
            if (fading)
            {
                const float to = readOf (reads.to, signal), from = readOf (reads.from, signal);
                shaped = from + (to - from) * (float (fadePosition + i) / float (fadeLength));
            }
            else
                shaped = readOf ({ reads.table, reads.edgeAware }, signal);
            samples[i] = (signal + (shaped - signal) * mix) * out;
        }
    }
    if (fading)
        player.advanceFade (done);

    // Without dynamics each envelope holds its last frame's detector part: the driven samples.
    const int last = done - 1;
    const float driveLast = values.drive != nullptr ? values.drive[last] : values.driveConstant;
    const float detectorLeft = lastInput[0] * driveLast, detectorRight = lastInput[1] * driveLast;
    auto& positive = *envelopes[(size_t) stage].positive;
    auto& negative = *envelopes[(size_t) stage].negative;
    positive = { (double) std::max (0.0f, detectorLeft), (double) std::max (0.0f, detectorRight) };
    negative = { (double) std::max (0.0f, -detectorLeft), (double) std::max (0.0f, -detectorRight) };
    return done;
#else
    (void) player;
    (void) left;
    (void) right;
    (void) count;
    (void) stage;
    (void) values;
    return 0;
#endif
}

} // namespace shaper
