#include "platform/TPaintBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace velkora {

namespace {

// Screen readers are told that the box is a chart, not an empty filler.
QAccessibleInterface* chartAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("velkora::TPaintBox") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    return nullptr;
}

} // namespace

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    static const bool factoryInstalled = (QAccessible::installFactory(chartAccessible), true);
    (void)factoryInstalled;
    setAutoFillBackground(false);
}

RasterCanvas TPaintBox::canvas()
{
    if (picture_.size() != size()) {
        // Opaque, in the colour that shows behind the box where nothing is
        // drawn: a paint then copies the picture rather than blending it.
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(palette().color(QPalette::Window));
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
