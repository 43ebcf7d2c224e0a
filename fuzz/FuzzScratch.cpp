/*
 * Gives the fuzz targets one Qt application object and one temporary folder, each made on the
 * first call and kept in a function static. writeFile asks folder() for its path, so the scratch
 * folder exists before any input is written into it.
 */
#include "FuzzScratch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace FuzzScratch {

void ensureApplication(Application kind)
{
    // Kept to the end of the process: destroyed at exit it would outlive Qt's own statics.
    static QCoreApplication *app = nullptr;
    if (app)
        return;
    // These are static because the application object keeps references to argc and argv for as
    // long as it lives.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (kind == Application::Widgets) {
        // A platform the caller already chose is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
    } else {
        app = new QCoreApplication(argc, argv);
    }
}

QString folder()
{
    static QTemporaryDir scratch;
    // An empty path means no scratch folder could be made, and writeFile reports that as failure.
    return scratch.isValid() ? scratch.path() : QString();
}

QString writeFile(const QString &name, const uint8_t *data, size_t size)
{
    if (folder().isEmpty())
        return QString();
    const QString path = QDir(folder()).filePath(name);
    QFile file(path);
    // A short write counts as failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return QString();
    return path;
}

} // namespace FuzzScratch
