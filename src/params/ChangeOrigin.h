#pragma once

#include "engine/ThreadIdentity.h"

#include <atomic>
#include <cstdint>

namespace shaper
{

// Why the system is writing parameters right now: one record per process {origin code, active flag,
// owner thread}, shared by every processor instance, and a scope object that sets it for its
// lifetime and restores the saved record when it ends (scopes nest). Every scope also counts as a
// programmatic change on its thread. The record is read from any thread (the slot-pool listener
// on the audio thread asks whether a scope is open anywhere), so each field is an atomic; scopes
// are opened on the message thread, or on the rendering thread when offline rendering runs the
// processor tick there.
class ChangeOrigin
{
public:
    /** Origin codes in use. */
    enum Code : std::int32_t
    {
        userEdit = 0, // an edit the user asked for, carried out by the system
        initial = 1,  // the record's value before any scope; no scope sets it
        linkPropagation = 2,
        frameCapture = 3,
        stateRestore = 5,
        morphUpdate = 6,
        randomiserRoll = 7
    };

    /** [message thread, or the offline rendering thread] Opens a scope with this code. */
    explicit ChangeOrigin (int code) noexcept;
    ~ChangeOrigin();

    ChangeOrigin (const ChangeOrigin&) = delete;
    ChangeOrigin& operator= (const ChangeOrigin&) = delete;

    /** [any thread] A scope is open and the calling thread opened the innermost one. */
    static bool isActiveOnThisThread() noexcept;

    /** [any thread] A scope is open, on whatever thread. */
    static bool isActive() noexcept;

    /** [any thread] The code of the innermost open scope (meaningful only while one is open). */
    static int current() noexcept;

private:
    std::int32_t savedCode;
    bool savedActive;
    ThreadIdentity savedOwner;
};

} // namespace shaper
