// Stands in for the install tool: records the arguments it was given and ends as told through
// the environment, so tests can see exactly what the shim passed and how it reads the result.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString record = qEnvironmentVariable("SHIM_FAKE_TOOL_RECORD");
    if (!record.isEmpty()) {
        QFile file(record);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(QJsonArray::fromStringList(app.arguments().mid(1))).toJson());
    }
    if (qEnvironmentVariableIntValue("SHIM_FAKE_TOOL_HANG") == 1) {
        for (;;)
            QThread::sleep(1);
    }
    return qEnvironmentVariableIntValue("SHIM_FAKE_TOOL_EXIT");
}
