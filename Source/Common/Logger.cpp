#include "Logger.h"

#include "AppModel.h"
#include "FileUtility.h"
#include "LogFile.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QMutex>
#include <QThread>

#include <cstdio>
#include <cstdlib>

const QString Logger::LOGGING_FORMAT_STRING = QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz");
QMap<QString, Logger *> Logger::_loggerMap;

// Loggers live until the program ends; they close their files when static data is torn down.
struct Logger::Reaper
{
    ~Reaper() { qDeleteAll(Logger::_loggerMap); }
};
static Logger::Reaper s_reaper;

namespace {
// Worker threads (the profile-create thread among them) ask for loggers too.
QRecursiveMutex &registryMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

Logger::FolderFailureHandler &folderFailureHandler()
{
    static Logger::FolderFailureHandler handler;
    return handler;
}

void showFolderFailure(const QString &title, const QString &text)
{
    if (folderFailureHandler()) {
        folderFailureHandler()(title, text);
        return;
    }
    // Widgets exist only on the GUI thread.
    QCoreApplication *application = QCoreApplication::instance();
    if (qobject_cast<QApplication *>(application)
        && QThread::currentThread() == application->thread()) {
        // The text names a folder.
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    } else {
        qWarning("%s", qPrintable(text));
    }
}
} // namespace

namespace {
QString &qtMessagesLog()
{
    static QString fileName;
    return fileName;
}

// A message raised while one is written (the log's own folder failure) is dropped, not looped.
thread_local bool t_writingQtMessage = false;

void writeQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::abort();
    }
    if (t_writingQtMessage)
        return;
    t_writingQtMessage = true;
    Logger *log = Logger::getInstance(qtMessagesLog());
    const QString source = context.file
        ? QStringLiteral("%1:%2").arg(QString::fromUtf8(context.file)).arg(context.line)
        : QString::fromUtf8(context.category ? context.category : "qt");
    if (type == QtDebugMsg || type == QtInfoMsg)
        log->message(text);
    else
        log->error(source, text);
    t_writingQtMessage = false;
}
} // namespace

void Logger::takeOverQtMessages(const QString &fileName)
{
    QMutexLocker lock(&registryMutex());
    qtMessagesLog() = fileName;
    // Made after what the handler uses (the registry's lock, the log's name; the registry
    // itself is older still), so undone before any of it is torn down at the process's end:
    // a message from a static destructor then goes to the terminal.
    static struct Takeover
    {
        ~Takeover() { qInstallMessageHandler(nullptr); }
    } takeover;
    qInstallMessageHandler(writeQtMessage);
}

Logger *Logger::getInstance(const QString &fileName)
{
    QMutexLocker lock(&registryMutex());
    if (Logger *logger = _loggerMap.value(fileName))
        return logger;
    auto *logger = new Logger(fileName);
    _loggerMap.insert(fileName, logger);
    return logger;
}

void Logger::setFolderFailureHandler(FolderFailureHandler handler)
{
    QMutexLocker lock(&registryMutex());
    folderFailureHandler() = std::move(handler);
}

Logger::Logger(const QString &fileName)
{
    FileUtility *files = FileUtility::getInstance();
    const QString folder = files->getLoggerPath();
    if (folder.isEmpty() || !files->createDirIfDoesNotExist(folder)) {
        showFolderFailure(QStringLiteral("%1").arg(AppModel::companyName()),
            tr("%1 Failed to create logger at %2").arg(AppModel::applicationCreatorName(), folder));
        _file = std::make_unique<LogFile>(QString());
        return;
    }
    _file = std::make_unique<LogFile>(folder + fileName);
}

Logger::~Logger() = default;

void Logger::message(const QString &text)
{
    writeLine(QStringLiteral("INFO  ") + text);
}

void Logger::error(const QString &source, const QString &text)
{
    const QString fileName = source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
    writeLine(QStringLiteral("ERROR  ") + QStringLiteral("%1 : %2").arg(fileName, text));
}

void Logger::debug(const QString &, const QString &) { }

void Logger::writeLine(const QString &line)
{
    QMutexLocker locker(&_mutex);
    const QString stamp = QStringLiteral("[%1]  ").arg(
        QDateTime::currentDateTime().toString(LOGGING_FORMAT_STRING));
    _file->write(stamp + line + QLatin1Char('\n'));
    _file->flush();
}
