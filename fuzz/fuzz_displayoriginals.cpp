// The displays' originals record as the next start reads and restores it. "@ROOT@" in an input
// stands for the scratch folder, so that an input can name the files planted there. Whatever the
// record says, no file outside the user's ICC folder and the program's data folder is written.
#include "DisplayOriginals.h"
#include "FuzzScratch.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstdlib>
#include <sys/stat.h>

namespace {

QString root()
{
    return FuzzScratch::folder();
}

void plant(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

bool setUp()
{
    const char *const folders[][2] = {{"HOME", "/home"}, {"XDG_DATA_HOME", "/data"},
        {"XDG_CONFIG_HOME", "/config"}, {"XDG_CACHE_HOME", "/cache"},
        {"XDG_RUNTIME_DIR", "/runtime"}, {"TINTORO_SIM_STATE", "/state"}};
    for (const auto &folder : folders) {
        const QString path = root() + QLatin1String(folder[1]);
        QDir().mkpath(path);
        qputenv(folder[0], QFile::encodeName(path));
    }
    QFile::setPermissions(root() + QStringLiteral("/runtime"),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    FuzzScratch::ensureApplication();
    const QString world = root() + QStringLiteral("/world.json");
    QFile::copy(
        QCoreApplication::applicationDirPath() + QStringLiteral("/share/World/default-world.json"),
        world);
    qputenv("TINTORO_SIM_WORLD", QFile::encodeName(world));
    // What a planted record may name: the user's own files in and outside the ICC folder.
    plant(root() + QStringLiteral("/home/notes.txt"), "the user's own notes\n");
    plant(root() + QStringLiteral("/data/icc/notes.icc"), "not a profile\n");
    return true;
}

QMap<QString, QByteArray> filesOutside()
{
    const QString data = root() + QStringLiteral("/data/");
    const QString state = root() + QStringLiteral("/state/");
    QMap<QString, QByteArray> files;
    QDirIterator it(root(), QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(data) || path.startsWith(state))
            continue;
        struct stat status
        {
        };
        QByteArray bytes;
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode))
            RegularFile::read(path, 1 << 20, bytes);
        files.insert(
            path, QByteArray::number(status.st_mode) + DisplayOriginalsRecord::digest(bytes));
    }
    // The ICC folder's other files are the user's too.
    const QString planted = root() + QStringLiteral("/data/icc/notes.icc");
    QByteArray bytes;
    RegularFile::read(planted, 1 << 20, bytes);
    files.insert(planted, DisplayOriginalsRecord::digest(bytes));
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        return 0;
    const QString record = DisplayOriginals::defaultRecordPath();
    QByteArray input(reinterpret_cast<const char *>(data), int(size));
    input.replace("@ROOT@", QFile::encodeName(root()));
    plant(record, input);
    const QMap<QString, QByteArray> before = filesOutside();
    {
        DisplayOriginals owner(record);
        owner.restoreAll();
        owner.takeStartMessage();
    }
    if (filesOutside() != before)
        std::abort();
    const QDir folder(QFileInfo(record).absolutePath());
    for (const QString &name : folder.entryList(QDir::Files | QDir::System))
        QFile::remove(folder.filePath(name));
    return 0;
}
