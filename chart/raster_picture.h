#pragma once
// What the raster module offers a program that loads it with dlopen: a
// picture of a given size to draw on through the chart's canvas, and its PNG
// bytes. The module brings the GUI toolkit with it, so that a program that
// draws no raster picture never loads the toolkit. Free of Qt.

#include "chart/canvas.h"

#include <memory>
#include <string>

namespace velkora {

class RasterPicture {
public:
    virtual ~RasterPicture() = default;
    // The canvas on the picture, which starts filled with the form's colour.
    virtual Canvas& canvas() = 0;
    // The picture encoded as PNG; empty where the encoding failed.
    virtual std::string png() const = 0;
};

struct RasterModule {
    static constexpr int currentVersion = 1;
    int version = currentVersion;
    std::unique_ptr<RasterPicture> (*createPicture)(int width, int height) = nullptr;
};

// The module's file name, and the one symbol it exports.
inline constexpr const char* rasterModuleFileName = "velkora-raster.so";
inline constexpr const char* rasterModuleSymbol = "velkora_raster_module";

} // namespace velkora

extern "C" const velkora::RasterModule* velkora_raster_module();
