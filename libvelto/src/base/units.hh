// SPDX-License-Identifier: MIT
// Arithmetic on lengths and positions in layout units.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace velto {

// Lengths and positions in layout units saturate at kUnitLimit: a text
// long enough (or a size, spacing or indent large enough) to go past it
// is clipped there instead of overflowing, and the sum of a few such
// values still fits an int.
constexpr int kUnitLimit = INT_MAX / 4;
inline int unit_clamp(int64_t v)
{
    return (int) std::clamp<int64_t>(v, -kUnitLimit, kUnitLimit);
}
inline int unit_add(int64_t a, int64_t b)
{
    return unit_clamp(a + b);
}

} // namespace velto
