/*
 * Edits INI-style text files line by line, so that lines, comments and blank lines that are not
 * changed are written back as read. read detects the encoding from a byte order mark or takes the
 * assumed one, then decodes and splits the lines. sectionRange finds a section's body, and value
 * and setValue use it to look up or replace a key line. write encodes with the encoding and mark
 * that read found, keeps a ".bak" copy, and replaces the file through QSaveFile.
 */
#include "IniLineEditor.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>

namespace {
// Utf8 falls through to the default, which is also used for any unlisted value.
const char *codecName(IniLineEditor::Encoding encoding)
{
    switch (encoding) {
    case IniLineEditor::Encoding::Utf16LE:
        return "UTF-16LE";
    case IniLineEditor::Encoding::Utf16BE:
        return "UTF-16BE";
    case IniLineEditor::Encoding::Utf8:
        break;
    }
    return "UTF-8";
}

QByteArray byteOrderMark(IniLineEditor::Encoding encoding)
{
    switch (encoding) {
    case IniLineEditor::Encoding::Utf16LE:
        return QByteArray("\xFF\xFE", 2);
    case IniLineEditor::Encoding::Utf16BE:
        return QByteArray("\xFE\xFF", 2);
    case IniLineEditor::Encoding::Utf8:
        break;
    }
    return QByteArray("\xEF\xBB\xBF", 3);
}

// Split on the code units themselves: a pattern match gives up on text that is not valid UTF-16
// (an unpaired surrogate), and the whole file would then read as one line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    int start = 0;
    const int size = text.size();
    // "\n", "\r\n" and a lone "\r" each end a line. For example, "a\r\nb\rc\n" gives "a", "b",
    // "c", and "a\n\nb" gives "a", "", "b".
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // The line end after the last line is not a line of its own.
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}
} // namespace

bool IniLineEditor::read(const QString &path, Encoding assumed)
{
    _lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    // An empty file counts as a failure, so callers never rebuild a file from nothing.
    if (file.error() != QFileDevice::NoError || bytes.isEmpty())
        return false;

    _encoding = assumed;
    _byteOrderMark = false;
    // A byte order mark overrides the assumed encoding. It is removed before decoding and restored
    // by write.
    for (Encoding candidate : {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE}) {
        const QByteArray mark = byteOrderMark(candidate);
        if (bytes.startsWith(mark)) {
            _encoding = candidate;
            _byteOrderMark = true;
            bytes.remove(0, mark.size());
            break;
        }
    }
    QTextCodec *codec = QTextCodec::codecForName(codecName(_encoding));
    if (!codec)
        return false;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    // Invalid bytes, or a sequence cut short such as an odd trailing byte in UTF-16, fail the read
    // rather than lose characters.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    _lines = splitLines(text);
    // A file holding only a byte order mark decodes to no lines and fails here.
    return !_lines.isEmpty();
}

bool IniLineEditor::write(const QString &path, const QString &lineEnd) const
{
    QTextCodec *codec = QTextCodec::codecForName(codecName(_encoding));
    if (!codec || _lines.isEmpty())
        return false;
    QString text;
    // Every line gets a line end, the last one included.
    for (const QString &line : _lines)
        text += line + lineEnd;
    // IgnoreHeader stops the codec from writing a mark of its own. The mark is added only when the
    // file that was read had one.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QByteArray bytes = codec->fromUnicode(text.constData(), text.size(), &state);
    if (_byteOrderMark)
        bytes.prepend(byteOrderMark(_encoding));

    // The user's own file stays recoverable, whatever happens to the new one.
    const QString backup = path + QStringLiteral(".bak");
    if (QFile::exists(path)) {
        // QFile::copy does not overwrite an existing file, so the old backup goes first. If the
        // backup cannot be made, nothing is written.
        QFile::remove(backup);
        if (!QFile::copy(path, backup))
            return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString IniLineEditor::sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    // For example, "  [ Kodak OP ]  " gives "Kodak OP".
    if (trimmed.size() < 2 || !trimmed.startsWith(QLatin1Char('['))
        || !trimmed.endsWith(QLatin1Char(']')))
        return QString();
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

QString IniLineEditor::keyOf(const QString &line)
{
    const QString trimmed = line.trimmed();
    // A comment containing "=" is not taken for a key.
    if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return QString();
    const int equals = trimmed.indexOf(QLatin1Char('='));
    if (equals < 0)
        return QString();
    return trimmed.left(equals).trimmed();
}

QString IniLineEditor::valueOf(const QString &line)
{
    // The value starts after the first "=". This does not check for comment lines, so callers find
    // the key with keyOf first.
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return QString();
    QString value = line.mid(equals + 1).trimmed();
    // For example, a value of "\"a \\\"b\\\"\"" reads as: a "b".
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"'))
        && value.endsWith(QLatin1Char('"'))) {
        value = value.mid(1, value.size() - 2);
        value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    }
    return value;
}

QString IniLineEditor::quoted(const QString &value)
{
    // Quoting is needed for leading or trailing whitespace or any of ; , " = #. For example, "a;b"
    // is written as "\"a;b\"", while "C:\x" stays as it is.
    static const QRegularExpression special(QStringLiteral("^\\s|\\s$|[;,\"=#]"));
    if (!value.contains(special))
        return value;
    QString escaped = value;
    escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    escaped.replace(QStringLiteral("\""), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool IniLineEditor::sectionRange(const QString &name, int &begin, int &end) const
{
    for (int i = 0; i < _lines.size(); ++i) {
        if (sectionName(_lines.at(i)) != name)
            continue;
        begin = i + 1;
        end = begin;
        // The body runs to the next section header or the end of the file, blank lines and
        // comments included.
        while (end < _lines.size() && sectionName(_lines.at(end)).isNull())
            ++end;
        // Only the first section with the name counts.
        return true;
    }
    return false;
}

void IniLineEditor::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + QLatin1Char('=') + quoted(value);
    int begin = 0;
    int end = 0;
    // A missing section is appended at the end of the file together with its line.
    if (!sectionRange(section, begin, end)) {
        _lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        _lines.append(line);
        return;
    }
    for (int i = begin; i < end; ++i) {
        // The first matching key line is replaced whole, with no spaces around "=".
        if (keyOf(_lines.at(i)) == key) {
            _lines[i] = line;
            return;
        }
    }
    // After the section's last entry, before the blank lines that part it from the next.
    int insertAt = end;
    // For example, with lines "[A]", "x=1", "", "[B]", begin is 1 and end is 3, so the new line
    // goes in at 2, after "x=1".
    while (insertAt > begin && _lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    _lines.insert(insertAt, line);
}

QString IniLineEditor::value(const QString &section, const QString &key) const
{
    int begin = 0;
    int end = 0;
    if (!sectionRange(section, begin, end))
        return QString();
    for (int i = begin; i < end; ++i) {
        // The first occurrence wins. A missing section or key gives a null string.
        if (keyOf(_lines.at(i)) == key)
            return valueOf(_lines.at(i));
    }
    return QString();
}
