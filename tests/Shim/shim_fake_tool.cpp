// Stands in for the install tool: records the arguments it was given and ends as told through
// the environment, so tests can see exactly what the shim passed and how it reads the result.
// With SHIM_FAKE_TOOL_DEFAULTS it first makes its profile (or SHIM_FAKE_TOOL_DEFAULT_PATH) the
// display's default in that file, as the real tool makes it the display's; with
// SHIM_FAKE_TOOL_KILLED it is then killed, with SHIM_FAKE_TOOL_SIGNAL by that signal. Before it
// ends it writes SHIM_FAKE_TOOL_FLOOD bytes of lines and then SHIM_FAKE_TOOL_STDERR (percent-
// encoded bytes decoded, so that it may hold a NUL) to its error output.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString record = qEnvironmentVariable("SHIM_FAKE_TOOL_RECORD");
    if (!record.isEmpty()) {
        QFile file(record);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(QJsonArray::fromStringList(app.arguments().mid(1))).toJson());
    }
    const QString defaults = qEnvironmentVariable("SHIM_FAKE_TOOL_DEFAULTS");
    const QStringList arguments = app.arguments();
    if (!defaults.isEmpty() && arguments.size() == 3) {
        const QString profile
            = qEnvironmentVariable("SHIM_FAKE_TOOL_DEFAULT_PATH", arguments.at(1));
        QFile file(defaults);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(QJsonObject {{arguments.at(2), profile}}).toJson());
    }
    const QByteArray line(79, '.');
    for (int flooded = 0; flooded < qEnvironmentVariableIntValue("SHIM_FAKE_TOOL_FLOOD");
         flooded += line.size() + 1)
        std::fprintf(stderr, "%s\n", line.constData());
    const QByteArray said = QByteArray::fromPercentEncoding(qgetenv("SHIM_FAKE_TOOL_STDERR"));
    std::fwrite(said.constData(), 1, size_t(said.size()), stderr);
    std::fflush(stderr);
    if (qEnvironmentVariableIntValue("SHIM_FAKE_TOOL_KILLED") == 1)
        std::raise(SIGKILL);
    if (qEnvironmentVariableIsSet("SHIM_FAKE_TOOL_SIGNAL"))
        std::raise(qEnvironmentVariableIntValue("SHIM_FAKE_TOOL_SIGNAL"));
    if (qEnvironmentVariableIntValue("SHIM_FAKE_TOOL_HANG") == 1) {
        for (;;)
            QThread::sleep(1);
    }
    return qEnvironmentVariableIntValue("SHIM_FAKE_TOOL_EXIT");
}
