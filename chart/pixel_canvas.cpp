/*
 * Rasterises rectangles and lines into 32-bit pixels that a subclass supplies through row. Both
 * shapes convert the current colour once with pixelValue, then write only inside the picture:
 * fillRect clips its bounds beforehand, while line leaves the clipping to plot, pixel by pixel.
 */
#include "chart/pixel_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velkora {

std::uint32_t pixelValue(Color color, PixelLayout layout)
{
    if (layout == PixelLayout::argb32)
        return 0xFF000000u | (std::uint32_t{color.red()} << 16) | (std::uint32_t{color.green()} << 8) | color.blue();
    // Copying bytes fixes their order in memory whatever the machine's byte order.
    const unsigned char bytes[4] = {color.red(), color.green(), color.blue(), 0xFF};
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void PixelCanvas::plot(int x, int y, std::uint32_t value)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    row(y)[x] = value;
}

void PixelCanvas::fillRect(int x1, int y1, int x2, int y2)
{
    const int left = std::max(x1, 0);
    const int top = std::max(y1, 0);
    const int right = std::min(x2, width_);
    const int bottom = std::min(y2, height_);
    const std::uint32_t value = pixelValue(brush_, layout_);
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* pixels = row(y);
        // A rectangle beyond the left or right side, or a reversed one, has right below left; the
        // maximum makes its range empty.
        std::fill(pixels + left, pixels + std::max(left, right), value);
    }
}

void PixelCanvas::line(int x1, int y1, int x2, int y2)
{
    // Bresenham from the first point; the end point itself is not drawn.
    const std::uint32_t value = pixelValue(pen_, layout_);
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    const bool steep = -dy > dx;
    // Width 3 gives offsets -1 to 1, width 4 gives -1 to 2.
    const int before = (penWidth_ - 1) / 2;
    const int after = penWidth_ / 2;
    int error = dx + dy;
    int x = x1;
    int y = y1;
    while (x != x2 || y != y2) {
        for (int offset = -before; offset <= after; ++offset) {
            if (steep)
                plot(x + offset, y, value);
            else
                plot(x, y + offset, value);
        }
        // Both tests use this one value, so a pass can step diagonally: (0,0) to (4,2) plots
        // (0,0), (1,1), (2,1), (3,2).
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += sx;
        }
        if (doubled <= dx) {
            error += dx;
            y += sy;
        }
    }
}

} // namespace velkora
