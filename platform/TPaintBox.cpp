#include "platform/TPaintBox.h"

#include <QPainter>

namespace velkora {

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

RasterCanvas TPaintBox::canvas()
{
    if (picture_.size() != size()) {
        picture_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        picture_.fill(Qt::transparent);
    }
    return RasterCanvas(picture_, font());
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    if (paintHandler_)
        paintHandler_();
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

} // namespace velkora
