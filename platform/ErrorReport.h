#pragma once
// The one way the program reports a failure: a handler runs inside the guard,
// and an error it raises ends the handler and is shown in a modal dialog
// ("&OK" goes on, "Abort" ends the program with exit code 0). An error raised
// while the dialog is shown ends the program with exit code 0.

#include <QString>

#include <functional>

namespace velkora {

enum class ReportTiming {
    now,
    // Inside a paint event no dialog may run: the report follows the event.
    afterEvent,
};

void runGuarded(const std::function<void()>& handler, ReportTiming timing = ReportTiming::now);

// The executable's file name without directory and extension.
QString errorDialogTitle();

// "<message>.\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program."
QString errorDialogText(const QString& message);

// Shows the dialog for the message, as an error raised in a handler would.
void reportError(const QString& message);

// Ends the process at once with the exit code, running the exit procedures.
[[noreturn]] void halt(int exitCode);

} // namespace velkora
