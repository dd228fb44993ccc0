#pragma once
// The measurement section's choices, as the page sends them: one "key=value"
// a line (file, columns, loadingEnded, session, timeUnit, load, delay, background,
// deadTime, point, sample), each checked against the rules velkora-sim's
// options follow; a choice that breaks one gets a message naming it.

#include "fit/fit_settings.h"
#include "measurement/measurement_reader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkora::web {

struct MeasurementSettings {
    std::string file = "Messung";
    MeasurementReadOptions read;
    ChainFitSettings fit;
    bool sampleAll = false;
};

struct SettingsProblem {
    std::string key;
    std::string message;
};

// One "key=value" line of a settings text, its value trimmed.
struct Setting {
    std::string_view key;
    std::string_view value;
};

// The "key=value" lines of a settings text that the page sends; other lines are left out.
std::vector<Setting> settingLines(std::string_view text);


// The settings, or the first problem.
std::optional<MeasurementSettings> parseMeasurementSettings(std::string_view text, SettingsProblem& problem);

} // namespace velkora::web
