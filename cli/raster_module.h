#pragma once
// Finds and loads the raster module, which brings the GUI toolkit, only when a
// raster picture is asked for.

#include "chart/raster_picture.h"

namespace velkora::sim {

// Loads the module on first use: beside the program, or in the module folder
// of an installed tree relative to it. Throws Failure (exit code 1) where it
// cannot be loaded.
const RasterModule& rasterModule();

} // namespace velkora::sim
