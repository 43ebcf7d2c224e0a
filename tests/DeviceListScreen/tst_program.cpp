// The real program, started by its own start-up function on an X server, driven by its widgets
// from a script that runs inside its event loop.
#include "../Common/TestHome.h"
#include "BaseLauncherView.h"
#include "FancyButtonWidget.h"
#include "SettingsStore.h"
#include "TintoroDisplayProgram.h"
#include "Utilities.h"
#include "WorldState.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {
int g_scriptResult = -1;
QStringList g_arguments;

BaseLauncherView *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<BaseLauncherView *>(widget))
            return window;
    }
    return nullptr;
}

QString stackPage()
{
    auto *stack = mainWindow()->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    return stack->currentWidget()->objectName();
}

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

bool menuIsShown()
{
    return stackPage() == QLatin1String("customPages")
        && visibleButton<FancyButtonWidget>(QStringLiteral("displayButton"));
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
    QTRY_VERIFY(mainWindow()->isVisible());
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
    QTRY_VERIFY((warning = QApplication::activeModalWidget()));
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
        QTRY_VERIFY(menuIsShown());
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
// The display page the user is looking at: a page in the main window, or a window of its own on
// the measured display.
QWidget *currentDisplayPage()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->isVisible() || !widget->isVisibleTo(widget->window()))
            continue;
        const QString type = QString::fromLatin1(widget->metaObject()->className());
        if (type.startsWith(QLatin1String("Display")) && type.endsWith(QLatin1String("View")))
            return widget;
    }
    return nullptr;
}
} // namespace

void ProgramWalk::calibratesTheDisplay()
{
    QVERIFY(menuIsShown());
    QTest::mouseClick(
        visibleButton<FancyButtonWidget>(QStringLiteral("displayButton")), Qt::LeftButton);
    // Every page that wants to be shown for this display, in the order the user meets them,
    // until the run ends back at the menu.
    QStringList visited;
    for (int step = 0; step < 40 && !menuIsShown(); ++step) {
        QWidget *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = currentDisplayPage()) || menuIsShown(), 20000);
        if (!page)
            break;
        visited << QString::fromLatin1(page->metaObject()->className());
        auto *next = visibleButton<QPushButton>(QStringLiteral("btnNext"));
        QVERIFY2(next, qPrintable(visited.last()));
        QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 60000);
        QTest::mouseClick(next, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(currentDisplayPage() != page || menuIsShown(), 120000);
    }
    QVERIFY2(menuIsShown(), qPrintable(visited.join(QLatin1String(", "))));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    if (BaseLauncherView *window = mainWindow())
        window->close();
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
    const int exitCode = execute(argc, argv);

    // What the finished run left behind, read as the next start would.
    bool ok = check(g_scriptResult == 0, "the script's tests passed");
    ok &= check(exitCode == 0, "the program exits with 0");
    const std::unique_ptr<QSettings> store = SettingsStore::open();
    QSettings &settings = *store;
    ok &= check(!settings.value(QStringLiteral("geometry")).toByteArray().isEmpty(),
        "\"geometry\" is written");
    WorldState::SleepInhibit inhibit;
    ok &= check(!WorldState().sleepInhibit(inhibit) || !inhibit.held,
        "the displays may sleep again after the program ended");
    ok &= check(settings.contains(QStringLiteral("lastCheckUpdate")),
        "the start-up update check finished and was dated");
    return ok ? 0 : 1;
}

#include "tst_program.moc"
