// Benchmark: what the calibration program costs while it waits for the user on a page with
// nothing to do: CPU time and wake-ups (context switches of all its threads) per second, and
// which threads woke. Each page is reached in a fresh process with a fresh home, walked there
// by its widgets as a user would; then the walk stops and the program is left alone.
//
//   worldx -- page_idle [seconds per page, default 30] [page...]
//
// Pages: "menu" (the menu page), "settings" (Choose Profile Settings), "place" (Place Tintoro
// on Display) and "align" (Align Tintoro, the projector run's instrument page). A row says when
// a default button glows on the page: the style repaints it every 33 ms, and on X each repaint
// also waits for the server, so such a page's cost is mostly the glow's.
#include "../../tests/Common/ProgramWidgets.h"
#include "../common/BenchHome.h"
#include "../common/ProcessCost.h"

#include "FancyButtonWidget.h"
#include "TintoroDisplayProgram.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

const char *const kChildVariable = "PAGE_IDLE_CHILD";

struct Page
{
    const char *name;
    const char *menuButton; // where the run starts on the menu page; none for the menu itself
    const char *view; // the page's view class
    const char *title;
};

const Page kPages[] = {
    {"menu", nullptr, nullptr, "menu page"},
    {"settings", "displayButton", "DisplayCalibrationSettingsPageView", "Choose Profile Settings"},
    {"place", "displayButton", "DisplayDevicePositionPageView", "Place Tintoro on Display"},
    {"align", "projectorButton", "DisplayDevicePositionPageView", "Align Tintoro"},
};

const Page *pageNamed(const QString &name)
{
    for (const Page &page : kPages) {
        if (name == QLatin1String(page.name))
            return &page;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// In the measured process: walk to the page, say so, and stop walking.

using ProgramWidgets::currentPage;
using ProgramWidgets::menuIsShown;
using ProgramWidgets::pageName;
using ProgramWidgets::turnDial;
using ProgramWidgets::visible;

class PageWalker : public QObject
{
public:
    explicit PageWalker(const Page &target)
        : _target(target)
    {
        connect(&_tick, &QTimer::timeout, this, &PageWalker::step);
        _tick.start(50);
        _clock.start();
    }

private:
    enum class State { Menu, Walk, Ambient, Reading, Leaving };

    void finish(const char *outcome)
    {
        _tick.stop();
        std::printf("%s\n", outcome);
        std::fflush(stdout);
    }

    // The style's glow animates a default button on screen: that page's cost includes it.
    void ready()
    {
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *button = qobject_cast<QPushButton *>(widget);
            if (button && button->isVisible() && button->isDefault()) {
                finish("ready, the default button glows");
                return;
            }
        }
        finish("ready");
    }

    // A box on the way (a first-start notice) is answered with its default button.
    bool answerDialog()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return false;
        QAbstractButton *button = nullptr;
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            button = box->defaultButton();
        for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
            if (!button && candidate->isDefault())
                button = candidate;
        }
        if (button)
            button->click();
        else
            dialog->accept();
        return true;
    }

    void step()
    {
        if (_clock.elapsed() > 180000) {
            finish(qPrintable(QStringLiteral("failed: the page was not reached, walked %1")
                                  .arg(_trail.join(QStringLiteral(" > ")))));
            return;
        }
        if (answerDialog())
            return;
        QPushButton *next = visible<QPushButton>(QStringLiteral("btnNext"));
        switch (_state) {
        case State::Menu:
            if (!menuIsShown(
                    QLatin1String(_target.menuButton ? _target.menuButton : "displayButton")))
                return;
            if (!_target.menuButton) {
                ready();
                return;
            }
            visible<FancyButtonWidget>(QLatin1String(_target.menuButton))->click();
            _state = State::Walk;
            return;
        case State::Walk:
            _page = currentPage();
            if (!_page)
                return;
            if (_trail.isEmpty() || _trail.last() != pageName(_page))
                _trail << pageName(_page);
            if (pageName(_page) == QLatin1String(_target.view)) {
                ready();
                return;
            }
            if (!next || !next->isEnabled()) {
                // The ambient page waits for a reading with the dial on ambient.
                if (visible<QPushButton>(QStringLiteral("btnMeasure"))) {
                    turnDial("ambient");
                    _state = State::Ambient;
                }
                return;
            }
            next->click();
            _state = State::Leaving;
            return;
        case State::Ambient:
            if (QPushButton *measure = visible<QPushButton>(QStringLiteral("btnMeasure"))) {
                if (measure->isEnabled()) {
                    measure->click();
                    _state = State::Reading;
                }
            }
            return;
        case State::Reading:
            if (next && next->isEnabled()) {
                turnDial("display");
                _state = State::Walk;
            }
            return;
        case State::Leaving:
            if (currentPage() != _page)
                _state = State::Walk;
            return;
        }
    }

    const Page &_target;
    State _state = State::Menu;
    QWidget *_page = nullptr;
    QStringList _trail; // the pages passed, for a walk that goes wrong
    QTimer _tick;
    QElapsedTimer _clock;
};

void startWalk()
{
    static PageWalker walker(*pageNamed(qEnvironmentVariable(kChildVariable)));
}

void scheduleWalk()
{
    if (pageNamed(qEnvironmentVariable(kChildVariable)))
        QTimer::singleShot(0, startWalk);
}
Q_COREAPP_STARTUP_FUNCTION(scheduleWalk)

// ---------------------------------------------------------------------------------------------
// The benchmark's side.

QProcessEnvironment freshHome(const QTemporaryDir &home, const char *page)
{
    // No update check, and no position notice on the way: the benchmark measures the page.
    QProcessEnvironment env
        = benchHome(home, "checkUpdatesAtStartup=false\nDevicePositionUserWarningHide=true\n");
    env.insert(QLatin1String(kChildVariable), QLatin1String(page));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

bool measurePage(const Page &page, const char *program, int seconds, QTextStream &out)
{
    QTemporaryDir home;
    QProcess child;
    child.setProcessEnvironment(freshHome(home, page.name));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setProgram(QString::fromLocal8Bit(program));
    child.start();
    if (!child.waitForStarted())
        return false;
    QByteArray said;
    while (!said.contains('\n') && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        said += child.readAllStandardOutput();
    }
    if (!said.startsWith("ready")) {
        QTextStream(stderr) << page.name << ": " << said.trimmed() << '\n';
        child.kill();
        child.waitForFinished();
        return false;
    }
    // Whatever reaching the page started settles first.
    QThread::sleep(3);
    const ProcessCost::Sample before = ProcessCost::sample(child.processId());
    QElapsedTimer clock;
    clock.start();
    QThread::sleep(unsigned(seconds));
    const ProcessCost::Sample after = ProcessCost::sample(child.processId());
    const double elapsed = clock.elapsed() / 1000.0;
    const bool running = child.state() == QProcess::Running;
    child.terminate();
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished();
    }
    if (!running)
        return false;
    const double cpu = after.cpuSeconds - before.cpuSeconds;
    const qint64 wakeUps = ProcessCost::wakeUps(before, after);
    const QString glow
        = said.contains("glows") ? QStringLiteral(", the default button glows") : QString();
    out << QStringLiteral("%1 (%2%3): %4 s, CPU %5 ms (%6 %), wake-ups %7 (%8 per second)\n")
               .arg(QLatin1String(page.name), QLatin1String(page.title), glow)
               .arg(elapsed, 0, 'f', 1)
               .arg(cpu * 1000, 0, 'f', 0)
               .arg(cpu / elapsed * 100, 0, 'f', 2)
               .arg(wakeUps)
               .arg(wakeUps / elapsed, 0, 'f', 1)
        << QStringLiteral("    threads: %1\n")
               .arg(ProcessCost::threadWakeUps(before, after, elapsed));
    out.flush();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (pageNamed(qEnvironmentVariable(kChildVariable))) {
        QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
        return execute(argc, argv);
    }
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    QList<const Page *> pages;
    for (int i = 2; i < argc; ++i) {
        const Page *page = pageNamed(QString::fromLocal8Bit(argv[i]));
        if (!page) {
            QTextStream(stderr) << "page_idle: no page " << argv[i] << '\n';
            return 2;
        }
        pages << page;
    }
    if (pages.isEmpty()) {
        for (const Page &page : kPages)
            pages << &page;
    }
    if (seconds <= 0 || !qEnvironmentVariableIsSet("DISPLAY")) {
        QTextStream(stderr)
            << "usage: worldx -- page_idle [seconds] [menu|settings|place|align...]\n";
        return 2;
    }
    bool ok = true;
    for (const Page *page : qAsConst(pages)) {
        if (!measurePage(*page, argv[0], seconds, out)) {
            QTextStream(stderr) << "page_idle: " << page->name << " could not be measured\n";
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
