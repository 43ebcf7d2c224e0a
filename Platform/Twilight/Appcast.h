#pragma once

#include <QList>
#include <QString>

class QByteArray;

// One release announced in an appcast.
struct AppcastItem
{
    QString title;
    QString version;
    QString shortVersion;
    QString downloadAddress;
    QString releaseNotesAddress;
};

// An RSS 2.0 appcast whose items carry their version on the enclosure (or as an element of the
// Twilight namespace).
class Appcast
{
public:
    static const QString NAMESPACE;
    // An appcast needs five levels; a document nested deeper is refused before it is parsed.
    static constexpr int MAX_NESTING = 64;

    // False, with a reason, for text that is no RSS channel.
    bool parse(const QByteArray &document, QString *error = nullptr);
    const QList<AppcastItem> &items() const { return _items; }
    // The item of the highest version; null when no item carries one.
    const AppcastItem *newestItem() const;

    // Dotted numeric versions, missing parts taken as 0, a part that is no number as 0:
    // -1, 0 or 1.
    static int compareVersions(const QString &first, const QString &second);

private:
    QList<AppcastItem> _items;
};
