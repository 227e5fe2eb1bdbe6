#pragma once

#include <juce_core/juce_core.h>

namespace shaper::eqnode
{

// What an EQ-node parameter reports to the owner of its bank (the processor): field changes,
// change gestures and the motion of a value. Called on whatever thread sets the parameter.
class Owner
{
public:
    virtual ~Owner() = default;

    /** [any thread] A field's parameter was set (after the value was stored). */
    virtual void eqNodeFieldChanged (int side, int node, int field) = 0;

    /** [any thread] A change gesture on a field's parameter began (starting) or ended. */
    virtual void eqNodeGesture (int side, int node, int field, bool starting) = 0;

    /** [any thread] A field's stored value is about to change from oldValue to newValue. */
    virtual void eqNodeMotion (int side, int node, int field, float oldValue, float newValue)
    {
        juce::ignoreUnused (side, node, field, oldValue, newValue);
    }
};

} // namespace shaper::eqnode
