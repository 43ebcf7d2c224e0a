// The real program, started by its own start-up function on an X server, driven by its widgets
// from a script that runs inside its event loop.
#include "../Common/HangGuard.h"
#include "../Common/ProgramWidgets.h"
#include "../Common/TestHome.h"
#include "BaseLauncherView.h"
#include "DisplayMeasurePatchesView.h"
#include "DisplaySavePageView.h"
#include "FancyButtonWidget.h"
#include "ProfileAccuracy.h"
#include "SettingsStore.h"
#include "TintoroDisplayProgram.h"
#include "Utilities.h"
#include "WorldState.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>

#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {
int g_scriptResult = -1;
// Whether the walk ended with a profile of its own on the display.
bool g_profileMade = false;
QStringList g_arguments;

using ProgramWidgets::currentPage;
using ProgramWidgets::mainWindow;
using ProgramWidgets::menuIsShown;
using ProgramWidgets::turnDial;

// The visible button of that name: old trees may still hold hidden ones.
template<typename Button> Button *visibleButton(const QString &name)
{
    for (Button *button : mainWindow()->findChildren<Button *>(name)) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QString settingsFile()
{
    return QSettings().fileName();
}

QString logFile(const QString &name)
{
    return Utilities::getInstance()->getLogFolder() + name;
}

} // namespace

class ProgramWalk : public QObject
{
    Q_OBJECT
private slots:
    void startsAtTheMenuPage();
    void secondInstanceLeavesAtOnce();
    void threeBranchRestarts();
    void helpMenuOpensPreferences();
    void calibratesTheDisplay();

private:
    // Ends a run that has left the menu: Home on the page shown, confirmed.
    void goHome();
};

void ProgramWalk::startsAtTheMenuPage()
{
    QVERIFY(mainWindow());
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kHangGuardMs);
    QCOMPARE(mainWindow()->windowTitle(), QStringLiteral("Devurod Av Ezudozo & Dazadovav"));
    QCOMPARE(mainWindow()->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->size(),
        QSize(980, 660));
    // The user cannot resize it.
    QCOMPARE(mainWindow()->minimumSize(), mainWindow()->maximumSize());
    QVERIFY(menuIsShown());
    QVERIFY(visibleButton<FancyButtonWidget>(QStringLiteral("projectorButton")));
    // The displays are kept awake while the program runs.
    WorldState::SleepInhibit inhibit;
    QVERIFY(WorldState().sleepInhibit(inhibit));
    QVERIFY(inhibit.held);
    QCOMPARE(QApplication::applicationName(), QStringLiteral("TintoroDisplay"));
}

void ProgramWalk::secondInstanceLeavesAtOnce()
{
    const QByteArray settingsBefore = fileBytes(settingsFile());
    const QByteArray logBefore = fileBytes(logFile(QStringLiteral("DisplayLogger.txt")));
    const QByteArray miscBefore = fileBytes(logFile(QStringLiteral("Misc.txt")));
    QProcess second;
    second.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/TintoroDisplay"));
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start();
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // It opened no log (which would have emptied the first instance's), wrote no setting.
    QCOMPARE(fileBytes(settingsFile()), settingsBefore);
    QCOMPARE(fileBytes(logFile(QStringLiteral("DisplayLogger.txt"))), logBefore);
    QCOMPARE(fileBytes(logFile(QStringLiteral("Misc.txt"))), miscBefore);
    QVERIFY(menuIsShown());
}

void ProgramWalk::goHome()
{
    auto *home = visibleButton<QPushButton>(QStringLiteral("btnHome"));
    QVERIFY(home);
    QTest::mouseClick(home, Qt::LeftButton);
    QWidget *warning = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((warning = QApplication::activeModalWidget()), kHangGuardMs);
    auto *buttons = warning->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    buttons->button(QDialogButtonBox::Ok) ? buttons->button(QDialogButtonBox::Ok)->click()
                                          : buttons->buttons().first()->click();
}

void ProgramWalk::threeBranchRestarts()
{
    for (const char *choice : {"displayButton", "projectorButton", "displayButton"}) {
        auto *button = visibleButton<FancyButtonWidget>(QLatin1String(choice));
        QVERIFY2(button, choice);
        QTest::mouseClick(button, Qt::LeftButton);
        if (!menuIsShown())
            goHome();
        QTRY_VERIFY_WITH_TIMEOUT(menuIsShown(), kHangGuardMs);
        // Let the replaced tree go, as the event loop would between two clicks of a user.
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void ProgramWalk::helpMenuOpensPreferences()
{
    QMenu *menu = mainWindow()->helpMenu();
    QVERIFY(menu);
    menu->actions().at(0)->trigger();
    QWidget *preferences = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("PreferencesClass") && widget->isVisible())
            preferences = widget;
    }
    QVERIFY(preferences);
    QTest::keyClick(preferences, Qt::Key_Escape);
    QVERIFY(!preferences->isVisible());
}

namespace {
// Saves the screen as the user sees it when TINTORO_PAGE_GRABS names a folder, to look at.
void grabScreen(const QString &name)
{
    const QString folder = qEnvironmentVariable("TINTORO_PAGE_GRABS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(folder).filePath(name + QStringLiteral(".png")));
}
} // namespace

void ProgramWalk::calibratesTheDisplay()
{
    QVERIFY(menuIsShown());
    QTest::mouseClick(
        visibleButton<FancyButtonWidget>(QStringLiteral("displayButton")), Qt::LeftButton);
    // A dialog a page opens is read and answered as a user would: its default button, or its
    // only one.
    QStringList messages;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&messages] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A user answers a dialog once it is on the screen. (Closed before the X server has
        // mapped it, the dialog would be given the focus after it is gone.)
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        QAbstractButton *button = nullptr;
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            messages << box->text();
            button = box->defaultButton();
        } else {
            messages << dialog->windowTitle();
            for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
                if (!button || candidate->isDefault())
                    button = candidate;
            }
        }
        qInfo("Dialog: %s", qPrintable(messages.last()));
        const QList<QAbstractButton *> buttons = dialog->findChildren<QAbstractButton *>();
        if (!button && !buttons.isEmpty())
            button = buttons.first();
        if (button)
            button->click();
    });
    answerer.start(100);
    // Every page that wants to be shown for this display, in the order the user meets them,
    // until the run ends back at the menu.
    QStringList visited;
    for (int step = 0; step < 40 && !menuIsShown(); ++step) {
        QWidget *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = currentPage()) || menuIsShown(), 20000);
        if (!page)
            break;
        visited << QString::fromLatin1(page->metaObject()->className());
        qInfo("Page: %s", qPrintable(visited.last()));
        grabScreen(QStringLiteral("%1-%2")
                       .arg(visited.size(), 2, 10, QLatin1Char('0'))
                       .arg(visited.last()));
        if (auto *patches = qobject_cast<DisplayMeasurePatchesView *>(page)) {
            // The series runs by itself; its wait after each painted patch is cut short.
            patches->setSleeper([](unsigned long) {});
            QTRY_VERIFY_WITH_TIMEOUT(currentPage() != page, 180000);
            continue;
        }
        if (QLatin1String(page->metaObject()->className()) == "DisplayMonitorAmbientPageView")
            turnDial("ambient");
        if (auto *measure = visibleButton<QPushButton>(QStringLiteral("btnMeasure"))) {
            // A reading of the room: the dial to its room-light position, Measure, and back.
            turnDial("ambient");
            QTRY_VERIFY_WITH_TIMEOUT(measure->isEnabled(), 20000);
            QTest::mouseClick(measure, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(
                visibleButton<QPushButton>(QStringLiteral("btnNext"))->isEnabled(), 60000);
            turnDial("display");
        }
        if (qobject_cast<DisplaySavePageView *>(page)) {
            auto *name = page->findChild<QLineEdit *>(QStringLiteral("txtProfileName"));
            QVERIFY(name && name->isVisible());
            name->clear();
            QTest::keyClicks(name, QStringLiteral("Walk Profile"));
            QTest::mouseClick(
                page->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        }
        auto *next = visibleButton<QPushButton>(QStringLiteral("btnNext"));
        QVERIFY2(next, qPrintable(visited.last()));
        if (visited.size() == 1) {
            // The page's Help button opens its page in the program's help window.
            QTest::mouseClick(
                visibleButton<QPushButton>(QStringLiteral("btnHelp")), Qt::LeftButton);
            QTextBrowser *help = BaseLauncherView::helpWidget();
            QVERIFY(help && help->isVisible());
            QVERIFY(!help->toPlainText().trimmed().isEmpty());
            // Beside the main window on its screen, not over the wizard's header.
            QTRY_VERIFY_WITH_TIMEOUT(
                !help->frameGeometry().intersects(mainWindow()->frameGeometry()), kHangGuardMs);
            QCOMPARE(QGuiApplication::screenAt(help->frameGeometry().center()),
                QGuiApplication::screenAt(mainWindow()->frameGeometry().center()));
            help->hide();
        }
        QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 60000);
        QTest::mouseClick(next, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(currentPage() != page || menuIsShown(), 120000);
    }
    qInfo("Pages walked: %s", qPrintable(visited.join(QLatin1String(", "))));
    QVERIFY2(menuIsShown(), qPrintable(visited.join(QLatin1String(", "))));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!visited.contains(QLatin1String("DisplaySavePageView")))
        return;

    // Next after the save started the tray program for real, on this world and state: it runs,
    // and its log says it started.
    QTRY_COMPARE_WITH_TIMEOUT(Utilities::getInstance()->numInstancesOfProcessRunning(
                                  QStringLiteral("TintoroDisplayTray")),
        1, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(
        fileBytes(logFile(QStringLiteral("BroltTrayLogger.txt"))).contains("Tray started"), 60000);

    // The run's profile is the display's own now, its video-card table loaded, and it describes
    // the display as well as the profile benchmark requires of the engine.
    QString installed;
    QVERIFY(WorldState().defaultProfile(QStringLiteral("lcd"), installed));
    QCOMPARE(QFileInfo(installed).completeBaseName(), QStringLiteral("Walk Profile"));
    QVERIFY(installed.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icc/")));
    QVector<quint16> loaded;
    QVERIFY(WorldState().gammaTable(QStringLiteral("lcd"), loaded));
    ProfileAccuracy accuracy;
    QVector<quint16> profileTable;
    QVERIFY2(accuracy.measure(installed, profileTable), qPrintable(accuracy.error));
    QCOMPARE(loaded, profileTable);
    qInfo("Profile against the panel: mean %.2f, max %.2f CIEDE2000", accuracy.mean, accuracy.max);
    QVERIFY(accuracy.mean <= 0.6);
    QVERIFY(accuracy.max <= 2.0);
    g_profileMade = true;
}

namespace {
void runScript()
{
    // Start-up lets events through while the splash shows; the walk starts with the event loop.
    if (QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(10, runScript);
        return;
    }
    ProgramWalk walk;
    g_scriptResult = QTest::qExec(&walk, g_arguments);
    // The user leaves with the help window and the preferences still open: the program ends
    // all the same (the test would run into its time limit otherwise).
    if (BaseLauncherView *window = mainWindow()) {
        window->onPreferences();
        BaseLauncherView::helpWidget()->show();
        window->close();
    }
}

void scheduleScript()
{
    QTimer::singleShot(0, runScript);
}
Q_COREAPP_STARTUP_FUNCTION(scheduleScript)

bool check(bool condition, const char *what)
{
    if (!condition)
        std::fprintf(stderr, "FAIL after exit: %s\n", what);
    return condition;
}
} // namespace

int main(int argc, char **argv)
{
    TestHome home;
    for (int i = 0; i < argc; ++i)
        g_arguments << QString::fromLocal8Bit(argv[i]);
    // The program's own name, so that its single-instance key is the real program's.
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
    // The start-up update check reads a local appcast that offers nothing newer.
    QTemporaryDir feedFolder;
    QFile feed(feedFolder.filePath(QStringLiteral("appcast.xml")));
    feed.open(QIODevice::WriteOnly);
    feed.write("<rss version=\"2.0\" xmlns:twilight=\"http://www.varnex.example/xml-namespaces/"
               "twilight\"><channel><item><enclosure url=\"https://www.varnex.example/x\" "
               "twilight:version=\"1.0.0\"/></item></channel></rss>");
    feed.close();
    SettingsStore::open()->setValue(
        QStringLiteral("updateURL"), QUrl::fromLocalFile(feed.fileName()).toString());
    // The panel needs no time to settle between two patches.
    SettingsStore::open()->setValue(QStringLiteral("settleTime"), 0);
    const int exitCode = execute(argc, argv);

    // What the finished run left behind, read as the next start would.
    bool ok = check(g_scriptResult == 0, "the script's tests passed");
    ok &= check(exitCode == 0, "the program exits with 0");
    const std::unique_ptr<QSettings> store = SettingsStore::open();
    QSettings &settings = *store;
    ok &= check(!settings.value(QStringLiteral("geometry")).toByteArray().isEmpty(),
        "\"geometry\" is written");
    const QString logs = Utilities::getInstance()->getLogFolder();
    ok &= check(QFileInfo(logs + QStringLiteral("DisplayLogger.txt")).size() > 0,
        "the display log is written");
    ok &= check(QFileInfo(logs + QStringLiteral("MeasuredPatchesLogger.txt")).exists(),
        "the measurement log is there");
    if (g_profileMade) {
        QString installed;
        ok &= check(WorldState().defaultProfile(QStringLiteral("lcd"), installed)
                && QFileInfo(installed).completeBaseName() == QLatin1String("Walk Profile"),
            "at quit the display keeps the run's new profile");
        ok &= check(QFileInfo(logs + QStringLiteral("MeasuredPatchesLogger.txt")).size() > 0,
            "the measured patches are logged");
    }
    WorldState::SleepInhibit inhibit;
    ok &= check(!WorldState().sleepInhibit(inhibit) || !inhibit.held,
        "the displays may sleep again after the program ended");
    ok &= check(settings.contains(QStringLiteral("lastCheckUpdate")),
        "the start-up update check finished and was dated");
    return ok ? 0 : 1;
}

#include "tst_program.moc"
