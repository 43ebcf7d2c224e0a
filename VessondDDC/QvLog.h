#pragma once

#include <cstddef>

// The DDC library's diagnostic files. Every call names its file; a per-file level decides which
// lines reach it. A file is started afresh the first time it is enabled in a process.
typedef int QvLOG;
enum : int {
    QvLOG_OFF = 0,
    QvLOG_ERROR = 10,
    QvLOG_WARN = 40,
    QvLOG_MESSAGE = 70,
    QvLOG_ALL = 99999,
};

void QvLoggingEnable(const char *file, QvLOG level);
int QvInitLogFile(const char *file, QvLOG level);
bool shouldLogFile(const char *file, QvLOG level);
// Forgets every enabled file (tests start each case from a library just loaded).
void QvLoggingReset();

int QvLogErrorFPrintf(const char *file, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
int QvLogWarnFPrintf(const char *file, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
int QvLogMsgFPrintf(const char *file, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
int QvLogError(const char *file, const char *text);
int QvLogWarn(const char *file, const char *text);
int QvLogMessage(const char *file, const char *text);
int QvLogErrorMemDump(const char *file, const void *bytes, std::size_t count);
int QvLogWarnMemDump(const char *file, const void *bytes, std::size_t count);
int QvLogMsgMemDump(const char *file, const void *bytes, std::size_t count);
int QvLogMemDumpGeneric(const char *file, QvLOG level, const void *bytes, std::size_t count);
