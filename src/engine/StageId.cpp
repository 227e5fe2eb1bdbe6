/*
 * Derives a stage's place in the grid from one prefix table indexed by stage number, and names the
 * routing sends and their default gains. The column and row lookups read their digits out of the
 * prefix that stagePrefix returns, and stageAt searches by those digits, so a changed table entry
 * moves the stage in each of these answers. Nothing is kept between calls.
 */
#include "engine/StageId.h"

namespace shaper
{

namespace
{
    // Entry n must belong to the enumerator of value n: entry 5 is "c1r1_" because c1r1 is 5. The
    // column digit has to stay at index 1 and the row digit at index 3, where the lookups read
    // them.
    constexpr const char* prefixes[numStages] = { "c2r1_", "c3r1_", "c3r2_", "c3r3_", "c4r1_", "c1r1_",
                                                  "c1r2_", "c1r3_", "c2r2_", "c2r3_", "c4r2_", "c4r3_" };

    constexpr int routeTargetBus = 3;
    constexpr int routeFromOutput = 3;
    constexpr int routeFromInput = 4;

    char digit (int index) noexcept
    {
        return static_cast<char> ('1' + index);
    }

    int writeText (char* out, const char* text) noexcept
    {
        int length = 0;
        while (text[length] != '\0')
        {
            out[length] = text[length];
            ++length;
        }
        out[length] = '\0';
        return length;
    }
} // namespace

const char* stagePrefix (int stageId) noexcept
{
    if (stageId < 0 || stageId >= numStages)
        return "";

    return prefixes[stageId];
}

int stageColumnDigit (int stageId) noexcept
{
    const char* prefix = stagePrefix (stageId);
    return prefix[0] == '\0' ? 0 : prefix[1] - '0';
}

int stageRowDigit (int stageId) noexcept
{
    const char* prefix = stagePrefix (stageId);
    return prefix[0] == '\0' ? 0 : prefix[3] - '0';
}

int stageFromParamId (const char* id) noexcept
{
    if (id == nullptr)
        return -1;

    for (int stage = 0; stage < numStages; ++stage)
    {
        const char* prefix = prefixes[stage];
        int matched = 0;

        // A shorter identifier stops the match at its NUL, which equals no prefix character, so
        // nothing behind its end is read.
        while (matched < stagePrefixLength && id[matched] == prefix[matched])
            ++matched;

        if (matched == stagePrefixLength && id[stagePrefixLength] != '\0')
            return stage;
    }

    return -1;
}

int stageAt (int column, int row) noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        if (stageColumnDigit (stage) == column && stageRowDigit (stage) == row)
            return stage;

    return -1;
}

int routingParamId (int t, int a, int b, char* out) noexcept
{
    if (b == routeTargetBus && t == routeFromInput)
        return writeText (out, "in_bus");

    if (b == routeTargetBus && t >= 0 && t <= 2)
    {
        // With t = 0 and a = 1 this becomes "s1r2_to_bus": 11 characters and the NUL, the full 12
        // bytes asked of out.
        char text[] = "sXrX_to_bus";
        text[1] = digit (t);
        text[3] = digit (a);
        return writeText (out, text);
    }

    if (t == routeFromInput)
    {
        char text[] = "in_rX";
        text[4] = digit (b);
        return writeText (out, text);
    }

    if (t == routeFromOutput)
    {
        char text[] = "out_rX";
        text[5] = digit (a);
        return writeText (out, text);
    }

    char text[] = "sXrX_to_rX";
    text[1] = digit (t);
    text[3] = digit (a);
    text[9] = digit (b);
    return writeText (out, text);
}

float routingSendDefault (int t, int a, int b) noexcept
{
    if (b == routeTargetBus)
        return 0.0f;

    // A fresh state carries the input into the middle row of column 1 and then straight along.
    if (t == routeFromInput)
        return b == 1 ? 1.0f : 0.0f;

    if (t == routeFromOutput)
        return 1.0f;

    return a == b ? 1.0f : 0.0f;
}

} // namespace shaper
