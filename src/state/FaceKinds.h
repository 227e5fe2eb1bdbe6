#pragma once

#include <array>
#include <cstdint>

namespace shaper::algo
{
struct AlgoDesc;
}

namespace shaper::slot
{

/** The face kind ids a side stores. */
constexpr int padFace = 0;
constexpr int ringFace = 1;

/** One kind of face a side of the XY control can show. Constant data; any thread. */
struct FaceKind
{
    const char* key;
    const char* name;
    bool available;
    std::int32_t id;
    /** Most algorithm instances a side of this kind keeps. */
    std::int32_t maxAlgorithms;
    /** What the face's position controls, in words. */
    const char* axes;
};

/** The five face kinds in the order of the face cards; only pad and ring are available, the
    others carry id 0 and limit 0 and are never returned by a lookup. */
extern const std::array<FaceKind, 5> faceKinds;

/** [any thread] The available row with that id; the pad row when none matches. */
const FaceKind& faceKindFor (int id) noexcept;

/** [any thread] The most algorithms on a face of that kind (pad 2, ring 8; anything else as pad). */
int maxAlgosOnFace (int id) noexcept;

/** [any thread] Whether an algorithm may sit on a face kind: on a ring only the five fold shapes;
    on any other face the algorithms that keep their values in the instance, and the others whose
    pad-placement byte allows it. */
bool admitsOnFace (const algo::AlgoDesc& desc, int faceKind) noexcept;

} // namespace shaper::slot
