#pragma once
// The chart surface. Drawing goes into its picture, which every paint shows
// again; where nothing has been drawn it shows the form's colour.
// Before showing the picture, each paint calls the paint handler.

#include "platform/RasterCanvas.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace velkora {

class TPaintBox : public QWidget {
    Q_OBJECT

public:
    explicit TPaintBox(QWidget* parent = nullptr);

    void setPaintHandler(std::function<void()> handler) { paintHandler_ = std::move(handler); }

    // A canvas on the picture, at the box's current size and in its font.
    RasterCanvas canvas();

    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> paintHandler_;
    QImage picture_;
};

} // namespace velkora
