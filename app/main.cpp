// velkora: the window program. It takes no arguments, reads and writes no
// files and keeps no settings.

#include "platform/MainWindowDisplay.h"
#include "runtime/floating_point.h"
#include "runtime/locale_separator.h"
#include "window/Unit_Velkora_win.h"

#include <QApplication>
#include <QIcon>

namespace {

QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    velkora::setFloatingPointEnvironment();
    velkora::decimalSeparator();

    // The form scales its stored positions and sizes to the screen itself.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    int qtArgc = argc > 0 ? 1 : 0; // the program takes no arguments
    QApplication application(qtArgc, argv);
    application.setWindowIcon(applicationIcon());
    // Ties the window to its desktop entry, and so to its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELKORA_APPLICATION_ID));

    auto* form = new velkora::TForm1;
    velkora::showAsDescribed(form);
    const int exitCode = application.exec();
    delete form;
    return exitCode;
}
