// Paints the look's images into a folder: skin pieces, single images, "skin.cfg" and the
// program's other pictures, each area of the program from its own painter.
#include "DisplayChoicePictures.h"
#include "MeasuringPictures.h"
#include "PicturePainter.h"
#include "SavePagePictures.h"
#include "SkinPainter.h"
#include "TrayPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// Runs one painter; false when any of its files could not be written.
template <typename Painter>
bool paint(const QString &folder, int &written)
{
    Painter painter(folder);
    const bool ok = painter.paintAll();
    written += painter.filesWritten();
    return ok;
}

} // namespace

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

    int skinFiles = 0;
    int pictures = 0;
    const bool skinOk = paint<SkinPainter>(folder, skinFiles);
    bool picturesOk = paint<PicturePainter>(folder, pictures);
    picturesOk = paint<DisplayChoicePictures>(folder, pictures) && picturesOk;
    picturesOk = paint<MeasuringPictures>(folder, pictures) && picturesOk;
    picturesOk = paint<SavePagePictures>(folder, pictures) && picturesOk;
    picturesOk = paint<TrayPictures>(folder, pictures) && picturesOk;
    QTextStream(stdout) << "skin: " << skinFiles << " skin files and " << pictures
                        << " pictures in " << folder << '\n';
    return skinOk && picturesOk ? 0 : 1;
}
