#pragma once
// The one error of reading a measurement: where in the text (line and column)
// and what is wrong there.

#include <stdexcept>
#include <string>

namespace velkora {

// What the reader needs of its caller to read the text: each front end says how it is given.
enum class MeasurementNeed { nothing, loadingEnd, columns };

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
};

} // namespace velkora
