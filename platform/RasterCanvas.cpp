#include "platform/RasterCanvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace velkora {

RasterCanvas::RasterCanvas(QImage& image, const QFont& font) : image_(image), font_(font), metrics_(font) {}

RasterCanvas::~RasterCanvas() = default;

QColor RasterCanvas::toQColor(Color color)
{
    return QColor(color.red(), color.green(), color.blue());
}

void RasterCanvas::setBrushColor(Color color) { brush_ = color; }
void RasterCanvas::setPenColor(Color color) { pen_ = color; }
void RasterCanvas::setPenWidth(int width) { penWidth_ = std::max(1, width); }

void RasterCanvas::plot(int x, int y, QRgb rgb)
{
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = rgb;
}

void RasterCanvas::fillRect(int x1, int y1, int x2, int y2)
{
    const int left = std::max(x1, 0);
    const int top = std::max(y1, 0);
    const int right = std::min(x2, image_.width());
    const int bottom = std::min(y2, image_.height());
    const QRgb rgb = toQColor(brush_).rgb();
    for (int y = top; y < bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::fill(row + left, row + std::max(left, right), rgb);
    }
}

void RasterCanvas::line(int x1, int y1, int x2, int y2)
{
    // Bresenham from the first point; the end point itself is not drawn. A wider
    // pen repeats each pixel across the line's main direction (flat caps).
    const QRgb rgb = toQColor(pen_).rgb();
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    const bool steep = -dy > dx;
    const int before = (penWidth_ - 1) / 2;
    const int after = penWidth_ / 2;
    int error = dx + dy;
    int x = x1;
    int y = y1;
    while (x != x2 || y != y2) {
        for (int offset = -before; offset <= after; ++offset) {
            if (steep)
                plot(x + offset, y, rgb);
            else
                plot(x, y + offset, rgb);
        }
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

void RasterCanvas::textOut(int x, int y, std::string_view text)
{
    const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!textPainter_) {
        if (image_.isNull())
            return; // nothing to draw on
        textPainter_ = std::make_unique<QPainter>(&image_);
        textPainter_->setFont(font_);
        textPainter_->setPen(Qt::black);
    }
    textPainter_->fillRect(QRect(x, y, metrics_.horizontalAdvance(string), metrics_.height()), toQColor(brush_));
    textPainter_->drawText(x, y + metrics_.ascent(), string);
}

} // namespace velkora
