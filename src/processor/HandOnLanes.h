#pragma once

namespace shaper
{

// The hand-on guard of the pad lanes: while a parameter's change gesture is open, a foreign write
// that differs from the value the system last wrote is undone. Until the pad lanes listen to the
// host parameters no gesture holds a value, so no write is ever held against.
class HandOnLanes
{
public:
    /** [any thread] The guard is about to undo this write of the parameter. */
    bool holdsAgainst (int parameterIndex, float value) const noexcept
    {
        static_cast<void> (parameterIndex);
        static_cast<void> (value);
        return false;
    }
};

} // namespace shaper
