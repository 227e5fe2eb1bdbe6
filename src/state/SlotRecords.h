#pragma once

#include <juce_core/juce_core.h>

namespace shaper::slot
{

// The small records inside a slot routing: plain values, built and edited on the message thread
// and copied whole; nothing here is read by the audio thread.

/** The travel window of one control on its axis: lo and hi are positions in the control's
    normalised range, skew picks the axis mapping (0 linear, 1 and 2 the skewed ones). */
struct RangeOverride
{
    float lo = 0.0f;
    float hi = 1.0f;
    int skew = 0;
    bool on = false;
};

/** Which control an axis drives: rank is the control's index within the instance `inst`. Only
    bound assigns take effect. */
struct Assign
{
    int axis = 0;
    int inst = 0;
    int rank = 0;
    bool bound = false;

    Assign() = default;

    /** A bound assign. */
    Assign (int axisIndex, int instanceUid, int controlRank)
        : axis (axisIndex)
        , inst (instanceUid)
        , rank (controlRank)
        , bound (true)
    {
    }
};

/** One destination of a macro: a host parameter (dk 1, dpid) or a control of an instance of the
    same slot (dk 0, din and drk), shaped by the window wa..wd and the output range. */
struct Route
{
    int dk = 0;
    int dsl = 0;
    int din = 0;
    int drk = 0;
    juce::String dpid;
    float wa = 0.0f;
    float wb = 0.0f;
    float wc = 1.0f;
    float wd = 1.0f;
    int wr = 0;
    int wf = 0;
    float oLo = 0.0f;
    float oHi = 1.0f;
    float dep = 1.0f;
    bool on = true;
};

/** An axis that drives several destinations. */
struct Macro
{
    int axis = 0;
    juce::Array<Route> routes;
};

/** A control the mouse wheel steps; bound exactly when `inst` is nonzero after reading. */
struct WheelBinding
{
    int inst = 0;
    int rank = 0;
    bool bound = false;
};

} // namespace shaper::slot
