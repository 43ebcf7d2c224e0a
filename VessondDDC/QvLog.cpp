/*
 * Keeps a table from log file name to level, built by QvLoggingEnable or QvInitLogFile, and every
 * write asks shouldLogFile before formatting anything. A name absent from the table gets no output
 * at all, so a file must be enabled before it is written to. The first time a name enters the
 * table its file is truncated and given a header. Each later line is appended by opening and
 * closing the file on every call, so no handle is kept between calls. The memory dumps print 16
 * bytes per line as hex and printable characters.
 */
#include "QvLog.h"

#include "DdcDecimals.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

namespace {

std::map<std::string, QvLOG> &enableTable()
{
    // Never destroyed: the library's global state still logs while the process ends.
    static auto *const table = new std::map<std::string, QvLOG>;
    return *table;
}

// Put in front of every file name when a file is opened; empty in this library.
const char *const kPathPrefix = "";

std::string fullPath(const char *file)
{
    return std::string(kPathPrefix) + file;
}

const char *levelDescription(QvLOG level)
{
    switch (level) {
    case QvLOG_ERROR:
        return "ERROR (Prints all errors)\n\n";
    case QvLOG_WARN:
        return "WARN (Prints all warnings, and errors)\n\n";
    case QvLOG_MESSAGE:
        return "MESSAGE (Prints all messages, warnings, and errors)\n\n";
    case QvLOG_ALL:
        return "ALL (Prints all messages, warnings, errors, and undesignated messages)\n\n";
    default:
        return "UNDESIGNATED LOG LEVEL\n\n";
    }
}

// Opens in append mode and closes again each call; 0 only when the file can't be opened.
int writeText(const char *file, const char *text)
{
    FILE *f = std::fopen(fullPath(file).c_str(), "a");
    if (!f)
        return 0;
    std::fputs(text, f);
    std::fclose(f);
    return 1;
}

// A filtered-out line returns 1, so a suppressed message counts as success to the caller.
int vlog(const char *file, QvLOG level, const char *format, va_list args)
{
    if (!shouldLogFile(file, level))
        return 1;
    char buffer[1024];
    DdcVSNPrintf(buffer, sizeof buffer, format, args);
    return writeText(file, buffer);
}

} // namespace

// The level is stored before the file is opened, so a failed open still enables the name and later
// lines try again in append mode. A name already in the table, or level OFF, returns 1 without
// touching the file.
int QvInitLogFile(const char *file, QvLOG level)
{
    auto &table = enableTable();
    if (!file || table.count(file) || level == QvLOG_OFF)
        return 1;
    table[file] = level;
    FILE *f = std::fopen(fullPath(file).c_str(), "w");
    if (!f)
        return 0;
    const std::time_t now = std::time(nullptr);
    std::fprintf(f, "File: %s\n", file);
    // ctime's text ends in a line break of its own, so the format adds none.
    std::fprintf(f, "Log File Generated: %s", std::ctime(&now));
    std::fprintf(f, "Logging Level: %s", levelDescription(level));
    std::fclose(f);
    return 1;
}

// For a new name with level OFF, QvInitLogFile adds nothing, but the assignment below still stores
// OFF. For a known name only the level changes and no header is written.
void QvLoggingEnable(const char *file, QvLOG level)
{
    if (!file)
        return;
    if (!enableTable().count(file))
        QvInitLogFile(file, level);
    enableTable()[file] = level;
}

void QvLoggingReset()
{
    enableTable().clear();
}

// Higher numbers are more verbose: a line of level L reaches a file whose level is at least L. For
// example, a file at WARN (40) takes ERROR (10) and WARN lines but not MESSAGE (70).
bool shouldLogFile(const char *file, QvLOG level)
{
    const auto &table = enableTable();
    if (!file || table.empty())
        return false;
    const auto it = table.find(file);
    return it != table.end() && it->second != QvLOG_OFF && it->second >= level;
}

#define QV_LOG_FORMATTED(level)                                                                    \
    va_list args;                                                                                  \
    va_start(args, format);                                                                        \
    const int result = vlog(file, level, format, args);                                            \
    va_end(args);                                                                                  \
    return result

int QvLogErrorFPrintf(const char *file, const char *format, ...)
{
    QV_LOG_FORMATTED(QvLOG_ERROR);
}

int QvLogWarnFPrintf(const char *file, const char *format, ...)
{
    QV_LOG_FORMATTED(QvLOG_WARN);
}

int QvLogMsgFPrintf(const char *file, const char *format, ...)
{
    QV_LOG_FORMATTED(QvLOG_MESSAGE);
}

// The text goes through "%s", so a '%' in it is printed literally rather than read as a format.
int QvLogError(const char *file, const char *text)
{
    return QvLogErrorFPrintf(file, "%s", text);
}

int QvLogWarn(const char *file, const char *text)
{
    return QvLogWarnFPrintf(file, "%s", text);
}

int QvLogMessage(const char *file, const char *text)
{
    return QvLogMsgFPrintf(file, "%s", text);
}

// Bytes 0..7 and 8..15 of a line are split by an extra space, so a full hex run is 16*3+1 = 49
// characters. The last line pads this run to 50 and the text to 16 so it lines up with the full
// lines. When count is a multiple of 16, that last line is blank padding. The call returns 1 even
// if the write fails.
int QvLogMemDumpGeneric(const char *file, QvLOG level, const void *bytes, std::size_t count)
{
    if (!shouldLogFile(file, level))
        return 1;
    const unsigned char *data = static_cast<const unsigned char *>(bytes);
    std::string hex;
    std::string chars;
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        char cell[8];
        std::snprintf(cell, sizeof cell, "%02x ", data[i]);
        hex += cell;
        if (i % 16 == 7)
            hex += ' ';
        chars += std::isprint(data[i]) ? static_cast<char>(data[i]) : '.';
        if (i % 16 == 15) {
            out += hex + " |" + chars + "|\n";
            hex.clear();
            chars.clear();
        }
    }
    char last[128];
    std::snprintf(last, sizeof last, "%-50s|%-16s|\n", hex.c_str(), chars.c_str());
    out += last;
    writeText(file, out.c_str());
    return 1;
}

int QvLogErrorMemDump(const char *file, const void *bytes, std::size_t count)
{
    return QvLogMemDumpGeneric(file, QvLOG_ERROR, bytes, count);
}

int QvLogWarnMemDump(const char *file, const void *bytes, std::size_t count)
{
    return QvLogMemDumpGeneric(file, QvLOG_WARN, bytes, count);
}

int QvLogMsgMemDump(const char *file, const void *bytes, std::size_t count)
{
    return QvLogMemDumpGeneric(file, QvLOG_MESSAGE, bytes, count);
}
