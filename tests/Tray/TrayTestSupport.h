#pragma once

#include "BroltTrayApp.h"
#include "BroltTrayAppHelper.h"
#include "BroltTrayLogger.h"
#include "SettingsStore.h"
#include "SystemPaths.h"
#include "TrayFactory.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTest>

#include <memory>

// The helper with the program name and profile folder a test gives it.
class NamedTrayHelper : public BroltTrayAppHelper
{
public:
    NamedTrayHelper(BroltTrayLogger *logger, const QString &name, const QString &profiles)
        : BroltTrayAppHelper(logger)
        , _name(name)
        , _profiles(profiles)
    { }

    QString applicationName() override { return _name; }
    QString profilesFolder() override
    {
        return _profiles.isEmpty() ? BroltTrayAppHelper::profilesFolder() : _profiles;
    }

private:
    QString _name;
    QString _profiles;
};

// One tray object as the program builds it, with its log and helper; they go in the program's
// order, the tray object first.
struct TrayUnderTest
{
    explicit TrayUnderTest(const QString &name = QStringLiteral("TintoroDisplayTray"),
        const QString &profiles = QString())
        : logger(new BroltTrayLogger(QStringLiteral("BroltTrayLogger.txt")))
        , helper(new NamedTrayHelper(logger.get(), name, profiles))
        , tray(TrayFactory::getInstance()->createTrayApp(helper.get(), logger.get()))
    { }
    ~TrayUnderTest()
    {
        tray.reset();
        helper.reset();
        logger.reset();
    }

    std::unique_ptr<BroltTrayLogger> logger;
    std::unique_ptr<NamedTrayHelper> helper;
    std::unique_ptr<BroltTrayApp> tray;
};

namespace TraySupport {

// The pictures are found from the working folder, as in the installed program.
inline void enterResourceFolder()
{
    QDir::setCurrent(SystemPaths::resourceFolder());
}

inline void clearStores()
{
    SettingsStore::open()->clear();
    SettingsStore::openFamily()->clear();
}

struct DisplayRecord
{
    QString name;
    bool connected = true;
    QString type = QStringLiteral("LCD");
    // Days since the profile was made; negative writes no date.
    double ageDays = 1;
    // Not written when 0.
    int reminder = 0;
};

inline void writeRecord(const DisplayRecord &record)
{
    auto store = SettingsStore::open();
    store->beginGroup(QStringLiteral("Devices/Displays/") + record.name);
    store->setValue(QStringLiteral("DisplayConnected"), record.connected);
    store->setValue(QStringLiteral("DisplayType"), record.type);
    if (record.ageDays >= 0)
        store->setValue(QStringLiteral("ProfileCreatedDate"),
            QDateTime::currentDateTime()
                .addSecs(qint64(-record.ageDays * 86400))
                .toString(Qt::ISODate));
    if (record.reminder != 0)
        store->setValue(QStringLiteral("Reminder"), record.reminder);
    store->endGroup();
}

// The colour the tray icon shows: "black", "green", "red" or "other".
inline QString iconColour(const QIcon &icon)
{
    const QImage image = icon.pixmap(64, 64).toImage();
    if (image.isNull())
        return QStringLiteral("none");
    const QColor c = image.pixelColor(image.width() / 4, image.height() / 2);
    if (c.alpha() < 128)
        return QStringLiteral("none");
    if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
        return QStringLiteral("black");
    if (c.green() > c.red() * 3 / 2 && c.green() > c.blue())
        return QStringLiteral("green");
    if (c.red() > c.green() * 2 && c.red() > c.blue() * 2)
        return QStringLiteral("red");
    return QStringLiteral("other");
}

inline QWidget *notificationWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("notificationContainer"))
            return widget;
    }
    return nullptr;
}

inline QString notificationText(const char *label)
{
    QWidget *window = notificationWindow();
    QLabel *text = window ? window->findChild<QLabel *>(QLatin1String(label)) : nullptr;
    return text ? text->text() : QString();
}

inline bool notificationShown()
{
    QWidget *window = notificationWindow();
    return window && window->isVisible();
}

} // namespace TraySupport
