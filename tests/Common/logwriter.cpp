// Stands in for the other program in the log tests: writes numbered lines into a named log.
//   logwriter <log name> <writer name> <count>
// or hands Qt's messages to a named log, warns once while it runs and once more as the process
// ends, after its static data is gone:
//   logwriter --qt-messages <log name>

#include "Logger.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
// Made before the loggers' own static data (this file is linked first), so torn down after it.
struct WarningAtTheEnd
{
    ~WarningAtTheEnd()
    {
        if (armed)
            qWarning("a warning at the end of the process");
    }
    bool armed = false;
} warningAtTheEnd;
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--qt-messages")) {
        warningAtTheEnd.armed = true;
        Logger::takeOverQtMessages(arguments.at(2));
        qWarning("a warning while the program runs");
        return 0;
    }
    if (arguments.size() != 4)
        return 2;
    Logger *logger = Logger::getInstance(arguments.at(1));
    const int count = arguments.at(3).toInt();
    for (int i = 0; i < count; ++i)
        logger->message(QStringLiteral("%1 line %2").arg(arguments.at(2)).arg(i));
    return 0;
}
