// Another process on the same world: reads and changes the OS services through the backend
// TINTORO_PLATFORM picks, as a second program of the suite would.
// Usage: system_probe <command> [arguments]
#include "IBacklight.h"
#include "IDisplayList.h"
#include "IGammaTables.h"
#include "IProcesses.h"
#include "IProfileStore.h"
#include "ISleepInhibitor.h"
#include "SystemServices.h"
#include "TestSupport.h"

#include <QGuiApplication>

#include <memory>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

// Flushed after each line, so the test reading the pipe gets it at once, not when the probe exits.
void print(const QString &line)
{
    QTextStream(stdout) << line << '\n';
    fflush(stdout);
}

// Returns at end of file or on a read error.
void waitForStdinToClose()
{
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) { }
}

} // namespace

int main(int argc, char *argv[])
{
    // "core" as the first argument runs the probe as a program without a GUI, like the install tool.
    const bool coreOnly = argc > 1 && qstrcmp(argv[1], "core") == 0;
    std::unique_ptr<QCoreApplication> app;
    if (coreOnly)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QGuiApplication>(argc, argv);
    // Skips the program name and, for a core probe, the word "core", so the command is always
    // args.at(0).
    const QStringList args = app->arguments().mid(coreOnly ? 2 : 1);
    // Exit code 2 means a usage error, as opposed to 1 for a service call that failed.
    if (args.isEmpty())
        return 2;
    const QString command = args.at(0);
    // Missing or non-numeric, the display id becomes 0.
    const int id = args.value(1).toInt();
    SystemServices &services = SystemServices::instance();

    if (command == QLatin1String("displays")) {
        for (const DisplayDescription &d : services.displayList().displays()) {
            print(TestSupport::describe(d));
        }
        return 0;
    }
    if (command == QLatin1String("get-gamma")) {
        GammaTable table;
        if (!services.gammaTables().gammaTable(id, table))
            return 1;
        QStringList numbers;
        for (quint16 v : qAsConst(table))
            numbers.append(QString::number(v));
        print(numbers.join(QLatin1Char(' ')));
        return 0;
    }
    // The command needs an id and three exponents. The same powerTable builds the table here and
    // in a test, so the two can compare values exactly.
    if (command == QLatin1String("set-gamma") && args.size() == 5) {
        const GammaTable table = TestSupport::powerTable(
            args.at(2).toDouble(), args.at(3).toDouble(), args.at(4).toDouble());
        return services.gammaTables().setGammaTable(id, table) ? 0 : 1;
    }
    if (command == QLatin1String("get-profile")) {
        print(services.profileStore().defaultProfile(id));
        return 0;
    }
    if (command == QLatin1String("set-profile") && args.size() == 3)
        return services.profileStore().setDefaultProfile(id, args.at(2)) ? 0 : 1;
    if (command == QLatin1String("is-held")) {
        print(services.sleepInhibitor().isHeld() ? QStringLiteral("1") : QStringLiteral("0"));
        return 0;
    }
    // "held" is printed only after inhibit succeeds. With "hold", the hold lasts until the test
    // closes standard input and is then released.
    if (command == QLatin1String("hold") || command == QLatin1String("hold-and-die")) {
        if (!services.sleepInhibitor().inhibit(args.value(1)))
            return 1;
        print(QStringLiteral("held"));
        if (command == QLatin1String("hold-and-die"))
            _exit(0); // as a crash would: nothing is released
        waitForStdinToClose();
        services.sleepInhibitor().release();
        return 0;
    }
    if (command == QLatin1String("set-backlight") && args.size() == 3)
        return services.backlight().setBrightness(id, args.at(2).toDouble()) ? 0 : 1;
    // The first argument is the program and any further ones are its arguments.
    if (command == QLatin1String("start") && args.size() >= 2)
        return services.processes().startDetached(args.at(1), args.mid(2)) ? 0 : 1;
    if (command == QLatin1String("open") && args.size() == 2)
        return services.processes().openUrl(QUrl(args.at(1))) ? 0 : 1;
    // An unknown command, or a known one with the wrong number of arguments, ends here.
    return 2;
}
