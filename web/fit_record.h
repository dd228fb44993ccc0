#pragma once
// What the fit's picture needs of a report, as a text that carries every
// double exactly: the fit worker sends it, the page's own module draws from it.

#include "report/fit_report.h"

#include <optional>
#include <string>
#include <string_view>

namespace velkora::web {

std::string pictureRecord(const FitReport& report);

// The report with what the picture draws; none for a text that is no record.
std::optional<FitReport> reportFromPictureRecord(std::string_view record);

} // namespace velkora::web
