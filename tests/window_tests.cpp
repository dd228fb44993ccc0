// The main window on the offscreen platform: controls, layout, the compute
// command, failure reports and the kept picture.

#include "chart/canvas.h"
#include "platform/ErrorReport.h"
#include "platform/TButton.h"
#include "platform/TEdit.h"
#include "platform/TLabel.h"
#include "platform/TPaintBox.h"
#include "runtime/conversions.h"
#include "runtime/floating_point.h"
#include "window/Unit_Velkora_win.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace velkora;
using namespace velkora::Unit_Velkora_win;

namespace {

// Filled by the callback in answerNextDialog. If no message box is modal when that runs, shown
// stays false and the other fields keep their defaults, so the tests check shown first.
struct DialogSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// Answers the next error dialog with the button of the given text and notes what it showed.
void answerNextDialog(DialogSeen& seen, const QString& answer)
{
    // A zero timer fires once an event loop runs, here the nested loop of the modal dialog. It has
    // to be queued before the click that raises the dialog, because that click returns only after
    // the dialog is answered. The callback holds seen by reference, so seen must outlive it.
    QTimer::singleShot(0, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        // The click comes last because it closes the box, so everything is read before it. The
        // answer must match the button's text with its mnemonic sign, as in "&OK"; with no match
        // the dialog stays open and the test waits.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == answer)
                button->click();
    });
}

QString separated(const char* text)
{
    return QString::fromLatin1(text).replace(QLatin1Char('.'), QLatin1Char(decimalSeparator()));
}

} // namespace

// Each private slot is one test, run by Qt Test in the order declared. The tests read globals such
// as runParameters, paintCount and chartGeometry beside the form, so each one builds a new form
// before it looks at them.
class WindowTests : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    // A form of the given size, shown until its first paint has made the layout and chart.
    void showForm(int width = 1000, int height = 700)
    {
        form = std::make_unique<TForm1>();
        form->resize(width, height);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The counter stands at 1 once the form is constructed, so 2 means that a paint has run.
        // QTRY_VERIFY keeps the event loop going while it waits, which the paint needs.
        QTRY_VERIFY(paintCount >= 2);
        QCoreApplication::processEvents();
    }

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // no form is left over for the next.
    void cleanup() { form.reset(); }

    void controlsFromTheDescription()
    {
        form = std::make_unique<TForm1>();
        QCOMPARE(Form1, form.get());
        QCOMPARE(form->windowTitle(), QStringLiteral("Betrachtung der Betastrahlung beim Velkora"));
        QCOMPARE(form->color(), colors::form);
        QCOMPARE(form->palette().color(QPalette::Window), QColor(207, 217, 204));
        QCOMPARE(form->property("FormStyle").toString(), QStringLiteral("fsSystemStayOnTop"));
        QCOMPARE(form->property("WindowState").toString(), QStringLiteral("wsMaximized"));
        // The form is not shown here, so it still has its design size although WindowState says
        // wsMaximized.
        QCOMPARE(form->size(), QSize(649, 364));

        QCOMPARE(form->Label1->text(),
                 QStringLiteral("Po 218 (3.1 min) Alpha --> Pb 214 (26.8 min) Beta --> Bi 214 (19.9 min) Beta"));
        QCOMPARE(form->Label2->text(), QStringLiteral("Beladungszeit in Minuten"));
        QCOMPARE(form->Label3->text(), QStringLiteral("Gesamtzeit nach Beladung in Minuten"));
        QCOMPARE(form->Label4->text(), QStringLiteral("Zeitpunkt"));
        QCOMPARE(form->Label5->text(), QStringLiteral("Halbwertszeit Betastrahlung"));
        QCOMPARE(form->Label6->text(), QString());
        QCOMPARE(form->Button2->text(), QStringLiteral("Rechnen"));
        // With neither flag set, Return in a field cannot press the button; enterRunsNoCommand
        // checks the effect.
        QVERIFY(!form->Button2->autoDefault());
        QVERIFY(!form->Button2->isDefault());

        const std::pair<TEdit*, const char*> fields[] = {{form->Edit1, "15"}, {form->Edit2, "45"}, {form->Edit3, "30"}};
        for (const auto& [field, text] : fields) {
            QCOMPARE(field->text(), QString::fromLatin1(text));
            QVERIFY(field->numbersOnly());
            QCOMPARE(field->size(), QSize(82, 23));
        }
        QCOMPARE(form->Button2->geometry(), QRect(147, 224, 77, 25));
        QCOMPARE(form->PaintBox1->geometry(), QRect(32, 32, 90, 77));
        // Labels take the size of their text.
        QCOMPARE(form->Label5->size(), form->Label5->sizeHint());

        // The tab order, over the controls that take the focus.
        QList<QWidget*> chain;
        QWidget* w = form->Edit1;
        // The focus chain is a ring, so the walk ends when it is back at Edit1. Widgets that
        // refuse the focus are in the ring too and have to be skipped.
        do {
            if (w->focusPolicy() != Qt::NoFocus)
                chain << w;
            w = w->nextInFocusChain();
        } while (w != form->Edit1);
        QCOMPARE(chain, (QList<QWidget*>{form->Edit1, form->Edit2, form->Edit3, form->Button2}));
        QCOMPARE(form->PaintBox1->focusPolicy(), Qt::NoFocus);
        QCOMPARE(form->Label1->focusPolicy(), Qt::NoFocus);

        // FormCreate: key preview, the defaults without limits, the paint counter.
        QVERIFY(form->keyPreview());
        QCOMPARE(runParameters.loadMinutes, 15);
        QCOMPARE(runParameters.totalMinutes, 45);
        QCOMPARE(runParameters.pointMinutes, 30);
        // 3600 is (15 + 45) * 60, the load and total minutes together in seconds.
        QCOMPARE(runParameters.endSeconds, 3600);
        QCOMPARE(paintCount, 1);
        // The picture is made by a paint, and none has happened before the form is shown.
        QVERIFY(form->PaintBox1->picture().isNull());
    }

    void scalingAt144PixelsPerInch()
    {
        form = std::make_unique<TForm1>();
        const QSize edit = form->Edit3->size();
        form->scaleFromDesign(144);
        // 82 * 3 / 2 = 123 exactly; with an odd design width the integer division here would cut
        // off the half that scaling rounds.
        QCOMPARE(form->Edit3->width(), edit.width() * 3 / 2);
        QCOMPARE(form->Edit3->x(), 221); // 147 * 1.5 = 220.5, half away from zero
        // 649 * 1.5 = 973.5 goes up to 974, and 364 * 1.5 is 546 exactly.
        QCOMPARE(form->size(), QSize(974, 546));
    }

    void numbersOnlyRefusesTypedLettersButNotPaste()
    {
        form = std::make_unique<TForm1>();
        form->Edit1->clear();
        // The letter, the blank and the minus sign are dropped one key at a time, which leaves
        // "12". Pasted text skips this filter, so the compute command has to cope with letters and
        // signs itself.
        QTest::keyClicks(form->Edit1, "1a2 -");
        QCOMPARE(form->Edit1->text(), QStringLiteral("12"));
        QApplication::clipboard()->setText(QStringLiteral("ab"));
        form->Edit1->paste();
        QCOMPARE(form->Edit1->text(), QStringLiteral("12ab"));
    }

    void layoutAtTheFirstPaint()
    {
        showForm(1000, 700);
        // The space right of the box: a gap of 15, the column of fields, a gap of 15, the column
        // of Label5, and a margin of 15. The box gets what is left after its own left margin of
        // 40.
        const int sideWidth = form->Edit3->width() + 15 + 15 + form->Label5->width() + 15;
        const int boxWidth = 1000 - 40 - sideWidth;
        // The box starts 10 below Label1 and leaves the same distance free at the bottom, hence
        // 700 - 2 * boxTop for its height.
        const int boxTop = form->Label1->y() + form->Label1->height() + 10;
        QCOMPARE(form->PaintBox1->geometry(), QRect(40, boxTop, boxWidth, 700 - 2 * boxTop));

        const int column = 40 + boxWidth + 15;
        int top = boxTop + 10;
        // The six controls stack from 10 below the box's top, each 5 below the one before. The
        // casts give the braced list a single element type, which the loop needs.
        for (QWidget* control : {static_cast<QWidget*>(form->Label2), static_cast<QWidget*>(form->Edit1),
                                 static_cast<QWidget*>(form->Label3), static_cast<QWidget*>(form->Edit2),
                                 static_cast<QWidget*>(form->Label4), static_cast<QWidget*>(form->Edit3)}) {
            QCOMPARE(control->pos(), QPoint(column, top));
            top += control->height() + 5;
        }
        QCOMPARE(form->Button2->pos(), QPoint(column, form->Edit3->y() + form->Edit3->height() + 35));
        const int second = column + form->Edit3->width() + 15;
        QCOMPARE(form->Label5->pos(), QPoint(second, form->Label4->y()));
        QCOMPARE(form->Label6->pos(), QPoint(second, form->Edit3->y()));
        QCOMPARE(form->Label1->pos(), QPoint(48, 8));

        // The start-up chart comes with the layout.
        QCOMPARE(form->Label6->text(), separated("55.7 min"));
        QCOMPARE(form->PaintBox1->picture().size(), form->PaintBox1->size());
        QCOMPARE(chartGeometry.originX, boxWidth / 10);

        // Later paints leave the layout alone.
        form->resize(800, 500);
        // A repaint at 800 by 500 must keep the width worked out for 1000, which shows that the
        // layout is made once.
        form->PaintBox1->repaint();
        QCOMPARE(form->PaintBox1->width(), boxWidth);
    }

    void layoutOfANarrowForm()
    {
        // The side columns and margins need more than 300 by 60, so the box's size is held at 0
        // instead of going negative. The column then starts at 40 + 0 + 15 = 55; a negative width
        // would pull it further left.
        showForm(300, 60);
        QCOMPARE(form->PaintBox1->width(), 0);
        QCOMPARE(form->PaintBox1->height(), 0);
        QCOMPARE(form->Label2->x(), 55);
    }

    void computeCommand_data()
    {
        // field is 1 to 3 for Edit1 to Edit3, before is the text put into it and after the text
        // written back. pointAfter is Edit3 in every row, since a smaller total can lower the
        // point too.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("pointAfter");
        QTest::newRow("load 100") << 1 << "100" << "45" << "30";
        QTest::newRow("load 0") << 1 << "0" << "1" << "30";
        QTest::newRow("load 0015") << 1 << "0015" << "15" << "30";
        QTest::newRow("load empty") << 1 << "" << "15" << "30";
        // Ten digits count as no entry and give the default 15, while nine digits are converted
        // and then cut to the limit of 45.
        QTest::newRow("load ten digits") << 1 << "1234567890" << "15" << "30";
        QTest::newRow("load nine digits") << 1 << "999999999" << "45" << "30";
        QTest::newRow("load leading blank") << 1 << " 15" << "15" << "30";
        QTest::newRow("load pasted -5") << 1 << "-5" << "1" << "30";
        // The total is raised to its minimum of 10 first, and the point must stay below it, so 30
        // becomes 10 - 1 = 9.
        QTest::newRow("total 5") << 2 << "5" << "10" << "9";
        QTest::newRow("total 500") << 2 << "500" << "180" << "30";
        QTest::newRow("total 20") << 2 << "20" << "20" << "19";
        QTest::newRow("point 45") << 3 << "45" << "44" << "44";
        QTest::newRow("point 0") << 3 << "0" << "1" << "1";
    }

    void computeCommand()
    {
        QFETCH(int, field);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, pointAfter);
        showForm();
        TEdit* edits[] = {form->Edit1, form->Edit2, form->Edit3};
        // setText goes past the key filter, so rows such as "-5" and " 15" reach the conversion
        // unchanged.
        edits[field - 1]->setText(before);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QCOMPARE(edits[field - 1]->text(), after);
        // Edit3 is left out here because the command may lower it along with the total; pointAfter
        // covers it below.
        for (int i = 0; i < 3; ++i)
            if (i != field - 1 && i != 2)
                QCOMPARE(edits[i]->text(), QString::fromLatin1(i == 0 ? "15" : "45"));
        QCOMPARE(form->Edit3->text(), pointAfter);
        QCOMPARE(runParameters.pointMinutes, pointAfter.toInt());
    }

    void computeCommandRedrawsTheChart()
    {
        showForm();
        const QImage startUp = form->PaintBox1->picture();
        form->Edit2->setText(QStringLiteral("20"));
        form->Button2->click();
        QVERIFY(form->PaintBox1->picture() != startUp);
        QCOMPARE(form->Label6->text(), QString::fromStdString(decayRun.halfLifeText()));
        // A total of 20 minutes gives 20 * 60 = 1200.
        QCOMPARE(decayRun.lastSampleIndex, 1200.0);
        const QImage first = form->PaintBox1->picture();
        // The second click reads the values the first wrote back. An equal picture shows that
        // nothing of the earlier run leaks into the next.
        form->Button2->click();
        QCOMPARE(form->PaintBox1->picture(), first);
        QCOMPARE(paintCount >= 2, true);
    }

    void enterRunsNoCommand()
    {
        showForm();
        form->activateWindow();
        form->Edit2->setFocus();
        form->Edit2->setText(QStringLiteral("20"));
        QTest::keyClick(form->Edit2, Qt::Key_Return);
        QTest::keyClick(form->Edit2, Qt::Key_Enter);
        // Had a key run the command, the total of 20 would have pulled the point down to 19 and
        // totalMinutes would be 20.
        QCOMPARE(form->Edit3->text(), QStringLiteral("30"));
        QCOMPARE(runParameters.totalMinutes, 45);
    }

    void rejectedTextIsReportedAndNothingIsDrawn()
    {
        showForm();
        // Picture, caption and paint counter are noted before the click, to show that a failed
        // conversion changes none of them.
        const QImage before = form->PaintBox1->picture();
        const QString caption = form->Label6->text();
        const int paints = paintCount;
        // A blank after the number is refused, whereas one before it is accepted, as the row "load
        // leading blank" shows.
        form->Edit2->setText(QStringLiteral("15 "));
        DialogSeen seen;
        answerNextDialog(seen, QStringLiteral("&OK"));
        form->Button2->click();
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, errorDialogTitle());
        QCOMPARE(seen.text, QStringLiteral("\"15 \" is an invalid integer.\n\nPress OK to ignore and risk data "
                                           "corruption.\nPress Abort to kill the program."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons.size(), 2);
        QVERIFY(seen.buttons.contains(QStringLiteral("&OK")));
        QVERIFY(seen.buttons.contains(QStringLiteral("Abort")));
        QCOMPARE(seen.defaultButton, QStringLiteral("&OK"));

        QCOMPARE(form->Edit2->text(), QStringLiteral("15 ")); // not written back
        QCOMPARE(form->PaintBox1->picture(), before);
        QCOMPARE(form->Label6->text(), caption);
        QCOMPARE(paintCount, paints);
    }

    void overlongAndLettersThenACorrectedClick()
    {
        showForm();
        const QImage before = form->PaintBox1->picture();
        // The fields are converted in order, so the failure in Edit3 comes after the first two
        // have had their effect: Edit1 has set loadMinutes, and the overlong Edit2 has been
        // emptied but not yet given its default.
        form->Edit1->setText(QStringLiteral("20"));
        form->Edit2->setText(QStringLiteral("1234567890"));
        form->Edit3->setText(QStringLiteral("abc"));
        DialogSeen seen;
        answerNextDialog(seen, QStringLiteral("&OK"));
        form->Button2->click();
        QVERIFY(seen.shown);
        QVERIFY(seen.text.startsWith(QStringLiteral("\"abc\" is an invalid integer.")));
        QCOMPARE(form->Edit1->text(), QStringLiteral("20"));
        QCOMPARE(form->Edit2->text(), QString());
        QCOMPARE(form->Edit3->text(), QStringLiteral("abc"));
        QCOMPARE(runParameters.loadMinutes, 20); // converted before the failing field
        QCOMPARE(form->PaintBox1->picture(), before);

        form->Edit3->setText(QStringLiteral("30"));
        // No answer is queued this time, as no dialog may come. The emptied Edit2 now yields its
        // default of 45.
        form->Button2->click();
        QCOMPARE(form->Edit1->text(), QStringLiteral("20"));
        QCOMPARE(form->Edit2->text(), QStringLiteral("45"));
        QCOMPARE(form->Edit3->text(), QStringLiteral("30"));
        QVERIFY(form->PaintBox1->picture() != before);
    }

    // A pasted NUL byte neither cuts the message short nor hides in it.
    void controlBytesShowInTheMessage()
    {
        showForm();
        // The length of 3 is given because the text would otherwise end at the NUL. The literal is
        // split so that the 7 is not read as part of the octal escape.
        form->Edit3->setText(QString::fromUtf8("5\0" "7", 3));
        DialogSeen seen;
        answerNextDialog(seen, QStringLiteral("&OK"));
        form->Button2->click();
        QVERIFY(seen.shown);
        // The NUL appears as the four visible characters \x00, followed by the 7 of the input.
        QVERIFY2(seen.text.startsWith(QStringLiteral("\"5\\x007\" is an invalid integer.\n\nPress OK")),
                 qPrintable(seen.text));
    }

    void pictureSurvivesARepaint()
    {
        showForm();
        const QPoint curveStart(chartGeometry.originX, 0);
        form->PaintBox1->repaint();
        form->repaint();
        // grab() paints the box once more into a pixmap, so this looks at what a paint shows and
        // not at the stored picture.
        const QImage shown = form->PaintBox1->grab().toImage();
        int blue = 0;
        // Counts the pure blue pixels in the column where the curve starts; one is enough.
        for (int y = 0; y < shown.height(); ++y)
            blue += shown.pixelColor(curveStart.x(), y) == QColor(0, 0, 255);
        QCOMPARE(blue > 0, true);
        QCOMPARE(shown.pixelColor(chartGeometry.originX + 5, chartGeometry.originY + 3), QColor(255, 255, 255));
    }
};

int main(int argc, char** argv)
{
    // QApplication reads both variables when it is constructed, so they are set first. Without
    // scaling, the sizes and pixel positions in the tests are device pixels.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    setFloatingPointEnvironment();
    QApplication application(argc, argv);
    // Declared after the application, so the tests object and any form it still owns are destroyed
    // before it.
    WindowTests tests;
    // qExec returns the number of failed tests, so the exit code is 0 when all passed.
    return QTest::qExec(&tests, argc, argv);
}

#include "window_tests.moc"
