#include "runtime/floating_point.h"

#include "runtime/correctly_rounded_ln.h"
#include "runtime/errors.h"

#include <cfenv>
#include <cmath>

namespace velkora {

void setFloatingPointEnvironment()
{
    // The default environment has every exception masked, round-to-nearest
    // and no flush-to-zero or denormals-are-zero.
    std::fesetenv(FE_DFL_ENV);
    std::fesetround(FE_TONEAREST);
}

double checkedDivide(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        throw EInvalidOp();
    if (b == 0.0) {
        if (a == 0.0)
            throw EInvalidOp();
        throw EZeroDivide();
    }
    const double quotient = a / b;
    if (std::isnan(quotient))
        throw EInvalidOp();
    if (std::isinf(quotient) && std::isfinite(a))
        throw EOverflow();
    return quotient;
}

double checkedLn(double x)
{
    if (std::isnan(x) || x < 0.0)
        throw EInvalidOp();
    if (x == 0.0)
        throw EZeroDivide();
    // Correctly rounded: the same bits in every build, whatever its C library.
    return correctlyRoundedLn(x);
}

} // namespace velkora
