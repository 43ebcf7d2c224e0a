// Stands in for the install tool: records the arguments it was given and ends as told through
// the environment, so tests can see exactly what the shim passed and how it reads the result.
// With SHIM_FAKE_TOOL_DEFAULTS it first makes its profile (or SHIM_FAKE_TOOL_DEFAULT_PATH) the
// display's default in that file, as the real tool makes it the display's; with
// SHIM_FAKE_TOOL_KILLED it is then killed, with SHIM_FAKE_TOOL_SIGNAL by that signal. Before it
// ends it writes SHIM_FAKE_TOOL_FLOOD bytes of lines and then SHIM_FAKE_TOOL_STDERR (percent-
// encoded bytes decoded, so that it may hold a NUL) to its error output. With
// SHIM_FAKE_TOOL_CHILD it first starts a child that writes its process id into that file and
// waits until it is killed. With SHIM_FAKE_TOOL_NOTIFY it writes one byte into that file (a FIFO
// the caller watches) once it runs, after its child has started.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString record = qEnvironmentVariable("SHIM_FAKE_TOOL_RECORD");
    if (!record.isEmpty()) {
        QFile file(record);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(QJsonArray::fromStringList(app.arguments().mid(1))).toJson());
    }
    const QByteArray childFile = qgetenv("SHIM_FAKE_TOOL_CHILD");
    if (!childFile.isEmpty()) {
        int ready[2];
        if (::pipe(ready) != 0)
            return 70;
        const pid_t child = ::fork();
        if (child == 0) {
            // Only what is safe after a fork; the file is written whole before the tool goes on.
            char digits[24];
            int at = sizeof digits;
            for (pid_t pid = ::getpid(); pid > 0 && at > 0; pid /= 10)
                digits[--at] = char('0' + pid % 10);
            const int file = ::open(childFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (file >= 0) {
                const ssize_t length = ssize_t(sizeof digits) - at;
                if (::write(file, digits + at, size_t(length)) != length)
                    ::unlink(childFile.constData());
                ::close(file);
            }
            ::close(ready[1]);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char done = 0;
        if (child < 0 || ::read(ready[0], &done, 1) < 0)
            return 70;
    }
    const QByteArray notify = qgetenv("SHIM_FAKE_TOOL_NOTIFY");
    if (!notify.isEmpty()) {
        const int fifo = ::open(notify.constData(), O_WRONLY);
        if (fifo < 0 || ::write(fifo, "x", 1) != 1)
            return 71;
        ::close(fifo);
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
