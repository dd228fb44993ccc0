#pragma once
// The decimal separator of the user's regional settings, as one 8-bit
// character.

#include <string_view>

namespace velkora {

// The decimal separator of the user's regional settings, read from the
// LC_NUMERIC locale the first time it is asked for and kept from then on.
char decimalSeparator();

// Maps the locale's decimal point (UTF-8) to one 8-bit character: the first
// character that is not space-like is used; ASCII stands for itself, U+00B7 is
// ".", U+066B ",", U+02D9, U+066C and U+2396 an apostrophe, U+2014 "-", a
// space-like character a blank; anything else, or nothing, gives ".".
char separatorFromLocaleText(std::string_view utf8);

} // namespace velkora
