#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVector>

class IMeasurementLogger;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// The table that gives a display its calibration matrix by the display's hardware identity:
// "displayTechTypes.xml" in the application data folder, or the copy shipped with the program
// while that folder has none. A newer table can be downloaded; it replaces the local file
// only when it reads cleanly. A file that does not read cleanly changes nothing.
class MatrixXMLParser : public QObject
{
    Q_OBJECT
public:
    static const QString DISPLAY_DEFAULT_MATRIX;
    static const QString DISPLAY_MATRIX_SELECTION;
    static const QString DISPLAY_TECH_TYPES_NAME;
    static const QString DISPLAY;
    static const QString TYPE;
    static const QString KEY;
    static const QString INTERNAL_KEY;
    // What a matrix file may hold; anything larger is refused unread.
    static const qint64 MAXIMUM_FILE_BYTES = 1024 * 1024;
    static const int MAXIMUM_ENTRIES = 10000;

    // Made at the first call; reads the local file at once.
    static MatrixXMLParser *getInstance();

    // A parser over the given files, for callers that keep the table elsewhere.
    MatrixXMLParser(const QString &localPath, const QString &bundledPath,
        IMeasurementLogger *logger, QObject *parent = nullptr);
    ~MatrixXMLParser() override;

    // Display keys are compared ignoring case, both when an entry is stored and when a display
    // is looked up: the key map holds each key case-folded, and an entry whose key differs from
    // an earlier one only in case replaces it, as an entry read again does.

    // The matrix of the entry whose key is the identity, ignoring case; the default matrix when
    // there is none.
    QString getMatrixCalForDisplayEdid(const QString &hardwareIdentity) const;
    // Adds the entries of a matrix file; false with `errorText` set, and nothing added, when
    // the file cannot be read or is not a sound matrix file. An entry with neither a known
    // technology "Type" nor an "InternalKey" is passed over (and logged); the others load.
    bool queryMatrices(const QString &path, QString &errorText);
    bool queryMatricesFromDefaultPath();
    // Fetches a matrix file; the result comes by sgMatricesDownloaded. False when the address
    // is not one to fetch from or a download is already under way.
    bool downloadMatrices(const QUrl &url);

    QString localPath() const { return _localPath; }
    QMap<QString, QString> keyMap() const { return _keyMap; }

signals:
    void sgMatricesDownloaded(bool success, const QString &errorText);

private:
    // Display key and matrix key, in file order.
    using Entries = QVector<QPair<QString, QString>>;

    bool parse(QIODevice &device, Entries &entries, QString &errorText) const;
    static QString foldedKey(const QString &key);
    void fail(const QString &message, const QString &argument, QString &errorText) const;
    void onDownloadFinished();

    QMap<QString, QString> _keyMap;
    QString _localPath;
    QString _bundledPath;
    IMeasurementLogger *_logger;
    QNetworkAccessManager *_network = nullptr;
    QPointer<QNetworkReply> _reply;
    QByteArray _downloaded;
};
