// Benchmark: how long the calibration program takes from process start to its menu page, and
// how much memory it holds there. Each run is a fresh process with a fresh home; the splash
// screen's minimum showing time does not delay the menu and is not counted.
//
//   startup [runs]          (on an X server, or with QT_QPA_PLATFORM=offscreen)
#include "../common/BenchHome.h"

#include "BaseLauncherView.h"
#include "FancyButtonWidget.h"
#include "TintoroDisplayProgram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
double monotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

bool menuShown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<BaseLauncherView *>(widget);
        if (!window || !window->isVisible())
            continue;
        for (auto *button : window->findChildren<FancyButtonWidget *>(QStringLiteral("displayButton")))
            if (button->isVisible())
                return true;
    }
    return false;
}

// In the measured process: report the moment the menu is up, then close the window.
void watchForMenu()
{
    if (!qEnvironmentVariableIsSet("STARTUP_BENCH_CHILD"))
        return;
    if (QThread::currentThread()->loopLevel() == 0 || !menuShown()) {
        QTimer::singleShot(1, watchForMenu);
        return;
    }
    std::printf("menu %.3f rss %ld\n", monotonicMs(), residentKiB());
    std::fflush(stdout);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<BaseLauncherView *>(widget))
            widget->close();
    }
}

void scheduleWatch()
{
    QTimer::singleShot(0, watchForMenu);
}
Q_COREAPP_STARTUP_FUNCTION(scheduleWatch)

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("STARTUP_BENCH_CHILD")) {
        QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
        return execute(argc, argv);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> times;
    std::vector<double> memory;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        // No update check at start-up: the benchmark measures the program, not the network.
        QProcessEnvironment env = benchHome(home, "checkUpdatesAtStartup=false\n");
        env.insert(QStringLiteral("STARTUP_BENCH_CHILD"), QStringLiteral("1"));

        QProcess child;
        child.setProcessEnvironment(env);
        child.setProgram(QString::fromLocal8Bit(argv[0]));
        const double started = monotonicMs();
        child.start();
        if (!child.waitForFinished(120000)) {
            std::fprintf(stderr, "run %d did not finish\n", run + 1);
            return 1;
        }
        const QList<QByteArray> words = child.readAllStandardOutput().split(' ');
        const int at = words.indexOf("menu");
        if (at < 0 || at + 3 >= words.size()) {
            std::fprintf(stderr, "run %d never showed the menu page\n", run + 1);
            return 1;
        }
        times.push_back(words.at(at + 1).toDouble() - started);
        memory.push_back(words.at(at + 3).trimmed().toDouble() / 1024.0);
        std::printf("run %d: menu page after %.1f ms, resident %.1f MiB\n", run + 1, times.back(),
            memory.back());
    }
    std::printf("median of %d runs: %.1f ms to the menu page, %.1f MiB resident\n", runs,
        median(times), median(memory));
    std::printf("fastest %.1f ms, slowest %.1f ms\n", *std::min_element(times.begin(), times.end()),
        *std::max_element(times.begin(), times.end()));
    return 0;
}
