// Every way out of a calibration run leaves the displays as they were. The test starts the real
// program (this executable, started again with "--program <row>") on a two-display simulated
// world and drives it by its widgets; the program's script checks what it can see while it
// runs, and this side compares the world before and after.
#include "../Common/HangGuard.h"
#include "../Common/ProgramWidgets.h"
#include "../Common/TestHome.h"
#include "../Common/TestPart.h"
#include "../DisplayBranch/BoxOnScreenWatch.h"
#include "BaseLauncherView.h"
#include "CxfIO.h"
#include "DisplayDDCPageView.h"
#include "DisplayMeasurePatchesView.h"
#include "DisplayOriginals.h"
#include "DisplayOriginalsRecord.h"
#include "DisplaySavePageView.h"
#include "FancyButtonWidget.h"
#include "FileUtility.h"
#include "GammaTable.h"
#include "IDisplayList.h"
#include "Logger.h"
#include "ProfilesDirectory.h"
#include "QtUnicodeUtil.h"
#include "SettingsStore.h"
#include "SimulatedKeloDisplay3.h"
#include "SystemServices.h"
#include "TintoroDisplayProgram.h"
#include "VetrixInterpose.h"
#include "VnxColor.h"
#include "VnxProfile.h"
#include "VnxUniString.h"
#include "World.h"
#include "WorldState.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace {

const QStringList kDisplays {QStringLiteral("lcd"), QStringLiteral("laptop")};
const QString kChooser = QStringLiteral("DisplayMultipleMonitorAndOrDevicesPageView");

// ---------------------------------------------------------------------------------------------
// What the user's displays look like, as the world holds them.

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString iccFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icc");
}

// The monitor controls in effect: the world's own settings, with what was changed since.
QJsonObject effectiveControls(const QString &key, const QJsonObject &changed)
{
    // The world the programs run on: the one named, else the one that ships.
    const QString world = qEnvironmentVariable("TINTORO_SIM_WORLD");
    QFile file(world.isEmpty() ? QCoreApplication::applicationDirPath()
                + QStringLiteral("/share/World/default-world.json")
                               : world);
    file.open(QIODevice::ReadOnly);
    QJsonObject controls;
    const QJsonArray displays = QJsonDocument::fromJson(file.readAll())
                                    .object()
                                    .value(QStringLiteral("displays"))
                                    .toArray();
    for (const QJsonValue &display : displays) {
        if (display.toObject().value(QStringLiteral("key")).toString() == key)
            controls = display.toObject().value(QStringLiteral("controls")).toObject();
    }
    // A monitor without a backlight control of its own is at full backlight.
    controls.insert(QStringLiteral("backlight"), 100);
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it)
        controls.insert(it.key(), it.value());
    return controls;
}

QJsonObject displayState()
{
    QJsonObject all;
    WorldState state;
    QJsonObject controls;
    state.readSection(QStringLiteral("controls"), controls);
    for (const QString &key : kDisplays) {
        QJsonObject display;
        QString profile;
        state.defaultProfile(key, profile);
        display.insert(QStringLiteral("profile"), profile);
        display.insert(
            QStringLiteral("profileBytes"), QString::fromLatin1(fileBytes(profile).toBase64()));
        QVector<quint16> table;
        state.gammaTable(key, table);
        QJsonArray curves;
        for (quint16 value : table)
            curves.append(int(value));
        display.insert(QStringLiteral("curves"), curves);
        double backlight = -1.0;
        state.backlight(key, backlight);
        display.insert(QStringLiteral("backlight"), backlight);
        display.insert(
            QStringLiteral("controls"), effectiveControls(key, controls.value(key).toObject()));
        all.insert(key, display);
    }
    all.insert(QStringLiteral("iccFolder"),
        QJsonArray::fromStringList(QDir(iccFolder()).entryList(QDir::Files)));
    return all;
}

// The parts of two states that differ, in words.
QStringList differences(const QJsonObject &before, const QJsonObject &after)
{
    QStringList found;
    for (const QString &key : kDisplays) {
        const QJsonObject a = before.value(key).toObject();
        const QJsonObject b = after.value(key).toObject();
        for (const char *part : {"profile", "profileBytes", "curves", "backlight", "controls"}) {
            const QString name = QLatin1String(part);
            if (a.value(name) == b.value(name))
                continue;
            // Controls and backlight are shown as they are; the other parts by the profile they go
            // with.
            const auto shown = [&](const QJsonObject &state) {
                if (name == QLatin1String("backlight"))
                    return QString::number(state.value(name).toDouble());
                return name == QLatin1String("controls")
                    ? QString::fromUtf8(
                        QJsonDocument(state.value(name).toObject()).toJson(QJsonDocument::Compact))
                    : state.value(QStringLiteral("profile")).toString();
            };
            found << QStringLiteral("%1: %2 differs (%3 -> %4)").arg(key, name, shown(a), shown(b));
        }
    }
    if (before.value(QStringLiteral("iccFolder")) != after.value(QStringLiteral("iccFolder")))
        found << QStringLiteral("ICC folder: %1 -> %2")
                     .arg(QString::fromUtf8(
                              QJsonDocument(before.value(QStringLiteral("iccFolder")).toArray())
                                  .toJson(QJsonDocument::Compact)),
                         QString::fromUtf8(
                             QJsonDocument(after.value(QStringLiteral("iccFolder")).toArray())
                                 .toJson(QJsonDocument::Compact)));
    return found;
}

QString beforeFile()
{
    return qEnvironmentVariable("HOME") + QStringLiteral("/state-before.json");
}

// ---------------------------------------------------------------------------------------------
// The program's side: a script that runs inside the real program's event loop.

QString g_row;
QStringList g_problems; // what the script saw go wrong; printed and turned into the exit code
int g_lastSeriesPaints = 0; // patches painted in the latest series
int g_cancelAfter = 0; // the series is cancelled after this many patches; 0: never
// The series waits at this patch, in an event loop of its own, until the program is ended from
// outside; 0: never.
int g_waitAt = 0;
std::function<void()> g_atEachPatch; // looks at the program as each patch is painted

void closeMainWindow();

using ProgramWidgets::currentPage;
using ProgramWidgets::mainWindow;
using ProgramWidgets::menuIsShown;
using ProgramWidgets::pageName;
using ProgramWidgets::turnDial;
using ProgramWidgets::visible;

QJsonObject stateBefore()
{
    QFile file(beforeFile());
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Monitor controls go back in the background, at the monitor's own pace; profiles and curves
// at once.
// A row that starts with the monitor's default profile a link in the profile folder to a file
// in ~/Profiles.
const QLatin1String kBehindALink(", its default behind a link");

// Each DDC request of the slow monitor takes this long.
constexpr int kSlowMonitorMs = 300;

// The faults of the monitor's DDC/CI, as the world state holds them.
QJsonArray monitorFaults()
{
    QJsonObject ddc;
    WorldState().readSection(QStringLiteral("ddc"), ddc);
    return ddc.value(kDisplays.first()).toObject().value(QStringLiteral("faults")).toArray();
}

void setMonitorFaults(const QJsonArray &faults)
{
    WorldState().updateSection(QStringLiteral("ddc"), [&faults](QJsonObject &ddc) {
        QJsonObject monitor = ddc.value(kDisplays.first()).toObject();
        monitor.insert(QStringLiteral("faults"), faults);
        ddc.insert(kDisplays.first(), monitor);
    });
}

// A held monitor answers no request until it is let go: what the program asks it stays
// queued for as long as the test wants, whatever the machine's speed.
void holdMonitor(bool held)
{
    WorldState().updateSection(QStringLiteral("ddc"), [held](QJsonObject &ddc) {
        QJsonObject monitor = ddc.value(kDisplays.first()).toObject();
        monitor.insert(QStringLiteral("held"), held);
        ddc.insert(kDisplays.first(), monitor);
    });
}

// A fault the monitor wears off as it first answers for its colour preset, which is the first
// control read before kept controls go back: the test sees the reading under way.
const QJsonArray kMarksTheFirstRead {
    QJsonObject {{QStringLiteral("kind"), QStringLiteral("unstable")},
        {QStringLiteral("code"), 0x14}, {QStringLiteral("count"), 1}}};

// The writes the monitor counted for codes it does not offer: code -> count.
QJsonObject writesNotOffered()
{
    QJsonObject ddc;
    WorldState().readSection(QStringLiteral("ddc"), ddc);
    return ddc.value(kDisplays.first())
        .toObject()
        .value(QStringLiteral("writesNotOffered"))
        .toObject();
}

// The requests the held monitor keeps waiting now.
int requestsHeld()
{
    QJsonObject ddc;
    WorldState().readSection(QStringLiteral("ddc"), ddc);
    return ddc.value(kDisplays.first()).toObject().value(QStringLiteral("waiting")).toInt();
}

// The box of what became of the displays' settings that shows `text`, if one is shown.
QMessageBox *displaysMessage(const QString &text)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->objectName() == QLatin1String("displaysPutBackMessage")
            && box->text().contains(text))
            return box;
    }
    return nullptr;
}

// The update framework's report, shown or waiting; null when there is none.
QMessageBox *updateReport()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("TwilightReport"))
            return qobject_cast<QMessageBox *>(widget);
    }
    return nullptr;
}

// The box of what became of the displays' settings that waits, unshown, while the run measures.
QMessageBox *waitingDisplaysMessage()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && !box->isVisible()
            && box->objectName() == QLatin1String("displaysPutBackMessage"))
            return box;
    }
    return nullptr;
}

void expectAsBefore(const QString &when, int withinMs = kHangGuardMs)
{
    const QJsonObject before = stateBefore();
    const bool settled = QTest::qWaitFor(
        [&before] { return differences(before, displayState()).isEmpty(); }, withinMs);
    if (settled)
        return;
    for (const QString &difference : differences(before, displayState()))
        g_problems << when + QStringLiteral(": ") + difference;
}

// Dialogs are answered as a user would: OK or Yes, else the default button, or the only one.
// It answers until the program ends, so that no box left open keeps the program from quitting.
class DialogAnswerer : public QObject
{
public:
    DialogAnswerer()
    {
        connect(&_timer, &QTimer::timeout, this, [] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            QAbstractButton *button = nullptr;
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                qInfo("Dialog: %s", qPrintable(box->text()));
                button = box->button(QMessageBox::Yes);
                if (!button)
                    button = box->defaultButton();
            } else if (auto *buttons = dialog->findChild<QDialogButtonBox *>()) {
                button = buttons->button(QDialogButtonBox::Ok);
            }
            const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
            for (QPushButton *candidate : buttons) {
                if (!button && candidate->isDefault())
                    button = candidate;
            }
            if (!button && !buttons.isEmpty())
                button = buttons.first();
            if (button)
                button->click();
        });
        _timer.start(100);
    }

private:
    QTimer _timer;
};

class Script : public QObject
{
public:
    bool failed(const QString &what)
    {
        g_problems << what;
        return false;
    }

    // Waits for `done`, letting the program run.
    bool waitFor(const std::function<bool()> &done, int timeoutMs, const QString &what)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeoutMs)
                return failed(QStringLiteral("timed out waiting for ") + what);
            QTest::qWait(20);
        }
        return true;
    }

    bool click(QAbstractButton *button, const QString &what)
    {
        if (!button)
            return failed(QStringLiteral("no button ") + what);
        if (!waitFor([button] { return button->isEnabled(); }, 60000, what + " enabled"))
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    bool startDisplayBranch()
    {
        if (!waitFor([] { return mainWindow() && menuIsShown(); }, 60000, "the menu"))
            return false;
        return click(visible<FancyButtonWidget>(QStringLiteral("displayButton")), "display");
    }

    // Walks on with Next until the page of that class shows; the series runs by itself and can
    // be cancelled after `cancelAfter` patches.
    bool walkTo(const QString &target, int cancelAfter = 0)
    {
        return walkUntil(
            [&target](QWidget *page) { return pageName(page) == target; }, target, cancelAfter);
    }

    // Walks on with Next until `reached` holds for the page shown.
    bool walkUntil(
        const std::function<bool(QWidget *)> &reached, const QString &target, int cancelAfter = 0)
    {
        g_cancelAfter = cancelAfter;
        for (int step = 0; step < 40; ++step) {
            QWidget *page = nullptr;
            if (!waitFor([&page] { return (page = currentPage()) != nullptr; }, 60000,
                    QStringLiteral("a page before ") + target))
                return false;
            const QString name = pageName(page);
            qInfo("Page: %s", qPrintable(name));
            if (reached(page))
                return true;
            if (qobject_cast<DisplayMeasurePatchesView *>(page)
                || qobject_cast<DisplayDDCPageView *>(page)) {
                // Both go on by themselves.
                if (!waitFor([page] { return currentPage() != page; }, 600000, name))
                    return false;
                continue;
            }
            if (auto *measure = visible<QPushButton>(QStringLiteral("btnMeasure"))) {
                turnDial("ambient");
                if (!click(measure, "Measure"))
                    return false;
                waitFor([] { return visible<QPushButton>(QStringLiteral("btnNext"))->isEnabled(); },
                    60000, "a reading");
                turnDial("display");
            }
            if (!next(page))
                return false;
        }
        return failed(QStringLiteral("never reached ") + target);
    }

    // Every patch view counts its patches from the first one and cancels after g_cancelAfter;
    // set before the series starts, which it does as soon as its page shows.
    static void countPatches()
    {
        g_lastSeriesPaints = 0;
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *patches = qobject_cast<DisplayMeasurePatchesView *>(widget);
            if (!patches)
                continue;
            patches->setSleeper([patches](unsigned long) {
                if (g_atEachPatch)
                    g_atEachPatch();
                if (++g_lastSeriesPaints == g_waitAt)
                    waitForTheEnd();
                if (g_lastSeriesPaints != g_cancelAfter)
                    return;
                g_cancelAfter = 0;
                QTimer::singleShot(0, patches, [patches] {
                    if (auto *cancel
                        = patches->findChild<QPushButton *>(QStringLiteral("cancelButton")))
                        cancel->click();
                });
            });
        }
    }

    // Mid-series, as a patch shows: the monitor holds every request from now on, and the test
    // side ends the program from outside. Any quit ends the loop.
    static void waitForTheEnd()
    {
        g_waitAt = 0;
        holdMonitor(true);
        std::printf("SERIES WAITING\n");
        std::fflush(stdout);
        QEventLoop patchWait;
        QTimer::singleShot(kHangGuardMs, &patchWait, &QEventLoop::quit);
        patchWait.exec();
    }

    bool next(QWidget *page)
    {
        countPatches();
        if (!click(visible<QPushButton>(QStringLiteral("btnNext")), "Next on " + pageName(page)))
            return false;
        const bool moved = waitFor([page] { return currentPage() != page || menuIsShown(); },
            120000, "the page after " + pageName(page));
        qInfo("Next: %s -> %s", qPrintable(pageName(page)), qPrintable(pageName(currentPage())));
        return moved;
    }

    bool back()
    {
        QWidget *page = currentPage();
        if (!click(visible<QPushButton>(QStringLiteral("btnPrevious")), "Back"))
            return false;
        return waitFor(
            [page] { return currentPage() != page; }, 60000, "the page before " + pageName(page));
    }

    // A running series is cancelled, as the user would before leaving it.
    bool leaveSeries()
    {
        QWidget *page = nullptr;
        if (!waitFor([&page] { return (page = currentPage()) != nullptr; }, 60000, "a page"))
            return false;
        if (!qobject_cast<DisplayMeasurePatchesView *>(page))
            return true;
        if (!click(page->findChild<QPushButton *>(QStringLiteral("cancelButton")), "Cancel"))
            return false;
        return waitFor([page] { return currentPage() && currentPage() != page; }, 60000,
            "the page after the cancelled series");
    }

    bool backTo(const QString &target)
    {
        for (int step = 0; step < 12; ++step) {
            if (!leaveSeries())
                return false;
            if (pageName(currentPage()) == target)
                return true;
            if (!back())
                return false;
        }
        return failed(QStringLiteral("never back at ") + target);
    }

    bool chooseDisplay(int index)
    {
        if (!walkTo(QStringLiteral("DisplayMultipleMonitorAndOrDevicesPageView")))
            return false;
        return click(visible<QAbstractButton>(QStringLiteral("display%1").arg(index)),
            QStringLiteral("display %1").arg(index));
    }

    // Chooses the display and goes through the device-position page.
    bool pastDevicePosition(int display)
    {
        return chooseDisplay(display) && pastDevicePositionHere();
    }

    bool pastDevicePositionHere()
    {
        if (!walkTo(QStringLiteral("DisplayDevicePositionPageView")))
            return false;
        return next(currentPage());
    }

    // Ticks (or unticks) the automatic adjustment of display `number` (from 1) in Preferences,
    // as a user does first.
    bool enableAdjustment(int number = 1, bool on = true)
    {
        if (!waitFor([] { return mainWindow() && menuIsShown(); }, 60000, "the menu"))
            return false;
        auto *preferences = mainWindow()->findChild<QAction *>(QStringLiteral("actionPreferences"));
        if (!preferences)
            return failed(QStringLiteral("no Preferences"));
        preferences->trigger();
        QCheckBox *adjust = nullptr;
        const QString box = QStringLiteral("cbTavrelDisplay%1").arg(number);
        if (!waitFor([&adjust, &box] { return (adjust = visible<QCheckBox>(box)); }, 60000,
                "Preferences"))
            return false;
        adjust->setChecked(on);
        return click(visible<QPushButton>(QStringLiteral("okButton")), "OK in Preferences");
    }

    // The Advanced preset with the monitor to be brought to 120 cd/m2 first, on to the
    // automatic adjustment's page.
    bool toAutomaticAdjustment()
    {
        return chooseAdjustedRun(0) && walkTo(QStringLiteral("DisplayDDCPageView"));
    }

    // Display `display` chosen, with the Advanced preset and a target of 120 cd/m2.
    bool chooseAdjustedRun(int display)
    {
        if (!chooseDisplay(display)
            || !walkTo(QStringLiteral("DisplayCalibrationSettingsPageView")))
            return false;
        auto *presets = visible<QComboBox>(QStringLiteral("_cbxDisplaySetting"));
        const int advanced = presets ? presets->findText(QStringLiteral("Advanced (Photo)")) : -1;
        if (advanced < 0)
            return failed(QStringLiteral("no Advanced preset"));
        presets->setCurrentIndex(advanced);
        auto *target = visible<QAbstractButton>(QStringLiteral("rbTargetLight"));
        auto *level = visible<QComboBox>(QStringLiteral("cbAmbientLevels"));
        if (!target || !level || level->findText(QStringLiteral("120")) < 0)
            return failed(QStringLiteral("no target luminance of 120"));
        target->setChecked(true);
        level->setCurrentIndex(level->findText(QStringLiteral("120")));
        return true;
    }

    // The built-in display, which has no DDC monitor, through its automatic adjustment: its
    // run finds no monitor to adjust, says so, and the monitor beside it (whose X screen also
    // starts at 0,0) keeps its controls.
    bool pastAdjustmentWithoutMonitor()
    {
        const qint64 start = displayLogSize();
        const QString said
            = QStringLiteral("Display 1, Built-in Display (laptop), has no DDC monitor");
        auto logSaysSo = [&] { return displayLogSays(said, start); };
        if (!chooseAdjustedRun(1)
            || !walkUntil([&](QWidget *) { return logSaysSo() || controlsChanged(); }, said))
            return false;
        if (controlsChanged())
            return failed(QStringLiteral("the built-in display's adjustment changed the monitor"));
        return true;
    }

    static QString displayLogPath()
    {
        return FileUtility::getInstance()->getLoggerPath() + QStringLiteral("DisplayLogger.txt");
    }

    static qint64 displayLogSize() { return QFileInfo(displayLogPath()).size(); }

    // Whether the program's log says `text` after its first `start` bytes.
    static bool displayLogSays(const QString &text, qint64 start)
    {
        QFile log(displayLogPath());
        return log.open(QIODevice::ReadOnly) && log.seek(start)
            && QString::fromUtf8(log.readAll()).contains(text);
    }

    static bool controlsChanged()
    {
        const QString controls = QStringLiteral("controls");
        return displayState().value(kDisplays.first()).toObject().value(controls)
            != stateBefore().value(kDisplays.first()).toObject().value(controls);
    }

    // Through the automatic adjustment, which ends adjusted; the monitor's controls are then
    // its adjusted ones.
    bool pastAutomaticAdjustment()
    {
        const qint64 start = displayLogSize();
        if (!toAutomaticAdjustment())
            return false;
        QWidget *adjusting = currentPage();
        if (!waitFor([adjusting] { return currentPage() && currentPage() != adjusting; }, 600000,
                "the automatic adjustment"))
            return false;
        qInfo("After the adjustment: %s", qPrintable(pageName(currentPage())));
        // The statuses that count as adjusted. Only a monitor the library found a luminance
        // control on (status 1) has its controls changed for sure: one whose brightness lifts
        // its black, without a backlight control, keeps them (status 10).
        QFile log(displayLogPath());
        const QRegularExpressionMatch status = log.open(QIODevice::ReadOnly) && log.seek(start)
            ? QRegularExpression(QStringLiteral("finished with precal result: (1|8|9|10) and"))
                  .match(QString::fromUtf8(log.readAll()))
            : QRegularExpressionMatch();
        if (!status.hasMatch())
            return failed(QStringLiteral("the adjustment did not end adjusted"));
        if (status.captured(1) == QLatin1String("1") && !controlsChanged())
            return failed(QStringLiteral("the adjustment left the monitor's controls alone"));
        return true;
    }

    // Each DDC request of the monitor takes `requestMs` from now on.
    static void slowMonitor(int requestMs)
    {
        WorldState().updateSection(QStringLiteral("ddc"), [requestMs](QJsonObject &ddc) {
            ddc.insert(kDisplays.first(), QJsonObject {{QStringLiteral("delayMs"), requestMs}});
        });
    }

    // In the automatic adjustment, on a slow monitor, once it has changed the monitor's
    // controls: the adjustment's worker is in the DDC library.
    bool duringAutomaticAdjustment(int requestMs = 50)
    {
        slowMonitor(requestMs);
        if (!toAutomaticAdjustment())
            return false;
        QWidget *adjusting = currentPage();
        if (!waitFor(controlsChanged, 120000, "the adjustment changing the monitor"))
            return false;
        if (currentPage() != adjusting)
            return failed(QStringLiteral("the adjustment ended before the program was left"));
        return true;
    }

    bool closeCurrentPage()
    {
        QWidget *page = currentPage();
        page->window()->close();
        return waitFor([page] { return currentPage() && currentPage() != page; }, 60000,
            "the page after " + pageName(page));
    }

    bool goHome()
    {
        if (!leaveSeries())
            return false;
        if (!click(visible<QPushButton>(QStringLiteral("btnHome")), "Home"))
            return false;
        return waitFor([] { return menuIsShown(); }, 60000, "the menu after Home");
    }

    // Names the profile on the save page and clicks Save.
    bool clickSave(const QString &name)
    {
        if (!walkTo(QStringLiteral("DisplaySavePageView")))
            return false;
        QWidget *page = currentPage();
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("txtProfileName"));
        if (!field)
            return failed(QStringLiteral("no profile name field"));
        field->clear();
        QTest::keyClicks(field, name);
        return click(page->findChild<QPushButton *>(QStringLiteral("btnSave")), "Save");
    }

    bool save(const QString &name)
    {
        if (!clickSave(name))
            return false;
        return waitFor(
            [] {
                return visible<QPushButton>(QStringLiteral("btnNext"))
                    && visible<QPushButton>(QStringLiteral("btnNext"))->isEnabled();
            },
            300000, "the saved profile");
    }

    // At once after a save that did not take: the monitor on the user's profile and curves,
    // which the record keeps as its originals, not anything of the program's.
    void checkUsersOwnAtTheSave()
    {
        const QJsonObject own = stateBefore().value(kDisplays.first()).toObject();
        const QJsonObject now = displayState().value(kDisplays.first()).toObject();
        for (const char *part : {"profile", "profileBytes", "curves"}) {
            if (now.value(QLatin1String(part)) != own.value(QLatin1String(part)))
                failed(QStringLiteral("at the save, the monitor's %1 is not the user's")
                           .arg(QLatin1String(part)));
        }
        DisplayOriginalsRecord::Contents record;
        QStringList refused;
        QString problem;
        if (DisplayOriginalsRecord::read(
                DisplayOriginals::defaultRecordPath(), record, refused, problem)
                != DisplayOriginalsRecord::Outcome::Read
            || record.entries.size() != 1) {
            failed(QStringLiteral("at the save, the record does not keep the monitor alone"));
            return;
        }
        const DisplayOriginalsRecord::Entry &kept = record.entries.first();
        GammaTable curves;
        for (const QJsonValue &value : own.value(QStringLiteral("curves")).toArray())
            curves.append(quint16(value.toInt()));
        if (kept.profilePath != own.value(QStringLiteral("profile")).toString()
            || kept.lut != curves)
            failed(QStringLiteral("at the save, the record keeps %1 as the monitor's original")
                       .arg(kept.profilePath));
    }

    // Next on the device-position page while the monitor's settings go back: the page says so
    // and waits, Next off, until they are back or the user goes on without them.
    bool nextWaitsForThePutBack()
    {
        if (!walkTo(QStringLiteral("DisplayDevicePositionPageView")))
            return false;
        QWidget *position = currentPage();
        if (!click(
                visible<QPushButton>(QStringLiteral("btnNext")), "Next on " + pageName(position)))
            return false;
        QLabel *told = nullptr;
        if (!waitFor([&told] { return (told = visible<QLabel>(QStringLiteral("lblPuttingBack"))); },
                kHangGuardMs, "the page waiting for the monitor's settings"))
            return false;
        const QString expected
            = QStringLiteral("Putting back the monitor settings of ColorView 24\u2026");
        if (told->text() != expected)
            return failed(QStringLiteral("the page says \"%1\"").arg(told->text()));
        if (currentPage() != position
            || visible<QPushButton>(QStringLiteral("btnNext"))->isEnabled())
            return failed(QStringLiteral("the run went on while the monitor's settings went back"));
        return true;
    }

    // Once the page that waited has gone on: from the first patch of the series to its last, the
    // monitor keeps its settings and no box of the program shows.
    bool watchTheSeriesAfter(QWidget *waited)
    {
        if (!waitFor([waited] { return currentPage() && currentPage() != waited; }, kHangGuardMs,
                "the run going on once the monitor's settings were back"))
            return false;
        auto first = std::make_shared<QJsonValue>(QJsonValue::Undefined);
        g_atEachPatch = [first] {
            const QJsonValue controls
                = displayState().value(kDisplays.first()).toObject().value("controls");
            if (first->isUndefined())
                *first = controls;
            else if (controls != *first && g_problems.size() < 5)
                g_problems << QStringLiteral("the monitor changed during the series: %1 -> %2")
                                  .arg(QString::fromUtf8(QJsonDocument(first->toObject())
                                                             .toJson(QJsonDocument::Compact)),
                                      QString::fromUtf8(QJsonDocument(controls.toObject())
                                                            .toJson(QJsonDocument::Compact)));
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(window);
                if (box && box->isVisible() && g_problems.size() < 5)
                    g_problems << QStringLiteral("a box shows during the series: ") + box->text();
            }
        };
        return true;
    }

    // The saved profile's white is the white the display shows now, with the profile's curves.
    bool profileWhiteIsTheDisplays()
    {
        QString installed;
        WorldState().defaultProfile(kDisplays.first(), installed);
        VnxUniString *path = VnxUniStringCreate(installed.toUtf8().constData());
        int status = kVnxNoErr;
        double *white = VnxProfileGetWhiteXYZ(path, &status);
        VnxUniStringRelease(path);
        if (!white)
            return failed(QStringLiteral("no white in ") + installed);
        const double profileWhite[3] = {white[0], white[1], white[2]};
        std::free(white);
        SimulatedKeloDisplay3 instrument;
        InstrumentReading shown;
        QString error;
        if (!instrument.load(World::worldFilePath(), World::stateFolderPath(), &error)
            || !instrument.readDisplay(kDisplays.first(), Qt::white, shown, &error))
            return failed(error);
        const double sum = profileWhite[0] + profileWhite[1] + profileWhite[2];
        const double x = profileWhite[0] / sum;
        const double y = profileWhite[1] / sum;
        std::printf("WHITE profile %.1f cd/m2 (%.4f, %.4f), display %.1f cd/m2 (%.4f, %.4f)\n",
            profileWhite[1], x, y, shown.xyz.Y, shown.yxy.x, shown.yxy.y);
        if (std::abs(profileWhite[1] - shown.xyz.Y) > 0.05 * shown.xyz.Y
            || std::abs(x - shown.yxy.x) > 0.005 || std::abs(y - shown.yxy.y) > 0.005)
            return failed(QStringLiteral("the profile's white is not the display's"));
        return true;
    }

    // The whole run of the row; the program quits afterwards unless the row kills it.
    void run();
};

void Script::run()
{
    // The walk is the same whatever the monitor's default is.
    const QString row = QString(g_row).remove(kBehindALink);
    if (row == QLatin1String("start, quit while the controls go back, slow monitor")) {
        // Quit while the monitor is read before its controls go back, in the background: the
        // quit halts the reading a few controls later.
        if (waitFor([] { return mainWindow() && menuIsShown(); }, 60000, "the menu")
            && waitFor(
                [] { return monitorFaults().isEmpty(); }, 120000, "the first control read back")
            && waitFor(
                &DisplayOriginals::controlsStillBeingWritten, 60000, "the controls going back"))
            closeMainWindow();
        return;
    }
    if (row == QLatin1String("quit as the automatic adjustment opens, slow monitor")) {
        // Quit once the adjustment's worker reads the slow monitor's controls, before it keeps
        // any: it is in the DDC library for several seconds more.
        slowMonitor(kSlowMonitorMs);
        const qint64 start = displayLogSize();
        if (enableAdjustment() && startDisplayBranch() && toAutomaticAdjustment()
            && waitFor(
                [start] {
                    return displayLogSays(
                        QStringLiteral("vessondDDCCheckMonitor returned 1."), start);
                },
                120000, "the adjustment reading the monitor"))
            closeMainWindow();
        return;
    }
    if (row == QLatin1String("leave monitor settings to put back")) {
        // What a run that dies in its adjustment leaves: the monitor at brightness 0 and contrast
        // 20, its own 80 and 50 kept in the record, as the program's own record keeps them.
        if (!waitFor([] { return mainWindow() && menuIsShown(); }, 60000, "the menu"))
            return;
        const QString output
            = SystemServices::instance().displayList().displays().first().outputName;
        DisplayOriginals record(DisplayOriginals::defaultRecordPath());
        const DisplayOriginals::MonitorControls adjusted {
            qMakePair(0x10, quint16(0)), qMakePair(0x12, quint16(20))};
        if (!record.keep(0)
            || !record.keepMonitorControls(
                0, output, {qMakePair(0x10, quint16(80)), qMakePair(0x12, quint16(50))})
            || !record.noteControlsLeaving(0, output, adjusted)) {
            failed(QStringLiteral("the record of the monitor's settings was not written"));
            return;
        }
        WorldState().updateSection(QStringLiteral("controls"), [](QJsonObject &controls) {
            QJsonObject lcd = controls.value(kDisplays.first()).toObject();
            lcd.insert(QStringLiteral("brightness"), 0);
            lcd.insert(QStringLiteral("contrast"), 20);
            controls.insert(kDisplays.first(), lcd);
        });
        record.noteControlsLeft(0, output, adjusted);
        std::printf("KILLED %s\n", qPrintable(g_row));
        std::fflush(stdout);
        std::raise(SIGKILL);
    }
    if (row == QLatin1String("straight on to a series while the monitor's settings go back")) {
        // The start puts back the brightness and contrast a dead run left; the monitor holds the
        // put-back until the page waits for it, then takes the brightness and never answers for
        // the contrast.
        if (!enableAdjustment(1, false) || !startDisplayBranch() || !chooseDisplay(0)
            || !nextWaitsForThePutBack())
            return;
        QWidget *waited = currentPage();
        holdMonitor(false);
        if (!watchTheSeriesAfter(waited) || !save(QStringLiteral("After The Put-Back")))
            return;
        g_atEachPatch = nullptr;
        profileWhiteIsTheDisplays();
        // What the put-back came to shows now, the run over.
        QMessageBox *told = nullptr;
        if (waitFor([&told] { return (told = displaysMessage(QStringLiteral("yet"))); },
                kHangGuardMs, "the start's message after the run"))
            std::printf("MESSAGE %s\n", qPrintable(told->text().replace(QLatin1Char('\n'), ' ')));
        return;
    }
    if (row.startsWith(QLatin1String("a newer release"))) {
        // The report of a newer release, open as a series begins or asked for from the menu
        // during it, waits unmapped while the patches show, and opens again once the series is
        // cancelled.
        const bool atStart = row.contains(QLatin1String("at the start"));
        if (atStart
            && !waitFor(
                [] { return updateReport() && BoxOnScreenWatch::isViewable(updateReport()); },
                kHangGuardMs, "the report of the check at the start"))
            return;
        auto patchesWithReport = std::make_shared<int>(0);
        auto patches = std::make_shared<int>(0);
        g_atEachPatch = [atStart, patches, patchesWithReport] {
            if (++*patches == 1 && !atStart) {
                mainWindow()
                    ->findChild<QAction *>(QStringLiteral("actionCheckForUpdates"))
                    ->trigger();
                // Its answer comes while the series measures.
                if (!QTest::qWaitFor([] { return updateReport() != nullptr; }, kHangGuardMs))
                    g_problems << QStringLiteral("no report of the check from the menu");
            }
            QMessageBox *report = updateReport();
            if (!report)
                return;
            ++*patchesWithReport;
            if ((report->isVisible() || BoxOnScreenWatch::isViewable(report))
                && g_problems.size() < 5)
                g_problems
                    << QStringLiteral("the update report is mapped over patch %1").arg(*patches);
        };
        if (!startDisplayBranch() || !chooseDisplay(0)
            || !walkTo(QStringLiteral("DisplayDevicePositionPageView")))
            return;
        g_cancelAfter = 30;
        QWidget *position = currentPage();
        if (!next(position)
            || !waitFor([] { return qobject_cast<DisplayMeasurePatchesView *>(currentPage()); },
                120000, "the series")
            || !waitFor([] { return !qobject_cast<DisplayMeasurePatchesView *>(currentPage()); },
                600000, "the cancelled series"))
            return;
        g_atEachPatch = nullptr;
        if (*patchesWithReport < 10)
            failed(QStringLiteral("the update report waited over %1 patches only")
                       .arg(*patchesWithReport));
        QMessageBox *report = nullptr;
        if (waitFor(
                [&report] {
                    return (report = updateReport()) && report->isVisible()
                        && BoxOnScreenWatch::isViewable(report);
                },
                kHangGuardMs, "the update report after the series"))
            std::printf("REPORT %s\n", qPrintable(report->text().replace(QLatin1Char('\n'), ' ')));
        return;
    }
    if (row.contains(QLatin1String("the start's box waiting"))) {
        // As below; on the patches, once the start's box waits for the series, the program is
        // ended: its window closed, or a signal from outside.
        if (!enableAdjustment(1, false) || !startDisplayBranch() || !chooseDisplay(0)
            || !nextWaitsForThePutBack())
            return;
        QWidget *waited = currentPage();
        holdMonitor(false);
        if (!waitFor([waited] { return currentPage() && currentPage() != waited; }, kHangGuardMs,
                "the run going on once the monitor's settings were back"))
            return;
        const bool bySignal = row.startsWith(QLatin1String("ended from outside"));
        auto waiting = std::make_shared<bool>(false);
        g_atEachPatch = [waiting, bySignal] {
            if (*waiting)
                return;
            // The series holds here until the put-back's outcome is told, and waits for it.
            *waiting
                = QTest::qWaitFor([] { return waitingDisplaysMessage() != nullptr; }, kHangGuardMs);
            if (*waiting) {
                std::printf("WAITING %s\n",
                    qPrintable(waitingDisplaysMessage()->text().replace(QLatin1Char('\n'), ' ')));
                std::fflush(stdout);
            }
            if (*waiting && bySignal)
                waitForTheEnd();
        };
        if (!waitFor([waiting] { return *waiting; }, kHangGuardMs, "the start's box waiting"))
            return;
        if (!bySignal)
            closeMainWindow();
        return;
    }
    if (row == QLatin1String("cancel while a write of the put-back is on its way")) {
        // The start puts back the brightness and contrast a dead run left. The monitor takes
        // each request slowly, and holds the one after the brightness's first write (the test
        // side's doing), so that the brightness is still on its way when the user cancels.
        if (!enableAdjustment(1, false) || !startDisplayBranch() || !chooseDisplay(0)
            || !walkTo(QStringLiteral("DisplayDevicePositionPageView"))
            || !waitFor([] { return monitorFaults().isEmpty() && requestsHeld() > 0; }, 300000,
                "the brightness on its way to the monitor")
            || !nextWaitsForThePutBack())
            return;
        QWidget *waited = currentPage();
        if (!click(visible<QPushButton>(QStringLiteral("btnCancelPuttingBack")),
                "Cancel on the waiting page"))
            return;
        // A run let go on by Cancel goes on as the events Cancel left are handled.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        auto *told = visible<QLabel>(QStringLiteral("lblPuttingBack"));
        const QString expected
            = QStringLiteral("Waiting for ColorView 24 to finish a setting\u2026");
        if (currentPage() != waited || !told || told->text() != expected
            || visible<QPushButton>(QStringLiteral("btnCancelPuttingBack")))
            failed(
                QStringLiteral("after Cancel, with the brightness on its way, the run shows "
                               "\"%1\"")
                    .arg(currentPage() == waited && told ? told->text() : pageName(currentPage())));
        // Let go while the page waits: the brightness lands only now, before any patch.
        holdMonitor(false);
        if (!watchTheSeriesAfter(waited) || !save(QStringLiteral("Cancelled On Its Way")))
            return;
        g_atEachPatch = nullptr;
        profileWhiteIsTheDisplays();
        QMessageBox *saved = nullptr;
        if (waitFor([&saved] { return (saved = displaysMessage(QStringLiteral("was saved"))); },
                kHangGuardMs, "the message of what the save gave up"))
            std::printf("SAVED %s\n", qPrintable(saved->text().replace(QLatin1Char('\n'), ' ')));
        return;
    }
    if (row == QLatin1String("home after an adjustment, then straight on to a series")) {
        // Home puts back what the adjustment changed, in the background; the monitor holds that
        // until the page waits for it. The adjustment of the next run then starts from the
        // monitor's own settings and goes on to the series.
        if (!enableAdjustment() || !startDisplayBranch() || !pastAutomaticAdjustment())
            return;
        holdMonitor(true);
        if (!goHome() || !startDisplayBranch() || !chooseAdjustedRun(0)
            || !nextWaitsForThePutBack())
            return;
        QWidget *waited = currentPage();
        holdMonitor(false);
        if (!watchTheSeriesAfter(waited))
            return;
        const auto atPositionOrSeries = [](QWidget *page) {
            return pageName(page) == QLatin1String("DisplayDevicePositionPageView")
                || pageName(page) == QLatin1String("DisplayMeasurePatchesView");
        };
        if (!walkUntil(atPositionOrSeries, QStringLiteral("the series")))
            return;
        if (pageName(currentPage()) != QLatin1String("DisplayMeasurePatchesView")) {
            failed(QStringLiteral("the run ended back on Place Tintoro on Display"));
            return;
        }
        if (!save(QStringLiteral("After Home")))
            return;
        g_atEachPatch = nullptr;
        profileWhiteIsTheDisplays();
        return;
    }
    if (row == QLatin1String("a series saved while the monitor's settings wait")) {
        // The monitor gave no value at this start: its settings wait to go back.
        QMessageBox *told = nullptr;
        if (!waitFor([&told] { return (told = displaysMessage(QStringLiteral("yet"))); },
                kHangGuardMs, "the start's message"))
            return;
        std::printf("MESSAGE %s\n", qPrintable(told->text().replace(QLatin1Char('\n'), ' ')));
        // From now on it holds every request: the put-back the display branch starts stays in
        // it while the display is measured and saved, and while the program ends.
        setMonitorFaults({});
        holdMonitor(true);
        if (!enableAdjustment(1, false) || !startDisplayBranch() || !chooseDisplay(0)
            || !waitFor(
                [] { return requestsHeld() > 0; }, kHangGuardMs, "the put-back held by the monitor")
            || !nextWaitsForThePutBack())
            return;
        // The user goes on without them.
        QWidget *waited = currentPage();
        if (!click(visible<QPushButton>(QStringLiteral("btnCancelPuttingBack")),
                "Cancel on the waiting page")
            || !waitFor([waited] { return currentPage() && currentPage() != waited; }, kHangGuardMs,
                "the run going on without the monitor's settings")
            || !save(QStringLiteral("Saved While Waiting")))
            return;
        if (waitFor([&told] { return (told = displaysMessage(QStringLiteral("was saved"))); },
                kHangGuardMs, "the message of what the save gave up"))
            std::printf("SAVED %s\n", qPrintable(told->text().replace(QLatin1Char('\n'), ' ')));
        return;
    }
    if (row == QLatin1String("start, slow monitor")) {
        // The menu shows while the held monitor has taken none of its controls back: the start
        // does not wait for the monitor, however long it takes.
        if (!waitFor([] { return mainWindow() && menuIsShown(); }, kHangGuardMs, "the menu"))
            return;
        if (!controlsChanged()) {
            failed(QStringLiteral("the monitor's controls were back before it was let go"));
            return;
        }
        // Let go, the monitor takes them back in the background.
        holdMonitor(false);
        expectAsBefore(QStringLiteral("once the monitor's controls are back"), 120000);
    }
    if (row == QLatin1String("start, a display named as the record says")) {
        // The box as the user meets it on the X server: painted, its text whole as plain text,
        // inside the screen with its OK.
        QMessageBox *box = nullptr;
        if (!waitFor(
                [&box] {
                    return (box = visible<QMessageBox>(QStringLiteral("displaysPutBackMessage")))
                        && BoxOnScreenWatch::isViewable(box);
                },
                kHangGuardMs, "the message of what was put back"))
            return;
        std::printf("MESSAGE %s\n", qPrintable(box->text().replace(QLatin1Char('\n'), ' ')));
        QString painted;
        if (!waitFor([&] { return (painted = BoxOnScreenWatch::paintedProblem(box)).isEmpty(); },
                kHangGuardMs, "the box painted"))
            failed(painted);
        const QString whole = BoxOnScreenWatch::wholeTextProblem(box);
        if (!whole.isEmpty())
            failed(QStringLiteral("the start's box: ") + whole);
        return;
    }
    if (row.startsWith(QLatin1String("start"))) {
        // Only started: what a run that died left behind is put back before the menu shows,
        // and the user is told so.
        if (!waitFor([] { return mainWindow() && menuIsShown(); }, 60000, "the menu"))
            return;
        if (row == QLatin1String("start"))
            expectAsBefore(QStringLiteral("at the start after a crash"));
        if (waitFor([] { return visible<QMessageBox>(QStringLiteral("displaysPutBackMessage")); },
                kHangGuardMs, "the message of what was put back"))
            std::printf("MESSAGE %s\n",
                qPrintable(visible<QMessageBox>(QStringLiteral("displaysPutBackMessage"))
                               ->text()
                               .replace(QLatin1Char('\n'), QLatin1Char(' '))));
        return;
    }
    if (row == QLatin1String("calibrate")) {
        if (startDisplayBranch())
            chooseDisplay(0) && save(QStringLiteral("Own Profile"));
        return;
    }
    if (row == QLatin1String("home after the automatic adjustment")) {
        if (enableAdjustment() && startDisplayBranch() && pastAutomaticAdjustment() && goHome())
            expectAsBefore(QStringLiteral("after Home"));
        return;
    }
    if (row == QLatin1String("home after the built-in display's automatic adjustment")) {
        // The page after it is drawn on the display, without a Home of its own: its window is
        // closed, and Home clicked on the page it goes back to.
        if (enableAdjustment(2) && startDisplayBranch() && pastAdjustmentWithoutMonitor()
            && closeCurrentPage() && goHome())
            expectAsBefore(QStringLiteral("after Home"));
        return;
    }
    if (row == QLatin1String("quit after the automatic adjustment")) {
        if (enableAdjustment() && startDisplayBranch())
            pastAutomaticAdjustment();
        return;
    }
    if (row == QLatin1String("kill after the automatic adjustment")) {
        if (!enableAdjustment() || !startDisplayBranch() || !pastAutomaticAdjustment())
            return;
        std::printf("KILLED %s\n", qPrintable(g_row));
        std::fflush(stdout);
        std::raise(SIGKILL);
    }
    if (row == QLatin1String("home during the automatic adjustment")) {
        // The adjustment's page has no Home of its own: its window is closed, as the window
        // manager would, and Home is clicked on the page it goes back to, at once.
        if (enableAdjustment() && startDisplayBranch() && duringAutomaticAdjustment()
            && closeCurrentPage() && goHome())
            expectAsBefore(QStringLiteral("after Home"));
        return;
    }
    if (row == QLatin1String("ended from outside mid-series after the automatic adjustment")) {
        // The series waits at its 20th patch for the test side's signal; the window stays open.
        g_waitAt = 20;
        if (enableAdjustment() && startDisplayBranch() && pastAutomaticAdjustment())
            walkUntil([](QWidget *page) { return qobject_cast<DisplayMeasurePatchesView *>(page); },
                QStringLiteral("the series"));
        return;
    }
    if (row == QLatin1String("quit during the automatic adjustment")) {
        if (enableAdjustment() && startDisplayBranch() && duringAutomaticAdjustment())
            closeMainWindow();
        return;
    }
    if (row.endsWith(QLatin1String("during the automatic adjustment, slow monitor"))) {
        if (!enableAdjustment() || !startDisplayBranch()
            || !duringAutomaticAdjustment(kSlowMonitorMs))
            return;
        if (row.startsWith(QLatin1String("quit"))) {
            // Closed while the monitor holds the adjustment's request: the program ends all the
            // same.
            holdMonitor(true);
            if (waitFor([] { return requestsHeld() > 0; }, kHangGuardMs,
                    "the adjustment's request held by the monitor"))
                closeMainWindow();
            return;
        }
        std::printf("KILLED %s\n", qPrintable(g_row));
        std::fflush(stdout);
        std::raise(SIGKILL);
    }
    if (!startDisplayBranch())
        return;
    if (row == QLatin1String("home before device position")) {
        if (chooseDisplay(0) && walkTo(QStringLiteral("DisplayDevicePositionPageView")) && goHome())
            expectAsBefore(QStringLiteral("after Home"));
    } else if (row == QLatin1String("home after device position")) {
        if (pastDevicePosition(0) && goHome())
            expectAsBefore(QStringLiteral("after Home"));
    } else if (row == QLatin1String("home after device position, no profile")) {
        if (pastDevicePosition(1) && goHome())
            expectAsBefore(QStringLiteral("after Home"));
    } else if (row == QLatin1String("change display mid-run")) {
        if (!pastDevicePosition(0) || !backTo(kChooser))
            return;
        // Left by the user: back as it was on Choose Display, not when the next display is
        // measured.
        expectAsBefore(QStringLiteral("back on Choose Display"));
        pastDevicePosition(1);
    } else if (row == QLatin1String("untick the match")) {
        if (!chooseDisplay(0))
            return;
        auto *match = visible<QCheckBox>(QStringLiteral("chkMatchDisplay"));
        if (!match || !match->isEnabled()) {
            failed(QStringLiteral("the display's own profile cannot be matched"));
            return;
        }
        match->setChecked(true);
        if (!pastDevicePositionHere() || !backTo(kChooser))
            return;
        // Back on the page the match is undone (the page may have undone it itself, finding the
        // linear profile on the display).
        match->setChecked(false);
        pastDevicePositionHere();
    } else if (row == QLatin1String("quit mid-run, no profile")) {
        pastDevicePosition(1);
    } else if (row == QLatin1String("close the main window during the series")) {
        if (pastDevicePosition(0)) {
            QWidget *page = nullptr;
            waitFor(
                [&page] {
                    return (page = currentPage())
                        && qobject_cast<DisplayMeasurePatchesView *>(page);
                },
                120000, "the series");
            if (qobject_cast<DisplayMeasurePatchesView *>(page)) {
                waitFor([] { return g_lastSeriesPaints >= 20; }, 120000, "20 patches");
            }
        }
    } else if (row == QLatin1String("cancel then complete a series")) {
        // Cancelled in its second round, after the first round's readings were handed over.
        if (chooseDisplay(0) && walkTo(QStringLiteral("DisplaySavePageView"), 100)) {
            // The last series' readings, without its two on-screen checks.
            std::printf("PAIRS %d\n", g_lastSeriesPaints - 2);
            std::fflush(stdout);
            save(QStringLiteral("Series Profile"));
        }
    } else if (row == QLatin1String("a failed install while overwriting the original")) {
        if (!chooseDisplay(0) || !walkTo(QStringLiteral("DisplaySavePageView")))
            return;
        WorldState().updateSection(QStringLiteral("profileStore"),
            [](QJsonObject &section) { section.insert(QStringLiteral("refuseActivations"), 1); });
        // The monitor's own profile has this name: the new one is written over it.
        if (clickSave(QStringLiteral("Own Profile"))) {
            waitFor(
                [] {
                    auto *error = visible<QLabel>(QStringLiteral("lblErrorMsg"));
                    return error && error->text().contains(QLatin1String("problem activating"))
                        && !QApplication::activeModalWidget();
                },
                300000, "the refused activation on the page");
        }
    } else if (row == QLatin1String("an install tool that says done at the save")) {
        if (!chooseDisplay(0) || !walkTo(QStringLiteral("DisplaySavePageView")))
            return;
        // From the save on, the install tool exits 0 and changes nothing.
        const QString tool = QDir::home().filePath(QStringLiteral("says-done.sh"));
        QFile script(tool);
        if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\nexit 0\n") < 0
            || !script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            failed(QStringLiteral("cannot write ") + tool);
            return;
        }
        script.close();
        VetrixInterposeUseInstallTool(QFile::encodeName(tool).constData(), 0);
        QLabel *error = nullptr;
        QLabel *complete = nullptr;
        if (!clickSave(QStringLiteral("Said Done"))
            || !waitFor(
                [&error, &complete] {
                    error = visible<QLabel>(QStringLiteral("lblErrorMsg"));
                    complete = visible<QLabel>(QStringLiteral("lblProfileSuccessful"));
                    return complete || (error && !QApplication::activeModalWidget());
                },
                300000, "the outcome of the save"))
            return;
        if (complete) {
            failed(QStringLiteral("the save page says ") + complete->text());
            return;
        }
        std::printf("ACTIVATION %s\n", qPrintable(error->text().replace(QLatin1Char('\n'), ' ')));
        checkUsersOwnAtTheSave();
    } else if (row == QLatin1String("ended from outside while the install tool hangs")) {
        if (!chooseDisplay(0) || !walkTo(QStringLiteral("DisplaySavePageView")))
            return;
        // From the save on, the install tool says that it runs, with its process id, and never
        // ends; the test side then ends the program from outside. Its limit lies well past the
        // moment the signal comes: only the signal stops it early.
        const QString tool = QDir::home().filePath(QStringLiteral("hangs.sh"));
        QFile script(tool);
        if (!script.open(QIODevice::WriteOnly)
            || script.write("#!/bin/sh\necho \"INSTALL TOOL HANGING $$\"\nexec sleep 600\n") < 0
            || !script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            failed(QStringLiteral("cannot write ") + tool);
            return;
        }
        script.close();
        VetrixInterposeUseInstallTool(QFile::encodeName(tool).constData(), kHangGuardMs / 2);
        // The save and the end go on in the program's own loop.
        clickSave(QStringLiteral("Ended While Installing"));
    } else if (row.startsWith(QLatin1String("kill mid-run"))) {
        if (pastDevicePosition(0)) {
            std::printf("KILLED %s\n", qPrintable(g_row));
            std::fflush(stdout);
            std::raise(SIGKILL);
        }
    } else {
        failed(QStringLiteral("unknown row ") + row);
    }
}

// Once: that it closes goes out first, so that the test knows the program is to end now.
void closeMainWindow()
{
    static bool closed = false;
    BaseLauncherView *window = mainWindow();
    if (closed || !window)
        return;
    closed = true;
    std::printf("CLOSING\n");
    std::fflush(stdout);
    window->close();
}

void runScript()
{
    if (QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(10, runScript);
        return;
    }
    static DialogAnswerer *answerer = new DialogAnswerer;
    answerer->setParent(qApp);
    {
        Script script;
        // Its window shown, the program runs the row; the test side waits that long at most.
        if (script.waitFor(
                [] { return mainWindow() && menuIsShown(); }, kHangGuardMs, "the menu")) {
            std::printf("SHOWN\n");
            std::fflush(stdout);
            script.run();
        }
    }
    for (const QString &problem : qAsConst(g_problems))
        std::printf("PROBLEM %s\n", qPrintable(problem));
    // Proof that this program ran the script rather than leaving as a second instance.
    std::printf("RAN %s\n", qPrintable(g_row));
    std::fflush(stdout);
    // Ended from outside, or not at all.
    if (!g_row.startsWith(QLatin1String("ended from outside")))
        closeMainWindow();
}

bool g_programMode = false;

void scheduleScript()
{
    if (g_programMode)
        QTimer::singleShot(0, runScript);
}
Q_COREAPP_STARTUP_FUNCTION(scheduleScript)

int runProgram(int argc, char **argv)
{
    g_programMode = true;
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
    // In the test's home, which the test removes: a run that is killed leaves nothing behind.
    QTemporaryDir feedFolder(QDir::home().filePath(QStringLiteral("feed-XXXXXX")));
    QFile feed(feedFolder.filePath(QStringLiteral("appcast.xml")));
    feed.open(QIODevice::WriteOnly);
    // A row about the report of a newer release is offered one.
    const QByteArray version
        = g_row.startsWith(QLatin1String("a newer release")) ? "999.0.0" : "1.0.0";
    feed.write("<rss version=\"2.0\" xmlns:twilight=\"http://www.varnex.example/xml-namespaces/"
               "twilight\"><channel><item><enclosure url=\"https://www.varnex.example/x\" "
               "twilight:version=\""
        + version + "\"/></item></channel></rss>");
    feed.close();
    SettingsStore::open()->setValue(
        QStringLiteral("updateURL"), QUrl::fromLocalFile(feed.fileName()).toString());
    SettingsStore::open()->setValue(QStringLiteral("settleTime"), 0);
    SettingsStore::open()->setValue(QStringLiteral("DevicePositionUserWarningHide"), true);
    const int result = execute(argc, argv);
    return result == 0 && g_problems.isEmpty() ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// The test's side.

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
        // The runtime folder only counts as one when only its owner may enter it.
        QFile::setPermissions(target, it.fileInfo().permissions());
    }
}

void clearTree(const QString &folder)
{
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        QFileInfo info(QDir(folder).filePath(entry));
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

// The entries of the displays' originals record as the next start reads them; none when it does
// not read.
QList<DisplayOriginalsRecord::Entry> recordedEntries()
{
    DisplayOriginalsRecord::Contents contents;
    QStringList refused;
    QString problem;
    if (DisplayOriginalsRecord::read(
            DisplayOriginals::defaultRecordPath(), contents, refused, problem)
        != DisplayOriginalsRecord::Outcome::Read)
        return {};
    return contents.entries;
}

// After a save that did not take and the program's end: the displays as they were, the profile
// folder with only the saved file added, and no record waiting for a next start.
void onlyTheSavedFileIsNew(const QJsonObject &before, const QString &savedFile)
{
    QJsonObject after = displayState();
    QJsonArray files = after.value(QStringLiteral("iccFolder")).toArray();
    const int saved = files.toVariantList().indexOf(savedFile);
    QVERIFY2(saved >= 0, qPrintable(savedFile));
    files.removeAt(saved);
    after.insert(QStringLiteral("iccFolder"), files);
    const QStringList changed = differences(before, after);
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join('\n')));
    QVERIFY(!QFile::exists(DisplayOriginals::defaultRecordPath()));
}

// The number of measured pairs in the profile's embedded record.
int recordedPairs(const QString &profilePath)
{
    VnxUniString *path = VnxUniStringCreate(profilePath.toUtf8().constData());
    int status = kVnxNoErr;
    VnxUniString *text = VnxProfileGetCxfDataBuffer(path, &status);
    QString stream;
    if (status == kVnxNoErr && text)
        stream = QtUnicodeUtil::fromUnicodeStringRef(text);
    VnxUniStringRelease(text);
    VnxUniStringRelease(path);
    CxfIO record(Logger::getInstance(DISPLAY_LOGGER));
    if (stream.isEmpty() || !record.readStream(stream))
        return -1;
    VnxColor **readings = nullptr;
    unsigned long count = 0;
    if (!record.getColorObjects(
            QStringLiteral("Measurements"), kVnxColorSpaceXYZ, &readings, &count, false))
        return -1;
    VnxReleaseChart(readings, int(count));
    return int(count);
}

} // namespace

class RunExits : public QObject
{
    Q_OBJECT
public:
    explicit RunExits(const QString &home)
        : _home(home)
    { }

private slots:
    void slowMonitorHoldsNeitherQuitNorStart_data();
    void slowMonitorHoldsNeitherQuitNorStart();
    void slowMonitorAtTheProgramsEnd_data();
    void slowMonitorAtTheProgramsEnd();
    void initTestCase();
    void leavesTheDisplaysAsTheyWere_data();
    void leavesTheDisplaysAsTheyWere();
    void laterAdjustmentEndsAsTheFirst_data();
    void laterAdjustmentEndsAsTheFirst();
    void settingsWaitingAtASaveAreTold();
    void saveTheMonitorDidNotTakeIsPutBack();
    void endSignalPutsTheDisplaysBack_data();
    void endSignalPutsTheDisplaysBack();
    void endSignalStopsTheInstallTool();
    void startBoxShowsNamesAsWritten_data();
    void startBoxShowsNamesAsWritten();
    void seriesWaitsForThePutBack_data();
    void seriesWaitsForThePutBack();
    void waitingBoxIsToldAtTheNextStart_data();
    void waitingBoxIsToldAtTheNextStart();
    void updateReportWaitsForTheSeries_data();
    void updateReportWaitsForTheSeries();
    void cancelWaitsForAWriteOnItsWay();

private:
    // Runs the program on the row's script; its output lines in `output`.
    // `endSignals`: sent to the program one right after the other once its series waits, or once
    // an install tool it waits for says it hangs; it then ends normally.
    bool runProgram(const QString &row, QStringList &output, bool expectKilled = false,
        const QVector<int> &endSignals = {});
    void restoreFixture();
    // The fixture again, its state written down for the program to compare with.
    QJsonObject freshStart(bool defaultBehindALink = false);

    QString _home;
    QTemporaryDir _fixture;
};

bool RunExits::runProgram(
    const QString &row, QStringList &output, bool expectKilled, const QVector<int> &endSignals)
{
    QProcess program;
    program.setProgram(QCoreApplication::applicationFilePath());
    program.setArguments({QStringLiteral("--program"), row});
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start();
    // The program shows its window, whatever a monitor holds, and ends once its window closed,
    // however it was left. The bounds only guard against a hang.
    QByteArray text;
    QElapsedTimer running;
    running.start();
    QElapsedTimer closed;
    QString hung;
    while (program.state() != QProcess::NotRunning && !program.waitForFinished(1000)) {
        text += program.readAllStandardOutput();
        if (!closed.isValid() && !endSignals.isEmpty()
            && (text.contains("SERIES WAITING\n") || text.contains("INSTALL TOOL HANGING "))) {
            for (int endSignal : endSignals)
                ::kill(pid_t(program.processId()), endSignal);
            closed.start();
        }
        if (!closed.isValid() && text.contains("CLOSING\n"))
            closed.start();
        if (closed.isValid() && closed.hasExpired(kHangGuardMs))
            hung = QStringLiteral("PROBLEM the program did not end after its window closed");
        else if (!text.contains("SHOWN\n") && running.hasExpired(kHangGuardMs))
            hung = QStringLiteral("PROBLEM the program did not show its window");
        else if (running.hasExpired(900000))
            hung = QStringLiteral("PROBLEM the program did not end");
        if (!hung.isEmpty()) {
            program.kill();
            program.waitForFinished();
            break;
        }
    }
    text += program.readAllStandardOutput();
    output = QString::fromLocal8Bit(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!hung.isEmpty()) {
        output << hung;
        return false;
    }
    for (const QString &line : qAsConst(output))
        qInfo("program: %s", qPrintable(line));
    if (expectKilled)
        return program.exitStatus() == QProcess::CrashExit
            && output.contains(QStringLiteral("KILLED ") + row);
    return program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0
        && output.contains(QStringLiteral("RAN ") + row);
}

void RunExits::restoreFixture()
{
    clearTree(_home);
    copyTree(_fixture.path(), _home);
}

QJsonObject RunExits::freshStart(bool defaultBehindALink)
{
    restoreFixture();
    if (defaultBehindALink) {
        QString own;
        WorldState().defaultProfile(kDisplays.first(), own);
        const QString profiles = qEnvironmentVariable("HOME") + QStringLiteral("/Profiles");
        const QString moved = profiles + QLatin1Char('/') + QFileInfo(own).fileName();
        const QString link = iccFolder() + QStringLiteral("/Current.icc");
        if (!QDir().mkpath(profiles) || !QFile::rename(own, moved) || !QFile::link(moved, link)
            || QProcess::execute(QCoreApplication::applicationDirPath()
                       + QStringLiteral("/vetrix_profile_install"),
                   {link, QStringLiteral("0")})
                != 0)
            qFatal("Cannot make the monitor's default a link");
    }
    const QJsonObject before = displayState();
    QFile file(beforeFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(before).toJson()) < 0)
        qFatal("Cannot write %s", qPrintable(beforeFile()));
    return before;
}

void RunExits::initTestCase()
{
    // The laptop has no profile of its own; the monitor gets one the program made, with its
    // curves loaded, so that it can also be matched.
    QStringList output;
    QVERIFY2(runProgram(QStringLiteral("calibrate"), output), qPrintable(output.join('\n')));
    QString own;
    QVERIFY(WorldState().defaultProfile(QStringLiteral("lcd"), own));
    QCOMPARE(QFileInfo(own).completeBaseName(), QStringLiteral("Own Profile"));
    QVector<quint16> curves;
    QVERIFY(WorldState().gammaTable(QStringLiteral("lcd"), curves));
    QVERIFY(curves != QVector<quint16>(GammaTables::identity()));
    QString none;
    QVERIFY(WorldState().defaultProfile(QStringLiteral("laptop"), none));
    QVERIFY(none.isEmpty());
    QVERIFY(!QFileInfo::exists(
        iccFolder() + QLatin1Char('/') + ProfilesDirectory::LINEAR_DISPLAY_PROFILE));
    copyTree(_home, _fixture.path());
}

void RunExits::leavesTheDisplaysAsTheyWere_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("newProfile"); // on the monitor afterwards; empty: as before
    const char *const unchanged[] = {"home before device position", "home after device position",
        "home after device position, no profile", "change display mid-run", "untick the match",
        "quit mid-run, no profile", "close the main window during the series", "kill mid-run",
        "home after the automatic adjustment", "quit after the automatic adjustment",
        "home after the built-in display's automatic adjustment",
        "home during the automatic adjustment", "quit during the automatic adjustment",
        "a failed install while overwriting the original"};
    for (const char *row : unchanged)
        QTest::newRow(row) << QString::fromLatin1(row) << QString();
    for (const char *row :
        {"home after device position", "kill mid-run", "close the main window during the series"}) {
        const QString linked = QLatin1String(row) + kBehindALink;
        QTest::newRow(qPrintable(linked)) << linked << QString();
    }
    QTest::newRow("cancel then complete a series")
        << QStringLiteral("cancel then complete a series") << QStringLiteral("Series Profile");
    // Killed, then the user makes another profile the monitor's with the install tool before
    // the next start: that choice stays.
    QTest::newRow("kill mid-run, another profile chosen since") << QStringLiteral(
        "kill mid-run, another profile chosen since") << QStringLiteral("Chosen Later");
}

void RunExits::leavesTheDisplaysAsTheyWere()
{
    QFETCH(QString, row);
    QFETCH(QString, newProfile);
    const QJsonObject before = freshStart(row.endsWith(kBehindALink));

    QStringList output;
    const bool killed = row.startsWith(QLatin1String("kill mid-run"));
    const bool ended = runProgram(row, output, killed);
    QVERIFY2(ended, qPrintable(output.join('\n')));
    const bool userChose = killed && !newProfile.isEmpty();
    if (killed) {
        // The program died with the linear profile on the monitor; the next start puts the
        // monitor back, unless the user chose another profile meanwhile.
        QVERIFY(!differences(before, displayState()).isEmpty());
        if (userChose) {
            const QString chosen = iccFolder() + QLatin1Char('/') + newProfile + ".icc";
            QVERIFY(QFile::copy(
                before.value(QStringLiteral("lcd")).toObject().value("profile").toString(),
                chosen));
            QCOMPARE(QProcess::execute(
                         QCoreApplication::applicationDirPath() + "/vetrix_profile_install",
                         {chosen, QStringLiteral("0")}),
                0);
        }
        const QString start = userChose ? QStringLiteral("start, the user's choice stays")
                                        : QStringLiteral("start");
        QVERIFY2(runProgram(start, output), qPrintable(output.join('\n')));
        const QStringList message = output.filter(QStringLiteral("MESSAGE "));
        QCOMPARE(message.size(), 1);
        QVERIFY2(message.first().contains(userChose ? "Left as you set them since: ColorView 24"
                                                    : "Put back as they were: ColorView 24"),
            qPrintable(message.first()));
    }
    QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));

    QJsonObject after = displayState();
    if (userChose) {
        // The user's profile stays, with the curves the program's linear profile left.
        const QJsonObject lcd = after.value(QStringLiteral("lcd")).toObject();
        QCOMPARE(QFileInfo(lcd.value(QStringLiteral("profile")).toString()).completeBaseName(),
            newProfile);
        QCOMPARE(lcd.value(QStringLiteral("curves")).toArray().size(), GammaTables::kEntries);
        after.insert(QStringLiteral("lcd"), before.value(QStringLiteral("lcd")));
        QJsonArray files = after.value(QStringLiteral("iccFolder")).toArray();
        for (int i = files.size() - 1; i >= 0; --i) {
            if (files.at(i).toString() == newProfile + ".icc")
                files.removeAt(i);
        }
        after.insert(QStringLiteral("iccFolder"), files);
    } else if (!newProfile.isEmpty()) {
        // The saved profile is the monitor's now, and it embeds exactly the last series.
        const QString installed = after.value(QStringLiteral("lcd"))
                                      .toObject()
                                      .value(QStringLiteral("profile"))
                                      .toString();
        QCOMPARE(QFileInfo(installed).completeBaseName(), newProfile);
        const QStringList pairs = output.filter(QStringLiteral("PAIRS "));
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(recordedPairs(installed), pairs.first().mid(6).toInt());
        QVERIFY(after.value(QStringLiteral("lcd")).toObject().value(QStringLiteral("curves"))
            != before.value(QStringLiteral("lcd")).toObject().value(QStringLiteral("curves")));
        // Everything else as before: the new profile is the only change.
        after.insert(QStringLiteral("lcd"), before.value(QStringLiteral("lcd")));
        QJsonArray files = after.value(QStringLiteral("iccFolder")).toArray();
        for (int i = files.size() - 1; i >= 0; --i) {
            if (files.at(i).toString() == QFileInfo(installed).fileName())
                files.removeAt(i);
        }
        after.insert(QStringLiteral("iccFolder"), files);
    }
    const QStringList changed = differences(before, after);
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join('\n')));
}

void RunExits::slowMonitorHoldsNeitherQuitNorStart_data()
{
    QTest::addColumn<QString>("row");
    QTest::newRow("quit") << QStringLiteral("quit during the automatic adjustment, slow monitor");
    QTest::newRow("kill") << QStringLiteral("kill during the automatic adjustment, slow monitor");
}

// Each DDC request takes the monitor 300 ms during the adjustment. Then the monitor is held
// (answers no request at all) and the window closes while it holds a request of the
// adjustment, or the program dies: the program still ends, and the next start shows its window
// while the monitor is still held (runProgram's own checks). Let go, the monitor takes its
// controls back and the user is told.
void RunExits::slowMonitorHoldsNeitherQuitNorStart()
{
    QFETCH(QString, row);
    const QJsonObject before = freshStart();
    QStringList output;
    QVERIFY2(runProgram(row, output, row.startsWith(QLatin1String("kill"))),
        qPrintable(output.join('\n')));
    QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));

    holdMonitor(true);
    QVERIFY2(
        runProgram(QStringLiteral("start, slow monitor"), output), qPrintable(output.join('\n')));
    QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
    const QStringList message = output.filter(QStringLiteral("MESSAGE "));
    QCOMPARE(message.size(), 1);
    QVERIFY2(message.first().contains(QLatin1String("Put back as they were: ColorView 24")),
        qPrintable(message.first()));
    const QStringList changed = differences(before, displayState());
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join('\n')));
}

void RunExits::slowMonitorAtTheProgramsEnd_data()
{
    QTest::addColumn<QStringList>("rows"); // the program's runs in turn
    QTest::addColumn<QString>("told"); // in what the last run tells; empty: nothing looked for
    QTest::newRow("quit as the adjustment opens")
        << QStringList {QStringLiteral("quit as the automatic adjustment opens, slow monitor")}
        << QString();
    QTest::newRow("quit while a start puts the controls back")
        << QStringList {QStringLiteral("kill during the automatic adjustment, slow monitor"),
               QStringLiteral("start, quit while the controls go back, slow monitor"),
               QStringLiteral("start, slow monitor")}
        << QStringLiteral("Put back as they were: ColorView 24");
}

// Each DDC request takes the monitor 300 ms. Whatever the adjustment's worker or the writer of
// the monitor's controls is doing when the program quits, the program ends cleanly (its exit
// code says no sanitizer found anything), and what it could not put back waits in the record
// for the next start, which puts it back and says so.
void RunExits::slowMonitorAtTheProgramsEnd()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, told);
    const QJsonObject before = freshStart();
    QStringList output;
    for (const QString &row : qAsConst(rows)) {
        if (row.contains(QLatin1String("quit while the controls go back")))
            setMonitorFaults(kMarksTheFirstRead);
        // That start lets the monitor go only once its window shows.
        if (row == QLatin1String("start, slow monitor"))
            holdMonitor(true);
        QVERIFY2(runProgram(row, output, row.startsWith(QLatin1String("kill"))),
            qPrintable(output.join('\n')));
        QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
    }
    if (!told.isEmpty()) {
        const QStringList message = output.filter(QStringLiteral("MESSAGE "));
        QCOMPARE(message.size(), 1);
        QVERIFY2(message.first().contains(told), qPrintable(message.first()));
        QVERIFY2(!message.first().contains(QLatin1String("could not be put back")),
            qPrintable(message.first()));
    }
    const QStringList changed = differences(before, displayState());
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join('\n')));
}

void RunExits::laterAdjustmentEndsAsTheFirst_data()
{
    QTest::addColumn<QStringList>("rows"); // the program's runs in turn, for the same user
    QTest::newRow("Home") << QStringList {QStringLiteral("home after the automatic adjustment"),
        QStringLiteral("home after the automatic adjustment")};
    QTest::newRow("quit") << QStringList {QStringLiteral("quit after the automatic adjustment"),
        QStringLiteral("quit after the automatic adjustment")};
    QTest::newRow("kill") << QStringList {QStringLiteral("kill after the automatic adjustment"),
        QStringLiteral("start"), QStringLiteral("quit after the automatic adjustment")};
}

// The first automatic adjustment discovers the monitor; the next one, at a later start of the
// program, finds what the first kept. Both end adjusted (the program's own check), also on a
// monitor that offers only some controls, to which nothing else is sent, and the monitor's own
// settings come back each time: at Home, at quit, and at the start after a kill.
void RunExits::laterAdjustmentEndsAsTheFirst()
{
    QFETCH(QStringList, rows);
    const QJsonObject before = freshStart();
    const QJsonObject writesBefore = writesNotOffered();
    for (const QString &row : qAsConst(rows)) {
        QStringList output;
        const bool killed = row.startsWith(QLatin1String("kill"));
        QVERIFY2(runProgram(row, output, killed), qPrintable(output.join('\n')));
        QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
        // Nothing the monitor does not offer was sent to it.
        QCOMPARE(writesNotOffered(), writesBefore);
        if (killed)
            continue;
        const QStringList changed = differences(before, displayState());
        QVERIFY2(changed.isEmpty(), qPrintable(row + QLatin1Char('\n') + changed.join('\n')));
    }
}

// The state a kill during the automatic adjustment leaves: the monitor's settings as the
// adjustment left them, its own waiting in the record. At the next start the monitor gives no
// value (its DDC/CI off), and the user is told its settings wait; then it holds every request,
// and the user, who does not wait for them at the device position, profiles the display and
// saves. The save tells the values not put back that the monitor does not have, which are no
// longer put back over the new profile; the record keeps them through the program's end, with
// the monitor still holding the put-back, and the log says so; the next start tells them again.
// The monitor keeps what the adjustment left all along.
void RunExits::settingsWaitingAtASaveAreTold()
{
    freshStart();
    QStringList output;
    const QString kill = QStringLiteral("kill during the automatic adjustment, slow monitor");
    QVERIFY2(runProgram(kill, output, true), qPrintable(output.join('\n')));
    const QJsonValue adjusted
        = displayState().value(kDisplays.first()).toObject().value(QStringLiteral("controls"));
    QVERIFY(adjusted != stateBefore().value(kDisplays.first()).toObject().value("controls"));

    // Its DDC/CI off: no value for any control, at once.
    WorldState().updateSection(QStringLiteral("ddc"), [](QJsonObject &ddc) {
        ddc.insert(kDisplays.first(),
            QJsonObject {{QStringLiteral("faults"),
                QJsonArray {QJsonObject {{QStringLiteral("kind"), QStringLiteral("null")}}}}});
    });
    const QString save = QStringLiteral("a series saved while the monitor's settings wait");
    QVERIFY2(runProgram(save, output), qPrintable(output.join('\n')));
    QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
    const QString waiting = output.filter(QStringLiteral("MESSAGE ")).value(0);
    QVERIFY2(waiting.contains(QLatin1String("The monitor settings of ColorView 24 (lcd) could not "
                                            "be put back yet: brightness, contrast")),
        qPrintable(waiting));
    const QString saved = output.filter(QStringLiteral("SAVED ")).value(0);
    // The values the adjustment changed, each as the monitor had it; not one the monitor has.
    const QJsonObject own
        = stateBefore().value(kDisplays.first()).toObject().value("controls").toObject();
    QStringList changed;
    for (const QString &name : {QStringLiteral("brightness"), QStringLiteral("contrast")}) {
        const QString value = QStringLiteral("%1 %2").arg(name).arg(own.value(name).toInt());
        if (adjusted.toObject().value(name) != own.value(name))
            changed << value;
        else
            QVERIFY2(!saved.contains(value), qPrintable(saved));
    }
    QVERIFY(!changed.isEmpty());
    const QString givenUp = QStringLiteral("The monitor settings of ColorView 24 (lcd) could not "
                                           "be put back before a profile was saved for it: ")
        + changed.join(QStringLiteral(", "));
    const QString askedTo
        = QStringLiteral("; please set them on the monitor, and profile again if you do.");
    QVERIFY2(saved.contains(givenUp) && saved.contains(askedTo), qPrintable(saved));

    // Kept through the program's end, the monitor holding the put-back: given up, to be told.
    const QList<DisplayOriginalsRecord::Entry> entries = recordedEntries();
    QCOMPARE(entries.size(), 1);
    QVERIFY(!entries.first().controls.isEmpty());
    for (const DisplayOriginalsRecord::Control &control : entries.first().controls)
        QVERIFY(control.givenUp && control.profiled);
    // The log the run began anew.
    QFile logFile(
        FileUtility::getInstance()->getLoggerPath() + QStringLiteral("DisplayLogger.txt"));
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(logFile.readAll());
    QVERIFY2(logged.contains(QLatin1String("given up, stay in the record until a start has told "
                                           "them")),
        qPrintable(logged));
    QVERIFY2(!logged.contains(QLatin1String("for the next start to put back")), qPrintable(logged));

    holdMonitor(false);
    QVERIFY2(runProgram(QStringLiteral("start, settings given up at a save"), output),
        qPrintable(output.join('\n')));
    const QString told = output.filter(QStringLiteral("MESSAGE ")).value(0);
    QVERIFY2(told.contains(givenUp), qPrintable(told));
    QVERIFY(!QFile::exists(DisplayOriginals::defaultRecordPath()));
    const QJsonObject lcd = displayState().value(kDisplays.first()).toObject();
    QCOMPARE(QFileInfo(lcd.value(QStringLiteral("profile")).toString()).completeBaseName(),
        QStringLiteral("Saved While Waiting"));
    QCOMPARE(lcd.value(QStringLiteral("controls")), adjusted);
}

// At the save the install tool exits 0 without making the new profile the monitor's default.
// The page says the activation failed, the monitor is at once on the user's profile and curves
// again, which the record keeps as its originals (the program's own checks), and after the quit,
// before any next start, nothing of the program's is left on it. The saved file stays, as the
// page says.
void RunExits::saveTheMonitorDidNotTakeIsPutBack()
{
    const QJsonObject before = freshStart();
    QStringList output;
    QVERIFY2(runProgram(QStringLiteral("an install tool that says done at the save"), output),
        qPrintable(output.join('\n')));
    QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
    const QString told = output.filter(QStringLiteral("ACTIVATION ")).value(0);
    QVERIFY2(told.contains(QLatin1String("there was a problem activating your profile with the "
                                         "system."))
            && told.contains(QLatin1String("The install tool says-done.sh reported success, but "
                                           "the new profile did not become the default profile "
                                           "of display index 0")),
        qPrintable(told));

    onlyTheSavedFileIsNew(before, QStringLiteral("Said Done.icc"));
}

void RunExits::endSignalPutsTheDisplaysBack_data()
{
    QTest::addColumn<QVector<int>>("endSignals"); // sent one right after the other
    QTest::newRow("SIGTERM, a logout") << QVector<int> {SIGTERM};
    // The second signal comes while the program ends: it does not cut the put-back short.
    QTest::newRow("SIGHUP, a closed terminal, then SIGTERM") << QVector<int> {SIGHUP, SIGTERM};
}

// The monitor adjusted, the series under way on it, waiting in an event loop of its own: the
// monitor then holds every request and the program gets a signal from outside. It ends as when
// its window is closed: the displays' profiles and curves are back before any next start, and
// the monitor's settings, which cannot go back within the program's end, wait in the record
// with their own values.
void RunExits::endSignalPutsTheDisplaysBack()
{
    QFETCH(QVector<int>, endSignals);
    const QJsonObject before = freshStart();
    QStringList output;
    const QString row
        = QStringLiteral("ended from outside mid-series after the automatic adjustment");
    QVERIFY2(runProgram(row, output, false, endSignals), qPrintable(output.join('\n')));
    QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
    QVERIFY2(output.contains(QStringLiteral("SERIES WAITING")), qPrintable(output.join('\n')));
    // The first signal taken ends the program; any other is ignored.
    QFile logFile(
        FileUtility::getInstance()->getLoggerPath() + QStringLiteral("DisplayLogger.txt"));
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QStringList told = QString::fromUtf8(logFile.readAll())
                                 .split(QLatin1Char('\n'))
                                 .filter(QStringLiteral("SIG"));
    QVERIFY2(told.filter(QStringLiteral(" received: ")).size() == 1
            && told.filter(QStringLiteral(" ignored: ")).size() == endSignals.size() - 1,
        qPrintable(told.join('\n')));

    // Only the held monitor's settings differ; the measuring profile waits in the profile folder
    // with them, for the start that puts them back to remove.
    const QJsonObject after = displayState();
    QJsonObject expected = before;
    QJsonObject lcd = expected.value(kDisplays.first()).toObject();
    const QJsonObject ownControls = lcd.value(QStringLiteral("controls")).toObject();
    lcd.insert(QStringLiteral("controls"),
        after.value(kDisplays.first()).toObject().value(QStringLiteral("controls")));
    expected.insert(kDisplays.first(), lcd);
    QStringList files = before.value(QStringLiteral("iccFolder")).toVariant().toStringList();
    files << ProfilesDirectory::LINEAR_DISPLAY_PROFILE;
    files.sort();
    expected.insert(QStringLiteral("iccFolder"), QJsonArray::fromStringList(files));
    const QStringList changed = differences(expected, after);
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join('\n')));
    QVERIFY(
        after.value(kDisplays.first()).toObject().value(QStringLiteral("controls")) != ownControls);

    // The record keeps them, each with the monitor's own value.
    const QList<DisplayOriginalsRecord::Entry> entries = recordedEntries();
    QCOMPARE(entries.size(), 1);
    const DisplayOriginalsRecord::Entry &kept = entries.first();
    QCOMPARE(kept.identity.output, kDisplays.first());
    QVERIFY(!kept.controls.isEmpty());
    const QJsonArray gains = ownControls.value(QStringLiteral("gains")).toArray();
    const QMap<int, int> own {{0x10, ownControls.value(QStringLiteral("brightness")).toInt()},
        {0x12, ownControls.value(QStringLiteral("contrast")).toInt()}, {0x16, gains.at(0).toInt()},
        {0x18, gains.at(1).toInt()}, {0x1A, gains.at(2).toInt()}};
    for (const DisplayOriginalsRecord::Control &control : kept.controls) {
        if (own.contains(control.code))
            QCOMPARE(int(control.original), own.value(control.code));
    }
}

// At the save the install tool hangs, and SIGTERM comes while the program waits for it. The tool
// is stopped for the end, not at its limit, before the program takes the signal, and the program
// ends as when its window is closed: before any next start the displays have their profiles and
// curves back, and nothing of the program's is left; the saved file stays.
void RunExits::endSignalStopsTheInstallTool()
{
    const QJsonObject before = freshStart();
    QStringList output;
    const QString row = QStringLiteral("ended from outside while the install tool hangs");
    QVERIFY2(runProgram(row, output, false, {SIGTERM}), qPrintable(output.join('\n')));
    QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
    const QStringList started = output.filter(QStringLiteral("INSTALL TOOL HANGING "));
    QCOMPARE(started.size(), 1);
    // Gone with the program, not left to run out its time.
    const QString tool = QStringLiteral("/proc/%1").arg(started.first().section(' ', -1));
    QVERIFY2(!QFileInfo::exists(tool)
            || QString::fromLatin1(fileBytes(tool + QStringLiteral("/stat")))
                   .section(QLatin1Char(')'), -1)
                   .startsWith(QLatin1String(" Z")),
        qPrintable(started.first()));

    // Stopped while the signal waited to be taken: the failed install's line in the edition's
    // log comes no later than the signal's in the program's.
    const auto loggedAt = [](const QString &log, const QString &text) {
        const QString path = FileUtility::getInstance()->getLoggerPath() + log;
        const QStringList lines
            = QString::fromUtf8(fileBytes(path)).split(QLatin1Char('\n')).filter(text);
        return lines.isEmpty() ? QDateTime()
                               : QDateTime::fromString(lines.first().mid(1, 23),
                                   QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
    };
    const QDateTime stopped = loggedAt(QStringLiteral("TintoroDisplayTrayLogger.txt"),
        QStringLiteral("The install tool hangs.sh was stopped: the program is ending."));
    const QDateTime taken
        = loggedAt(QStringLiteral("DisplayLogger.txt"), QStringLiteral("SIGTERM received: "));
    QVERIFY2(stopped.isValid() && taken.isValid() && stopped <= taken,
        qPrintable(stopped.toString(Qt::ISODateWithMs) + QStringLiteral(" / ")
            + taken.toString(Qt::ISODateWithMs)));

    onlyTheSavedFileIsNew(before, QStringLiteral("Ended While Installing.icc"));
}

// The record names the displays it kept as they were named, whatever the names hold: the start's
// box shows them as the characters they are, its sentences in their order, and stays whole on
// the screen with its OK (the program's own checks).
void RunExits::startBoxShowsNamesAsWritten_data()
{
    QTest::addColumn<QString>("record"); // a display left with settings given up at a save
    QTest::addColumn<QString>("told");
    QTest::newRow("a name with markup")
        << "originals-name-markup.json"
        << "The monitor settings of <img src=\"logo.png\" width=\"1500\" height=\"900\">"
           "<h1>Ghost</h1> (ghost) could not be put back";
    QTest::newRow("a name with direction characters")
        << "originals-name-direction.json"
        << "The monitor settings of  Ghost 27  (x) (ghost) could not be put back";
    // Two entries of 246 controls another build kept, under a name of 251 characters: the box
    // fits the screen with its OK, its text scrolling, and the name wraps inside it.
    QTest::newRow("many controls not kept, a long name")
        << "originals-unknown-controls-2x246.json"
        << "that this version of the program does not keep were not put back";
}

void RunExits::startBoxShowsNamesAsWritten()
{
    QFETCH(QString, record);
    QFETCH(QString, told);
    freshStart();
    const QString path = DisplayOriginals::defaultRecordPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(QFile::copy(QStringLiteral(FIXTURES "/") + record, path));

    QStringList output;
    QVERIFY2(runProgram(QStringLiteral("start, a display named as the record says"), output),
        qPrintable(output.join('\n')));
    QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
    const QString message = output.filter(QStringLiteral("MESSAGE ")).value(0);
    QVERIFY2(message.contains(told), qPrintable(message));
}

void RunExits::seriesWaitsForThePutBack_data()
{
    QTest::addColumn<QStringList>("rows"); // the program's runs in turn
    QTest::newRow("after a crash, the adjustment unticked")
        << QStringList {QStringLiteral("leave monitor settings to put back"),
               QStringLiteral("straight on to a series while the monitor's settings go back")};
    QTest::newRow("Home after an adjustment, the adjustment ticked")
        << QStringList {QStringLiteral("home after an adjustment, then straight on to a series")};
}

// The user goes straight on to a series while the monitor's own settings are still going back,
// held by the monitor: after a crash (the contrast never answered), and after Home. Next waits,
// saying so; once they are back the run goes on, through the adjustment where it is ticked, and
// from the first patch to the last the monitor keeps its settings and no box shows over the
// patches. The saved profile's white is the display's (the program's own checks), and what the
// put-back came to is told after the run.
void RunExits::seriesWaitsForThePutBack()
{
    QFETCH(QStringList, rows);
    freshStart();
    QStringList output;
    for (const QString &row : qAsConst(rows)) {
        const bool killed = row.startsWith(QLatin1String("leave"));
        QVERIFY2(runProgram(row, output, killed), qPrintable(output.join('\n')));
        QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
        if (!killed)
            continue;
        holdMonitor(true);
        setMonitorFaults({QJsonObject {{QStringLiteral("kind"), QStringLiteral("null")},
            {QStringLiteral("code"), 0x12}, {QStringLiteral("count"), 1000}}});
    }
    QCOMPARE(output.filter(QStringLiteral("WHITE ")).size(), 1);
    if (rows.size() > 1) {
        const QString told = output.filter(QStringLiteral("MESSAGE ")).value(0);
        QVERIFY2(told.contains(QLatin1String("The monitor settings of ColorView 24 (lcd) could "
                                             "not be put back yet: contrast;")),
            qPrintable(told));
        // The brightness went back before the series, and stayed.
        QCOMPARE(displayState()
                     .value(kDisplays.first())
                     .toObject()
                     .value(QStringLiteral("controls"))
                     .toObject()
                     .value(QStringLiteral("brightness"))
                     .toDouble(),
            80.0);
    }
}

void RunExits::waitingBoxIsToldAtTheNextStart_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QVector<int>>("endSignals"); // sent once the series waits
    QTest::newRow("the window closed")
        << QStringLiteral("the start's box waiting on the patches, window closed")
        << QVector<int> {};
    QTest::newRow("SIGTERM, a logout")
        << QStringLiteral("ended from outside on the patches, the start's box waiting")
        << QVector<int> {SIGTERM};
}

// After a crash the monitor takes its brightness back and never answers for its contrast; the
// user goes straight on to a series, during which the start's box, which says so, waits. The
// program ends on the patches. The next start, the monitor answering again, tells that box's text
// with what it tells itself, in one box, and once.
void RunExits::waitingBoxIsToldAtTheNextStart()
{
    QFETCH(QString, row);
    QFETCH(QVector<int>, endSignals);
    freshStart();
    QStringList output;
    QVERIFY2(runProgram(QStringLiteral("leave monitor settings to put back"), output, true),
        qPrintable(output.join('\n')));
    holdMonitor(true);
    setMonitorFaults({QJsonObject {{QStringLiteral("kind"), QStringLiteral("null")},
        {QStringLiteral("code"), 0x12}, {QStringLiteral("count"), 1000}}});
    QVERIFY2(runProgram(row, output, false, endSignals), qPrintable(output.join('\n')));
    QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
    const QString waiting = output.filter(QStringLiteral("WAITING ")).value(0).mid(8);
    QVERIFY2(waiting.contains(QLatin1String("The monitor settings of ColorView 24 (lcd) could not "
                                            "be put back yet: contrast;")),
        qPrintable(output.join('\n')));

    setMonitorFaults({});
    holdMonitor(false);
    QVERIFY2(runProgram(QStringLiteral("start"), output), qPrintable(output.join('\n')));
    QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
    const QStringList told = output.filter(QStringLiteral("MESSAGE "));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QLatin1String("Put back as they were: ColorView 24 (lcd)."))
            && told.first().contains(waiting),
        qPrintable(told.first()));
    QVERIFY(!QFile::exists(FileUtility::getInstance()->getApplicationDataPath()
        + QStringLiteral("Messages Not Shown.json")));
}

void RunExits::updateReportWaitsForTheSeries_data()
{
    QTest::addColumn<QString>("row");
    QTest::newRow("found at the start")
        << QStringLiteral("a newer release found at the start, open as a series begins");
    QTest::newRow("asked for during the series")
        << QStringLiteral("a newer release asked for from the menu during a series");
}

// The update check's report of a newer release, open as a series begins or asked for from the
// menu while it measures, is not mapped on the X server while the patches show, and opens once
// the series is cancelled (the program's own checks).
void RunExits::updateReportWaitsForTheSeries()
{
    QFETCH(QString, row);
    freshStart();
    QStringList output;
    QVERIFY2(runProgram(row, output), qPrintable(output.join('\n')));
    QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
    const QString report = output.filter(QStringLiteral("REPORT ")).value(0);
    QVERIFY2(report.contains(QLatin1String("TintoroDisplay 999.0.0 is available")),
        qPrintable(output.join('\n')));
}

// After a crash, the start puts the monitor's brightness and contrast back; the monitor takes
// each request slowly, ignores the first write of the brightness and holds the request after it,
// and the user cancels the wait on Place Tintoro on Display. The page waits, saying so, for the
// brightness already on its way, and the series begins only once the monitor has let go and taken
// it: the monitor keeps its settings from the first patch to the last, the saved profile's white
// is the display's (the program's own checks), and the save tells the contrast it did not take,
// not the brightness it did.
void RunExits::cancelWaitsForAWriteOnItsWay()
{
    freshStart();
    QStringList output;
    QVERIFY2(runProgram(QStringLiteral("leave monitor settings to put back"), output, true),
        qPrintable(output.join('\n')));
    WorldState().updateSection(QStringLiteral("ddc"), [](QJsonObject &ddc) {
        ddc.insert(kDisplays.first(),
            QJsonObject {{QStringLiteral("delayMs"), kSlowMonitorMs},
                {QStringLiteral("faults"),
                    QJsonArray {QJsonObject {{QStringLiteral("kind"), QStringLiteral("ignoreSet")},
                        {QStringLiteral("code"), 0x10}, {QStringLiteral("count"), 1}}}}});
    });
    // The first write of the brightness wears the fault off; the request after it is held, a
    // slow request's time later at the most.
    std::atomic<bool> done {false};
    std::thread holder([&done] {
        while (!done && !monitorFaults().isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!done)
            holdMonitor(true);
    });
    const auto stopHolder = qScopeGuard([&done, &holder] {
        done = true;
        holder.join();
    });
    const QString row = QStringLiteral("cancel while a write of the put-back is on its way");
    QVERIFY2(runProgram(row, output), qPrintable(output.join('\n')));
    QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(), qPrintable(output.join('\n')));
    QCOMPARE(output.filter(QStringLiteral("WHITE ")).size(), 1);
    const QString saved = output.filter(QStringLiteral("SAVED ")).value(0);
    QVERIFY2(saved.contains(QLatin1String("The monitor settings of ColorView 24 (lcd) could not be "
                                          "put back before a profile was saved for it: contrast "
                                          "50;")),
        qPrintable(saved));
    QVERIFY2(!saved.contains(QLatin1String("brightness")), qPrintable(saved));
    const QJsonObject controls = displayState()
                                     .value(kDisplays.first())
                                     .toObject()
                                     .value(QStringLiteral("controls"))
                                     .toObject();
    QCOMPARE(controls.value(QStringLiteral("brightness")).toDouble(), 80.0);
    QCOMPARE(controls.value(QStringLiteral("contrast")).toDouble(), 20.0);
}

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--program") == 0) {
            g_row = QString::fromLocal8Bit(argv[i + 1]);
            int programArgc = 1;
            return runProgram(programArgc, argv);
        }
    }
    TestHome home;
    QCoreApplication app(argc, argv);
    RunExits test(home.path());
    const QStringList part = testFunctionsOfPart(test);
    if (argc == 1 && !part.isEmpty())
        return QTest::qExec(&test, QStringList {QString::fromLocal8Bit(argv[0])} + part);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runexits.moc"
