#pragma once
// A perceptually uniform colour scale (viridis: dark blue-violet through
// blue-green to yellow), for values on a logarithmic axis.

#include "chart/canvas.h"

namespace velkora {

// The scale at a share from 0 (violet) to 1 (yellow), clamped, interpolated
// between its ten stops.
Color viridis(double share);

// Whether text or lines on that colour read better in white than in black.
bool isDark(Color color);

} // namespace velkora
