#pragma once
// The canvas on a QImage: the shared pixel rules for rectangles and lines,
// and the texts in a Qt font, each on a cell filled with the brush.

#include "chart/pixel_canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <memory>

namespace velkora {

class RasterCanvas : public PixelCanvas {
public:
    // The image is in QImage::Format_RGB32.
    explicit RasterCanvas(QImage& image, const QFont& font = QFont());
    ~RasterCanvas() override;
    RasterCanvas(RasterCanvas&&) = default;

    void textOut(int x, int y, std::string_view text) override;

    static QColor toQColor(Color color);

protected:
    std::uint32_t* row(int y) override { return reinterpret_cast<std::uint32_t*>(image_.scanLine(y)); }

private:
    QImage& image_;
    QFont font_;
    QFontMetrics metrics_;
    // One painter for all the texts of a drawing, begun at the first one:
    // beginning a painter costs more than most texts do.
    std::unique_ptr<QPainter> textPainter_;
};

} // namespace velkora
