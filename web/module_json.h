#pragma once
// What every entry point of the page's module answers with: a JSON text that
// lives until the next call, and an error as the window's report shows it.

#include "runtime/error_report_text.h"
#include "runtime/errors.h"
#include "runtime/json_text.h"
#include "runtime/visible_text.h"

#include <string>

namespace velkora::web {

// The answer's text; the page reads it before its next call.
inline const char* answer(const JsonObject& json)
{
    static std::string text;
    text = json.text();
    return text.c_str();
}

inline void addError(JsonObject& json, const Error& error)
{
    // Control bytes shown as \xNN, as the window's dialog shows them.
    const std::string message = visibleText(error.message());
    json.field("error", jsonString(message));
    json.field("report", jsonString(errorReportText(message)));
}

} // namespace velkora::web
