#pragma once

#include "IDisplayList.h"
#include "IProfileStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

// A display list of a chosen length.
class FakeDisplayList : public IDisplayList
{
public:
    explicit FakeDisplayList(int count)
        : m_count(count)
    { }
    QList<DisplayDescription> displays() const override
    {
        QList<DisplayDescription> list;
        for (int id = 0; id < m_count; ++id) {
            DisplayDescription display;
            display.id = id;
            display.name = QStringLiteral("Display %1").arg(id);
            display.primary = id == 0;
            list << display;
        }
        return list;
    }

private:
    int m_count;
};

// A profile store over a folder, keeping the defaults in memory; it can be told to refuse.
// With a defaults file, the defaults are those another process (the fake tool) wrote there.
class FakeProfileStore : public IProfileStore
{
public:
    explicit FakeProfileStore(const QString &folder)
        : m_folder(folder)
    { }
    QString userProfileFolder() const override { return m_folder; }
    QString defaultProfile(int displayId) const override
    {
        if (m_defaultsFile.isEmpty())
            return m_defaults.value(displayId);
        QFile file(m_defaultsFile);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .value(QString::number(displayId))
            .toString();
    }
    bool setDefaultProfile(int displayId, const QString &path) override
    {
        if (m_refuse)
            return false;
        m_defaults[displayId] = path;
        return true;
    }

    QMap<int, QString> m_defaults;
    QString m_defaultsFile;
    bool m_refuse = false;

private:
    QString m_folder;
};
