#include "platform/ErrorReport.h"

#include "runtime/error_report_text.h"
#include "runtime/errors.h"
#include "runtime/visible_text.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace velkora {

namespace {

bool dialogShown = false;

} // namespace

QString errorDialogTitle()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString errorDialogText(const QString& message)
{
    return QString::fromStdString(errorReportText(message.toStdString()));
}

void halt(int exitCode)
{
    std::fflush(nullptr);
    std::exit(exitCode);
}

namespace {

// While the dialog shows, no window of the program stays above other
// programs' windows; afterwards those that did, do again. The state is
// changed on the native windows, so that nothing is hidden and shown again.
class StayOnTopLifted {
public:
    StayOnTopLifted()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            QWindow* window = widget->windowHandle();
            if (window && widget->isVisible() && window->flags().testFlag(Qt::WindowStaysOnTopHint)) {
                window->setFlag(Qt::WindowStaysOnTopHint, false);
                lifted_.append(window);
            }
        }
    }
    ~StayOnTopLifted()
    {
        for (const QPointer<QWindow>& window : lifted_)
            if (window)
                window->setFlag(Qt::WindowStaysOnTopHint, true);
    }
    StayOnTopLifted(const StayOnTopLifted&) = delete;
    StayOnTopLifted& operator=(const StayOnTopLifted&) = delete;

private:
    QList<QPointer<QWindow>> lifted_;
};

} // namespace

void reportError(const QString& message)
{
    if (dialogShown)
        halt(0);
    dialogShown = true;
    const StayOnTopLifted lifted;
    QMessageBox box(QMessageBox::Critical, errorDialogTitle(), errorDialogText(message), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // A plain dialog: a title and a close box, no minimise or maximise buttons.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // OK with its mnemonic, Alt+O.
    QPushButton* ok = box.addButton(QLatin1Char('&') + QString::fromUtf8(errorReportOk), QMessageBox::AcceptRole);
    QPushButton* abort = box.addButton(QString::fromUtf8(errorReportAbort), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok); // Esc and the close box go on, like OK
    box.exec();
    dialogShown = false;
    if (box.clickedButton() == abort)
        halt(0);
}

void runGuarded(const std::function<void()>& handler, ReportTiming timing)
{
    QString message;
    try {
        handler();
        return;
    } catch (const Error& error) {
        message = QString::fromStdString(visibleText(error.message()));
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    if (timing == ReportTiming::afterEvent && !dialogShown)
        QTimer::singleShot(0, qApp, [message] { reportError(message); });
    else
        reportError(message);
}

} // namespace velkora
