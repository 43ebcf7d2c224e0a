// A further instance for the single-instance tests. It claims an id (or the default one), reports
// what it found on stdout as key=value lines, then optionally sends a message or, when it is the
// first instance, serves messages until "quit" arrives on stdin.
//
//   singleinstance_helper [--id ID] [--send PERCENT_ENCODED_TEXT] [--serve]

#include "QtSingleApplication.h"

#include <QSocketNotifier>
#include <QTextStream>

#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

void report(const QString &key, const QString &value)
{
    QTextStream out(stdout);
    out << key << '=' << value << '\n';
    out.flush();
}

QString encoded(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

} // namespace

int main(int argc, char **argv)
{
    QString id;
    QString message;
    bool send = false;
    bool serve = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--id") == 0 && i + 1 < argc)
            id = QString::fromUtf8(argv[++i]);
        else if (std::strcmp(argv[i], "--send") == 0 && i + 1 < argc) {
            message = QString::fromUtf8(QByteArray::fromPercentEncoding(argv[++i]));
            send = true;
        } else if (std::strcmp(argv[i], "--serve") == 0)
            serve = true;
    }

    const std::unique_ptr<QtSingleApplication> app = id.isEmpty()
        ? std::make_unique<QtSingleApplication>(argc, argv)
        : std::make_unique<QtSingleApplication>(id, argc, argv);
    report(QStringLiteral("running"), QString::number(int(app->isRunning())));
    report(QStringLiteral("id"), app->id());

    if (send) {
        const bool sent = app->sendMessage(message);
        report(QStringLiteral("sent"), QString::number(int(sent)));
        return sent ? 0 : 1;
    }
    if (!serve || app->isRunning())
        return 0;

    QObject::connect(app.get(), &QtSingleApplication::messageReceived, app.get(),
        [](const QString &text) { report(QStringLiteral("received"), encoded(text)); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, app.get(), [&input, &app] {
        char buffer[64];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (count <= 0 || QByteArray(buffer, int(count)).contains("quit")) {
            input.setEnabled(false);
            app->quit();
        }
    });
    report(QStringLiteral("ready"), QStringLiteral("1"));
    return app->exec();
}
