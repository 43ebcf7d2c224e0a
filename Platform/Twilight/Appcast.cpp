#include "Appcast.h"

#include <QDomDocument>
#include <QStringList>

const QString Appcast::NAMESPACE
    = QStringLiteral("http://www.varnex.example/xml-namespaces/twilight");

namespace {
QString twilightValue(const QDomElement &element, const QString &name)
{
    const QString attribute = element.attributeNS(Appcast::NAMESPACE, name);
    if (!attribute.isEmpty())
        return attribute.trimmed();
    return element.firstChildElement(name).text().trimmed();
}

QString childText(const QDomElement &element, const QString &name)
{
    return element.firstChildElement(name).text().trimmed();
}
} // namespace

bool Appcast::parse(const QByteArray &document, QString *error)
{
    _items.clear();
    QDomDocument dom;
    QString parseError;
    int line = 0;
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
        entry.downloadAddress = enclosure.attribute(QStringLiteral("url"));
        entry.version = twilightValue(enclosure, QStringLiteral("version"));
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
        if (!newest || compareVersions(item.version, newest->version) > 0)
            newest = &item;
    }
    return newest;
}

int Appcast::compareVersions(const QString &first, const QString &second)
{
    const QStringList a = first.split(QLatin1Char('.'));
    const QStringList b = second.split(QLatin1Char('.'));
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        const qlonglong x = a.value(i).toLongLong();
        const qlonglong y = b.value(i).toLongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
