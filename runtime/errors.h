#pragma once
// The error kinds of the number rules. Each carries the message the user is shown.

#include <stdexcept>
#include <string>

namespace velkora {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
