#pragma once
// The canvas on a QImage, with the pixel rules the chart relies on: a filled
// rectangle leaves out its right and bottom edges, a line leaves out its end
// point whatever its direction, and a text cell is filled with the brush.

#include "chart/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <memory>

namespace velkora {

class RasterCanvas : public Canvas {
public:
    explicit RasterCanvas(QImage& image, const QFont& font = QFont());
    ~RasterCanvas() override;
    RasterCanvas(RasterCanvas&&) = default;

    void setBrushColor(Color color) override;
    void setPenColor(Color color) override;
    void setPenWidth(int width) override;
    void fillRect(int x1, int y1, int x2, int y2) override;
    void line(int x1, int y1, int x2, int y2) override;
    void textOut(int x, int y, std::string_view text) override;

    static QColor toQColor(Color color);

private:
    void plot(int x, int y, QRgb rgb);

    QImage& image_;
    QFont font_;
    QFontMetrics metrics_;
    // One painter for all the texts of a drawing, begun at the first one:
    // beginning a painter costs more than most texts do.
    std::unique_ptr<QPainter> textPainter_;
    Color brush_ = colors::white;
    Color pen_ = colors::black;
    int penWidth_ = 1;
};

} // namespace velkora
