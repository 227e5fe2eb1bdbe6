#pragma once

#include <cstdint>

namespace shaper
{

// A 2 x 2 matrix between two stereo bases, applied as L' = m0 L + m1 R, R' = m2 L + m3 R, and never
// while `identity` is raised. A plain value of the kernel's block context; audio thread.
struct StereoBoundary
{
    float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f, m3 = 1.0f;
    bool identity = true;

    /** Back to the identity with the flag raised. */
    void setIdentity() noexcept { *this = StereoBoundary{}; }

    /** Takes the four values with the flag lowered. */
    void set (float a, float b, float c, float d) noexcept
    {
        m0 = a;
        m1 = b;
        m2 = c;
        m3 = d;
        identity = false;
    }

    /** One frame in place, unless identity. */
    void apply (float& left, float& right) const noexcept
    {
        if (identity)
            return;
        const float l = left;
        left = m0 * l + m1 * right;
        right = m2 * l + m3 * right;
    }
};

// One route of the general grid plan (its four bytes copied from the packed route) with the
// boundary from the sending stage's basis into the receiving one's.
struct SendRoute
{
    std::int8_t sourceRow = 0;
    std::int8_t targetRow = 0;
    std::int8_t targetIndex = 0;
    std::int8_t kind = 0;
    StereoBoundary boundary;
};

} // namespace shaper
