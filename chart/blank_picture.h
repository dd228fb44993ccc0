#pragma once
// How every picture of its own begins: the whole box white, a black 1-pixel pen.

#include "chart/canvas.h"
#include "chart/chart_geometry.h"

namespace velkora {

// False, and nothing drawn, for a box without width or height.
inline bool beginBlankPicture(Canvas& canvas, PaintBoxSize size)
{
    if (size.width < 1 || size.height < 1)
        return false;
    canvas.setBrushColor(colors::white);
    canvas.setPenColor(colors::black);
    canvas.setPenWidth(1);
    canvas.fillRect(0, 0, size.width, size.height);
    return true;
}

} // namespace velkora
