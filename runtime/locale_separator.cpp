#include "runtime/locale_separator.h"

#include <langinfo.h>
#include <locale.h>

#include <vector>

namespace velkora {

namespace {

std::vector<char32_t> decodeUtf8(std::string_view text)
{
    std::vector<char32_t> codePoints;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return {}; // not UTF-8: no usable answer
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return {};
            cp = (cp << 6) | (next & 0x3F);
        }
        codePoints.push_back(cp);
        i += length;
    }
    return codePoints;
}

bool isSpaceLike(char32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x2002 || c == 0x2003 || c == 0x2009 || c == 0x202F;
}

char readSeparatorFromEnvironment()
{
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return '.';
    const char* point = nl_langinfo_l(RADIXCHAR, locale);
    const char separator = separatorFromLocaleText(point ? point : "");
    freelocale(locale);
    return separator;
}

} // namespace

char separatorFromLocaleText(std::string_view utf8)
{
    const std::vector<char32_t> codePoints = decodeUtf8(utf8);
    if (codePoints.empty())
        return '.';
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
