// The main window on the offscreen platform: controls, layout, the compute
// command, failure reports and the kept picture.

#include "chart/canvas.h"
#include "model/run_parameters.h"
#include "platform/ErrorReport.h"
#include "platform/TButton.h"
#include "platform/TEdit.h"
#include "platform/TLabel.h"
#include "platform/TPaintBox.h"
#include "runtime/floating_point.h"
#include "runtime/locale_separator.h"
#include "window/Unit_Velkora_win.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWindow>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace velkora;
using namespace velkora::Unit_Velkora_win;

namespace {

// Filled in by answerNextDialog while the dialog is open, because the message box may be gone once
// a button is clicked. Check shown first: if no dialog came up, the other fields still hold these
// defaults and say nothing.
struct DialogSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    Qt::WindowFlags flags;
    bool formOnTopMeanwhile = false;
};

// Answers the next error dialog with the button of the given text and notes what it showed.
void answerNextDialog(DialogSeen& seen, const QString& answer)
{
    // Call this before the click that raises the dialog. The zero timer waits for an event loop,
    // and the next one to run is the dialog's own modal loop inside that click. seen is captured
    // by reference, so it has to outlive the dialog. Without an active message box the lambda
    // returns and seen.shown stays false.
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
        seen.flags = box->windowFlags();
        // Asks the native window for its flags, not the widget, and does so while the dialog is
        // still up. windowHandle() is null until the form has a native window, hence the checks.
        seen.formOnTopMeanwhile = Form1 && Form1->windowHandle() &&
                                  Form1->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        // Clicking comes last, since it ends the dialog. The text has to match with its mnemonic
        // mark, "&OK" and not "OK"; with no match nothing is clicked and the modal loop keeps
        // waiting.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == answer)
                button->click();
    });
}

// Multiplies and divides, half away from zero: the form's scaling rule.
int scaled(int value, int pixelsPerInch)
{
    // The division is done in double so that halves survive until lround: 82 at 120 ppi is 102.5
    // and gives 103, where integer division would give 102.
    return static_cast<int>(std::lround(static_cast<double>(value) * pixelsPerInch / 96.0));
}

int screenPixelsPerInch() { return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()); }

// Lets an expected text be written with a point and compared under whichever separator the program
// uses: with a comma, "55.7 min" becomes "55,7 min". Each point in the text is replaced, so pass
// no text with a full stop.
QString separated(const char* text)
{
    return QString::fromLatin1(text).replace(QLatin1Char('.'), QLatin1Char(decimalSeparator()));
}

} // namespace

// Qt Test runs each private slot as a test of its own, apart from cleanup and the _data function,
// so helpers such as showForm must stay outside the slots section. The tests also read
// program-wide state (Form1, runParameters, paintCount, chartGeometry, decayRun), which is why
// each one builds a fresh form before looking at it.
class WindowTests : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    // A form of the given size, shown until its first paint has made the layout and chart.
    void showForm(int width = 1000, int height = 700)
    {
        // The new form is built before the assignment destroys the old one, so a second call
        // within one test has two forms alive for a moment.
        form = std::make_unique<TForm1>();
        form->resize(width, height);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The counter stands at 1 after construction, so 2 means that a paint has happened. The
        // layout and the first chart are made in that paint; measuring earlier would find the
        // stored positions.
        QTRY_VERIFY(paintCount >= 2);
        // Handles what the first paint itself has posted, so that the caller finds the form
        // settled.
        QCoreApplication::processEvents();
    }

private slots:
    // Qt Test calls this after each test and after each data row, also when a check failed, so no
    // form is carried over into the next one.
    void cleanup() { form.reset(); }

    void controlsFromTheDescription()
    {
        // The form is built but not shown: what follows is the state before the first paint, with
        // the stored sizes unscaled as at 96 ppi and no picture yet.
        form = std::make_unique<TForm1>();
        QCOMPARE(Form1, form.get());
        QCOMPARE(form->windowTitle(), QStringLiteral("Betrachtung der Betastrahlung beim Velkora"));
        QCOMPARE(form->color(), colors::form);
        QCOMPARE(form->palette().color(QPalette::Window), QColor(207, 217, 204));
        QCOMPARE(form->property("FormStyle").toString(), QStringLiteral("fsSystemStayOnTop"));
        QCOMPARE(form->property("WindowState").toString(), QStringLiteral("wsMaximized"));
        QCOMPARE(form->size(), QSize(649, 364));

        QCOMPARE(form->Label1->text(),
                 QStringLiteral("Po 218 (3.1 min) Alpha --> Pb 214 (26.8 min) Beta --> Bi 214 (19.9 min) Beta"));
        QCOMPARE(form->Label2->text(), QStringLiteral("Beladungszeit in Minuten"));
        QCOMPARE(form->Label3->text(), QStringLiteral("Gesamtzeit nach Beladung in Minuten"));
        QCOMPARE(form->Label4->text(), QStringLiteral("Zeitpunkt"));
        QCOMPARE(form->Label5->text(), QStringLiteral("Halbwertszeit Betastrahlung"));
        QCOMPARE(form->Label6->text(), QString());
        QCOMPARE(form->Button2->text(), QStringLiteral("Rechnen"));
        // A default button would be pressed by Return in a dialog's fields; enterRunsNoCommand
        // checks the same rule from the keyboard's side.
        QVERIFY(!form->Button2->autoDefault());
        QVERIFY(!form->Button2->isDefault());

        const std::pair<TEdit*, const char*> fields[] = {{form->Edit1, "15"}, {form->Edit2, "45"}, {form->Edit3, "30"}};
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& [field, text] = fields[i];
            QCOMPARE(field->text(), QString::fromLatin1(text));
            // The form description agrees with the model's defaults, which velkora-sim and the page start from.
            QCOMPARE(field->text().toStdString(), std::string(RunParameters::defaultTexts[i]));
            QVERIFY(field->numbersOnly());
            QCOMPARE(field->size(), QSize(82, 23));
        }
        QCOMPARE(form->Button2->geometry(), QRect(147, 224, 77, 25));
        QCOMPARE(form->PaintBox1->geometry(), QRect(32, 32, 90, 77));
        // Labels take the size of their text.
        QCOMPARE(form->Label5->size(), form->Label5->sizeHint());

        // The tab order, over the controls that take the focus.
        QList<QWidget*> chain;
        // The focus chain is a ring through the form's widgets, labels included, so the walk
        // starts at Edit1, leaves out what takes no focus and ends on coming back to Edit1. The
        // body runs before the test, otherwise the loop would stop at once.
        QWidget* w = form->Edit1;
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
        QCOMPARE(runParameters.endSeconds, 3600);
        QCOMPARE(paintCount, 1);
        QVERIFY(form->PaintBox1->picture().isNull());
    }

    void scalingAt144PixelsPerInch()
    {
        // Starts from a form at 96 ppi, where the factor is exactly 3/2.
        form = std::make_unique<TForm1>();
        const QSize edit = form->Edit3->size();
        form->scaleFromDesign(144);
        QCOMPARE(form->Edit3->width(), edit.width() * 3 / 2);
        QCOMPARE(form->Edit3->x(), 221); // 147 * 1.5 = 220.5, half away from zero
        // 649 * 1.5 = 973.5 goes up to 974; 364 * 1.5 is exactly 546.
        QCOMPARE(form->size(), QSize(974, 546));
    }

    // At any resolution each stored position and size is scaled once, and each
    // label is then exactly the size of its text in its font. Run at 96, 120
    // and 144 ppi.
    void scaledOnceAtTheScreenResolution()
    {
        const int ppi = screenPixelsPerInch();
        form = std::make_unique<TForm1>();
        // Position and size as stored, for 96 ppi. At 120 ppi an x of 147 is 183.75 and so 184;
        // scaling that a second time would give 230, which is how a double scaling shows up here.
        const QRect stored[] = {{147, 56, 82, 23}, {147, 112, 82, 23}, {147, 168, 82, 23}, {147, 224, 77, 25}};
        const QWidget* controls[] = {form->Edit1, form->Edit2, form->Edit3, form->Button2};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(controls[i]->geometry(), QRect(scaled(stored[i].x(), ppi), scaled(stored[i].y(), ppi),
                                                    scaled(stored[i].width(), ppi), scaled(stored[i].height(), ppi)));
        const std::pair<TLabel*, QPoint> labels[] = {{form->Label1, {48, 8}},   {form->Label2, {147, 41}},
                                                     {form->Label3, {147, 95}}, {form->Label4, {147, 152}},
                                                     {form->Label5, {241, 152}}};
        // Only the position of a label is scaled. Its size is measured from the font, as scaling a
        // stored width as well could cut the text off or leave a gap. Label6 is left out because
        // it has no text yet.
        for (const auto& [label, position] : labels) {
            const QSize text = QFontMetrics(label->font()).size(Qt::TextSingleLine, label->text());
            QCOMPARE(label->size(), text);
            QCOMPARE(label->pos(), QPoint(scaled(position.x(), ppi), scaled(position.y(), ppi)));
        }
        QCOMPARE(form->size(), QSize(scaled(649, ppi), scaled(364, ppi)));
    }

    // A dark desktop theme leaves the window as it is on a light one.
    void darkDesktopPaletteLeavesTheFormLight()
    {
        // The palette belongs to the application and outlives the form, so it is kept here and put
        // back at the end. The dark one is set before the form is built, as on a desktop that is
        // dark from the start.
        const QPalette desktop = QApplication::palette();
        QPalette dark(QColor(0x30, 0x30, 0x30), QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
        dark.setColor(QPalette::ButtonText, Qt::white);
        QApplication::setPalette(dark);
        showForm();
        for (TLabel* label : {form->Label2, form->Label5, form->Label6}) {
            QCOMPARE(label->palette().color(label->foregroundRole()), QColor(Qt::black));
            // The text drawn is black on the form's colour.
            const QImage shown = label->grab().toImage();
            // Looks for the darkest pixel because smoothed glyphs are mostly grey at their edges;
            // the limit of 40 leaves room for thin strokes that do not reach full black. The
            // corner pixel lies outside the glyphs and shows the background.
            int darkest = 255;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    darkest = std::min(darkest, qGray(shown.pixel(x, y)));
            QVERIFY2(darkest < 40, qPrintable(label->objectName()));
            QCOMPARE(shown.pixelColor(0, 0), QColor(207, 217, 204));
        }
        for (TEdit* field : {form->Edit1, form->Edit2, form->Edit3}) {
            QCOMPARE(field->palette().color(QPalette::Base), QColor(Qt::white));
            QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::black));
            const QImage shown = field->grab().toImage();
            // Six pixels in from the right edge at half height: inside the frame and clear of the
            // short number at the left.
            QCOMPARE(shown.pixelColor(shown.width() - 6, shown.height() / 2), QColor(Qt::white));
        }
        QCOMPARE(form->Button2->palette().color(QPalette::ButtonText), QColor(Qt::black));
        // For a look: the whole form under the dark palette.
        if (const QByteArray folder = qgetenv("VELKORA_TEST_OUTPUT"); !folder.isEmpty())
            form->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/dark-palette.png"));
        // The form goes first, so that the change back to the desktop's palette meets no live
        // window.
        form.reset();
        QApplication::setPalette(desktop);
    }

    void numbersOnlyRefusesTypedLettersButNotPaste()
    {
        // The filter works on keys: of "1a2 -" the letter, the blank and the minus are dropped.
        // Pasting goes round it and appends at the cursor, so the compute command has to cope with
        // any text, as the rows of computeCommand and the error tests show.
        form = std::make_unique<TForm1>();
        form->Edit1->clear();
        QTest::keyClicks(form->Edit1, "1a2 -");
        QCOMPARE(form->Edit1->text(), QStringLiteral("12"));
        QApplication::clipboard()->setText(QStringLiteral("ab"));
        form->Edit1->paste();
        QCOMPARE(form->Edit1->text(), QStringLiteral("12ab"));
    }

    void layoutAtTheFirstPaint()
    {
        showForm(1000, 700);
        // The expected layout is worked out from the controls' real sizes, as the label's width
        // depends on the font. With a field 82 wide and a Label5 of 150, the side takes 82 + 15 +
        // 15 + 150 + 15 = 277 and the box gets 1000 - 40 - 277 = 683.
        const int sideWidth = form->Edit3->width() + 15 + 15 + form->Label5->width() + 15;
        const int boxWidth = 1000 - 40 - sideWidth;
        const int boxTop = form->Label1->y() + form->Label1->height() + 10;
        QCOMPARE(form->PaintBox1->geometry(), QRect(40, boxTop, boxWidth, 700 - 2 * boxTop));

        const int column = 40 + boxWidth + 15;
        // The first column starts 10 below the top of the box, and each control follows 5 below
        // the one before, so a wrong height moves everything under it. The button stands apart, 35
        // below the last field.
        int top = boxTop + 10;
        for (QWidget* control : {static_cast<QWidget*>(form->Label2), static_cast<QWidget*>(form->Edit1),
                                 static_cast<QWidget*>(form->Label3), static_cast<QWidget*>(form->Edit2),
                                 static_cast<QWidget*>(form->Label4), static_cast<QWidget*>(form->Edit3)}) {
            QCOMPARE(control->pos(), QPoint(column, top));
            top += control->height() + 5;
        }
        QCOMPARE(form->Button2->pos(), QPoint(column, form->Edit3->y() + form->Edit3->height() + 35));
        // The second column holds the half-life: its caption level with Label4, its value level
        // with Edit3.
        const int second = column + form->Edit3->width() + 15;
        QCOMPARE(form->Label5->pos(), QPoint(second, form->Label4->y()));
        QCOMPARE(form->Label6->pos(), QPoint(second, form->Edit3->y()));
        const int ppi = screenPixelsPerInch();
        QCOMPARE(form->Label1->pos(), QPoint(scaled(48, ppi), scaled(8, ppi)));

        // The start-up chart comes with the layout.
        QCOMPARE(form->Label6->text(), separated("55.7 min"));
        QCOMPARE(form->PaintBox1->picture().size(), form->PaintBox1->size());
        QCOMPARE(chartGeometry.originX, boxWidth / 10);

        // Later paints leave the layout alone.
        form->resize(800, 500);
        // repaint() paints at once, without waiting for the event loop, so the box would already
        // have its new width here if the layout were made again.
        form->PaintBox1->repaint();
        QCOMPARE(form->PaintBox1->width(), boxWidth);
    }

    void layoutOfANarrowForm()
    {
        // Both differences come out negative and are held at 0. The column then starts at 40 + 0 +
        // 15 = 55.
        showForm(300, 60);
        QCOMPARE(form->PaintBox1->width(), 0);
        QCOMPARE(form->PaintBox1->height(), 0);
        QCOMPARE(form->Label2->x(), 55);
    }

    // Qt Test calls this first and then runs computeCommand once for each row. field counts the
    // edits from 1; after is the changed field's text once the command has run, pointAfter that of
    // Edit3, which can move along with the total.
    void computeCommand_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("pointAfter");
        // A load above the total is brought down to it, here from 100 to 45.
        QTest::newRow("load 100") << 1 << "100" << "45" << "30";
        QTest::newRow("load 0") << 1 << "0" << "1" << "30";
        QTest::newRow("load 0015") << 1 << "0015" << "15" << "30";
        QTest::newRow("load empty") << 1 << "" << "15" << "30";
        // Ten digits count as no entry and give the default of 15, while nine digits are still
        // read as a number and limited to the total, 45.
        QTest::newRow("load ten digits") << 1 << "1234567890" << "15" << "30";
        QTest::newRow("load nine digits") << 1 << "999999999" << "45" << "30";
        QTest::newRow("load leading blank") << 1 << " 15" << "15" << "30";
        // Read as a number and then raised to the lowest load, 1, just as 0 is. The minus can get
        // in by pasting, though not by typing.
        QTest::newRow("load pasted -5") << 1 << "-5" << "1" << "30";
        // The total is limited first, from 5 to 10, and the point then has to stay below it: 30
        // becomes 9. At the upper end 500 becomes 180, which leaves the point at 30.
        QTest::newRow("total 5") << 2 << "5" << "10" << "9";
        QTest::newRow("total 500") << 2 << "500" << "180" << "30";
        QTest::newRow("total 20") << 2 << "20" << "20" << "19";
        // The point may not reach the total: 45 of 45 becomes 44.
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
        edits[field - 1]->setText(before);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QCOMPARE(edits[field - 1]->text(), after);
        // The two other fields must keep their start values. Edit3 is passed over here because a
        // lower total changes it too; pointAfter covers it below.
        for (int i = 0; i < 3; ++i)
            if (i != field - 1 && i != 2)
                QCOMPARE(edits[i]->text(), QString::fromLatin1(i == 0 ? "15" : "45"));
        QCOMPARE(form->Edit3->text(), pointAfter);
        QCOMPARE(runParameters.pointMinutes, pointAfter.toInt());
    }

    void computeCommandRedrawsTheChart()
    {
        showForm();
        // A copy of the image: QImage shares its pixels until one side is written to, so later
        // drawing does not alter this one.
        const QImage startUp = form->PaintBox1->picture();
        form->Edit2->setText(QStringLiteral("20"));
        form->Button2->click();
        QVERIFY(form->PaintBox1->picture() != startUp);
        QCOMPARE(form->Label6->text(), QString::fromStdString(decayRun.halfLifeText()));
        // 20 minutes of 60 seconds.
        QCOMPARE(decayRun.lastSampleIndex, 1200.0);
        const QImage first = form->PaintBox1->picture();
        // The same input a second time has to give the same pixels, which fails if the command
        // draws over the old picture or carries values over from the last run.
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
        // Had either key run the command, the total of 20 would have pulled the point down to 19
        // and totalMinutes to 20.
        QCOMPARE(form->Edit3->text(), QStringLiteral("30"));
        QCOMPARE(runParameters.totalMinutes, 45);
    }

    // The focused button runs the command on Return and on keypad Enter, as on
    // Space; a field runs nothing (above).
    void enterOnTheFocusedButtonComputes()
    {
        showForm();
        form->activateWindow();
        form->Button2->setFocus();
        // Each key gets a total of its own, so that each result can come only from its own press:
        // 20 gives 19, 15 gives 14, 12 gives 11. In the last step a command would turn 11 into 10,
        // so an unchanged 11 shows that Ctrl+Return did nothing.
        form->Edit2->setText(QStringLiteral("20"));
        QTest::keyClick(form->Button2, Qt::Key_Return);
        QCOMPARE(form->Edit3->text(), QStringLiteral("19"));
        form->Edit2->setText(QStringLiteral("15"));
        QTest::keyClick(form->Button2, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(form->Edit3->text(), QStringLiteral("14"));
        form->Edit2->setText(QStringLiteral("12"));
        QTest::keyClick(form->Button2, Qt::Key_Space);
        QCOMPARE(form->Edit3->text(), QStringLiteral("11"));
        form->Edit2->setText(QStringLiteral("11"));
        QTest::keyClick(form->Button2, Qt::Key_Return, Qt::ControlModifier); // not a plain Return
        QCOMPARE(form->Edit3->text(), QStringLiteral("11"));
    }

    // A paint box without height or width (a very low or narrow screen) draws
    // nothing and prints nothing.
    void boxWithoutAreaDrawsAndSaysNothing()
    {
        // Static because Qt takes a plain function pointer as handler, so the lambda can capture
        // nothing. It lasts for the whole run and is therefore emptied first.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { messages << m; });
        // The first size leaves the box no height, the second no width.
        for (const QSize size : {QSize(1000, 50), QSize(300, 700)}) {
            showForm(size.width(), size.height());
            QVERIFY(form->PaintBox1->width() == 0 || form->PaintBox1->height() == 0);
            form->Button2->click();
            form->PaintBox1->repaint();
        }
        // The handler holds for the whole process, so the former one is put back before the check
        // that may end the test.
        qInstallMessageHandler(previous);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    }

    // While the error dialog shows, the window does not stay above other
    // programs; afterwards it does again. The dialog is a plain one.
    void errorDialogLiftsStayOnTop()
    {
        form = std::make_unique<TForm1>();
        // Set before show(), and so without showForm: Qt hides a window that is already visible
        // when its flags are changed.
        form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        form->resize(1000, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_VERIFY(paintCount >= 2);
        QVERIFY(form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        form->Edit3->setText(QStringLiteral("abc"));
        DialogSeen seen;
        answerNextDialog(seen, QStringLiteral("&OK"));
        form->Button2->click();
        QVERIFY(seen.shown);
        QVERIFY(!seen.formOnTopMeanwhile);
        QVERIFY(form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        // Changing the flag through the widget would have hidden the form, so being above other
        // windows again is not enough; it also has to be on the screen.
        QVERIFY(form->isVisible());
        QVERIFY(!(seen.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(seen.flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!seen.flags.testFlag(Qt::WindowStaysOnTopHint));
    }

    // Screen readers: each field is named by its caption, which is its buddy;
    // the result by its caption; the chart is a chart that says what it shows.
    void accessibleNamesAndRelations()
    {
        showForm();
        const std::pair<TLabel*, TEdit*> captions[] = {
            {form->Label2, form->Edit1}, {form->Label3, form->Edit2}, {form->Label4, form->Edit3}};
        for (const auto& [caption, field] : captions) {
            QCOMPARE(caption->buddy(), field);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), caption->text());
            bool labelled = false;
            // A field can have several relations, so one that leads to the caption is enough.
            for (const auto& [other, relation] : accessible->relations(QAccessible::Label))
                labelled |= other->object() == caption;
            QVERIFY2(labelled, qPrintable(caption->text()));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(form->Label6)->text(QAccessible::Name), form->Label5->text());
        QCOMPARE(QAccessible::queryAccessibleInterface(form->Button2)->text(QAccessible::Name),
                 QStringLiteral("Rechnen"));

        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(form->PaintBox1);
        QCOMPARE(chart->role(), QAccessible::Chart);
        QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("Diagramm der Betazählrate"));
        QCOMPARE(chart->text(QAccessible::Description),
                 QStringLiteral("Betazählrate über der Zeit (ohne Nullrate), nach Beladung: Beladung 15 min, "
                                "Gesamtzeit 45 min, Zeitpunkt 30 min, Halbwertszeit ") + separated("55.7 min"));
        // The same accessible object is asked again after the command, so its description has to
        // follow the current run and not the one at start-up. These values also reach the case
        // where no half-life is given and a text stands in its place.
        form->Edit1->setText(QStringLiteral("1"));
        form->Edit2->setText(QStringLiteral("10"));
        form->Edit3->setText(QStringLiteral("9"));
        form->Button2->click();
        QVERIFY(chart->text(QAccessible::Description)
                    .endsWith(QStringLiteral("Beladung 1 min, Gesamtzeit 10 min, Zeitpunkt 9 min, "
                                             "Halbwertszeit nicht sinnvoll")));
    }

    void rejectedTextIsReportedAndNothingIsDrawn()
    {
        showForm();
        const QImage before = form->PaintBox1->picture();
        const QString caption = form->Label6->text();
        const int paints = paintCount;
        // A blank after the number is an error, while one before it is accepted (the row "load
        // leading blank").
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
        // The fields are converted in order, and the third one fails. By then the load of 20 is
        // already taken over and the overlong total has been emptied, but nothing is written back
        // or drawn.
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
        // With the point corrected the command runs to its end: the emptied total now gets its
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
        // The literal is split because "\07" would be read as one octal character, and the length
        // is given because the text would otherwise end at the NUL. The message writes that byte
        // as \x00, so "\x007" is the NUL followed by the digit 7.
        form->Edit3->setText(QString::fromUtf8("5\0" "7", 3));
        DialogSeen seen;
        answerNextDialog(seen, QStringLiteral("&OK"));
        form->Button2->click();
        QVERIFY(seen.shown);
        QVERIFY2(seen.text.startsWith(QStringLiteral("\"5\\x007\" is an invalid integer.\n\nPress OK")),
                 qPrintable(seen.text));
    }

    void pictureSurvivesARepaint()
    {
        showForm();
        // Only the x is used: the column of the chart's origin, searched over its full height for
        // the curve's blue, so the test does not depend on how high the curve begins.
        const QPoint curveStart(chartGeometry.originX, 0);
        form->PaintBox1->repaint();
        form->repaint();
        // grab() has the widget paint itself once more, so this shows what the paint box puts on
        // the screen and not merely the picture it keeps.
        const QImage shown = form->PaintBox1->grab().toImage();
        int blue = 0;
        for (int y = 0; y < shown.height(); ++y)
            blue += shown.pixelColor(curveStart.x(), y) == QColor(0, 0, 255);
        QCOMPARE(blue > 0, true);
        QCOMPARE(shown.pixelColor(chartGeometry.originX + 5, chartGeometry.originY + 3), QColor(255, 255, 255));
    }
};

int main(int argc, char** argv)
{
    // Qt reads both settings while QApplication is built, so they have to come first. Without
    // high-DPI scaling a widget's coordinates are also the pixels of its grabbed image, which the
    // colour checks rely on.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    setFloatingPointEnvironment();
    QApplication application(argc, argv);
    // Declared after the application and so destroyed before it, as a form still held by the tests
    // may not outlive QApplication.
    WindowTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "window_tests.moc"
