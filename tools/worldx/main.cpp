// worldx [--no-x] [--tray-host] [--end-left-over] [--] program [arguments...]
//
// Runs `program` on a virtual X server with one screen per screen of the simulated world
// (TINTORO_SIM_WORLD, else the default world), each the size of its display. Everything the
// program starts carries this run's mark; once the program has ended, worldx waits for the
// suite's programs it left running (the tray) before it takes the X server down, or with
// --end-left-over ends them at once (what a test wants). --tray-host puts a system tray (trayer)
// on the X server, as on a desktop. --no-x gives no X server, only the mark.
#include "ProcessScope.h"
#include "World.h"
#include "WorldXServer.h"

#include <QCoreApplication>
#include <QVector>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

void requestStop(int)
{
    g_stopRequested = 1;
}

bool stopRequested()
{
    return g_stopRequested != 0;
}

int usage()
{
    std::fprintf(stderr,
        "usage: worldx [--no-x] [--tray-host] [--end-left-over] [--] program [arguments...]\n");
    return 2;
}

int runProgram(char **argv)
{
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ);
    if (spawned != 0) {
        std::fprintf(stderr, "worldx: cannot start %s: %s\n", argv[0], std::strerror(spawned));
        return 127;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 127;
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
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
    // Ctrl-C reaches the program too; worldx itself only has to clean up after it. (A handler,
    // unlike an ignored signal, is not passed on to the programs it starts.)
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    QCoreApplication app(first, argv);
    const ProcessScope scope;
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
    return exitCode;
}
