#pragma once

#include "../Common/HangGuard.h"
#include "BaseViewWidget.h"
#include "BroltSettings.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "DisplayBranchData.h"
#include "MeasurementLogger.h"
#include "ProfileMonitorSDKWrapper.h"
#include "QtWrapper.h"
#include "SettingsStore.h"
#include "Utilities.h"
#include "WindowPositionModel.h"
#include "WizardTestWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <memory>

// What the page factory hands every display page: the run's branch data and the shared
// services, over a fresh settings store, and a main window with the areas the views use.
struct DisplayPageFixture
{
    DisplayPageFixture()
    {
        SettingsStore::open()->clear();
        // The menu page tells the views which edition and display kind the run is.
        BaseViewWidget::theSolutionType = SolutionTintoroDisplay;
        BaseViewWidget::theMonitorType = LCD;
        branch.reset();
        // Room for a page at its designed size beside the page list, as in the main window.
        window.resize(1180, 860);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window, kHangGuardMs);
    }
    ~DisplayPageFixture()
    {
        BaseViewWidget::theSolutionType = SolutionNone;
        BaseViewWidget::theMonitorType = LCD;
    }

    QtWrapper qtWrapper;
    WindowPositionModel windowPosition {qtWrapper};
    DeviceProfileRecordManager records {new DeviceProfileRecordWriter};
    MeasurementLogger *logger
        = MeasurementLogger::getInstance(QStringLiteral("MeasuredPatchesLogger.txt"));
    ProfileMonitorSDKWrapper monitorWrapper {&records, Utilities::getInstance(), logger};
    DisplayBranchData branch {BroltSettings::getInstance(), Utilities::getInstance()};
    WizardTestWindow window;
    bool exposed = false;
};

inline QPushButton *footerButton(BaseViewWidget &view, const char *name)
{
    return view.footer()->findChild<QPushButton *>(QLatin1String(name));
}

// Saves what the page looks like when TINTORO_PAGE_GRABS names a folder, to look at.
inline void grabPage(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("TINTORO_PAGE_GRABS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Layouts settle in posted events, as they would before the next paint.
    QCoreApplication::sendPostedEvents();
    window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A file the program ships beside the executable: a help page or a painted picture.
inline bool shipped(const QString &folder, const QString &file)
{
    return QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/share/") + folder
        + QLatin1Char('/') + file);
}
