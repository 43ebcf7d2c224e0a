/*
 * Formats and reads decimals under the C locale, whatever the program's locale is. The printing
 * functions switch only the calling thread to a cached C locale, and only for the length of the
 * call. DdcParseDecimal trims the text and turns a lone, unambiguous decimal comma into a point.
 * It then requires strtof under the C locale to read all of it as one finite number.
 */
#include "DdcDecimals.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t cLocale()
{
    // Created on the first call and kept; null when newlocale fails, and then every caller here
    // falls back to the thread's current locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// The C locale for this thread only, for as long as the scope lasts: the program's other
// threads keep the user's.
class CLocaleScope
{
public:
    // uselocale returns the locale the thread had, which the destructor puts back.
    CLocaleScope()
        : m_previous(cLocale() ? uselocale(cLocale()) : static_cast<locale_t>(0))
    { }
    ~CLocaleScope()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    CLocaleScope(const CLocaleScope &) = delete;
    CLocaleScope &operator=(const CLocaleScope &) = delete;

private:
    locale_t m_previous;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "[sign]digits,digits" with one comma, or an empty text when the text is not of that form or
// its comma might be a thousands separator.
std::string decimalCommaAsPoint(const std::string &text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        return std::string();
    const std::size_t digitsFrom = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::string whole = text.substr(digitsFrom, comma - digitsFrom);
    const std::string fraction = text.substr(comma + 1);
    auto allDigits = [](const std::string &s) {
        if (s.empty())
            return false;
        for (char c : s) {
            if (!isDigit(c))
                return false;
        }
        return true;
    };
    if (!allDigits(whole) || !allDigits(fraction))
        return std::string();
    // "1,234" is 1.234 to a German and 1234 to an American; no grouping follows a lone 0.
    if (fraction.size() == 3 && whole.find_first_not_of('0') != std::string::npos)
        return std::string();
    std::string point = text;
    point[comma] = '.';
    return point;
}

bool readWhole(const std::string &text, float &out)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    const float value = DdcStrtof(text.c_str(), &end);
    // Everything must be read and the value finite: "2.1x" and "1e40", which overflows, are both
    // refused.
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

} // namespace

int DdcVSNPrintf(char *buffer, std::size_t size, const char *format, va_list args)
{
    const CLocaleScope c;
    return std::vsnprintf(buffer, size, format, args);
}

int DdcSNPrintf(char *buffer, std::size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = DdcVSNPrintf(buffer, size, format, args);
    va_end(args);
    return written;
}

int DdcFPrintf(FILE *file, const char *format, ...)
{
    // The scope is made before va_start and outlives vfprintf, so the whole output is formatted
    // under the C locale.
    const CLocaleScope c;
    va_list args;
    va_start(args, format);
    const int written = std::vfprintf(file, format, args);
    va_end(args);
    return written;
}

float DdcStrtof(const char *text, char **end)
{
    const locale_t c = cLocale();
    return c ? strtof_l(text, end, c) : std::strtof(text, end);
}

bool DdcParseDecimal(const std::string &text, float &out)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    const std::string number = text.substr(first, last - first);
    // Blanks inside are kept, so "1 2" is refused as trailing text.
    if (number.find(',') == std::string::npos)
        return readWhole(number, out);
    const std::string point = decimalCommaAsPoint(number);
    return !point.empty() && readWhole(point, out);
}
