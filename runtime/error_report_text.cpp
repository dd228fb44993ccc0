/*
 * Joins a message and the shared button labels into one report.
 */
#include "runtime/error_report_text.h"

namespace velkora {

std::string errorReportText(std::string_view message)
{
    // Empty is tested before back(), which needs a character; "" becomes ".".
    std::string text(message);
    if (text.empty() || text.back() != '.')
        text += '.';
    return text + "\n\nPress " + std::string(errorReportOk) + " to ignore and risk data corruption.\nPress " +
           std::string(errorReportAbort) + " to kill the program.";
}

} // namespace velkora
