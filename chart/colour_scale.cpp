#include "chart/colour_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace velkora {

namespace {

struct Rgb {
    double red, green, blue;
};

// Viridis in ten steps of equal share (the common ten-colour table), as RGB.
constexpr std::array<Rgb, 10> stops = {{
    {0x44, 0x01, 0x54}, {0x48, 0x28, 0x78}, {0x3E, 0x4A, 0x89}, {0x31, 0x68, 0x8E}, {0x26, 0x82, 0x8E},
    {0x1F, 0x9E, 0x89}, {0x35, 0xB7, 0x79}, {0x6D, 0xCD, 0x59}, {0xB4, 0xDE, 0x2C}, {0xFD, 0xE7, 0x25},
}};

std::uint32_t channel(double value) { return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

} // namespace

Color viridis(double share)
{
    const double position = std::clamp(share, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
    const auto low = std::min(static_cast<std::size_t>(position), stops.size() - 2);
    const double t = position - static_cast<double>(low);
    const Rgb& a = stops[low];
    const Rgb& b = stops[low + 1];
    const std::uint32_t red = channel(a.red + (b.red - a.red) * t);
    const std::uint32_t green = channel(a.green + (b.green - a.green) * t);
    const std::uint32_t blue = channel(a.blue + (b.blue - a.blue) * t);
    return Color{blue << 16 | green << 8 | red}; // blue-green-red order
}

bool isDark(Color color)
{
    // Relative luminance by the Rec. 709 weights, on the 8-bit values.
    const double luminance = 0.2126 * color.red() + 0.7152 * color.green() + 0.0722 * color.blue();
    return luminance < 110.0;
}

} // namespace velkora
