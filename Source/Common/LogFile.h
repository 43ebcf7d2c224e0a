#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>

// A log file that both programs may hold open at once. The first holder empties it; a program
// that finds it held by the other appends, so neither empties the other's lines. Text is
// appended, and each flush reaches the file in one write.
class LogFile
{
public:
    // An empty path gives a file-less log that drops everything.
    explicit LogFile(const QString &path);
    ~LogFile();

    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    bool isOpen() const;
    // Buffered until flush().
    void write(const QString &text);
    void flush();

private:
    QFile _file;
    QTextStream _stream;
};
