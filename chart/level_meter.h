#pragma once
// The click counter's level meter: the last seconds of sound as bars of
// their peaks (from -80 dB of full scale to 0 dB), each click heard marked
// above its bar, the threshold a click must pass as a red line and the least
// loudness of a click (once the counter knows its clicks) as a green one, so
// that a class can place the device where every click stands out.

#include "chart/canvas.h"

#include <cstdint>
#include <vector>

namespace velkora {

struct LevelMeterView {
    std::vector<float> peaks;          // full scale 1, oldest first, one per slot
    std::vector<std::uint8_t> clicks;  // clicks heard in each slot
    double threshold = 0.0;            // full scale 1
    double gate = 0.0;                 // 0: not known yet
};

inline constexpr double levelMeterFloorDecibels = -80.0;

// Colours of at least 3:1 against the white ground, as graphics need them.
namespace level_meter_colors {
inline constexpr Color ground{0xFFFFFF};
inline constexpr Color bars{0x7A6E5A};      // slate
inline constexpr Color clickMark{0x005ABE}; // dark orange
inline constexpr Color threshold{0x0000C0}; // red
inline constexpr Color gate{0x006E00};      // green
inline constexpr Color frame{0x606060};
} // namespace level_meter_colors

// Decibels of full scale, levelMeterFloorDecibels for what is quieter.
double decibelsOf(double amplitude);

// Draws into width x height device pixels; ratio: device pixels per CSS pixel.
void drawLevelMeter(Canvas& canvas, int width, int height, double ratio, const LevelMeterView& view);

} // namespace velkora
