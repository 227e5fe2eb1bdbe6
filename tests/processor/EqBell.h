#pragma once

#include "params/NodeBank.h"

namespace shaper::test
{

// The node fields the EQ tests set, by their index in a node's 19 values.
namespace eqfield
{
    constexpr int gain = 0, freq = 1, q = 2, type = 3, slope = 4, enabled = 10, blend = 13, ringPhi = 15, link = 16,
                  follow = 17, weight = 18;
}

/** Makes a node an enabled bell (type 0, no blend, full weight) at the frequency and gain. */
inline void setBell (eqnode::NodeBank& bank, int node, float hz, float q, float db)
{
    bank.value (node, eqfield::type) = 0.0f;
    bank.value (node, eqfield::blend) = 0.0f;
    bank.value (node, eqfield::freq) = hz;
    bank.value (node, eqfield::q) = q;
    bank.value (node, eqfield::slope) = 12.0f;
    bank.value (node, eqfield::weight) = 1.0f;
    bank.value (node, eqfield::gain) = db;
    bank.value (node, eqfield::enabled) = 1.0f;
}

} // namespace shaper::test
