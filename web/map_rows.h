#pragma once
// How a worker hands its rows of the half-life map to the page: one block of
// doubles, which crosses between the two modules' memories unchanged:
//   rowCount, columns, then per row: loadMinutes, `columns` half-lives (NaN
//   where none is meaningful), `columns` rates.

#include "model/halflife_map.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace velkora::web {

inline std::vector<double> encodeMapRows(const std::vector<HalfLifeMap::Row>& rows, std::size_t columns)
{
    std::vector<double> block{static_cast<double>(rows.size()), static_cast<double>(columns)};
    for (const HalfLifeMap::Row& row : rows) {
        block.push_back(row.loadMinutes);
        for (const auto& halfLife : row.halfLives)
            block.push_back(halfLife ? *halfLife : std::numeric_limits<double>::quiet_NaN());
        block.insert(block.end(), row.rates.begin(), row.rates.end());
    }
    return block;
}

// `doubles` is the length of the block; a block that does not add up throws
// std::invalid_argument.
inline std::vector<HalfLifeMap::Row> decodeMapRows(const double* block, std::size_t doubles)
{
    const auto count = [&](std::size_t at) {
        if (at >= doubles || !(block[at] >= 0.0 && block[at] <= 1.0e6) || block[at] != std::floor(block[at]))
            throw std::invalid_argument("not a block of half-life map rows");
        return static_cast<std::size_t>(block[at]);
    };
    const std::size_t rowCount = count(0);
    const std::size_t columns = count(1);
    if (static_cast<double>(doubles) != 2.0 + static_cast<double>(rowCount) * (1.0 + 2.0 * static_cast<double>(columns)))
        throw std::invalid_argument("a block of half-life map rows of the wrong length");
    std::vector<HalfLifeMap::Row> rows(rowCount);
    const double* at = block + 2;
    for (HalfLifeMap::Row& row : rows) {
        row.loadMinutes = static_cast<std::int32_t>(count(static_cast<std::size_t>(at - block)));
        ++at;
        for (std::size_t c = 0; c < columns; ++c, ++at)
            row.halfLives.push_back(std::isnan(*at) ? std::nullopt : std::optional<double>(*at));
        row.rates.assign(at, at + columns);
        at += columns;
    }
    return rows;
}

} // namespace velkora::web
