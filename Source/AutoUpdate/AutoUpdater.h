#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The program's binding to the update framework: hands it the feed address and the callbacks,
// and turns its "finished" callback into a signal.
class AutoUpdater : public QObject
{
    Q_OBJECT
public:
    // Used when the settings name no feed.
    static const QString DEFAULT_FEED_ADDRESS;

    AutoUpdater();
    ~AutoUpdater() override;

    // The framework's result: 0 when it is ready.
    int init(QWidget *mainWidget);
    void checkForUpdate(bool userRequested);
    QWidget *getMainWidget() const;

    static int ApplicationBusyCallback(void *context);
    static void UpdateCheckFinishedCallback(void *context);

signals:
    void sgUpdateFinished();

private:
    QPointer<QWidget> _mainWidget;
};
