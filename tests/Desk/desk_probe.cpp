// Paints a colour of its own over each display of the simulated world, the way the measuring
// pages place their windows, then reads each display's centre the way the simulated colorimeter
// does, and prints one line per display: key, colour painted, colour read.
//
// With --hold: a program on the X server that has started one of its own, detached, as the
// program starts the tray; prints "program <pid>", "grandchild <pid>", "scope <mark>" and
// "ready", then runs until it is ended.
#include "../Common/HangGuard.h"
#include "IDisplayList.h"
#include "ScreenPatchesPainter.h"
#include "ScreenSampler.h"
#include "SimulatedDisplayList.h"
#include "SystemServices.h"
#include "World.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
// How long the painted windows may take to reach their screens: only a hang guard.
const int SHOW_TIMEOUT_MS = kHangGuardMs;
} // namespace

int hold(QApplication &app)
{
    QWidget window;
    window.show();
    qint64 grandchild = 0;
    if (!QProcess::startDetached(
            QStringLiteral("sleep"), {QStringLiteral("600")}, QString(), &grandchild)) {
        std::fprintf(stderr, "cannot start sleep\n");
        return 1;
    }
    std::printf("program %lld\ngrandchild %lld\nscope %s\nready\n",
        QCoreApplication::applicationPid(), grandchild, qgetenv("TINTORO_SCOPE").constData());
    std::fflush(stdout);
    return app.exec();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--hold")))
        return hold(app);
    World world;
    QString error;
    if (!World::load(World::worldFilePath(), world, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const SimulatedDisplayList worldDisplays(world);
    const QList<DisplayDescription> displays = SystemServices::instance().displayList().displays();
    std::vector<std::unique_ptr<QWidget>> windows;
    QList<QColor> painted;
    for (const DisplayDescription &display : displays) {
        const QColor colour = QColor::fromHsv((display.id * 97) % 360, 255, 120 + 40 * display.id);
        auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, colour);
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        ScreenPatchesPainter::placeOnScreen(window.get(), display.id);
        window->show();
        ScreenPatchesPainter::waitUntilOnScreen(window.get());
        // As the screen gives it back, 8 bits a channel: a colour made as HSV never equals one
        // read as RGB.
        painted.append(QColor(colour.rgb()));
        windows.push_back(std::move(window));
    }
    // Read once every window shows its colour, or once the time is up.
    QList<QColor> read;
    QElapsedTimer elapsed;
    elapsed.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        read.clear();
        for (const DisplayDescription &display : displays)
            read.append(ScreenSampler::centrePixel(worldDisplays.worldDisplay(display.id)->screen));
    } while (read != painted && elapsed.elapsed() < SHOW_TIMEOUT_MS);
    for (int i = 0; i < displays.size(); ++i) {
        std::printf("%s %s %s\n", qPrintable(displays.at(i).outputName),
            qPrintable(painted.at(i).name()),
            read.at(i).isValid() ? qPrintable(read.at(i).name()) : "none");
    }
    return 0;
}
