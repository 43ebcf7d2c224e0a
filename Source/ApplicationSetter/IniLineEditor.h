#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The lines of a settings file, edited in place so that everything the setter does not change
// keeps its text, order and comments. Keys match exactly; a file is written through a backup
// ("<name>.bak") and a temporary file renamed over it.
class IniLineEditor
{
public:
    enum class Encoding { Utf8, Utf16LE, Utf16BE };

    // False when the file cannot be read or holds nothing.
    bool read(const QString &path, Encoding assumed);
    // Writes the lines back in the encoding they were read in, each ended by `lineEnd`.
    bool write(const QString &path, const QString &lineEnd) const;

    QStringList &lines() { return _lines; }
    const QStringList &lines() const { return _lines; }

    // "[name]" gives name; any other line gives a null text.
    static QString sectionName(const QString &line);
    // "key=value" (blanks around either ignored) gives key; a line without "=" gives null.
    static QString keyOf(const QString &line);
    // The value with surrounding blanks and one pair of double quotes taken away.
    static QString valueOf(const QString &line);
    // A value as an INI file can hold it: quoted when blanks or separators would change it.
    static QString quoted(const QString &value);

    // The index of the first line of section `name`'s body and one past its last line; false
    // when there is no such section.
    bool sectionRange(const QString &name, int &begin, int &end) const;
    // Sets `key` in the section's body: replaces the first line of that key, else adds a line at
    // the end of the section.
    void setValue(const QString &section, const QString &key, const QString &value);
    // The value of `key` in the section; null when absent.
    QString value(const QString &section, const QString &key) const;

private:
    QStringList _lines;
    Encoding _encoding = Encoding::Utf8;
    bool _byteOrderMark = false;
};
