// worldx [--no-x] [--tray-host] [--end-left-over] [--] program [arguments...]
//
// Runs `program` on a virtual X server with one screen per screen of the simulated world
// (TINTORO_SIM_WORLD, else the default world), each the size of its display. Everything the
// program starts carries this run's mark; once the program has ended, worldx waits for the
// suite's programs it left running (the tray) before it takes the X server down, or with
// --end-left-over ends them at once (what a test wants). --tray-host puts a system tray (trayer)
// on the X server, as on a desktop. --no-x gives no X server, only the mark.
//
// SIGTERM, SIGINT and SIGHUP sent to worldx go on to the program. Whatever worldx started ends
// with it, also when worldx is killed outright: the program, the X server and the tray host are
// sent SIGTERM by the kernel, and a keeper process ends the rest of the run's processes.
// worldx's exit status is the program's, 128 + the signal when a signal ended it.
#include "ChildProcess.h"
#include "ProcessScope.h"
#include "StopSignals.h"
#include "World.h"
#include "WorldXServer.h"

#include <QCoreApplication>
#include <QVector>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>

namespace {

bool stopRequested()
{
    return StopSignals::received() != 0;
}

int usage()
{
    std::fprintf(stderr,
        "usage: worldx [--no-x] [--tray-host] [--end-left-over] [--] program [arguments...]\n");
    return 2;
}

int statusOf(int status)
{
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

int runProgram(char **argv)
{
    ChildProcess::Options options;
    for (char **word = argv; *word; ++word)
        options.arguments.append(*word);
    pid_t pid = -1;
    QString error;
    {
        // Stop signals wait until the handler knows where to pass them on.
        const StopSignals::Blocker blocked;
        if (stopRequested())
            return 128 + StopSignals::received();
        pid = ChildProcess::start(options, &error);
        StopSignals::forwardTo(pid);
    }
    if (pid < 0) {
        std::fprintf(stderr, "worldx: %s\n", qPrintable(error));
        return 127;
    }
    // Ended but not reaped yet, the pid cannot be another process's when a signal is passed on.
    siginfo_t ended {};
    while (::waitid(P_PID, id_t(pid), &ended, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR)
            break;
    }
    StopSignals::forwardTo(-1);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 127;
    }
    return statusOf(status);
}

} // namespace

int main(int argc, char **argv)
{
    bool withX = true;
    bool endLeftOver = false;
    bool trayHost = false;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--no-x") == 0)
            withX = false;
        else if (std::strcmp(argv[first], "--tray-host") == 0)
            trayHost = true;
        else if (std::strcmp(argv[first], "--end-left-over") == 0)
            endLeftOver = true;
        else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        } else
            break;
    }
    if (first >= argc)
        return usage();
    ProcessScope scope;
    if (!scope.startKeeper())
        std::fprintf(stderr, "worldx: no keeper: what runs here may outlive worldx if it is killed\n");
    StopSignals::install();

    QCoreApplication app(first, argv);
    qputenv(ProcessScope::variable().constData(), scope.mark());

    WorldXServer server;
    if (withX) {
        const QString worldFile = World::worldFilePath();
        World world;
        QString error;
        QVector<QSize> screens;
        if (World::load(worldFile, world, &error))
            screens = WorldXServer::screenSizes(world, &error);
        if (screens.isEmpty() || !server.start(screens, &error)
            || (trayHost && !server.startTrayHost(&error))) {
            if (stopRequested())
                return 128 + StopSignals::received();
            std::fprintf(stderr, "worldx: %s\n", qPrintable(error));
            return 1;
        }
        qputenv("DISPLAY", server.display().toLocal8Bit());
        qunsetenv("WAYLAND_DISPLAY");
    }
    const int exitCode = runProgram(argv + first);
    if (!endLeftOver)
        scope.waitForSuitePrograms(stopRequested);
    scope.end();
    server.stop();
    scope.releaseKeeper();
    return exitCode;
}
