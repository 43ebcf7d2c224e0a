/*
 * Keeps the table that maps a display's hardware identity to a matrix key, stored case-folded in
 * `_keyMap`. The table is loaded at construction from the local file, or from the bundled copy
 * while no local file exists, and can be replaced by a download. Both routes go through parse,
 * which collects entries into a separate list and reports failure before the map is touched.
 * queryMatrices adds the parsed entries to the map, while a download that parses and is written to
 * the local path replaces the map entirely. getInstance creates one shared instance on first use;
 * its destructor forgets it, and fail logs each failure and returns it as text.
 */
#include "MatrixXMLParser.h"

#include "AtomicFile.h"
#include "CalibrationMatrix.h"

#include <Logger.h>
#include <MeasurementLogger.h>
#include <SystemPaths.h>
#include <Utilities.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QXmlStreamReader>

const QString MatrixXMLParser::DISPLAY_DEFAULT_MATRIX = QStringLiteral("Generic Type 9");
const QString MatrixXMLParser::DISPLAY_MATRIX_SELECTION = QStringLiteral("Generic Type %1");
const QString MatrixXMLParser::DISPLAY_TECH_TYPES_NAME = QStringLiteral("displayTechTypes.xml");
const QString MatrixXMLParser::DISPLAY = QStringLiteral("Display");
const QString MatrixXMLParser::TYPE = QStringLiteral("Type");
const QString MatrixXMLParser::KEY = QStringLiteral("Key");
const QString MatrixXMLParser::INTERNAL_KEY = QStringLiteral("InternalKey");

namespace {

// The longest display key or matrix key accepted. It also caps how much of a rejected Type is
// copied into the log.
const int kMaximumTextLength = 128;

bool isPlainText(const QString &text)
{
    // False for empty text, text longer than 128 characters, or any character QChar does not class
    // as printable, such as a tab or a newline.
    if (text.isEmpty() || text.size() > kMaximumTextLength)
        return false;
    for (const QChar c : text) {
        if (!c.isPrint())
            return false;
    }
    return true;
}

MatrixXMLParser *s_instance = nullptr;

} // namespace

MatrixXMLParser *MatrixXMLParser::getInstance()
{
    // An empty folder yields an empty path. queryMatricesFromDefaultPath treats that as no local
    // file, and queryMatrices treats it as a failure.
    if (!s_instance) {
        const QString folder = Utilities::getInstance()->getAppDataFolder();
        const QString resources = SystemPaths::resourceFolder();
        s_instance = new MatrixXMLParser(
            folder.isEmpty() ? QString() : QDir(folder).filePath(DISPLAY_TECH_TYPES_NAME),
            resources.isEmpty()
                ? QString()
                : QDir(resources).filePath(QStringLiteral("Matrices/") + DISPLAY_TECH_TYPES_NAME),
            MeasurementLogger::getInstance(MISC_LOGGER_DIRECTORY));
    }
    return s_instance;
}

MatrixXMLParser::MatrixXMLParser(const QString &localPath, const QString &bundledPath,
    IMeasurementLogger *logger, QObject *parent)
    : QObject(parent)
    , _localPath(localPath)
    , _bundledPath(bundledPath)
    , _logger(logger)
{
    // The first load happens here, so a failure is only logged; its error text is discarded.
    queryMatricesFromDefaultPath();
}

MatrixXMLParser::~MatrixXMLParser()
{
    // `_reply` is a QPointer, so a reply that has already been deleted reads as null here.
    if (_reply)
        _reply->abort();
    // Clearing the pointer lets getInstance build a new parser instead of returning a deleted one.
    if (s_instance == this)
        s_instance = nullptr;
}

QString MatrixXMLParser::getMatrixCalForDisplayEdid(const QString &hardwareIdentity) const
{
    // The identity is folded the same way as the stored keys, so "ABC123" and "abc123" find the
    // same entry.
    return _keyMap.value(foldedKey(hardwareIdentity), DISPLAY_DEFAULT_MATRIX);
}

QString MatrixXMLParser::foldedKey(const QString &key)
{
    return key.toCaseFolded();
}

bool MatrixXMLParser::queryMatricesFromDefaultPath()
{
    QString errorText;
    // The local file is used only when its path is non-empty and the file exists. The bundled path
    // may itself be empty, in which case queryMatrices fails.
    const bool haveLocal = !_localPath.isEmpty() && QFile::exists(_localPath);
    return queryMatrices(haveLocal ? _localPath : _bundledPath, errorText);
}

void MatrixXMLParser::fail(
    const QString &message, const QString &argument, QString &errorText) const
{
    // The log gets the untranslated message, while `errorText` gets the message passed through tr
    // before the argument is filled in.
    if (_logger)
        _logger->error(LOG_SOURCE_LOCATION, message.arg(argument));
    errorText = tr(qPrintable(message)).arg(argument);
}

bool MatrixXMLParser::queryMatrices(const QString &path, QString &errorText)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fail(QStringLiteral("Failed to parse xml file %1"), path, errorText);
        return false;
    }
    // The size is checked after opening and before parsing, so an oversized file adds nothing to
    // the map.
    if (file.size() > MAXIMUM_FILE_BYTES) {
        fail(QStringLiteral("Error parsing xml: %1"),
            QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(MAXIMUM_FILE_BYTES),
            errorText);
        return false;
    }
    Entries entries;
    // parse only fills the local `entries`, so a failure returns before `_keyMap` is touched.
    if (!parse(file, entries, errorText))
        return false;
    for (const auto &entry : qAsConst(entries)) {
        if (_logger)
            _logger->write(entry.first + QLatin1Char(' ') + entry.second);
        // Entries are added to whatever the map already holds. A key that appears again, or again
        // in another case, takes the later entry's matrix.
        _keyMap.insert(foldedKey(entry.first), entry.second);
    }
    return true;
}

bool MatrixXMLParser::parse(QIODevice &device, Entries &entries, QString &errorText) const
{
    QXmlStreamReader xml(&device);
    QString problem;
    QSet<QString> keys;
    // Reading stops at the first problem, the first reader error, or the end of input.
    while (!xml.atEnd() && !xml.hasError() && problem.isEmpty()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            // A matrix file has no use for declarations; entities are where hostile files hide.
            problem = QStringLiteral("document type declarations are not accepted");
        } else if (token == QXmlStreamReader::StartElement && xml.name() == DISPLAY) {
            const QXmlStreamAttributes attributes = xml.attributes();
            // A Display element without both Key and Type is skipped without logging and does not
            // fail the file.
            if (!attributes.hasAttribute(KEY) || !attributes.hasAttribute(TYPE))
                continue;
            const QString key = attributes.value(KEY).toString().trimmed();
            bool isNumber = false;
            const int type = attributes.value(TYPE).toString().toInt(&isNumber);
            const bool knownType
                = isNumber && type >= CalibrationMatrixCustom && type <= CalibrationMatrixProjector;
            const bool hasInternalKey = attributes.hasAttribute(INTERNAL_KEY);
            // The internal key, trimmed, wins over the type whenever present. Without one, a Type
            // of "3" within range gives DISPLAY_MATRIX_SELECTION filled with 3.
            const QString matrix = hasInternalKey
                ? attributes.value(INTERNAL_KEY).toString().trimmed()
                : DISPLAY_MATRIX_SELECTION.arg(type);
            // The key is checked first, so a bad key fails the whole file even when the entry
            // would otherwise be passed over.
            if (!isPlainText(key)) {
                problem = QStringLiteral("a display key that is empty or not plain text");
            } else if (!hasInternalKey && !knownType) {
                // The internal key takes precedence over the type, so only an entry without one
                // needs a known technology; one such entry does not cost the others theirs.
                if (_logger)
                    _logger->error(LOG_SOURCE_LOCATION,
                        QStringLiteral("Passed over the display %1: unknown display technology %2")
                            .arg(key, attributes.value(TYPE).toString().left(kMaximumTextLength)));
            } else if (!isPlainText(matrix)) {
                // An InternalKey that trims to nothing fails the whole file instead of being
                // passed over.
                problem = QStringLiteral("a matrix key that is empty or not plain text for %1")
                              .arg(key);
            } else if (keys.size() >= MAXIMUM_ENTRIES && !keys.contains(foldedKey(key))) {
                problem = QStringLiteral("more than %1 displays").arg(MAXIMUM_ENTRIES);
            } else {
                keys.insert(foldedKey(key));
                entries.append({key, matrix});
            }
        }
    }
    // A reader error, such as malformed XML or input that ends early, replaces any problem found
    // before it.
    if (xml.hasError())
        problem = xml.errorString();
    if (problem.isEmpty())
        return true;
    fail(QStringLiteral("Error parsing xml: %1"), problem, errorText);
    return false;
}

bool MatrixXMLParser::downloadMatrices(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Refused while a reply is pending, or when the URL is invalid or its lower-cased scheme is
    // not https, http or file.
    if (_reply || !url.isValid()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")
            && scheme != QLatin1String("file")))
        return false;
    if (!_network)
        _network = new QNetworkAccessManager(this);
    // Clearing first keeps bytes left from an earlier download out of this one.
    _downloaded.clear();
    QNetworkRequest request(url);
    // This policy stops redirects from https to http.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    _reply = _network->get(request);
    connect(_reply, &QNetworkReply::readyRead, this, [this] {
        _downloaded += _reply->readAll();
        // Aborting makes the reply finish. onDownloadFinished checks the size first, so the size
        // message is reported rather than the abort error.
        if (_downloaded.size() > MAXIMUM_FILE_BYTES)
            _reply->abort();
    });
    connect(_reply, &QNetworkReply::finished, this, &MatrixXMLParser::onDownloadFinished);
    return true;
}

void MatrixXMLParser::onDownloadFinished()
{
    QNetworkReply *reply = _reply;
    // `_reply` is cleared before anything is emitted, so a receiver of sgMatricesDownloaded can
    // start the next download. A second call finds null and returns.
    _reply = nullptr;
    if (!reply)
        return;
    // deleteLater is used instead of delete because this runs inside the reply's own finished
    // signal.
    reply->deleteLater();
    // Takes any bytes that arrived after the last readyRead.
    if (reply->isOpen())
        _downloaded += reply->readAll();
    QString errorText;
    // Every exit path clears the buffer and emits, with `errorText` already filled by fail when
    // the result is false.
    auto done = [&](bool success) {
        _downloaded.clear();
        emit sgMatricesDownloaded(success, errorText);
    };
    if (_downloaded.size() > MAXIMUM_FILE_BYTES) {
        fail(QStringLiteral("Error parsing xml: %1"),
            QStringLiteral("the download is larger than %1 bytes").arg(MAXIMUM_FILE_BYTES),
            errorText);
        return done(false);
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("Failed to download %1"),
            reply->url().toDisplayString() + QStringLiteral(": ") + reply->errorString(),
            errorText);
        return done(false);
    }
    // Without a local path the table could not be kept, so the download is refused; the message
    // then shows an empty path.
    if (_localPath.isEmpty()) {
        fail(QStringLiteral("Failed to parse xml file %1"), _localPath, errorText);
        return done(false);
    }
    // The new table takes the old one's place only once it has read cleanly.
    QBuffer buffer(&_downloaded);
    buffer.open(QIODevice::ReadOnly);
    Entries entries;
    if (!parse(buffer, entries, errorText))
        return done(false);
    // The file is written before the map changes, so the file and the map agree. A failed write
    // leaves both as they were.
    if (!AtomicFile::write(_localPath, _downloaded)) {
        fail(QStringLiteral("Failed to write %1"), _localPath, errorText);
        return done(false);
    }
    // Unlike queryMatrices, this replaces the map, so displays found only in the old table revert
    // to the default matrix.
    _keyMap.clear();
    for (const auto &entry : qAsConst(entries))
        _keyMap.insert(foldedKey(entry.first), entry.second);
    done(true);
}
