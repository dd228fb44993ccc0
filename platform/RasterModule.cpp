// The raster module: pictures on a QImage, drawn through RasterCanvas and
// encoded as PNG by Qt, without a display.

#include "chart/raster_picture.h"
#include "platform/RasterCanvas.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <memory>

namespace velkora {

namespace {

// A command-line tool's standard error is for its own messages: the notes of
// an offscreen toolkit (no runtime folder, and the like) stay out of it.
void keepSeriousMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Text on a raster image needs an application, though no display.
void ensureApplication()
{
    if (QGuiApplication::instance())
        return;
    qInstallMessageHandler(keepSeriousMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "velkora-raster";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

class QImagePicture : public RasterPicture {
public:
    QImagePicture(int width, int height) : image_(width, height, QImage::Format_RGB32), canvas_(init(image_)) {}

    Canvas& canvas() override { return canvas_; }

    std::string png() const override
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image_.save(&buffer, "PNG"))
            return {};
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

private:
    static QImage& init(QImage& image)
    {
        image.fill(RasterCanvas::toQColor(colors::form));
        return image;
    }

    QImage image_;
    RasterCanvas canvas_;
};

std::unique_ptr<RasterPicture> createPicture(int width, int height)
{
    ensureApplication();
    return std::make_unique<QImagePicture>(width, height);
}

const RasterModule module{RasterModule::currentVersion, &createPicture};

} // namespace

} // namespace velkora

extern "C" __attribute__((visibility("default"))) const velkora::RasterModule* velkora_raster_module()
{
    return &velkora::module;
}
