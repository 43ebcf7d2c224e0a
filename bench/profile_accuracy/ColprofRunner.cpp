/*
 * Hands the readings the engine saw to colprof: writeTi3 writes them as a CTI3 file scaled so the
 * mean full-white reading has Y = 100, and profile runs colprof on that file and returns the .icc
 * it wrote. Each failure comes back as empty bytes with error set.
 */
#include "ColprofRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// colprof takes display readings relative to white (Y = 100) with the white's absolute
// luminance beside them; white is the mean of the full-drive readings.
bool writeTi3(const QString &path, const QVector<DeviceRgb> &targets, const QVector<Xyz> &readings)
{
    Xyz white;
    int whites = 0;
    for (int i = 0; i < targets.size(); ++i)
        if (targets[i].r >= 255 && targets[i].g >= 255 && targets[i].b >= 255) {
            white = white + readings[i];
            ++whites;
        }
    // Without a full-white patch there is no white to scale by, so nothing is written.
    if (whites == 0)
        return false;
    white = white * (1.0 / whites);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "CTI3\n\n";
    out << "DESCRIPTOR \"Display readings\"\n";
    out << "ORIGINATOR \"profile_accuracy\"\n";
    out << "DEVICE_CLASS \"DISPLAY\"\n";
    out << "COLOR_REP \"RGB_XYZ\"\n";
    out << "LUMINANCE_XYZ_CDM2 \"" << white.X << ' ' << white.Y << ' ' << white.Z << "\"\n";
    out << "NORMALIZED_TO_Y_100 \"YES\"\n\n";
    out << "NUMBER_OF_FIELDS 7\n";
    out << "BEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n\n";
    out << "NUMBER_OF_SETS " << targets.size() << "\nBEGIN_DATA\n";
    // For instance, a white of Y = 250 gives a scale of 0.4, and a reading of Y = 50 is written as
    // 20.
    const double scale = 100.0 / white.Y;
    for (int i = 0; i < targets.size(); ++i) {
        const DeviceRgb &t = targets[i];
        const Xyz &r = readings[i];
        // Device values become percentages: 255 gives 100, 128 gives 50.196078.
        out << i + 1 << ' ' << QString::number(t.r / 2.55, 'f', 6) << ' '
            << QString::number(t.g / 2.55, 'f', 6) << ' ' << QString::number(t.b / 2.55, 'f', 6)
            << ' ' << QString::number(r.X * scale, 'f', 6) << ' '
            << QString::number(r.Y * scale, 'f', 6) << ' ' << QString::number(r.Z * scale, 'f', 6)
            << '\n';
    }
    out << "END_DATA\n";
    // Flushing here lets a failed write show in the result before the file closes.
    return out.status() == QTextStream::Ok && file.flush();
}

} // namespace

QString ColprofRunner::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("colprof"));
}

QByteArray ColprofRunner::profile(const QString &folder, const QString &name,
    const QVector<DeviceRgb> &targets, const QVector<Xyz> &readings,
    const QStringList &modelArguments, QString *error)
{
    const QString base = QDir(folder).filePath(name);
    if (!writeTi3(base + QStringLiteral(".ti3"), targets, readings)) {
        *error = QStringLiteral("cannot write %1.ti3").arg(base);
        return {};
    }
    const QString output = base + QStringLiteral(".icc");
    // A profile left from an earlier run is removed first, so it cannot be read back as if this
    // run had written it.
    QFile::remove(output);
    QProcess process;
    // Standard output and error are merged, so the failure message below carries both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program(),
        QStringList {QStringLiteral("-qh")} + modelArguments
            + QStringList {QStringLiteral("-O"), output, base});
    // colprof is waited for without a time limit; a failure to start, a crash or a non-zero exit
    // all count as failure, and only the last 200 characters of its output are kept.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("colprof failed: %1")
                     .arg(QString::fromLocal8Bit(process.readAll()).trimmed().right(200));
        return {};
    }
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("colprof wrote no %1").arg(output);
        return {};
    }
    return file.readAll();
}
