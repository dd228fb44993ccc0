/*
 * Reduces the decimal point of the environment's numeric locale to a single char. The first
 * decimalSeparator call reads the locale, maps its text through separatorFromLocaleText and keeps
 * the result in a static, so later changes to the environment have no effect.
 */
#include "runtime/locale_separator.h"

#include "runtime/utf8_text.h"

#include <langinfo.h>
#include <locale.h>

namespace velkora {

namespace {

bool isSpaceLike(char32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x2002 || c == 0x2003 || c == 0x2009 || c == 0x202F;
}

char readSeparatorFromEnvironment()
{
    // A separate locale object leaves the process's global locale untouched.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return '.';
    const char* point = nl_langinfo_l(RADIXCHAR, locale);
    // Mapped before freelocale, since the text belongs to the locale.
    const char separator = separatorFromLocaleText(point ? point : "");
    freelocale(locale);
    return separator;
}

} // namespace

char separatorFromLocaleText(std::string_view utf8)
{
    const auto decoded = decodeUtf8(utf8);
    if (!decoded || decoded->empty())
        return '.'; // not UTF-8, or nothing: no usable answer
    const std::u32string& codePoints = *decoded;
    // Stays the first character if all are space-like, which then gives a blank.
    char32_t chosen = codePoints.front();
    for (char32_t c : codePoints) {
        if (!isSpaceLike(c)) {
            chosen = c;
            break;
        }
    }
    if (isSpaceLike(chosen))
        return ' ';
    if (chosen < 0x80)
        return static_cast<char>(chosen);
    switch (chosen) {
    case 0x00B7: return '.';
    case 0x066B: return ',';
    case 0x02D9:
    case 0x066C:
    case 0x2396: return '\'';
    case 0x2014: return '-';
    default: return '.';
    }
}

char decimalSeparator()
{
    static const char separator = readSeparatorFromEnvironment();
    return separator;
}

} // namespace velkora
