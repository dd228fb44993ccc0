#pragma once
// How many doubles lie between two results: the measure of the math tests.

#include <cstdint>
#include <cstring>
#include <limits>

namespace velkora {

// 0 for equal values (+0 and -0 too); the largest count for opposite signs.
inline std::int64_t ulpsApart(double a, double b)
{
    if (a == b)
        return 0;
    std::int64_t ia, ib;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    if ((ia < 0) != (ib < 0))
        return std::numeric_limits<std::int64_t>::max();
    return ia > ib ? ia - ib : ib - ia;
}

} // namespace velkora
