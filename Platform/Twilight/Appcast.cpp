/*
 * Parses an RSS appcast into items and picks the one with the highest dotted version. parse first
 * runs the bytes through a streaming reader that limits element depth. It then builds a
 * namespace-aware DOM and reads each channel item's title, link and enclosure. The version and
 * short version come from a namespaced attribute or a child element. newestItem works only on what
 * the last parse left in the item list.
 */
#include "Appcast.h"

#include <QDomDocument>
#include <QStringList>
#include <QXmlStreamReader>

const QString Appcast::NAMESPACE
    = QStringLiteral("http://www.varnex.example/xml-namespaces/twilight");

namespace {
QString twilightValue(const QDomElement &element, const QString &name)
{
    // An attribute in the Twilight namespace wins. Only when that attribute is absent or empty
    // does the trimmed text of the first child element called `name` count.
    const QString attribute = element.attributeNS(Appcast::NAMESPACE, name);
    if (!attribute.isEmpty())
        return attribute.trimmed();
    return element.firstChildElement(name).text().trimmed();
}

QString childText(const QDomElement &element, const QString &name)
{
    return element.firstChildElement(name).text().trimmed();
}

// The DOM parser recurses once per level: a feed of some ten thousand nested elements overflows
// the stack. The streaming reader does not, so it reads the whole document first; only what it
// accepts, within the depth limit, goes on to the DOM parser.
bool checkedByStream(const QByteArray &document, int depthLimit, QString &error)
{
    QXmlStreamReader reader(document);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Depth is counted up at each start tag and checked right away, so with a limit of 64 the
        // 65th nested level fails as soon as its tag is read.
        if (token == QXmlStreamReader::StartElement && ++depth > depthLimit) {
            error = QStringLiteral("line %1: elements nested deeper than %2 levels")
                        .arg(reader.lineNumber())
                        .arg(depthLimit);
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    // atEnd also turns true after a malformed or truncated document, so the reader's error is
    // checked after the loop.
    if (reader.hasError()) {
        error = QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
        return false;
    }
    return true;
}
} // namespace

bool Appcast::parse(const QByteArray &document, QString *error)
{
    // The list is cleared first, so a failed parse leaves no items rather than those of the
    // previous feed.
    _items.clear();
    QString streamError;
    if (!checkedByStream(document, MAX_NESTING, streamError)) {
        if (error)
            *error = streamError;
        return false;
    }
    QDomDocument dom;
    QString parseError;
    int line = 0;
    // The true argument turns on namespace processing, which the attributeNS lookup in
    // twilightValue relies on.
    if (!dom.setContent(document, true, &parseError, &line)) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(parseError);
        return false;
    }
    const QDomElement rss = dom.documentElement();
    const QDomElement channel = rss.firstChildElement(QStringLiteral("channel"));
    if (rss.tagName() != QLatin1String("rss") || channel.isNull()) {
        if (error)
            *error = QStringLiteral("no RSS channel");
        return false;
    }
    for (QDomElement item = channel.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
        AppcastItem entry;
        entry.title = childText(item, QStringLiteral("title"));
        entry.releaseNotesAddress = childText(item, QStringLiteral("link"));
        const QDomElement enclosure = item.firstChildElement(QStringLiteral("enclosure"));
        // An item without an enclosure gives a null element. Its lookups return empty text, so the
        // download address and the enclosure version stay empty.
        entry.downloadAddress = enclosure.attribute(QStringLiteral("url"));
        entry.version = twilightValue(enclosure, QStringLiteral("version"));
        // The item-level version fills in only when the enclosure has none. The short version
        // falls back to the final version, so an item with only version 412 shows as 412.
        if (entry.version.isEmpty())
            entry.version = twilightValue(item, QStringLiteral("version"));
        entry.shortVersion = twilightValue(enclosure, QStringLiteral("shortVersionString"));
        if (entry.shortVersion.isEmpty())
            entry.shortVersion = entry.version;
        _items.append(entry);
    }
    return true;
}

const AppcastItem *Appcast::newestItem() const
{
    const AppcastItem *newest = nullptr;
    for (const AppcastItem &item : _items) {
        if (item.version.isEmpty())
            continue;
        // Strictly greater, so among items with equal versions the first in feed order stays; for
        // example 1.2 and 1.2.0 count as equal.
        if (!newest || compareVersions(item.version, newest->version) > 0)
            newest = &item;
    }
    return newest;
}

int Appcast::compareVersions(const QString &first, const QString &second)
{
    const QStringList a = first.split(QLatin1Char('.'));
    const QStringList b = second.split(QLatin1Char('.'));
    // Parts beyond the shorter list read as empty strings, and toLongLong gives 0 for those and
    // for any non-numeric part. So 1.2 against 1.10 compares 2 with 10 and gives -1, and 1.2b
    // against 1.2 compares 0 with 2 and gives -1.
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        const qlonglong x = a.value(i).toLongLong();
        const qlonglong y = b.value(i).toLongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
