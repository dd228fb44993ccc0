#pragma once
// The text of the error report that every front end shows when an error ends
// a command: the window's dialog and the page's.

#include <string>
#include <string_view>

namespace velkora {

// The report's two buttons: the first goes on, the second ends the program.
inline constexpr std::string_view errorReportOk = "OK";
inline constexpr std::string_view errorReportAbort = "Abort";

// "<message>.\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program."
// (the full stop only where the message does not end with one).
std::string errorReportText(std::string_view message);

} // namespace velkora
