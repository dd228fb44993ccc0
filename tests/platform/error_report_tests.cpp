// The error report: its dialog, and how each answer ends. Every case runs in
// a process of its own, as the answers end processes.

#include "platform/ErrorReport.h"
#include "runtime/errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace velkora {
namespace {

int qtArgc = 1;
char qtName[] = "error_report_tests";
char* qtArgv[] = {qtName, nullptr};

// The application of a death test's own process, without a display.
std::unique_ptr<QApplication> offscreenApplication()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(qtArgc, qtArgv);
}

// Clicks the button of the given text in the next modal dialog.
void answerWith(const QString& text)
{
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            std::exit(90);
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                button->click();
    });
}

class ErrorReportDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ErrorReportDeathTest, OkGoesOnAfterTheHandler)
{
    EXPECT_EXIT(
        {
            const auto application = offscreenApplication();
            answerWith(QStringLiteral("&OK"));
            runGuarded([] { throw EConvertError("\"x\" is an invalid integer"); });
            std::exit(7); // the program goes on after the handler
        },
        ::testing::ExitedWithCode(7), "");
}

TEST_F(ErrorReportDeathTest, AbortEndsTheProgramWithExitCodeZero)
{
    EXPECT_EXIT(
        {
            const auto application = offscreenApplication();
            answerWith(QStringLiteral("Abort"));
            runGuarded([] { throw EZeroDivide(); });
            std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ErrorReportDeathTest, AnErrorWhileTheDialogIsShownEndsTheProgram)
{
    EXPECT_EXIT(
        {
            const auto application = offscreenApplication();
            QTimer::singleShot(0, [] {
                runGuarded([] { throw EInvalidOp(); });
                std::exit(8); // a second dialog would have returned here
            });
            runGuarded([] { throw EOverflow(); });
            std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ErrorReportDeathTest, AReportAfterAPaintComesOnceTheEventIsOver)
{
    EXPECT_EXIT(
        {
            const auto application = offscreenApplication();
            runGuarded([] { throw EZeroDivide(); }, ReportTiming::afterEvent);
            if (QApplication::activeModalWidget())
                std::exit(9);
            answerWith(QStringLiteral("Abort"));
            QTimer::singleShot(2000, [] { std::exit(6); });
            application->exec();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ErrorDialogText, AppendsAFullStopAndTheTwoChoices)
{
    EXPECT_EQ(errorDialogText(QStringLiteral("\"abc\" is an invalid integer")),
              QStringLiteral("\"abc\" is an invalid integer.\n\nPress OK to ignore and risk data corruption.\n"
                             "Press Abort to kill the program."));
    EXPECT_TRUE(errorDialogText(QStringLiteral("Ends.")).startsWith(QStringLiteral("Ends.\n\n")));
    EXPECT_TRUE(errorDialogText(QString()).startsWith(QStringLiteral(".\n\n")));
}

} // namespace
} // namespace velkora
