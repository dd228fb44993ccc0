#pragma once
// The one error of reading a measurement: where in the text (line and column)
// and what is wrong there.

#include "measurement/measurement_session.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace velkora {

// What the reader needs of its caller to read the text: each front end says how it is given.
enum class MeasurementNeed { nothing, loadingEnd, columns, session, timeUnit };

class MeasurementError : public std::runtime_error {
public:
    // line and column count from 1; 0 where the problem is of the whole text or line.
    MeasurementError(std::size_t line, std::size_t column, std::string columnName, const std::string& message,
                     MeasurementNeed need = MeasurementNeed::nothing)
        : std::runtime_error(message), line_(line), column_(column), columnName_(std::move(columnName)),
          message_(message), need_(need)
    {
    }

    MeasurementNeed need() const { return need_; }

    // The sessions the text holds, where the caller has to choose one (need() is session).
    const std::vector<MeasurementSession>& sessions() const { return sessions_; }
    MeasurementError& withSessions(std::vector<MeasurementSession> sessions)
    {
        sessions_ = std::move(sessions);
        return *this;
    }

    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }
    const std::string& columnName() const { return columnName_; }
    const std::string& message() const { return message_; }

private:
    std::size_t line_;
    std::size_t column_;
    std::string columnName_;
    std::string message_;
    MeasurementNeed need_;
    std::vector<MeasurementSession> sessions_;
};

} // namespace velkora
