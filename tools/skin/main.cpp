// Paints the look's images into a folder: skin pieces, single images, "skin.cfg" and the
// program's other pictures.
#include "PicturePainter.h"
#include "SkinPainter.h"
#include "TrayPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // Painting needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: skin <output folder>\n";
        return 2;
    }
    const QString folder = args.at(1);
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "skin: cannot create " << folder << '\n';
        return 1;
    }

    SkinPainter skin(folder);
    PicturePainter pictures(folder);
    TrayPictures trayPictures(folder);
    const bool skinOk = skin.paintAll();
    const bool picturesOk = pictures.paintAll();
    const bool trayPicturesOk = trayPictures.paintAll();
    QTextStream(stdout) << "skin: " << skin.filesWritten() << " skin files and "
                        << pictures.filesWritten() + trayPictures.filesWritten() << " pictures in "
                        << folder << '\n';
    return skinOk && picturesOk && trayPicturesOk ? 0 : 1;
}
