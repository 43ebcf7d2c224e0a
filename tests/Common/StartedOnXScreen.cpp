#include "StartedOnXScreen.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <algorithm>

#include <X11/Xlib.h>

namespace StartedOnXScreen {

namespace {
// Set in a child: a child started on the wrong screen must fail, not start another child.
const char kChildVariable[] = "TINTORO_TEST_ROW_CHILD";
// A generous bound on one row in a child, sanitizers and all; a row takes seconds.
const int kChildTimeoutMs = 300000;
} // namespace

int own()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    const int screen = DefaultScreen(display);
    XCloseDisplay(display);
    return screen;
}

Verdict runCurrentRowOn(int screen, QString *output)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        *output = QStringLiteral("a child for X screen %1 started on X screen %2")
                      .arg(screen)
                      .arg(own());
        return Verdict::Failed;
    }
    // ":N" or ":N.s", with or without a host before the colon.
    QString display = qEnvironmentVariable("DISPLAY");
    const int dot = display.indexOf(QLatin1Char('.'), display.lastIndexOf(QLatin1Char(':')));
    if (dot >= 0)
        display.truncate(dot);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("DISPLAY"), display + QLatin1Char('.') + QString::number(screen));
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {function + QLatin1Char(':') + row});
    const bool ended = child.waitForFinished(kChildTimeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    *output = QString::fromLocal8Bit(child.readAll());
    if (!ended) {
        output->prepend(QStringLiteral("the child did not end\n"));
        return Verdict::Failed;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return Verdict::Failed;
    // A child that finds no such row says so and still ends well: the row's own line decides.
    const QString ofRow = QStringLiteral("::%1(%2)").arg(function, row);
    const QStringList lines = output->split(QLatin1Char('\n'));
    const auto said = [&](const char *verdict) {
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) {
            return line.startsWith(QLatin1String(verdict)) && line.contains(ofRow);
        });
    };
    if (said("PASS"))
        return Verdict::Passed;
    return said("SKIP") ? Verdict::Skipped : Verdict::Failed;
}

} // namespace StartedOnXScreen
