#pragma once

namespace shaper::presetsubmit
{

// The connection time-out of a preset send's POST: 10 s, after which libcurl gives up a connection
// that brings less than 100 bytes a second. A test lifts it to show that a cancel ends a wait that
// nothing else would end. Read on the sending thread; set before any send starts.

/** [any thread] The connection time-out in milliseconds; negative: none, the wait never ends. */
int connectionTimeoutMs() noexcept;

/** [a test, before any send starts] Replaces the time-out (negative: none); 10000 puts it back. */
void setConnectionTimeoutMsForTesting (int timeoutMs) noexcept;

} // namespace shaper::presetsubmit
