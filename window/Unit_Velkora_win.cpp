/*
 * Runs the main form: it lays out the controls, takes the three field texts and draws the decay
 * chart. The first paint after FormCreate and each button click follow the same path, diagramm and
 * then rechnen. They share the namespace's variables: runParameters feeds both, and the
 * chartGeometry that drawFrame sets up places the curve and marker, so diagramm has to come first.
 */
#include "window/Unit_Velkora_win.h"

#include "chart/chart_texts.h"
#include "chart/curve.h"
#include "chart/frame.h"
#include "model/field_texts.h"
#include "platform/ControlGeometry.h"
#include "platform/ErrorReport.h"
#include "runtime/integer_text.h"

namespace velkora {

namespace Unit_Velkora_win {

TForm1* Form1 = nullptr;
RunParameters runParameters;
DecayRun decayRun;
ChartGeometry chartGeometry;
std::int32_t paintCount = 0;

} // namespace Unit_Velkora_win

using namespace Unit_Velkora_win;

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

} // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent)
{
    // Set before anything of the form's own creation runs.
    Form1 = this;
    // Creates the controls, which handlers such as FormCreate dereference.
    setupUi(this);
    finishCreation();
}

void TForm1::FormCreate(QObject*)
{
    setKeyPreview(true);
    runParameters.setFromTexts(utf8(Edit1->text()), utf8(Edit2->text()), utf8(Edit3->text()));
    // Arms the layout branch of PaintBox1Paint for the next paint.
    paintCount = 1;
}

void TForm1::FormKeyPress(QObject*, char& Key)
{
    // 27 is the Escape key.
    if (Key == 27)
        halt(0);
}

void TForm1::PaintBox1Paint(QObject*)
{
    setLeft(PaintBox1, 40);
    if (paintCount == 1) {
        // The gaps of 15 lie left of the field column, between Edit3 and Label5, and at the right
        // edge. With Edit3 100 wide and Label5 80, this is 225; a form 800 wide and a box at 40
        // leave 535 for the chart.
        const int sideWidth = Edit3->width() + 15 + 15 + Label5->width() + 15;
        int boxWidth = Form1->width() - PaintBox1->x() - sideWidth;
        if (boxWidth < 0)
            boxWidth = 0;
        setWidth(PaintBox1, boxWidth);
        setTop(PaintBox1, Label1->y() + Label1->height() + 10);
        // Leaves the same room below the box as above: height 600 and top 50 give 500.
        int boxHeight = Form1->height() - 2 * PaintBox1->y();
        if (boxHeight < 0)
            boxHeight = 0;
        setHeight(PaintBox1, boxHeight);

        // Each top builds on the control placed before it, so the order matters.
        setTop(Label2, PaintBox1->y() + 10);
        setTop(Edit1, Label2->y() + Label2->height() + 5);
        setTop(Label3, Edit1->y() + Edit1->height() + 5);
        setTop(Edit2, Label3->y() + Label3->height() + 5);
        setTop(Label4, Edit2->y() + Edit2->height() + 5);
        setTop(Edit3, Label4->y() + Label4->height() + 5);
        setTop(Label5, Label4->y());
        setTop(Label6, Edit3->y());
        setTop(Button2, Edit3->y() + Edit3->height() + 35);

        setLeft(Label2, PaintBox1->x() + boxWidth + 15);
        for (QWidget* control : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Label3),
                                 static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Label4),
                                 static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Button2)})
            setLeft(control, Label2->x());
        setLeft(Label5, Label2->x() + Edit3->width() + 15);
        setLeft(Label6, Label5->x());

        // The start-up chart comes with the layout: the platform may deliver
        // fewer paints than a later paint number would need.
        diagramm();
        rechnen();
        // Only queues a paint; by then paintCount has moved past 1, so the layout is not repeated.
        PaintBox1->update();
    }
    // Added unsigned, because signed overflow would be undefined.
    paintCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(paintCount) + 1u);
}

void TForm1::Button2Click(QObject*)
{
    // Emptied in the field itself, so the reads below get the empty text.
    for (TEdit* field : {Edit1, Edit2, Edit3})
        if (isOverlongFieldText(field->text().toUtf8().toStdString()))
            field->setText(QString());
    const LimitedMinutes limited =
        runParameters.setLimitedFromTexts(utf8(Edit1->text()), utf8(Edit2->text()), utf8(Edit3->text()));
    // Written back before rechnen, which reads Edit3 again for the marker.
    Edit1->setText(QString::fromStdString(intToText(limited.loadMinutes)));
    Edit2->setText(QString::fromStdString(intToText(limited.totalMinutes)));
    Edit3->setText(QString::fromStdString(intToText(limited.pointMinutes)));
    diagramm();
    rechnen();
    PaintBox1->repaint();
}

void TForm1::diagramm()
{
    RasterCanvas canvas = PaintBox1->canvas();
    drawFrame(canvas, {PaintBox1->width(), PaintBox1->height()}, runParameters, chartGeometry);
}

void TForm1::rechnen()
{
    RasterCanvas canvas = PaintBox1->canvas();
    decayRun.simulateDecay(runParameters);
    decayRun.estimateHalfLife();
    drawCurve(canvas, chartGeometry, decayRun);
    // Set before chartDescription, which reads the half-life from Label6.
    Label6->setCaption(QString::fromStdString(decayRun.halfLifeText()));
    drawMarker(canvas, chartGeometry, decayRun, utf8(Edit3->text()));
    PaintBox1->setAccessibleDescription(chartDescription());
}

QString TForm1::chartDescription() const
{
    // What the chart shows, for those who do not see it.
    return QString::fromStdString(chart_texts::description(runParameters.loadMinutes, runParameters.totalMinutes,
                                                           runParameters.pointMinutes, utf8(Label6->text())));
}

} // namespace velkora
