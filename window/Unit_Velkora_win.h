#pragma once
// The main window module: the form with its controls, its event handlers and
// its two workers, and the state they share.

#include "chart/chart_geometry.h"
#include "model/decay_run.h"
#include "model/run_parameters.h"
#include "platform/TForm.h"
#include "ui_TForm1.h"

#include <cstdint>

namespace velkora {

// The controls come from the stored form description, in its order.
class TForm1 : public TForm, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // The frame of the chart for the current run parameters.
    void diagramm();
    // The run, its curve, the half-life text in Label6 and the marker, in that
    // order; then the chart's accessible description says what it shows.
    void rechnen();

    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void PaintBox1Paint(QObject* Sender);
    Q_INVOKABLE void Button2Click(QObject* Sender);
    Q_INVOKABLE void FormKeyPress(QObject* Sender, char& Key);

private:
    QString chartDescription() const;
};

namespace Unit_Velkora_win {

extern TForm1* Form1;
extern RunParameters runParameters;
extern DecayRun decayRun;
extern ChartGeometry chartGeometry;
extern std::int32_t paintCount;

} // namespace Unit_Velkora_win

} // namespace velkora
