/*
 * Implements the gate that delays program-opened boxes during a measuring run. show() either opens
 * a box at once or appends it to the held list. setMeasuring(true) moves each still-visible shown
 * box into that list, and setMeasuring(false) opens everything held, unless the program is ending.
 * For boxes marked ToldAtNextStart, the message text is captured when the box is made and
 * rewritten as JSON to the kept file whenever the set of waiting texts changes, so a later process
 * can read it back through keepTextsIn and takeEarlierTexts. Boxes are tracked by QPointer, so one
 * destroyed while waiting is skipped instead of shown.
 */
#include "MeasuringRunBoxes.h"

#include "AtomicFile.h"
#include "Logger.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {
const QString TEXTS_KEY = QStringLiteral("texts");
// More than any number of boxes a run holds: a file larger than this is no file of ours.
constexpr qint64 LARGEST_FILE = 1024 * 1024;

// Only a QMessageBox has text to keep. Any other widget gives an empty string, which
// writeKeptTexts skips.
QString textOf(const QWidget *box)
{
    const auto *message = qobject_cast<const QMessageBox *>(box);
    return message ? message->text() : QString();
}
} // namespace

MeasuringRunBoxes::MeasuringRunBoxes(QObject *parent)
    : QObject(parent)
{
    // Without an application object no quit signal ever arrives, so _ending is then set only by a
    // direct programEnds() call.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &MeasuringRunBoxes::programEnds);
}

void MeasuringRunBoxes::keepTextsIn(const QString &path)
{
    _keptPath = path;
    // Texts read earlier are dropped before the new path is checked, even when the new path is
    // empty, absent or unreadable.
    _earlier.clear();
    QByteArray bytes;
    QString why;
    if (path.isEmpty() || !AtomicFile::exists(path))
        return;
    if (!RegularFile::read(path, LARGEST_FILE, bytes, &why)) {
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION, QStringLiteral("Cannot read %1 (%2).").arg(path, why));
        return;
    }
    // A malformed document, a non-object root or a missing key each yields an empty array.
    // Non-string and blank entries are skipped, so for example ["a", 3, "  "] keeps only "a".
    const QJsonArray texts = QJsonDocument::fromJson(bytes).object().value(TEXTS_KEY).toArray();
    for (const QJsonValue &text : texts) {
        if (text.isString() && !text.toString().trimmed().isEmpty())
            _earlier << text.toString();
    }
}

QStringList MeasuringRunBoxes::takeEarlierTexts()
{
    // Once a non-empty list has been taken, the file is stale: it still holds those texts until
    // the next write.
    _keptOutOfDate = _keptOutOfDate || !_earlier.isEmpty();
    return std::exchange(_earlier, {});
}

void MeasuringRunBoxes::setMeasuring(bool measuring)
{
    // A repeated call with the same value does nothing, so a second stop neither reopens boxes nor
    // rewrites the file.
    if (measuring == _measuring)
        return;
    _measuring = measuring;
    if (measuring) {
        // One still open goes out of the way for the run, and comes back after it.
        for (const Box &box : std::exchange(_shown, {})) {
            if (box.widget && box.widget->isVisible()) {
                box.widget->hide();
                hold(box);
            }
        }
        return;
    }
    // While ending, the held boxes stay hidden and the file keeps their texts for the next start.
    if (_ending)
        return;
    // Held boxes whose widget has been destroyed are dropped silently.
    for (const Box &box : std::exchange(_held, {})) {
        if (box.widget)
            showNow(box);
    }
    // The held list is empty by now, so the rewrite keeps only earlier texts not yet taken; with
    // none left, the file is removed.
    writeKeptTexts();
    emit sgMeasuringEnded();
}

void MeasuringRunBoxes::show(QWidget *box, AtEnd atEnd)
{
    if (!box)
        return;
    // The text is captured now, while the box still exists, because the widget may be gone before
    // writeKeptTexts runs.
    const Box shown {box, atEnd, atEnd == AtEnd::ToldAtNextStart ? textOf(box) : QString()};
    // Once the program is ending nothing more opens. The box waits instead, so its text can still
    // be kept.
    if (_measuring || _ending) {
        hold(shown);
        return;
    }
    showNow(shown);
    // The first box opened after earlier texts were taken rewrites the file without them.
    if (_keptOutOfDate)
        writeKeptTexts();
}

void MeasuringRunBoxes::programEnds()
{
    _ending = true;
}

void MeasuringRunBoxes::hold(const Box &box)
{
    _held << box;
    // Written at once, because the program may end at any moment while the box waits.
    if (box.atEnd == AtEnd::ToldAtNextStart)
        writeKeptTexts();
}

void MeasuringRunBoxes::showNow(const Box &box)
{
    box.widget->show();
    // Entries whose widget is gone are pruned first, so _shown does not grow with
    // closed-and-deleted boxes.
    _shown.erase(std::remove_if(
                     _shown.begin(), _shown.end(), [](const Box &shown) { return !shown.widget; }),
        _shown.end());
    _shown << box;
}

void MeasuringRunBoxes::writeKeptTexts()
{
    // The flag is cleared even when there is no file to write, so show() does not retry on every
    // call.
    _keptOutOfDate = false;
    if (_keptPath.isEmpty())
        return;
    QJsonArray texts;
    for (const QString &text : qAsConst(_earlier))
        texts.append(text);
    // One gone since (with the main window, at the program's end) was not shown either.
    for (const Box &box : qAsConst(_held)) {
        if (box.atEnd == AtEnd::ToldAtNextStart && !box.text.isEmpty())
            texts.append(box.text);
    }
    QString why;
    // With nothing to keep, the file is removed instead of being written empty, and a file that is
    // already absent is no error.
    if (texts.isEmpty()) {
        QFile file(_keptPath);
        if (AtomicFile::exists(_keptPath) && !file.remove())
            Logger::getInstance(DISPLAY_LOGGER)
                ->error(LOG_SOURCE_LOCATION,
                    QStringLiteral("Cannot remove %1 (%2).").arg(_keptPath, file.errorString()));
        return;
    }
    // The parent directory is created on demand, so the first write to a new path can succeed.
    QDir().mkpath(QFileInfo(_keptPath).path());
    // Written atomically with owner-only read and write permissions.
    if (!AtomicFile::write(_keptPath,
            QJsonDocument(QJsonObject {{TEXTS_KEY, texts}}).toJson(QJsonDocument::Compact),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner, &why))
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION,
                QStringLiteral(
                    "Cannot write %1 (%2); what it keeps would not reach the next start.")
                    .arg(_keptPath, why));
}
