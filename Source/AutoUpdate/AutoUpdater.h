#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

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
    // While `busy` says so, a check the user did not ask for tells nothing of a newer release.
    void setBusy(std::function<bool()> busy) { _busy = std::move(busy); }
    // Whether a check told nothing since the last call, as the program was busy.
    bool takeToldNothing() { return std::exchange(_toldNothing, false); }
    // Shows each report the framework opens; without one it is shown at once.
    void setReportShower(std::function<void(QWidget *)> shower) { _shower = std::move(shower); }

    static int ApplicationBusyCallback(void *context);
    static void UpdateCheckFinishedCallback(void *context);
    static void ShowWindowCallback(void *window, void *context);

signals:
    void sgUpdateFinished();

private:
    QPointer<QWidget> _mainWidget;
    std::function<bool()> _busy;
    std::function<void(QWidget *)> _shower;
    bool _toldNothing = false;
};
