/*
 * Puts texts on the image through one QPainter, made at the first text and kept with its font and
 * black pen; rectangles and lines reach the pixels by way of row().
 */
#include "platform/RasterCanvas.h"

#include <QFontMetrics>
#include <QPainter>

namespace velkora {

RasterCanvas::RasterCanvas(QImage& image, const QFont& font)
    : PixelCanvas(image.width(), image.height(), PixelLayout::argb32), image_(image), font_(font), metrics_(font)
{
}

RasterCanvas::~RasterCanvas() = default;

QColor RasterCanvas::toQColor(Color color)
{
    return QColor(color.red(), color.green(), color.blue());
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
    textPainter_->fillRect(QRect(x, y, metrics_.horizontalAdvance(string), metrics_.height()), toQColor(brush()));
    // drawText takes the baseline, while y is the top of the cell: with an ascent of 12, a text at
    // y = 30 is drawn at 42.
    textPainter_->drawText(x, y + metrics_.ascent(), string);
}

} // namespace velkora
