// The tray's settings (Qt's INI format): its intervals, the ambient sample count and every
// display record's reminder and ambient monitoring values, read as the tray reads them.
#include "BroltPreferencesModel.h"
#include "BroltTrayApp.h"
#include "BroltTrayAppHelper.h"
#include "BroltTrayLogger.h"
#include "FuzzScratch.h"
#include "ReprofileSchedule.h"
#include "SettingsStore.h"
#include "TrayIntervals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static BroltTrayLogger *logger = [] {
        qputenv("XDG_CONFIG_HOME",
            QDir(FuzzScratch::folder()).filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME",
            QDir(FuzzScratch::folder()).filePath(QStringLiteral("data")).toUtf8());
        FuzzScratch::ensureApplication();
        return new BroltTrayLogger(QStringLiteral("BroltTrayLogger.txt"));
    }();
    static BroltTrayAppHelper helper(logger);

    const QString path = SettingsStore::open()->fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    // A timer's interval is never negative, whatever the file holds.
    if (initialCheckDelay() < 0 || reprofileCheckInterval() < 0)
        abort();
    BroltTrayApp::readSampleCount();

    auto store = SettingsStore::open();
    store->beginGroup(QStringLiteral("Devices/Displays"));
    const QStringList displays = store->childGroups();
    store->endGroup();
    int index = 0;
    for (const QString &display : displays) {
        BroltPreferencesModel model(nullptr, logger, nullptr, &helper, 3);
        model.setDisplay(display, index++);
        if (TrayIntervals::instance().ambientPeriod(model.getAmbientPeriod()) <= 0)
            abort();
    }
    return 0;
}
