#pragma once

#include "chain/algo/AlgoDesc.h"

#include <array>
#include <cstdint>

namespace shaper::model
{
class CurveModel;
} // namespace shaper::model

namespace shaper::algo
{

// Small pictures of what each algorithm does to a curve: a scratch curve owned by the caller is
// reset to a preview curve, sampled, the algorithm applied with the given control values, and
// sampled again. The algorithm page shows every algorithm at the fixed values of its preview row;
// the pads show the shown stage's algorithms at their current values. Message thread only: the
// scratch curves are never shared with the audio thread.

/** Changes the scratch curve with the 8 control values. */
using PreviewHook = void (*) (model::CurveModel& curve, const float* values);

/** Fills `count` levels in dB (at least -48) at relative frequencies 1 .. 512 from the 8 values. */
using ResponseHook = void (*) (const float* values, float* out, int count);

/** One algorithm's preview: how it is applied, its preview values (NaN: the control's default),
    the frequency response drawn in its inset, and what the preview curve needs first. */
struct PreviewEntry
{
    const char* id = nullptr;
    PreviewHook apply = nullptr;
    std::array<float, maxControls> values{};
    ResponseHook response = nullptr;
    PreviewHook setup = nullptr;
};

constexpr int previewCount = 44;

/** The rows of every algorithm with a curve-side effect; the four audio-rate ones have none. */
extern const std::array<PreviewEntry, previewCount> previewTable;

/** The row of an id (exact compare), or null. */
const PreviewEntry* findPreview (const char* id) noexcept;

/** Number of levels a response hook fills for a display. */
constexpr int responsePoints = 96;

/** The response of the table slew: a Gaussian whose width grows exponentially with control 0. */
void slewResponse (const float* values, float* out, int count);

/** The response of the coil's slew (control 0): the Gaussian approximation of the curve low-pass. */
void coilResponse (const float* values, float* out, int count);

/** The response of the curve low-pass: its windowed-sinc kernel evaluated at each frequency. */
void lowpassResponse (const float* values, float* out, int count);

} // namespace shaper::algo
