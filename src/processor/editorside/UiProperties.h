#pragma once

#include "engine/StageId.h"

#include <array>
#include <cstdint>

namespace shaper
{

// The editor's look and size that travel with the state as root properties. Written and read on
// the message thread, inside the edit lock.
struct UiProperties
{
    int editorW = 1366;
    int editorH = 1416;
    bool editorUserSet = false;
    bool editorUserSetInitial = false;
    int scopeMode = 0;
    float scopeOpacity = 0.5f;
    float scopeCrossfade = 0.0f;
    std::array<std::uint32_t, numStages> stageColours{};
    // Which stages sit in the grid, until the grid keeps its own presence flags: c2r2 alone.
    std::uint32_t cellMask = 1u << c2r2;
    float vecDecay = 0.15f;
    float vecBright = 2.6f;
    float vecContrast = 0.8f;
    float vecBeamW = 5.0f;
    float vecHuePre = 0.05f;
    float vecHuePost = -0.05f;
    bool vecBrush = false;
    float oscTraceW = 1.12f;
    std::uint32_t scopeCol1 = 0;
    std::uint32_t scopeCol2 = 0;
};

} // namespace shaper
