/*
 * Answers a host's query by comparing identifier bytes and handing out the witness.
 */
#include "processor/TickWitness.h"

#include <cstring>

namespace shaper
{

int TickWitness::answerQuery (const char* id, void** object) noexcept
{
    constexpr int ok = 0;
    constexpr int noInterface = -1;
    // The comparison reads 16 bytes, so a non-null id must point to that many.
    if (id == nullptr || object == nullptr || std::memcmp (id, interfaceId, sizeof (interfaceId)) != 0)
    {
        if (object != nullptr)
            *object = nullptr;
        return noInterface;
    }
    *object = this;
    return ok;
}

} // namespace shaper
