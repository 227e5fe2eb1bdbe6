#pragma once

#include <atomic>

namespace shaper
{

// The addresses of a clip stage's seven parameter values (input or output stage), each a float that
// always holds the parameter's current plain value, or null when the layout has no such parameter.
// Filled on the message thread as the processor caches its parameters; read on the audio thread.
// It lives with the clip stage so that the engine needs no parameter-layout header to bind one.
struct ClipStageAddresses
{
    using Address = std::atomic<float>*;

    Address on = nullptr;
    Address level = nullptr;
    Address knee = nullptr;
    Address detailOn = nullptr;
    Address detailCutoff = nullptr;
    Address detailAmount = nullptr;
    Address detailCharacter = nullptr;
    bool detailRestore = false;
};

} // namespace shaper
