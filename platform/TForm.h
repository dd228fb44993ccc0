#pragma once
// A window made from a stored form description. Its event handlers are named
// in the description (the dynamic properties OnCreate, OnKeyPress, OnClick and
// OnPaint) and bound by name to the form's invokable methods; every handler
// runs inside the error guard.
//
// Handler signatures: void Name(QObject* Sender), and for OnKeyPress
// void Name(QObject* Sender, char& Key).

#include "chart/canvas.h"
#include "platform/ErrorReport.h"

#include <QPalette>
#include <QWidget>

namespace velkora {

class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

    // From now on the form sees each key press before the focused control.
    void setKeyPreview(bool on);
    bool keyPreview() const { return keyPreview_; }

    Color color() const { return color_; }
    // The form's colour with the light palette that goes with it, for the form
    // and its controls, whatever the desktop's theme.
    void setColor(Color color);
    static QPalette lightPaletteFor(const QColor& formColor);

    // The design resolution of the stored positions and sizes.
    static constexpr int designPixelsPerInch = 96;

    // Stored positions and sizes times pixelsPerInch / 96, to whole pixels.
    void scaleFromDesign(int pixelsPerInch);

protected:
    // To be called once the description has been read: takes its colour, sizes
    // the labels to their text, scales for the screen, binds the handlers and
    // runs OnCreate.
    void finishCreation();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void callHandler(const QByteArray& name, QObject* sender, ReportTiming timing = ReportTiming::now);
    void keyPressed(QObject* sender, QKeyEvent* event);
    void bindHandlers();

    bool keyPreview_ = false;
    Color color_{};
    QByteArray onKeyPress_;
};

} // namespace velkora
