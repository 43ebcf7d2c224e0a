// Adds one to the "count" of a state section, many times: a writer racing other writers.
// Usage: worldstate_counter <state folder> <section> <times>
#include "WorldState.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    WorldState state(args.at(1));
    const int times = args.at(3).toInt();
    for (int i = 0; i < times; ++i) {
        const bool ok = state.updateSection(args.at(2), [](QJsonObject &section) {
            section.insert(
                QStringLiteral("count"), section.value(QStringLiteral("count")).toInt() + 1);
        });
        if (!ok)
            return 1;
    }
    return 0;
}
