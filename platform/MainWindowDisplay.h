#pragma once
// Showing a form as its description asks (FormStyle, WindowState).

#include <QWidget>

namespace velkora {

// fsSystemStayOnTop or fsStayOnTop: above other programs' windows.
// wsMaximized: maximised; where no window manager would honour that, the form
// takes the screen's available area itself. The restored size is the stored one.
void showAsDescribed(QWidget* form);

// Whether a window manager runs that maximises windows on request.
bool windowManagerMaximizes();

} // namespace velkora
