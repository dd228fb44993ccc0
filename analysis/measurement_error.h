#pragma once
// The one error of reading a measurement: where in the text (line and column)
// and what is wrong there.

#include <stdexcept>
#include <string>

namespace velkora {

class MeasurementError : public std::runtime_error {
public:
    // line and column count from 1; 0 where the problem is of the whole text or line.
    MeasurementError(std::size_t line, std::size_t column, std::string columnName, const std::string& message)
        : std::runtime_error(message), line_(line), column_(column), columnName_(std::move(columnName)),
          message_(message)
    {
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
};

} // namespace velkora
