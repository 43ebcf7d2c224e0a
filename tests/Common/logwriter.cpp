// Stands in for the other program in the log tests: writes numbered lines into a named log.
//   logwriter <log name> <writer name> <count>

#include "Logger.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    Logger *logger = Logger::getInstance(arguments.at(1));
    const int count = arguments.at(3).toInt();
    for (int i = 0; i < count; ++i)
        logger->message(QStringLiteral("%1 line %2").arg(arguments.at(2)).arg(i));
    return 0;
}
