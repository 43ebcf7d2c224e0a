#pragma once

#include <cstdint>
#include <string>

// A minimal tag reader over a whole file held in memory. A cursor points into the text; a null
// cursor means its start. Tags with attributes match no element name; nesting is not tracked.
class CVessondXMLParser
{
public:
    CVessondXMLParser() = default;
    explicit CVessondXMLParser(std::string text, std::string source = std::string())
        : m_text(std::move(text))
        , m_source(std::move(source))
    { }
    virtual ~CVessondXMLParser() = default;

    // 1 when the file was opened and at least one byte read.
    int LoadFromFile(const char *path);
    const std::string &text() const { return m_text; }

    // -2 at the end, -1 when the token is longer than `limit`, 0 opening tag, 1 closing tag,
    // 2 character data.
    int GetToken(const char *&cursor, std::string &out, int limit) const;
    // 2 with the raw contents of the next element `name` after the cursor, -3 when none.
    int GetTagContents(const char *&cursor, const char *name, std::string &out) const;
    int GetStringValue(const char *&cursor, const char *name, std::string &out) const;
    int GetIntegerValue(const char *&cursor, const char *name, int32_t &out) const;
    int GetIntegerValue(const char *&cursor, const char *name, int16_t &out) const;
    // As GetTagContents, or kNotANumber (logged, `out` untouched) when the contents are not one
    // decimal number.
    int GetFloatValue(const char *&cursor, const char *name, float &out) const;

    enum { kTokenLimit = 256 };
    enum { kNotANumber = -4 };

protected:
    std::string m_text;
    // The file the text came from, for the diagnostics.
    std::string m_source;
};
