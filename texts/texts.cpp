/*
 * Turns the number of a text into a finished string in the chosen language. say() takes the
 * language from one atomic variable, looks up the form by way of formOrEnglish() and
 * catalogue::form(), and puts the arguments into its placeholders. The compressed texts are
 * inflated on first use, under a lock for each part and language, and kept from then on. The
 * functions that read language codes, lists and the environment only return a language; it takes
 * effect when a caller hands it to setTextLanguage().
 */
#include "texts/texts.h"

#include "texts/catalogue_tables.h"
#include "texts/inflate.h"

#include "runtime/decimal_text.h"
#include "runtime/utf8_text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>
#include <cstdint>
#include <cstdlib>

namespace velkora {

namespace {

std::atomic<Language> chosen{Language::de};

const catalogue::LanguageTexts& tablesOf(Language language)
{
    return catalogue::programTexts.languages[static_cast<std::size_t>(language)];
}

// Works in one pass, so braces inside an inserted value are not expanded again. A placeholder
// without a value and a brace that is never closed stay in the text as they are.
std::string filledIn(std::string_view form, std::initializer_list<TextArgument> arguments, const std::string* count)
{
    std::string out;
    out.reserve(form.size() + 16);
    for (std::size_t i = 0; i < form.size();) {
        if (form[i] == '{') {
            const std::size_t close = form.find('}', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view placeholder = form.substr(i + 1, close - i - 1);
                std::optional<std::string_view> value;
                if (count && placeholder == "count")
                    value = *count;
                // The search does not stop at a match: of two arguments with the same name the
                // later wins, and one named count replaces the number given.
                for (const TextArgument& a : arguments)
                    if (a.name == placeholder)
                        value = a.value;
                if (value) {
                    out += *value;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += form[i++];
    }
    return out;
}

bool isCLocale(std::string_view locale)
{
    return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

} // namespace

namespace {

// A language's forms unpacked: the text, each form ended by a NUL, and where each begins.
struct Unpacked {
    std::string text;
    // Offsets and not pointers, so they stay right when the struct is moved into its place.
    std::vector<std::uint32_t> starts; // of each form found, and one past the last
};

// With two forms, "ab\0c\0" gives the starts 0, 3 and 5. The inflated text may run a little past
// enough, so the scan stops after the last form wanted and ignores the rest; too few NULs mean
// damaged data and throw.
Unpacked unpack(const catalogue::LanguageTexts& t, std::size_t enough, std::size_t forms)
{
    Unpacked u;
    u.text = inflateRaw(t.packed, t.packedSize, enough);
    u.starts.reserve(forms + 1);
    u.starts.push_back(0);
    for (std::size_t at = 0; at < u.text.size() && u.starts.size() <= forms; ++at)
        if (u.text[at] == '\0')
            u.starts.push_back(static_cast<std::uint32_t>(at + 1));
    if (u.starts.size() != forms + 1)
        throw std::runtime_error("the catalogue of texts is damaged");
    return u;
}

} // namespace

std::string_view catalogue::form(const Part& part, Language language, std::size_t index, std::size_t slot)
{
    // Each language of a part is unpacked when a text of it is first asked
    // for: the first screen's texts alone where one of them is asked for
    // first, then all. Neither is changed once made, so a text given out
    // stays valid.
    struct Unpacking {
        std::mutex lock;
        std::optional<Unpacked> firstScreen, all;
    };
    static std::array<std::array<Unpacking, languageCount>, partCount> unpacked;
    const auto l = static_cast<std::size_t>(language);
    Unpacking& u = unpacked[part.slot][l];
    const LanguageTexts& texts = part.languages[l];
    // A slot this language does not have comes back empty, which formOrEnglish() takes as missing.
    if (slot >= texts.forms)
        return {};
    // With two forms to a text, text 3 in slot 1 is entry 2 * 3 + 1 = 7.
    const std::size_t k = texts.forms * index + slot;
    const std::lock_guard<std::mutex> hold(u.lock);
    const Unpacked* from = nullptr;
    if (u.all) {
        from = &*u.all;
    } else if (index < part.firstScreenTexts) {
        if (!u.firstScreen)
            u.firstScreen = unpack(texts, texts.firstScreenBytes, texts.forms * part.firstScreenTexts);
        from = &*u.firstScreen;
    } else {
        // firstScreen is kept beside the full text, because views into it may still be in use. If
        // unpacking throws, all stays unset and the next call tries again.
        u.all = unpack(texts, static_cast<std::size_t>(-1), texts.forms * part.count);
        from = &*u.all;
    }
    // The extra 1 leaves out the closing NUL, so an empty form, whose start is 1 before the next,
    // has length 0.
    return std::string_view(from->text).substr(from->starts[k], from->starts[k + 1] - from->starts[k] - 1);
}

namespace {

// A language's form for the count where one is given (by its own plural
// rule), or English's where a language added to the catalogue leaves the text out.
std::string_view formOrEnglish(const catalogue::Part& part, Language language, std::size_t index,
                               const unsigned long long* count)
{
    // Worked out for each language by itself: the slot that fits a count in one language need not
    // fit in English.
    const auto slotIn = [&](Language l) -> std::size_t {
        return count != nullptr && part.isPlural[index] ? part.languages[static_cast<std::size_t>(l)].formFor(*count) : 0;
    };
    const std::string_view own = catalogue::form(part, language, index, slotIn(language));
    return own.empty() ? catalogue::form(part, Language::en, index, slotIn(Language::en)) : own;
}

} // namespace

std::string catalogue::say(const Part& part, std::size_t index, const unsigned long long* count,
                           std::initializer_list<TextArgument> arguments)
{
    const std::string_view own = formOrEnglish(part, textLanguage(), index, count);
    if (count == nullptr)
        return filledIn(own, arguments, nullptr);
    // The number is available to {count} even in a text without a plural.
    const std::string counted = std::to_string(*count);
    return filledIn(own, arguments, &counted);
}

std::string say(Text name, std::initializer_list<TextArgument> arguments)
{
    return catalogue::say(catalogue::programTexts, static_cast<std::size_t>(name), nullptr, arguments);
}

std::string say(Text name, unsigned long long count, std::initializer_list<TextArgument> arguments)
{
    return catalogue::say(catalogue::programTexts, static_cast<std::size_t>(name), &count, arguments);
}

Language textLanguage() { return chosen.load(std::memory_order_relaxed); }

void setTextLanguage(Language language) { chosen.store(language, std::memory_order_relaxed); }

std::string_view languageCode(Language language) { return tablesOf(language).code; }

std::string_view languageName(Language language)
{
    return catalogue::languageNames[static_cast<std::size_t>(language)];
}

std::optional<Language> languageOfCode(std::string_view code)
{
    // "de_AT.UTF-8" is cut to "de". Upper case is folded for ASCII letters on the caller's side
    // alone, so the codes in the tables have to be lower case.
    const std::size_t end = code.find_first_of("-_.@");
    const std::string_view primary = code.substr(0, end);
    for (std::size_t i = 0; i < languageCount; ++i) {
        const std::string_view own = catalogue::programTexts.languages[i].code;
        if (primary.size() == own.size() &&
            std::equal(primary.begin(), primary.end(), own.begin(),
                       [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; }))
            return static_cast<Language>(i);
    }
    return std::nullopt;
}

// Entries without a catalogue are passed over: "xx:de_AT:en" gives German. Nothing found, or an
// empty list, gives nullopt.
std::optional<Language> firstLanguageOf(std::string_view list, char separator)
{
    while (!list.empty()) {
        const std::size_t end = list.find(separator);
        if (const auto found = languageOfCode(trimmed(list.substr(0, end))))
            return found;
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    return std::nullopt;
}

Language languageOfEnvironment(const char* language, const char* lcAll, const char* lcMessages, const char* lang)
{
    const auto given = [](const char* v) { return v != nullptr && *v != '\0'; };
    // The first of the three that is set and not empty decides, even if its language is unknown
    // here.
    const std::string_view locale = given(lcAll) ? lcAll : given(lcMessages) ? lcMessages : given(lang) ? lang : "";
    // The C locale comes before LANGUAGE: with LANGUAGE "de" and LANG "C.UTF-8" the result is
    // English, with LANG "en_US.UTF-8" it is German.
    if (isCLocale(locale))
        return Language::en;
    if (given(language))
        if (const auto found = firstLanguageOf(language, ':'))
            return *found;
    return languageOfCode(locale).value_or(Language::en);
}

Language languageOfEnvironment()
{
    // getenv gives null for a variable that is not set, which the other overload treats like an
    // empty one.
    return languageOfEnvironment(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                 std::getenv("LANG"));
}

char decimalMark(Language language)
{
    // Looked up in that language, without choosing it for the program meanwhile.
    const std::string_view mark =
        formOrEnglish(catalogue::programTexts, language, static_cast<std::size_t>(Text::decimalMark), nullptr);
    // The result is a single char, so a mark of several bytes, or none, falls back to the point.
    return mark.size() == 1 ? mark.front() : '.';
}

std::string numberText(double x) { return shortestText(x, decimalMark(textLanguage())); }

std::string numberText(double x, int decimals) { return fixedText(x, decimals, decimalMark(textLanguage())); }

} // namespace velkora
