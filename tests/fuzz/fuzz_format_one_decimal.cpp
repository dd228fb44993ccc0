// formatOneDecimal against the exact decimal expansion by big-integer
// arithmetic, and the shape of its text: an optional minus, the integer digits
// without leading zeros, the separator, one digit.

#include "runtime/decimal_text.h"
#include "tests/runtime/exact_decimal.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool hasTheShape(const std::string& text, char separator)
{
    if (text.size() < 3 || !isDigit(text.back()) || text[text.size() - 2] != separator)
        return false;
    std::string_view integer(text.data(), text.size() - 2);
    if (integer.front() == '-')
        integer.remove_prefix(1);
    if (integer.empty() || (integer.size() > 1 && integer.front() == '0'))
        return false;
    for (const char c : integer)
        if (!isDigit(c))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof(double))
        return 0;
    double x;
    std::memcpy(&x, data, sizeof x);
    if (!std::isfinite(x)) // outside the precondition
        return 0;
    const char separator = size > sizeof x && data[sizeof x] != 0 ? static_cast<char>(data[sizeof x]) : '.';
    const std::string text = velkora::formatOneDecimal(x, separator);
    if (text != velkora::testing::referenceOneDecimal(x, separator))
        std::abort();
    if (!hasTheShape(text, separator))
        std::abort();
    return 0;
}
