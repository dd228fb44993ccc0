#pragma once
// The error kinds of the number rules. Each carries the message the user is shown.

#include <stdexcept>
#include <string>

namespace velkora {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message), message_(message) {}

    // The whole message. what() is a C string and ends at the first NUL byte,
    // which a rejected text may hold.
    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

// A text that is not a whole number.
class EConvertError : public Error {
public:
    using Error::Error;
};

class EZeroDivide : public Error {
public:
    EZeroDivide() : Error("Floating point division by zero") {}
};

class EInvalidOp : public Error {
public:
    EInvalidOp() : Error("Invalid floating point operation") {}
};

class EOverflow : public Error {
public:
    EOverflow() : Error("Floating point overflow") {}
};

} // namespace velkora
